// The colour window handler's internal filter.
#include "GLRenderDevice/WindowHandlers/FilterWindowHandlerColor.h"

#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerColor.h"

namespace Ulvo
{
namespace OpenGL
{
// Passes a colour from an input port to the colour window handler. Each run takes the port's data
// if there is any, then sets the colour on the handler before refreshing and redrawing the window.
const char* const FilterWindowHandlerColor::ms_sTypeName = "Test.FilterWindowHandlerColor";

FilterWindowHandlerColor::FilterWindowHandlerColor(Core& core) : WindowHandlerFilter(core, ms_sTypeName) {}

void FilterWindowHandlerColor::CreatePorts()
{
    AddPort(m_hInputColor,
            std::make_unique<Vector3fPort>(DiveDedav::PortSettings(DiveDedav::Receiving, "InputColor", false)));
}

void FilterWindowHandlerColor::Execute(DiveDedav::ScopeExecuter&)
{
    Vector3fPort& port = *m_hInputColor;
    // Without data the colour of the last run stays and is applied again.
    if (const Vector3f* color = port.GetData())
        m_Color = *color;
    // The colour is already stored here, so a run without a suitable handler still remembers it
    // for the next.
    auto* handler = dynamic_cast<WindowHandlerColor*>(HandlerForRun());
    if (!handler)
        return;
    handler->SetColor(m_Color);
    handler->RefreshRenderWindow();
    handler->RedrawRenderWindow();
}

void FilterWindowHandlerColor::Serialize(DiveDedav::Serialization::Serializer& serializer)
{
    SerializeHandler(serializer);
    serializer.Serialize("In0", m_hInputColor);
}
} // namespace OpenGL
} // namespace Ulvo
