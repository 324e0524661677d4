// Test helper: the filters of the live-shader tests (includers link GLRenderDevice). A target made
// at initialisation and handed on in every run, a float of the test's choosing, and full-screen
// passes whose fragment shaders are "Live/A.frag", "Live/B.frag" and "Live/C.frag" below the
// content root, with the shader texts the tests write there and the texels they draw.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"
#include "GLRenderDevice/tests/ShaderTestFiles.h"
#include "Singleton/DependentSingleton.h"

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace UlvoTest
{
constexpr int LiveTargetSize = 8;
using LiveTexel = std::array<int, 4>;

// The texel a pass writes for a colour, as the driver rounds it into RGBA8 (the tests pick no
// value that lies halfway between two steps).
inline LiveTexel LiveExpected(float r, float g, float b)
{
    auto unorm = [](float value) { return int(std::lround(value * 255.0f)); };
    return {unorm(r), unorm(g), unorm(b), 255};
}

// A pass's fragment shader: the declarations, then main writing the colour expression.
inline std::string LiveFragment(const std::string& declarations, const std::string& colour)
{
    return "#version 430 core\n" + declarations + "layout(location = 0) out vec4 Result;\n" +
           "void main() { Result = " + colour + "; }\n";
}

inline std::string LiveUniform(const std::string& name)
{
    return "uniform float " + name + ";\n#pragma ULVO_PORT_UNIFORM(" + name + ", \"" + name + "\");\n";
}

// The number (from 1) of the first line of the text that holds the piece; -1 for none.
inline int LiveLineOf(const std::string& text, const std::string& piece)
{
    int number = 1;
    for (size_t start = 0; start < text.size(); ++number)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (text.substr(start, end - start).find(piece) != std::string::npos)
            return number;
        start = end + 1;
    }
    return -1;
}

// "Test.LiveTarget": a LiveTargetSize x LiveTargetSize RGBA8 texture on "Out".
class LiveTarget : public Ulvo::OpenGL::BaseFilter
{
public:
    LiveTarget(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(hOut, std::make_unique<Ulvo::OpenGL::TexturePort2D>(
                          Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Out")));
    }
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hOut", hOut);
    }
    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_Texture = Ulvo::OpenGL::OwnedTexture::Make(GL_TEXTURE_2D);
        glTextureStorage2D(m_Texture, 1, GL_RGBA8, LiveTargetSize, LiveTargetSize);
        m_Holder.m_uiID = m_Texture;
    }
    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_Texture.Reset(); }
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override { hOut->SetData(&m_Holder, true); }

    // The texels, read in the filter's context.
    std::vector<LiveTexel> Texels()
    {
        MakeCurrent();
        std::vector<GLubyte> bytes(LiveTargetSize * LiveTargetSize * 4);
        glGetTextureImage(m_Texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, GLsizei(bytes.size()), bytes.data());
        std::vector<LiveTexel> texels;
        for (size_t i = 0; i < bytes.size(); i += 4)
            texels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
        return texels;
    }
    // Whether every texel is the one given.
    bool Shows(const LiveTexel& expected)
    {
        for (const LiveTexel& texel : Texels())
            if (texel != expected)
                return false;
        return true;
    }

    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hOut;

private:
    Ulvo::OpenGL::OwnedTexture m_Texture;
    Ulvo::OpenGL::TextureObject2D m_Holder;
};

// "Test.LiveValue": the float m_fValue on "Out", stored with the blueprint.
class LiveValue : public Ulvo::DiveDedav::Filter
{
public:
    LiveValue(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(hOut, std::make_unique<Ulvo::FloatPort>(Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "Out")));
    }
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hOut", hOut);
        serializer.Serialize("fValue", m_fValue);
    }
    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override { hOut->SetData(&m_fValue, true); }

    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> hOut;
    float m_fValue = 0.2f;
};

// Registers "Test.LiveTarget", "Test.LiveValue" and the passes "Test.LivePassA", "B" and "C" (each
// with "Live/Pass.vert" and its own "Live/<letter>.frag"); registering again replaces them.
inline void RegisterLiveShaderFilters(Ulvo::Core& core)
{
    auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core);
    registry.RegisterFilter("Test.LiveTarget",
                            [](Ulvo::Core& owner, const std::string& name) { return new LiveTarget(owner, name); });
    registry.RegisterFilter("Test.LiveValue",
                            [](Ulvo::Core& owner, const std::string& name) { return new LiveValue(owner, name); });
    for (const wchar_t letter : {L'A', L'B', L'C'})
        registry.RegisterFilter("Test.LivePass" + std::string(1, char(letter)),
                                [letter](Ulvo::Core& owner, const std::string& name) {
                                    return new Ulvo::OpenGL::FullScreenPassFilter(
                                        owner, name, L"Live/Pass.vert", L"Live/" + std::wstring(1, letter) + L".frag");
                                });
}
} // namespace UlvoTest
