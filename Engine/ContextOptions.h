// The options from which a context makes its graphics state.
#pragma once

#include "DiveDedav/Instrumentable.h"

namespace Ulvo
{
namespace GFX
{
class ConfigurationSerializer;

// Virtual operations in table order: destructor, Instrument, Serialize.
class ContextOptions : public Instrumentable
{
public:
    ~ContextOptions() override {}
    // Writes or reads the options below the serializer's current element.
    virtual void Serialize(ConfigurationSerializer& serializer) = 0;
};
} // namespace GFX
} // namespace Ulvo
