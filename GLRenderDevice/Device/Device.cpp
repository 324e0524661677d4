// The OpenGL render device.
#include "GLRenderDevice/Device/Device.h"

#include "DiveDedav/StringConversion.h"
#include "GLRenderDevice/Device/DefaultPorts.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerColor.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerDefault.h"

#include <GL/glew.h>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// Answers questions about the current GL context and supplies the window handlers. Construction
// registers port and filter types with the core, while the handler factory waits for its first
// request. GL texts pass through GLText, which turns a null answer into an empty string.
std::string GLText(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}
} // namespace

Device::Device(Core& core, const std::string& name, const Dictionary& /*settings*/) : m_pCore(&core)
{
    m_sName = name;
    RegisterDefaultPorts(core);
    // A file's window filter loads whether or not a window of this device was made before.
    WindowHandlerDefault::RegisterInternalFilterType(core);
    WindowHandlerColor::RegisterInternalFilterType(core);
}

Device::~Device() {}

std::string Device::GetGLVersion() const
{
    return GLText(GL_VERSION);
}

std::string Device::GetGLVendor() const
{
    return GLText(GL_VENDOR);
}

std::string Device::GetGLRenderer() const
{
    return GLText(GL_RENDERER);
}

std::string Device::GetGLShadingLanguage() const
{
    return GLText(GL_SHADING_LANGUAGE_VERSION);
}

std::string Device::GetGlewVersion() const
{
    // This text comes from GLEW itself and needs no current context.
    const GLubyte* text = glewGetString(GLEW_VERSION);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

bool Device::HasExtension(const std::string& name) const
{
    // The qualifier selects the free function; without it the method would call itself endlessly.
    return OpenGL::HasExtension(name);
}

std::vector<std::pair<std::wstring, std::wstring>> Device::GetDescription() const
{
    return {{L"Class Name", StringToWString(GetNameOfClass())}};
}

GFX::BaseWindowHandlerFactory* Device::GetWindowHandlerFactory()
{
    if (!m_pWindowHandlerFactory)
    {
        // The factory is filled before it is stored, so if a registration throws, the member stays
        // null and the next call starts afresh. It is given this device by reference.
        auto factory = std::make_unique<WindowHandlerFactory>(*m_pCore, *this);
        InitWindowHandlerFactory(*factory);
        m_pWindowHandlerFactory = std::move(factory);
    }
    return m_pWindowHandlerFactory.get();
}

void Device::InitWindowHandlerFactory(WindowHandlerFactory& factory)
{
    // The string is the key for the handler class and its spelling counts: this one uses "::", the
    // next a dot. Each creator makes a new handler and passes ownership to its caller.
    factory.Register("Ulvo::OpenGL::WindowHandlerDefault", [](Core& core, Device& device) {
        return std::unique_ptr<GFX::RenderWindowHandler>(new WindowHandlerDefault(core, device));
    });
    factory.Register("OpenGL.WindowHandlerColor", [](Core& core, Device& device) {
        return std::unique_ptr<GFX::RenderWindowHandler>(new WindowHandlerColor(core, device));
    });
}
} // namespace OpenGL
} // namespace Ulvo
