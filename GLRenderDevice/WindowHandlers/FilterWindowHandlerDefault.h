// The default window handler's internal filter: hands the texture and sampler it receives to its handler.
#pragma once

#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerFilter.h"

namespace Ulvo
{
namespace OpenGL
{
class FilterWindowHandlerDefault : public WindowHandlerFilter
{
public:
    static const char* const ms_sTypeName; // "Test.FilterWindowHandlerDefault"

    explicit FilterWindowHandlerDefault(Core& core);

    // The required receiving port "Texture" and the optional "SamplerObject".
    void CreatePorts() override;
    // With a handler: hands it a copy of the texture holder and the sampler (0 when none
    // arrives) with this filter as their source, then refreshes the window.
    void Execute(DiveDedav::ScopeExecuter& executer) override;
    // Whether the "Texture" port points at a texture holder: removing the edge into it, or a
    // run that brings none, clears it.
    bool ReceivesTexture() const;
    // With a handler whose window is set, the filter is named "Window: " and the window's name.
    void Initialize() override;
    // "WindowHandler", then the port handles as "InTexture" and "InSampler". std::runtime_error
    // "No window handler available." when writing a filter that never had a window, and when
    // reading one that names none; one whose window closed is written with the window's name, and
    // one read while no window of its name is there keeps the name and its ports and links when
    // that window comes.
    void Serialize(DiveDedav::Serialization::Serializer& serializer) override;

private:
    DiveDedav::PortHandle<TexturePort2D> m_hTexture;
    DiveDedav::PortHandle<GLuintPort> m_hSampler;
};
} // namespace OpenGL
} // namespace Ulvo
