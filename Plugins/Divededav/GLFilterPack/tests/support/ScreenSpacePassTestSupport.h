// The screen-space passes of the GL filter plug-in as test cases: each filter with its texture
// inputs, its projection matrix where it takes one, its target and output and the keys it stores,
// and a fixture that builds, feeds and finds (after a blueprint load) its graph.
#pragma once

#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"
#include "support/RecordingInstrumenter.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace GLFilterPackTest
{
struct PassCase
{
    const char* type;
    std::vector<const char*> inputs; // texture inputs, fed in this order
    bool depthInput; // the first input is a depth texture
    bool projection; // takes "Projection Matrix"
    const char* output;
    std::vector<std::string> keys; // under "UserData", in order
};

// The six passes. The shaders' depth input is "Depth Texture"; the combination's shader declares
// no port, so its hooker stores nothing.
inline std::vector<PassCase> PassCases()
{
    const std::vector<std::string> depthKeys = {"ProgramHook", "hTargetTexture", "hTextureOut", "hProjectionMatrix"};
    return {
        {"OpenGL.Texture.DepthToViewSpacePosition", {"Depth Texture"}, true, true, "Viewspace Position", depthKeys},
        {"OpenGL.Texture.LinearizeDepth",
         {"Depth Texture"},
         true,
         true,
         "Lin. Depth",
         {"ShaderHelper", "hTargetTexture", "hTextureOut", "hProjectionMatrix"}},
        {"OpenGL.Texture.DepthToNormal", {"Depth Texture"}, true, true, "ViewSpace Normal", depthKeys},
        {"OpenGL.FXAA",
         {"Input Texture"},
         false,
         false,
         "Out",
         {"ShaderHelper", "hTextureIn", "hTextureTargetIn", "hTextureOut"}},
        {"OpenGL.Texture.ChannelSelection",
         {"Color In"},
         false,
         false,
         "Output",
         {"ProgramHook", "hTargetTexture", "hTextureOut", "bKeepChannel_0", "bKeepChannel_1", "bKeepChannel_2",
          "bKeepChannel_3"}},
        {"OpenGL.Texture.CombineToAutostereoscopic",
         {"Texture 0", "Texture 1", "Texture 2", "Texture 3", "Texture 4"},
         false,
         false,
         "Combined Image",
         {"hTex0", "hTex1", "hTex2", "hTex3", "hTex4", "hTargetTexture", "hTextureOut"}},
    };
}

inline PassCase PassCaseOf(const std::string& type)
{
    for (const PassCase& c : PassCases())
        if (c.type == type)
            return c;
    throw std::logic_error("no pass " + type);
}

// A symmetric perspective of a 90 degree field of view at aspect 1.
inline Ulvo::Matrix44f Perspective90(float n, float f)
{
    return Frustum(-n, n, -n, n, n, f);
}

// The pass with a texture source at "Target Texture" and at each input, a matrix source at
// "Projection Matrix" and a probe at its output.
struct PassGraph
{
    std::shared_ptr<Filter> filter;
    std::shared_ptr<TextureSource2D> target;
    std::vector<std::shared_ptr<TextureSource2D>> inputs;
    std::shared_ptr<MatrixSource> matrix;
    std::shared_ptr<TextureProbe2D> probe;
};

class ScreenSpacePassGLTest : public GLFilterPackGLTest
{
protected:
    PassGraph Build(const PassCase& c)
    {
        PassGraph graph;
        graph.filter = Add(c.type);
        graph.target = Add<TextureSource2D>("Test.Source.Texture2D");
        Connect(*graph.target, "Out", *graph.filter, "Target Texture");
        for (const char* input : c.inputs)
        {
            graph.inputs.push_back(Add<TextureSource2D>("Test.Source.Texture2D"));
            Connect(*graph.inputs.back(), "Out", *graph.filter, input);
        }
        if (c.projection)
        {
            graph.matrix = Add<MatrixSource>("Test.Source.Matrix44f");
            Connect(*graph.matrix, "Out", *graph.filter, "Projection Matrix");
        }
        graph.probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*graph.filter, c.output, *graph.probe, "In");
        return graph;
    }

    // The same graph found again in a loaded blueprint.
    PassGraph Find(const PassCase& c)
    {
        PassGraph graph;
        graph.filter = FilterOfType(c.type);
        graph.target = Neighbour<TextureSource2D>(*graph.filter, "Target Texture");
        for (const char* input : c.inputs)
            graph.inputs.push_back(Neighbour<TextureSource2D>(*graph.filter, input));
        if (c.projection)
            graph.matrix = Neighbour<MatrixSource>(*graph.filter, "Projection Matrix");
        graph.probe = Neighbour<TextureProbe2D>(*graph.filter, c.output);
        return graph;
    }

    // New textures of the size: an RGBA32F target filled with 0.125 (so that unwritten texels
    // show), depth inputs at 0.5, colour inputs as a gradient; a perspective from 1 to 10. The
    // viewport covers the target (a drawing pass may draw over the current viewport).
    void Feed(const PassGraph& graph, const PassCase& c, int width = 16, int height = 16)
    {
        const size_t texels = static_cast<size_t>(width * height);
        graph.target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, width, height, std::vector<float>(texels * 4, 0.125f)));
        for (size_t k = 0; k < graph.inputs.size(); ++k)
        {
            if (k == 0 && c.depthInput)
            {
                const GLuint depth = Keep(MakeTexture2D(GL_DEPTH_COMPONENT32F, width, height));
                const float half = 0.5f;
                glClearTexImage(depth, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &half);
                graph.inputs[k]->m_Value.m_uiID = depth;
                continue;
            }
            std::vector<float> rgba(texels * 4);
            for (size_t i = 0; i < rgba.size(); ++i)
                rgba[i] = static_cast<float>((i * 7 + k * 13) % 32) / 32.0f;
            graph.inputs[k]->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, width, height, rgba));
        }
        if (graph.matrix)
            graph.matrix->m_Value = Perspective90(1.0f, 10.0f);
        glViewport(0, 0, width, height);
    }

    // Whether the last run handed the target's very object on, valid.
    static bool HandedOnTheTarget(const PassGraph& graph)
    {
        return !graph.probe->m_vSeen.empty() && graph.probe->m_vSeen.back().m_pData == &graph.target->m_Value &&
               graph.probe->m_vSeen.back().m_bValid;
    }

    // Whether every texel of the target is still 0.125.
    static bool TargetUntouched(const PassGraph& graph)
    {
        for (float value : ReadTexture2D(graph.target->m_Value.m_uiID))
            if (value != 0.125f)
                return false;
        return true;
    }
};
} // namespace GLFilterPackTest
