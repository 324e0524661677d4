// The interface of every object that offers parameters to a parameter pane.
#pragma once

namespace Ulvo
{
class Instrumenter;

class Instrumentable
{
public:
    virtual ~Instrumentable() = 0;
    // Adds one widget per parameter through the instrumenter's add operations; nothing by default.
    virtual void Instrument(Instrumenter& instrumenter);
};
} // namespace Ulvo
