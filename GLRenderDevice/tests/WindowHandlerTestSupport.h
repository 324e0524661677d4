// Test helpers for the window handlers: sources that feed a handler's filter, a texture of four
// colours, and the settings a configuration file gives a handler.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/Serializer.h"
#include "Engine/RenderWindowHandler.h"
#include "GLRenderDevice/Device/GLPortTypes.h"

#include <GL/glew.h>
#include <tinyxml.h>

#include <array>
#include <memory>
#include <string>

namespace UlvoTest
{
using Pixel = std::array<int, 3>;
// What a default handler paints before a graph delivers a texture.
const Pixel HandlerRed = {255, 0, 0};

// Hands on a texture holder (none once m_bDeliver is cleared) and, when asked, a sampler, as a
// producing GL filter does.
class TextureSource : public Ulvo::DiveDedav::Filter
{
public:
    TextureSource(Ulvo::Core& core, bool withSampler)
        : Filter(core, "Test.TextureSource", "Source"), m_bWithSampler(withSampler)
    {
    }
    void CreatePorts() override
    {
        AddPort(m_hTexture, std::make_unique<Ulvo::OpenGL::TexturePort2D>(
                                Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Texture")));
        AddPort(m_hSampler, std::make_unique<Ulvo::OpenGL::GLuintPort>(
                                Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Sampler")));
    }
    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        m_hTexture->SetData(m_bDeliver ? &m_Texture : nullptr, true);
        if (m_bWithSampler)
            m_hSampler->SetData(&m_uiSampler, true);
    }

    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> m_hTexture;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort> m_hSampler;
    Ulvo::OpenGL::TextureObject2D m_Texture;
    GLuint m_uiSampler = 0;
    bool m_bDeliver = true;

private:
    bool m_bWithSampler;
};

class ColorSource : public Ulvo::DiveDedav::Filter
{
public:
    explicit ColorSource(Ulvo::Core& core) : Filter(core, "Test.ColorSource", "Colour") {}
    void CreatePorts() override
    {
        AddPort(m_hColor,
                std::make_unique<Ulvo::Vector3fPort>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Colour")));
    }
    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override { m_hColor->SetData(&m_Color, true); }

    Ulvo::DiveDedav::PortHandle<Ulvo::Vector3fPort> m_hColor;
    Ulvo::Vector3f m_Color = {{0.0f, 1.0f, 0.0f}};
};

// A 2x2 RGBA texture: texel (0, 0) blue, (1, 0) green, (0, 1) yellow, (1, 1) magenta.
inline GLuint MakeQuadrantTexture()
{
    const GLubyte texels[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 0, 255, 255, 0, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The texture's own state would blend; the handler's samplers decide.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// The settings a configuration file gives a handler.
inline std::string Settings(const std::string& device, const std::string& context)
{
    return "<WindowHandlerSettings><MainDevice><ClassName value=\"Ulvo::OpenGL::Device\" /><ResourceName value=\"" +
           device + "\" /></MainDevice><MainContext><ClassName value=\"Ulvo::OpenGL::Context\" />"
                    "<ResourceName value=\"" +
           context + "\" /></MainContext></WindowHandlerSettings>";
}

inline void ReadSettings(Ulvo::GFX::RenderWindowHandler& handler, const std::string& xml)
{
    TiXmlDocument document;
    document.Parse(xml.c_str());
    Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
    Ulvo::DiveDedav::Serialization::Serializer reader(false, &document, document.RootElement(), &saveInfo);
    handler.Serialize(reader);
}
} // namespace UlvoTest
