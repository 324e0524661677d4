// The common base of devices: a named resource with a class name.
#pragma once

#include "DiveDedav/IClass.h"
#include "DiveDedav/NamedResource.h"

namespace Ulvo
{
class Device : public NamedResource, public IClass
{
public:
    ~Device() override {}
};
} // namespace Ulvo
