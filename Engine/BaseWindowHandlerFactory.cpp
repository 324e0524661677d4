// Making a window handler by its class name.
#include "Engine/BaseWindowHandlerFactory.h"

#include <algorithm>

namespace Ulvo
{
namespace GFX
{
// Finds the creator for a class name in two passes, the cheap comparison of names first and trial
// handlers after it, then makes the handler through the creator found.
std::string FindCreatorOfClass(BaseWindowHandlerFactory& factory, const std::string& className)
{
    const std::vector<std::string> creators = factory.GetAllCreators();
    if (std::find(creators.begin(), creators.end(), className) != creators.end())
        return className;
    for (const std::string& creator : creators)
    {
        // The class shows only on a finished handler, so each trial builds one and drops it again;
        // a null result is passed over.
        std::unique_ptr<RenderWindowHandler> handler = factory.Create(creator);
        if (handler && handler->GetNameOfClass() == className)
            return creator;
    }
    return std::string();
}

std::unique_ptr<RenderWindowHandler> CreateHandlerOfClass(BaseWindowHandlerFactory& factory,
                                                          const std::string& className)
{
    const std::string creator = FindCreatorOfClass(factory, className);
    return factory.Create(creator.empty() ? className : creator);
}
} // namespace GFX
} // namespace Ulvo
