// The window handler that fills its window with one colour, delivered by its internal filter.
#pragma once

#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerBase.h"

namespace Ulvo
{
namespace OpenGL
{
class WindowHandlerColor : public WindowHandlerBase
{
public:
    // Registers the internal filter type "Test.FilterWindowHandlerColor".
    WindowHandlerColor(Core& core, Device& device);
    // Registers that type with the core's filter registry (the device does when it is made).
    static void RegisterInternalFilterType(Core& core);

    std::string GetNameOfClass() const override { return "Ulvo::OpenGL::WindowHandlerColor"; }
    std::string GetFilterTypeName() const override;

    // Clears the window's colour and depth buffers to the colour and presents them, whatever
    // the context's buffering; the viewport is left as it is.
    void Render() override;

    void SetColor(const Vector3f& color) { m_Color = color; }
    const Vector3f& GetColor() const { return m_Color; }

private:
    Vector3f m_Color = {{0.0f, 0.0f, 0.0f}};
};
} // namespace OpenGL
} // namespace Ulvo
