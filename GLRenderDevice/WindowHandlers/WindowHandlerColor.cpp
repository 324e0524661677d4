// The colour window handler.
#include "GLRenderDevice/WindowHandlers/WindowHandlerColor.h"

#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/WindowHandlers/FilterWindowHandlerColor.h"

#include <GL/glew.h>

namespace Ulvo
{
namespace OpenGL
{
// Paints a window by clearing it to the stored colour, black until SetColor is called.
// Construction registers the internal filter's type, so that the base class's GetFilter can make
// the filter by the name given here.
WindowHandlerColor::WindowHandlerColor(Core& core, Device& device) : WindowHandlerBase(core, device)
{
    RegisterInternalFilterType(core);
}

void WindowHandlerColor::RegisterInternalFilterType(Core& core)
{
    RegisterFilterType(core, FilterWindowHandlerColor::ms_sTypeName, [](Core& filterCore, const std::string&) -> DiveDedav::Filter* {
        return new FilterWindowHandlerColor(filterCore);
    });
}

std::string WindowHandlerColor::GetFilterTypeName() const
{
    return FilterWindowHandlerColor::ms_sTypeName;
}

void WindowHandlerColor::Render()
{
    GFX::RenderWindow* window = GetRenderWindow();
    Context* context = GetMainContext();
    if (!window || !context)
        return;
    // Has to precede the GL calls, which act on whichever context is current.
    context->Activate(*window);
    // Sets state only; the glClear below applies it, so (1, 0, 0) fills the window with opaque
    // red.
    glClearColor(m_Color[0], m_Color[1], m_Color[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    context->SwapBuffers(*window);
}
} // namespace OpenGL
} // namespace Ulvo
