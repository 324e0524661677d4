// The shared part of the window handlers' internal filters.
#include "GLRenderDevice/WindowHandlers/WindowHandlerFilter.h"

#include "DiveDedav/Serializer.h"
#include "Engine/DeviceConfiguration.h"
#include "Singleton/DependentSingleton.h"

namespace Ulvo
{
namespace OpenGL
{
WindowHandlerFilter::WindowHandlerFilter(Core& core, const std::string& typeName) : Filter(core, typeName, typeName)
{
}

void WindowHandlerFilter::SetHandler(WindowHandlerBase* handler)
{
    m_pLink = handler ? handler->GetLink() : nullptr;
}

void WindowHandlerFilter::SerializeHandler(DiveDedav::Serialization::Serializer& serializer)
{
    auto& configuration = DependentSingleton<GFX::DeviceConfiguration>::GetInstance(GetCore());
    WindowHandlerBase* handler = GetHandler();
    GFX::RenderWindow* window = handler ? handler->GetRenderWindow() : nullptr;

    Serialization::CurrentNodeGuard<DiveDedav::Serialization::Serializer> guard(serializer);
    serializer.SetCurrentNode(
        Serialization::GetOrCreateChildElement(serializer.GetCurrentNode(), "WindowHandler", serializer.IsWriter()));
    serializer.Serialize("RenderWindow", configuration, window);
    if (serializer.IsWriter() || !window)
        return;
    // A window painted by another kind of handler is not linked: this filter would hand it
    // values it does not expect.
    auto* found = dynamic_cast<WindowHandlerBase*>(window->GetWindowHandler());
    if (found && found->GetFilterTypeName() == GetTypeName())
        SetHandler(found);
}
} // namespace OpenGL
} // namespace Ulvo
