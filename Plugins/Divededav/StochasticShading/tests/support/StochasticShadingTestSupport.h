// Test support of the stochastic rasterizer: the staged plug-in in a core with a real device and
// context, the filter wired to test sources and a probe, frames the test draws itself (quads over a
// background, colour and depth), images computed on the CPU and their comparison, the GL state a
// run must leave as found, and the filter's targets found among the living textures.
#pragma once

#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"

#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "support/RecordingInstrumenter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace StochasticShadingTest
{
using namespace GLFilterPackTest;

constexpr const char* FilterType = "Ombrix.StochasticShadingFilter";
constexpr int Size = 32;

// RGBA floats, w x h x 4, row by row from the bottom.
using Pixels = std::vector<float>;

// An image whose channels are multiples of 1/255 (so that an RGBA8 texture holds it exactly),
// different at every pixel and for every seed.
inline Pixels Pattern(int width, int height, int seed)
{
    Pixels rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            rgba.push_back(static_cast<float>((x * 7 + seed * 40) % 256) / 255.0f);
            rgba.push_back(static_cast<float>((y * 7 + seed * 90) % 256) / 255.0f);
            rgba.push_back(static_cast<float>((x * 3 + y * 5 + seed * 20) % 256) / 255.0f);
            rgba.push_back(1.0f);
        }
    return rgba;
}

inline Pixels Average(const Pixels& a, const Pixels& b)
{
    Pixels mean(a.size());
    for (size_t i = 0; i < a.size(); ++i)
        mean[i] = 0.5f * (a[i] + b[i]);
    return mean;
}

// Every channel of actual within tolerance steps of 1/255 of expected, both taken as 8-bit values
// (0 steps: equal bit for bit in an RGBA8 texture); the first few differences are reported.
inline ::testing::AssertionResult ImagesNear(const Pixels& expected, const Pixels& actual, long tolerance,
                                             int width = Size)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
    std::ostringstream differences;
    int count = 0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const long e = std::lround(expected[i] * 255.0f);
        const long a = std::lround(actual[i] * 255.0f);
        if (std::labs(e - a) > tolerance && count++ < 8)
        {
            const size_t pixel = i / 4;
            differences << " (" << pixel % static_cast<size_t>(width) << ", " << pixel / static_cast<size_t>(width)
                        << ") channel " << i % 4 << ": " << a << "/255 for " << e << "/255;";
        }
    }
    if (count == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << count << " channels differ:" << differences.str();
}

// The three motion channels of a GL_RGB32F texture, x, y, z per pixel.
inline std::vector<float> ReadRGB(GLuint texture)
{
    std::vector<float> rgb(static_cast<size_t>(Size * Size * 3));
    glGetTextureImage(texture, 0, GL_RGB, GL_FLOAT, static_cast<GLsizei>(rgb.size() * sizeof(float)), rgb.data());
    return rgb;
}

// An axis-aligned quad in normalised device coordinates at depth z (NDC), drawn as two triangles
// (first, second) of the index buffer: (x0, y0), (x1, y0), (x1, y1) and (x0, y0), (x1, y1), (x0, y1).
struct Quad
{
    float x0, y0, x1, y1, z;
    std::array<float, 4> color;

    // Whether the quad, moved by dx (NDC), covers the centre of pixel (x, y) of a Size x Size image.
    bool Covers(int x, int y, float dx = 0.0f) const
    {
        const float cx = (static_cast<float>(x) + 0.5f) / Size * 2.0f - 1.0f;
        const float cy = (static_cast<float>(y) + 0.5f) / Size * 2.0f - 1.0f;
        return cx > x0 + dx && cx < x1 + dx && cy > y0 && cy < y1;
    }
};

// The colour and depth a frame of quads (drawn in order, nearer ones winning) shows at pixel
// (x, y) after moving by dx; the background where none covers it.
inline std::array<float, 4> FrameColor(const std::vector<Quad>& quads, const std::array<float, 4>& background, int x,
                                       int y, float dx = 0.0f)
{
    std::array<float, 4> color = background;
    float nearest = 2.0f;
    for (const Quad& quad : quads)
        if (quad.Covers(x, y, dx) && quad.z < nearest)
        {
            nearest = quad.z;
            color = quad.color;
        }
    return color;
}

