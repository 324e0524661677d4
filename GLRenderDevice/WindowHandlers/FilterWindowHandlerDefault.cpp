// The default window handler's internal filter.
#include "GLRenderDevice/WindowHandlers/FilterWindowHandlerDefault.h"

#include "DiveDedav/Serializer.h"
#include "Engine/RenderWindow.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerDefault.h"

#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
// Carries a texture and a sampler from a filter graph to the default window handler. A run finds
// the handler first and does nothing without one, then passes on copies of the port values with a
// reference to this filter. The handler asks ReceivesTexture back before it paints. Reading and
// writing settle the window before the ports.
const char* const FilterWindowHandlerDefault::ms_sTypeName = "Test.FilterWindowHandlerDefault";

FilterWindowHandlerDefault::FilterWindowHandlerDefault(Core& core) : WindowHandlerFilter(core, ms_sTypeName) {}

void FilterWindowHandlerDefault::CreatePorts()
{
    AddPort(m_hTexture, std::make_unique<TexturePort2D>(DiveDedav::PortSettings(DiveDedav::Receiving, "Texture", false)));
    AddPort(m_hSampler,
            std::make_unique<GLuintPort>(DiveDedav::PortSettings(DiveDedav::Receiving, "SamplerObject", true)));
}

void FilterWindowHandlerDefault::Execute(DiveDedav::ScopeExecuter&)
{
    TexturePort2D& texturePort = *m_hTexture;
    auto* handler = dynamic_cast<WindowHandlerDefault*>(HandlerForRun());
    if (!handler)
        return;
    // Copies, not the producer's holder: the producer may be removed before the next paint.
    const TextureObject2D* texture = texturePort.GetData();
    GLuintPort* samplerPort = m_hSampler.operator->();
    const GLuint* sampler = samplerPort ? samplerPort->GetData() : nullptr;
    // Null when no shared_ptr owns this filter; the cast keeps the null, and the handler then
    // drops the texture at its next paint.
    const std::shared_ptr<const ScopeItem> self = weak_from_this().lock();
    handler->SetTexture(texture ? *texture : TextureObject2D(), sampler ? *sampler : 0,
                        std::static_pointer_cast<const FilterWindowHandlerDefault>(self));
    handler->RefreshRenderWindow();
}

bool FilterWindowHandlerDefault::ReceivesTexture() const
{
    // The handler's Render calls this, so a port that was not created counts as no texture.
    const TexturePort2D* port = m_hTexture.operator->();
    return port && port->GetData() != nullptr;
}

void FilterWindowHandlerDefault::Initialize()
{
    WindowHandlerBase* handler = GetHandler();
    if (handler && handler->GetRenderWindow())
        SetName("Window: " + handler->GetRenderWindow()->GetName());
}

void FilterWindowHandlerDefault::Serialize(DiveDedav::Serialization::Serializer& serializer)
{
    // Must come first: it links the handler or keeps the window's name, and the test below looks
    // at both.
    SerializeHandler(serializer);
    // A window of the name read may come later (a configuration loaded afterwards): the filter waits.
    if (serializer.IsReader() && !GetHandler() && GetWindowName().empty())
        throw std::runtime_error("No window handler available.");
    serializer.Serialize("InTexture", m_hTexture);
    serializer.Serialize("InSampler", m_hSampler);
}
} // namespace OpenGL
} // namespace Ulvo
