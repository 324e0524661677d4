// The window handler that shows a 2D texture over its whole window, delivered by its internal filter.
#pragma once

#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/TextureObject.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerBase.h"

#include <GL/glew.h>

#include <memory>

namespace Ulvo
{
namespace OpenGL
{
class FilterWindowHandlerDefault;

// Paints the last delivered texture with the delivered sampler (or its own nearest-filtering
// one), and red while there is none. It keeps a copy of the delivered holder, i.e. the
// texture's name, not the producer's holder, so a producer that goes leaves no pointer here.
// GL reuses freed names, so the name counts only while the filter that delivered it still
// receives a texture: once that filter's port has lost its edge or its data, the producer's
// texture may be gone and its name another texture's. It owns the GL objects it makes, which go
// when they are replaced and with the handler.
class WindowHandlerDefault : public WindowHandlerBase
{
public:
    // Registers the internal filter type "Test.FilterWindowHandlerDefault".
    WindowHandlerDefault(Core& core, Device& device);
    // Registers that type with the core's filter registry (the device does when it is made).
    static void RegisterInternalFilterType(Core& core);

    std::string GetNameOfClass() const override { return "Ulvo::OpenGL::WindowHandlerDefault"; }
    std::string GetFilterTypeName() const override;

    // Also builds the program, the full-window strip and the window sampler in the main
    // context; each call replaces those of the last one. A program that fails its check is not
    // kept (the failure goes to the debug log), and the handler then draws nothing useful.
    void Initialize() override;
    // Makes the main context current on the window, draws the texture over the viewport of
    // the window's size (or clears it to red without one) and presents when double buffered.
    void Render() override;

    // Called by the internal filter at each run with itself as the source (null for none).
    void SetTexture(const TextureObject2D& texture, GLuint sampler,
                    const std::shared_ptr<const FilterWindowHandlerDefault>& source);
    const TextureObject2D& GetTexture() const { return m_Texture; }
    GLuint GetSampler() const { return m_uiSampler; }
    GLuint GetProgram() const { return m_GL.program; }
    GLuint GetVertexBuffer() const { return m_GL.vertexBuffer; }
    GLuint GetWindowSampler() const { return m_GL.windowSampler; }

private:
    TextureObject2D m_Texture;
    GLuint m_uiSampler = 0;
    std::weak_ptr<const FilterWindowHandlerDefault> m_pSource;
    struct Resources
    {
        OwnedProgram program;
        OwnedBuffer vertexBuffer;
        OwnedSampler windowSampler;
    } m_GL;
    GLint m_iSamplerLocation = -1;
};
} // namespace OpenGL
} // namespace Ulvo