// The textures among the names that have samples (multisample textures).
inline std::vector<GLuint> MultisampleTextures(const std::set<GLuint>& names)
{
    std::vector<GLuint> found;
    for (GLuint name : names)
    {
        GLint samples = 0;
        glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_SAMPLES, &samples);
        if (samples > 0)
            found.push_back(name);
    }
    return found;
}

// A w by h multisample texture with the samples, fixed sample locations.
inline GLuint MakeMultisampleTexture(GLenum internalFormat, int width, int height, int samples)
{
    GLuint texture = 0;
    glCreateTextures(GL_TEXTURE_2D_MULTISAMPLE, 1, &texture);
    glTextureStorage2DMultisample(texture, samples, internalFormat, width, height, GL_TRUE);
    return texture;
}

// The textures made since the set was taken whose level 0 has the internal format, by name.
inline std::vector<GLuint> NewTexturesOfFormat(const std::set<GLuint>& before, GLenum format)
{
    std::vector<GLuint> found;
    for (GLuint name : Added(before, LivingNames(glIsTexture)))
    {
        GLint internalFormat = 0;
        glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
        if (static_cast<GLenum>(internalFormat) == format)
            found.push_back(name);
    }
    return found;
}

// A frame drawn by the test: a colour (RGBA8) and a depth texture.
struct Frame
{
    GLuint color = 0;
    GLuint depth = 0;
};

// A core that has loaded the staged plug-in, with one OpenGL device and one created, current
// context in its configuration, the test sources and the probe registered beside the filter, and
// a blueprint.
class StochasticShadingGLTest : public UlvoTest::GLPluginGraphTest
{
protected:
    StochasticShadingGLTest() : GLPluginGraphTest(L"StochasticShading") {}

    void SetUp() override
    {
        GLPluginGraphTest::SetUp();
        Registry().RegisterFilter("Test.Source.Buffer", FactoryOf<BufferSource>());
    }

    void TearDown() override
    {
        m_pBlueprint.reset();
        for (GLuint buffer : m_vBuffers)
            glDeleteBuffers(1, &buffer);
        if (m_uiProgram != 0)
            glDeleteProgram(m_uiProgram);
        if (m_uiFrameBuffer != 0)
            glDeleteFramebuffers(1, &m_uiFrameBuffer);
        GLPluginGraphTest::TearDown();
    }

    // The filter with a source on every input and a probe on "Color Out". The sources start with
    // identity matrices, the quads' mesh buffers, and no textures (name 0).
    struct Graph
    {
        std::shared_ptr<Filter> filter;
        std::shared_ptr<MatrixSource> view;
        std::shared_ptr<MatrixSource> projection;
        std::shared_ptr<BufferSource> indices;
        std::shared_ptr<BufferSource> positions;
        std::shared_ptr<TextureSource2D> color;
        std::shared_ptr<TextureSource2D> depth;
        std::shared_ptr<TextureSource2D> target;
        std::shared_ptr<TextureProbe2D> probe;

        // The next run's frame, matrices and target.
        void Feed(const Frame& frame, GLuint colorTarget, const Ulvo::Matrix44f& viewMatrix = Ulvo::Matrix44f::Identity(),
                  const Ulvo::Matrix44f& projectionMatrix = Ulvo::Matrix44f::Identity())
        {
            color->m_Value.m_uiID = frame.color;
            depth->m_Value.m_uiID = frame.depth;
            target->m_Value.m_uiID = colorTarget;
            view->m_Value = viewMatrix;
            projection->m_Value = projectionMatrix;
        }
    };

