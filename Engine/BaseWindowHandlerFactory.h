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

// Files store a handler's class name, while a factory may name a creator otherwise
// ("OpenGL.WindowHandlerColor" makes "Ulvo::OpenGL::WindowHandlerColor"). The creator for a
// class is the creator of that name when there is one, else the first creator whose handler
// has that class; empty when there is none.
std::string FindCreatorOfClass(BaseWindowHandlerFactory& factory, const std::string& className);

// A handler of the class through FindCreatorOfClass; without a creator the factory's own
// Create(className) reports the failure.
std::unique_ptr<RenderWindowHandler> CreateHandlerOfClass(BaseWindowHandlerFactory& factory,
                                                          const std::string& className);
} // namespace GFX
} // namespace Ulvo
