// What the tests of the two ambient occlusion filters share: the scenes their small geometry pass
// draws, a graph of the filter with a source on each input and a probe on its output, the objects
// living of each kind, and a shader that does not compile: creating the filter throws the
// compiler's text and leaves nothing behind, and a filter that failed to initialise does no work.
#pragma once

#include "support/BrokenShader.h"
#include "support/ContentRootCopy.h"
#include "support/ErrorText.h"
#include "support/GLPluginGraphTest.h"
#include "support/MatrixTestSupport.h"
#include "support/RecordingInstrumenter.h"
#include "support/SceneTargetsPass.h"

#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Platform/Utf8.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace UlvoTest
{
namespace OcclusionScene
{
constexpr int Size = 32;
// Near 1, far 10, tan of the half angle 0.5 (P[0] = 2); the camera 5 in front of the scenes' origin.
inline const Ulvo::Matrix44f Projection = Frustum(-0.5f, 0.5f, -0.5f, 0.5f, 1.0f, 10.0f);
inline const Ulvo::Matrix44f View = Translation(0.0f, 0.0f, -5.0f);
// 204, 153, 102 of 255.
inline const std::array<float, 4> Colour = {0.8f, 0.6f, 0.4f, 1.0f};
// The plane z = 0 and the crease, both covering the whole image.
inline const std::vector<SceneTriangle> Plane = FacingPlaneScene(0.0f, 4.0f, Colour);
inline const std::vector<SceneTriangle> Crease = CreaseScene(3.0f, Colour);
} // namespace OcclusionScene

using IsObject = GLboolean (*)(GLuint);

inline GLboolean IsTexture(GLuint name)
{
    return glIsTexture(name);
}
inline GLboolean IsProgram(GLuint name)
{
    return glIsProgram(name);
}
inline GLboolean IsSampler(GLuint name)
{
    return glIsSampler(name);
}
inline GLboolean IsFrameBuffer(GLuint name)
{
    return glIsFramebuffer(name);
}
inline GLboolean IsBuffer(GLuint name)
{
    return glIsBuffer(name);
}

inline std::set<GLuint> LiveTextures()
{
    return LivingNames(IsTexture);
}
inline std::set<GLuint> LivePrograms()
{
    return LivingNames(IsProgram);
}

// The names living now of each kind, in the order given.
inline std::vector<std::set<GLuint>> LiveObjects(std::initializer_list<IsObject> kinds)
{
    std::vector<std::set<GLuint>> living;
    for (IsObject kind : kinds)
        living.push_back(LivingNames(kind));
    return living;
}

// The occlusion plug-in's filters beside the test sources and probes; m_pFilter is the filter under
// test, m_pProbe the probe on its output.
class OcclusionGraphTest : public GLPluginGraphTest
{
protected:
    explicit OcclusionGraphTest(const std::wstring& pluginStem) : GLPluginGraphTest(pluginStem) {}

    // A new source of the type connected to the input of the filter.
    template <typename S>
    std::shared_ptr<S> Source(const std::string& type, const std::string& input)
    {
        std::shared_ptr<S> source = Add<S>(type);
        Connect(*source, "Out", *m_pFilter, input);
        return source;
    }
    std::shared_ptr<TextureSource2D> TextureInput(const std::string& input, GLuint texture)
    {
        std::shared_ptr<TextureSource2D> source = Source<TextureSource2D>("Test.Source.Texture2D", input);
        source->m_Value.m_uiID = texture;
        return source;
    }
    std::shared_ptr<MatrixSource> MatrixInput(const std::string& input, const Ulvo::Matrix44f& matrix)
    {
        std::shared_ptr<MatrixSource> source = Source<MatrixSource>("Test.Source.Matrix44f", input);
        source->m_Value = matrix;
        return source;
    }
    void ProbeOutput(const std::string& output)
    {
        m_pProbe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*m_pFilter, output, *m_pProbe, "In");
    }

    // The last run handed the very object of the source on, valid.
    bool HandedOn(const TextureSource2D& source) const
    {
        return !m_pProbe->m_vSeen.empty() && m_pProbe->m_vSeen.back().m_pData == &source.m_Value &&
               m_pProbe->m_vSeen.back().m_bValid;
    }

    void SetInPane(const std::function<void(RecordingInstrumenter&)>& edit)
    {
        RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        edit(pane);
    }

    // With a copy of "Content/Ombrix/Shader" whose shader (a path below the content root) does not
    // compile: creating the filter of the type throws the compiler's text naming the broken line,
    // and no object of the kinds is left. Then a filter of the type that failed to initialise,
    // with its inputs connected by connect and its output to a probe, draws nothing when the graph
    // runs and hands nothing on.
    void ExpectABrokenShaderLeavesNothingAndNoWork(const std::string& type, const std::wstring& shader,
                                                   std::initializer_list<IsObject> kinds,
                                                   const std::function<void()>& connect, const std::string& output)
    {
        const std::filesystem::path broken = Ulvo::Platform::PathFromWide(shader).filename();
        const ContentRootCopy content(
            "occlusion-broken-shader-content",
            [&](const std::filesystem::path& path, const std::string& text) {
                return path.filename() == broken ? WithLineAfterVersion(text, BrokenShaderLine) : text;
            },
            "Content/Ombrix/Shader");
        const std::filesystem::path path = Ulvo::Platform::PathFromWide(Ulvo::OpenGL::ShaderPath(shader));
        const std::string location = LocationOfLine(path, BrokenShaderLine);
        ASSERT_FALSE(location.empty()) << path << " is not the broken copy";

        const std::vector<std::set<GLuint>> before = LiveObjects(kinds);
        const std::string text = ErrorText<std::runtime_error>([&] { Registry().CreateFilter(type, 0); });
        EXPECT_NE(std::string::npos, text.find(location)) << text;
        EXPECT_NE(std::string::npos, text.find("undeclaredInBrokenCopy")) << text;
        EXPECT_EQ(before, LiveObjects(kinds));

        m_pFilter = Registry().CreateFilter(type, Ulvo::DiveDedav::FilterRegistry::CreateFlagSkipInitialize);
        EXPECT_THROW(m_pFilter->Initialize(), std::runtime_error);
        m_pBlueprint->AddFilter(m_pBlueprint->GetGlobalScope(), m_pFilter);
        connect();
        ProbeOutput(output);
        EXPECT_EQ(0u, PrimitivesDrawnBy([&] { Run(); }));
        ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
        EXPECT_EQ(nullptr, m_pProbe->m_vSeen[0].m_pData);
    }

    std::shared_ptr<Ulvo::DiveDedav::Filter> m_pFilter;
    std::shared_ptr<TextureProbe2D> m_pProbe;
};
} // namespace UlvoTest