    // The filter is made through the registry, or given (one made without initialising, say).
    Graph MakeGraph(const std::vector<Quad>& quads = {}, std::shared_ptr<Filter> filter = nullptr)
    {
        Graph graph;
        if (filter)
            m_pBlueprint->AddFilter(m_pBlueprint->GetGlobalScope(), filter);
        graph.filter = filter ? filter : Add(FilterType);
        graph.view = Add<MatrixSource>("Test.Source.Matrix44f");
        graph.projection = Add<MatrixSource>("Test.Source.Matrix44f");
        graph.indices = Add<BufferSource>("Test.Source.Buffer");
        graph.positions = Add<BufferSource>("Test.Source.Buffer");
        graph.color = Add<TextureSource2D>("Test.Source.Texture2D");
        graph.depth = Add<TextureSource2D>("Test.Source.Texture2D");
        graph.target = Add<TextureSource2D>("Test.Source.Texture2D");
        graph.probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*graph.view, "Out", *graph.filter, "View-Matrix");
        Connect(*graph.projection, "Out", *graph.filter, "Projection-Matrix");
        Connect(*graph.indices, "Out", *graph.filter, "IndexBuffer");
        Connect(*graph.positions, "Out", *graph.filter, "Positions");
        Connect(*graph.color, "Out", *graph.filter, "Color");
        Connect(*graph.depth, "Out", *graph.filter, "Depth");
        Connect(*graph.target, "Out", *graph.filter, "Color Target");
        Connect(*graph.filter, "Color Out", *graph.probe, "In");
        graph.view->m_Value = Ulvo::Matrix44f::Identity();
        graph.projection->m_Value = Ulvo::Matrix44f::Identity();
        SetMesh(graph, quads);
        return graph;
    }

    // The graph of MakeGraph saved and loaded again with the stored "iRenderMode" replaced by the
    // text; the sources carry the quads' mesh and identity matrices again.
    Graph SavedAndLoadedWithMode(const std::vector<Quad>& quads, const char* storedMode)
    {
        MakeGraph(quads);
        TiXmlDocument document;
        SaveAndLoad(document, [&](TiXmlDocument& file) {
            SavedUserData(file, FilterType).FirstChildElement("iRenderMode")->SetAttribute("value", storedMode);
        });
        Graph graph;
        graph.filter = FilterOfType(FilterType);
        graph.view = Neighbour<MatrixSource>(*graph.filter, "View-Matrix");
        graph.projection = Neighbour<MatrixSource>(*graph.filter, "Projection-Matrix");
        graph.indices = Neighbour<BufferSource>(*graph.filter, "IndexBuffer");
        graph.positions = Neighbour<BufferSource>(*graph.filter, "Positions");
        graph.color = Neighbour<TextureSource2D>(*graph.filter, "Color");
        graph.depth = Neighbour<TextureSource2D>(*graph.filter, "Depth");
        graph.target = Neighbour<TextureSource2D>(*graph.filter, "Color Target");
        graph.probe = Neighbour<TextureProbe2D>(*graph.filter, "Color Out");
        graph.view->m_Value = Ulvo::Matrix44f::Identity();
        graph.projection->m_Value = Ulvo::Matrix44f::Identity();
        SetMesh(graph, quads);
        return graph;
    }

    // The quads' mesh: four positions per quad, six indices per quad; a single position and no
    // index for none.
    void SetMesh(Graph& graph, const std::vector<Quad>& quads)
    {
        std::vector<float> positions;
        std::vector<std::uint32_t> indices;
        for (const Quad& q : quads)
        {
            const std::uint32_t first = static_cast<std::uint32_t>(positions.size() / 3);
            for (float p : {q.x0, q.y0, q.z, q.x1, q.y0, q.z, q.x1, q.y1, q.z, q.x0, q.y1, q.z})
                positions.push_back(p);
            for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                indices.push_back(first + i);
        }
        if (positions.empty())
            positions = {0.0f, 0.0f, 0.0f};
        graph.positions->m_Value.m_uiID = KeepBuffer(MakeBuffer(positions.data(), positions.size() * sizeof(float)));
        graph.indices->m_Value.m_uiID =
            indices.empty() ? 0 : KeepBuffer(MakeBuffer(indices.data(), indices.size() * sizeof(std::uint32_t)));
    }

    static GLuint MakeBuffer(const void* data, size_t bytes)
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return buffer;
    }

    // An RGBA8 colour texture holding the image, and a depth texture of the format cleared to 1.
    Frame UploadFrame(const Pixels& rgba, GLenum depthFormat = GL_DEPTH_COMPONENT32F, int width = Size,
                      int height = Size)
    {
        Frame frame{Keep(MakeTexture2D(GL_RGBA8, width, height, rgba)), Keep(MakeDepthTexture(depthFormat, width, height))};
        ClearDepth(frame.depth);
        return frame;
    }

    GLuint MakeDepthTexture(GLenum format, int width = Size, int height = Size)
    {
        return MakeTexture2D(format, width, height);
    }

    // The quads drawn in order over the background with the matrix (positions are taken as
    // they are, so the identity draws them in normalised device coordinates), depth-tested, into
    // a frame of width x height pixels.
    Frame DrawFrame(const std::vector<Quad>& quads, const std::array<float, 4>& background,
                    const Ulvo::Matrix44f& matrix = Ulvo::Matrix44f::Identity(),
                    GLenum depthFormat = GL_DEPTH_COMPONENT32F, int width = Size, int height = Size)
    {
        Frame frame{Keep(MakeTexture2D(GL_RGBA8, width, height)),
                    Keep(MakeDepthTexture(depthFormat, width, height))};
        if (m_uiProgram == 0)
        {
            m_uiProgram = Ulvo::OpenGL::BuildProgramFromMemory(
                {{GL_VERTEX_SHADER, "#version 430\n"
                                    "layout(location = 0) in vec3 Position;\n"
                                    "layout(location = 0) uniform mat4 mMatrix;\n"
                                    "void main() { gl_Position = mMatrix * vec4(Position, 1.0); }\n"},
                 {GL_FRAGMENT_SHADER, "#version 430\n"
                                      "layout(location = 1) uniform vec4 vColor;\n"
                                      "layout(location = 0) out vec4 Color;\n"
                                      "void main() { Color = vColor; }\n"}});
            glGenFramebuffers(1, &m_uiFrameBuffer);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFrameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frame.color, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, frame.depth, 0);
        glViewport(0, 0, width, height);
        glClearBufferfv(GL_COLOR, 0, background.data());
        const float far = 1.0f;
        glClearBufferfv(GL_DEPTH, 0, &far);
        glEnable(GL_DEPTH_TEST);
        glUseProgram(m_uiProgram);
        glUniformMatrix4fv(0, 1, GL_FALSE, matrix.GetData());
        for (const Quad& q : quads)
        {
            const float corners[] = {q.x0, q.y0, q.z, q.x1, q.y0, q.z, q.x1, q.y1, q.z, q.x0, q.y1, q.z};
            const GLuint buffer = MakeBuffer(corners, sizeof(corners));
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(0);
            glUniform4fv(1, 1, q.color.data());
            glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
            glDisableVertexAttribArray(0);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glDeleteBuffers(1, &buffer);
        }
        glUseProgram(0);
        glDisable(GL_DEPTH_TEST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return frame;
    }

    void ClearDepth(GLuint depth)
    {
        if (m_uiFrameBuffer == 0)
            glGenFramebuffers(1, &m_uiFrameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_uiFrameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
        const float far = 1.0f;
        glClearBufferfv(GL_DEPTH, 0, &far);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // A colour target pre-filled with a sentinel image (seed 99).
    GLuint MakeTarget(int width = Size, int height = Size)
    {
        return Keep(MakeTexture2D(GL_RGBA8, width, height, Pattern(width, height, 99)));
    }

    // The filter's pane, as the editor builds it.
    static std::unique_ptr<UlvoTest::RecordingInstrumenter> PaneOf(Filter& filter)
    {
        auto pane = std::make_unique<UlvoTest::RecordingInstrumenter>();
        filter.Instrument(*pane);
        return pane;
    }

    GLuint KeepBuffer(GLuint buffer)
    {
        m_vBuffers.push_back(buffer);
        return buffer;
    }
    // The textures and buffers the test made, and the framebuffers it uses itself (0 or 1).
    const std::vector<GLuint>& KeptBuffers() const { return m_vBuffers; }
    int TestFrameBuffers() const { return m_uiFrameBuffer != 0 ? 1 : 0; }

private:
    std::vector<GLuint> m_vBuffers;
    GLuint m_uiProgram = 0;
    GLuint m_uiFrameBuffer = 0;
};

// The GL state a run must leave as it found it.
struct RunState
{
    bool depthTest = false;
    GLint depthFunc = 0;
    GLboolean depthMask = GL_FALSE;
    std::array<GLfloat, 4> clearColor = {};
    std::array<GLint, 4> viewport = {};
    GLint program = 0;
    GLint vertexArray = 0;
    GLint arrayBuffer = 0;
    GLint frameBuffer = 0;
    GLint activeTexture = 0;
    std::array<GLint, 8> textures = {};
    GLfloat pointSize = 0.0f;
    bool multisample = false;
    bool sampleShading = false;
    GLfloat minSampleShading = 0.0f;
    std::array<GLint, 2> images = {}; // the textures on image units 6 and 7
    std::array<GLint, 8> multisampleTextures = {};

    static RunState Now()
    {
        RunState state;
        state.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
        glGetIntegerv(GL_DEPTH_FUNC, &state.depthFunc);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &state.depthMask);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, state.clearColor.data());
        glGetIntegerv(GL_VIEWPORT, state.viewport.data());
        glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &state.vertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &state.arrayBuffer);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &state.frameBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &state.activeTexture);
        for (GLuint unit = 0; unit < state.textures.size(); ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.textures[unit]);
            glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &state.multisampleTextures[unit]);
        }
        glActiveTexture(static_cast<GLenum>(state.activeTexture));
        glGetFloatv(GL_POINT_SIZE, &state.pointSize);
        state.multisample = glIsEnabled(GL_MULTISAMPLE) == GL_TRUE;
        state.sampleShading = glIsEnabled(GL_SAMPLE_SHADING) == GL_TRUE;
        glGetFloatv(GL_MIN_SAMPLE_SHADING_VALUE, &state.minSampleShading);
        glGetIntegeri_v(GL_IMAGE_BINDING_NAME, 6, &state.images[0]);
        glGetIntegeri_v(GL_IMAGE_BINDING_NAME, 7, &state.images[1]);
        return state;
    }

    // A state no run of the filter sets itself; the multisample texture is optional.
    static void SetUnusual(GLuint texture, GLuint multisampleTexture = 0)
    {
        glDisable(GL_MULTISAMPLE);
        glEnable(GL_SAMPLE_SHADING);
        glMinSampleShading(0.25f);
        glBindImageTexture(6, texture, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA8);
        glBindImageTexture(7, texture, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA8);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glDepthMask(GL_FALSE);
        glClearColor(0.25f, 0.5f, 0.75f, 0.125f);
        glViewport(1, 2, 3, 4);
        glPointSize(3.0f);
        glActiveTexture(GL_TEXTURE3);
        for (GLuint unit = 0; unit < 8; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, texture);
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, multisampleTexture);
        }
        glActiveTexture(GL_TEXTURE3);
    }

    bool operator==(const RunState& o) const
    {
        return depthTest == o.depthTest && depthFunc == o.depthFunc && depthMask == o.depthMask &&
               clearColor == o.clearColor && viewport == o.viewport && program == o.program &&
               vertexArray == o.vertexArray && arrayBuffer == o.arrayBuffer && frameBuffer == o.frameBuffer &&
               activeTexture == o.activeTexture && textures == o.textures && pointSize == o.pointSize &&
               multisample == o.multisample && sampleShading == o.sampleShading &&
               minSampleShading == o.minSampleShading && images == o.images &&
               multisampleTextures == o.multisampleTextures;
    }
};

inline void PrintTo(const RunState& s, std::ostream* out)
{
    *out << "{depth test " << s.depthTest << ", func 0x" << std::hex << s.depthFunc << std::dec << ", mask "
         << int(s.depthMask) << ", clear " << s.clearColor[0] << " " << s.clearColor[1] << " " << s.clearColor[2] << " "
         << s.clearColor[3] << ", viewport " << s.viewport[0] << " " << s.viewport[1] << " " << s.viewport[2] << " "
         << s.viewport[3] << ", program " << s.program << ", vertex array " << s.vertexArray << ", array buffer "
         << s.arrayBuffer << ", framebuffer " << s.frameBuffer << ", active 0x" << std::hex << s.activeTexture
         << std::dec << ", textures";
    for (GLint t : s.textures)
        *out << " " << t;
    *out << ", point size " << s.pointSize << ", multisample " << s.multisample << ", sample shading "
         << s.sampleShading << " min " << s.minSampleShading << ", images " << s.images[0] << " " << s.images[1]
         << ", multisample textures";
    for (GLint t : s.multisampleTextures)
        *out << " " << t;
    *out << "}";
}
} // namespace StochasticShadingTest
