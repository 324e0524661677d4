// A render device's factory of window handlers, by kind name.
#pragma once

#include "Engine/RenderWindowHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
namespace GFX
{
class BaseWindowHandlerFactory
{
public:
    virtual ~BaseWindowHandlerFactory() {}
    // A handler of the named kind.
    virtual std::unique_ptr<RenderWindowHandler> Create(const std::string& name) = 0;
    // The names of the kinds it can make.
    virtual std::vector<std::string> GetAllCreators() const = 0;
};
} // namespace GFX
} // namespace Ulvo
