// The factory through which a render-device library hands out contexts.
#pragma once

#include "Engine/BaseContext.h"

#include <string>

namespace Ulvo
{
namespace GFX
{
// Lives for one context creation; the contexts it makes do not depend on it.
class BaseContextFactory
{
public:
    virtual ~BaseContextFactory() {}
    // A context without graphics state, with the deleter of the library that made it.
    // sharedContext may be null.
    virtual BaseContextPtr CreateContext(const std::string& name, const std::string& moduleName,
                                         BaseContext* sharedContext) = 0;
};
} // namespace GFX
} // namespace Ulvo
