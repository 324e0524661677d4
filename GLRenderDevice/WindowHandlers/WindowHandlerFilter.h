// The part the internal filters of the OpenGL window handlers share: the link to their handler.
#pragma once

#include "DiveDedav/Filter.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerBase.h"

#include <string>

namespace Ulvo
{
namespace OpenGL
{
// The filter reaches its handler through the handler's link, so it finds none once the
// handler is gone (its window closed) instead of a freed one.
class WindowHandlerFilter : public DiveDedav::Filter
{
public:
    WindowHandlerFilter(Core& core, const std::string& typeName);

    // Links the filter to the handler; null unlinks.
    void SetHandler(WindowHandlerBase* handler);
    // The linked handler while it lives, else null.
    WindowHandlerBase* GetHandler() const { return m_pLink ? *m_pLink : nullptr; }

protected:
    // The element "WindowHandler" holding the reference "RenderWindow" to the handler's
    // window. Reading links the filter to the handler of the window of that name when that
    // handler drives filters of this type; otherwise the link stays as it was.
    void SerializeHandler(DiveDedav::Serialization::Serializer& serializer);

private:
    WindowHandlerBase::Link m_pLink;
};
} // namespace OpenGL
} // namespace Ulvo
