// The colour window handler's internal filter: hands the colour it receives to its handler.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerFilter.h"

namespace Ulvo
{
namespace OpenGL
{
class FilterWindowHandlerColor : public WindowHandlerFilter
{
public:
    static const char* const ms_sTypeName; // "Test.FilterWindowHandlerColor"

    explicit FilterWindowHandlerColor(Core& core);

    // The required receiving port "InputColor".
    void CreatePorts() override;
    // Keeps the colour; with a handler, hands it on, then refreshes and redraws the window.
    void Execute(DiveDedav::ScopeExecuter& executer) override;
    // "WindowHandler", then the port handle as "In0".
    void Serialize(DiveDedav::Serialization::Serializer& serializer) override;

    const Vector3f& GetColor() const { return m_Color; }

private:
    DiveDedav::PortHandle<Vector3fPort> m_hInputColor;
    Vector3f m_Color = {{0.0f, 0.0f, 0.0f}};
};
} // namespace OpenGL
} // namespace Ulvo
