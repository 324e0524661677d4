// The interface of every object that offers its parameters to a parameter pane.
#pragma once

namespace Ulvo
{
class Instrumenter;

class Instrumentable
{
public:
    virtual ~Instrumentable() = 0;
    // Adds one widget per parameter through the instrumenter; offers nothing by default.
    virtual void Instrument(Instrumenter& /*instrumenter*/) {}
};

inline Instrumentable::~Instrumentable() {}
} // namespace Ulvo
