// One frame of the deferred-shading sample: the staged "DeferredShading.xml" opened through the
// graph pane's "Load" tool and run by the editor's graph run, against a hand-written frame of the
// same seven passes (clear, geometry, shading, ambient occlusion, anti-aliasing, coordinate frame,
// text) with the same shaders from the same files, the inputs read from the loaded graph's ports
// and targets of its own of the same sizes and formats. Each iteration ends with glFinish on both
// sides. Before anything is timed, both frames' window textures and G-buffer targets are compared
// texel by texel; each side's figures are printed, then the ratio of the paired frame times
// (target: at most 1.2). Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/Samples_FrameBenchmark
#include "Editor/tests/SampleTestSupport.h"

#include "DiveDedav/LightSource.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/NormalMatrix.h"
#include "GLRenderDevice/Device/BufferObject.h"
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/FilterKit/SimpleMaterial.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "GLRenderDevice/Device/TextureObject.h"
#include "Plugins/Divededav/GLFilterPack/src/common/CoordinateSystemGeometry.h"
#include "Plugins/Divededav/GLFilterPack/src/common/CoordinateSystemShaders.h"
#include "Plugins/Divededav/GLFilterPack/src/common/DiffuseTexture.h"
#include "Plugins/Divededav/GLFilterPack/src/common/TextLayout.h"
#include "Plugins/Divededav/GLFilterPack/src/common/TextRendererFont.h"
#include "support/GLObjects.h"
#include "support/PairedTiming.h"
#include "support/PluginTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <GL/glew.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Ulvo::Matrix44f;
using Ulvo::DiveDedav::Filter;
using Ulvo::DiveDedav::Port;
using Ulvo::OpenGL::BufferObject;
using Ulvo::OpenGL::SimpleMaterial;
using Ulvo::OpenGL::SimpleMaterialGroup;
using Ulvo::OpenGL::TextureObject2D;

// An input port of a filter of the loaded graph, read afresh in every frame as the filter reads it
// (a producer may hand on a new value or a new GL object).
template <typename T>
class Input
{
public:
    Input() = default;
    // Keeps the address of the port and not of its data, so one Input follows whatever the port
    // carries from run to run. The Input does not own the port: it can be used only while the
    // graph keeps the filter that has it.
    Input(const Filter& filter, const std::string& name) : m_pPort(&*UlvoTest::FindPort(filter, name, false)) {}

    bool HasData() const { return m_pPort && m_pPort->GetDataPointer(); }
    // Asks the port for its data pointer at each use. A reference taken here should not be kept
    // across a run of the graph, since the next run may put another value or object behind the
    // port.
    const T& operator*() const
    {
        const void* data = m_pPort->GetDataPointer();
        // An unconnected or not yet filled port ends in an exception naming the port, which main
        // reports as "Nothing timed", and not in a read through a null pointer.
        if (!data)
            throw std::runtime_error("the input \"" + m_pPort->GetName() + "\" carries nothing");
        // The cast is unchecked: T has to be the type the port really carries, as a wrong T in
        // SampleInputs would compile and read the bytes as something else.
        return *static_cast<const T*>(data);
    }
    // Goes through operator*, so member access has the same check for a port without data.
    const T* operator->() const { return &**this; }

private:
    // Null in a default-made Input; ReadInputs binds the inputs of SampleInputs before the first
    // pass reads them.
    const Port* m_pPort = nullptr;
};

// What the sample's GL passes read, taken from their input ports and panes.
struct SampleInputs
{
    // "OpenGL.Texture.MultiClear"
    Input<Ulvo::Vector4f> clearColour;
    // Indexed by the first four values of SampleFrames::Target, so the order here and in that enum
    // has to stay the same.
    Input<TextureObject2D> clearTargets[4]; // positions, normals, colours, depth
    // "OpenGL.Render.Deferred"
    Input<BufferObject> positions, normals, texCoords, indices;
    Input<std::vector<SimpleMaterialGroup>> groups;
    Input<std::vector<SimpleMaterial>> materials;
    Input<Matrix44f> geometryView, geometryProjection;
    // "OpenGL.ShadeBuffer"
    Input<Matrix44f> shadingView;
    Input<Ulvo::GFX::LightSource> light;
    Input<TextureObject2D> shaded;
    // "OpenGL.SSAO"
    Input<float> fieldOfView;
    Input<Matrix44f> occlusionView;
    // These three are pane settings, not ports: ReadInputs copies them once, and a later change in
    // the pane does not reach the hand-written frame.
    float maxDistance = 0.0f;
    int samples = 0;
    bool bypass = false;
    // "OpenGL.FXAA"
    Input<TextureObject2D> window;
    // "OpenGL.ShowCoordinateSystem"
    Input<Matrix44f> frameWorld, frameView, frameProjection;
    // "OpenGL.TextRenderer"
    Input<std::string> text;
    Input<Ulvo::Vector2f> textPosition;
    Input<Ulvo::Vector3f> textColour;
};

// The sample opened in the editor's pane, and the frame of its passes written by hand.
class SampleFrames : public SampleTest::SampleFixture
{
public:
    // The object is made directly and not run by gtest as a test, so the constructor and
    // destructor call the hooks gtest would call. The order matters: the graph has to run before
    // its ports carry anything, ReadInputs needs the loaded filters, and MakeBareObjects needs
    // both the bound inputs and the targets made by those runs.
    SampleFrames()
    {
        SetUpTestSuite();
        SetUp();
        OpenSample(L"DeferredShading.xml");
        if (::testing::Test::HasFailure())
            throw std::runtime_error("the sample did not open");
        // The pane's idle runs stop; from here on only the benchmark runs the graph.
        Controller().SetExecutionStopped(true);
        // The first runs load the meshes and make the targets at the window's size.
        for (int run = 0; run < 4; ++run)
            RunGraph();
        // A filter that fails reports a row in the error list and does not throw, so the rows are
        // checked before its outputs are taken as the model for the bare side.
        if (ErrorRows() != 0)
            throw std::runtime_error("the sample's run reported: " + ErrorRow(0));
        ReadInputs();
        MakeBareObjects();
    }
    ~SampleFrames() override
    {
        // The bare side's GL objects go first, while the fixture is still set up; TearDown comes
        // after them.
        DeleteBareObjects();
        TearDown();
    }
    // gtest's Test leaves this method pure virtual; the empty body only makes the class
    // instantiable.
    void TestBody() override {}

    // The editor's graph run, as the pane's idle handler starts it.
    void RunGraph() { Controller().ExecuteGraph(); }

    // The seven passes written by hand, each making the calls its filter makes for its draw.
    void BareFrame()
    {
        // Each pass works on what the ones before it left: the geometry needs cleared targets, the
        // shading reads the G-buffer, the occlusion multiplies the shaded target in place, the
        // smoothing copies that into the window target, and the arrows and the text are drawn on
        // top. Swapping two passes changes the picture.
        Clear();
        DrawGeometry();
        Shade();
        // With the bypass set the shaded target goes to Smooth as Shade left it.
        if (!m_In.bypass)
            Occlude();
        Smooth();
        DrawFrame();
        DrawText();
    }

    // Both frames' targets equal texel for texel; prints what each side produced.
    bool FramesAlike() const
    {
        // Listed in the order of the Target enum, whose value i indexes the names, the graph's
        // targets and the bare ones alike.
        const char* const names[Targets] = {"positions", "normals", "colours", "depth", "shaded", "window"};
        bool same = true;
        for (int i = 0; i < Targets; ++i)
        {
            const bool depth = i == Depth;
            const std::vector<float> graph = Read(GraphTarget(i), depth);
            const std::vector<float> bare = Read(m_Targets[i], depth);
            // Texels that differ from the first one: something was drawn there.
            size_t varied = 0;
            // A depth texture gives one float a texel, a colour texture four.
            const size_t step = depth ? 1 : 4;
            // Compares each texel with the first one. A target that holds nothing but its clear
            // colour gives 0; the first texel is compared with itself and never counts.
            for (size_t k = 0; k < graph.size(); k += step)
                varied += !std::equal(graph.begin() + long(k), graph.begin() + long(k + step), graph.begin());
            // Index of the texel in the middle of the picture: half of all texels leads to the
            // start of the middle row, half a width further to its centre. For an 800 x 600 colour
            // target this is (480000 / 2 + 400) * 4 = 961600, row 300 and column 400. The start of
            // the row is exact for an even height.
            const size_t centre = (graph.size() / step / 2 + size_t(m_Size[0]) / 2) * step;
            std::printf("%-9s graph: %zu values, %zu texels unlike the first, centre %.4g; bare: %zu values, centre "
                        "%.4g%s\n",
                        names[i], graph.size(), varied, graph.empty() ? 0.0 : double(graph[centre]), bare.size(),
                        bare.empty() ? 0.0 : double(bare[centre]), graph == bare ? "" : "  DIFFERENT");
            // The floats must be equal exactly, with no tolerance, and the vectors equally long.
            // Asking for varied texels as well keeps two equally blank targets from passing as
            // alike. The loop goes on after a difference so that the figures of all targets are
            // printed.
            same = same && graph == bare && varied > 0;
        }
        std::printf("%d x %d targets, %zu material groups, text \"%s\"\n", m_Size[0], m_Size[1], m_In.groups->size(),
                    Escaped(*m_In.text).c_str());
        return same;
    }

    // Both window textures as pictures beside the program, to be looked at (the open dialog has
    // made the sample's directory the current one, which must keep only the sample's files).
    void SavePictures() const
    {
        const std::wstring program = Ulvo::Platform::GetProgramPath();
        // Cuts the program's name off and keeps the slash, so that a file name can be appended
        // directly: "/a/bin/Prog" gives "/a/bin/".
        const std::string directory = Ulvo::Platform::PathFromWide(program.substr(0, program.find_last_of(L'/') + 1));
        UlvoTest::SaveTexturePng(GraphTarget(Window), directory + "SampleFrameGraph", 2);
        UlvoTest::SaveTexturePng(m_Targets[Window], directory + "SampleFrameBare", 2);
    }

private:
    // The numbers are used as indices and not only as names: 0 to 2 are also the colour
    // attachments of the G-buffer pass, 0 to 3 the inputs of the clear filter, and everything
    // below Shaded is looked up there by GraphTarget. A new target has to keep these ranges and
    // needs a name in FramesAlike.
    enum Target
    {
        Positions,
        Normals,
        Colours,
        Depth,
        Shaded,
        Window,
        // Not a target but their count, 6, which sizes the arrays and bounds the loops.
        Targets
    };

    // Returns the first filter of the type that the map yields, so the choice is definite only for
    // a type the sample uses once. A missing type throws, which stops the set-up before anything
    // is compared.
    std::shared_ptr<Filter> FilterOfType(const std::string& type)
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == type)
                return entry.first;
        throw std::runtime_error("the sample has no " + type);
    }

    // A target's texels, its depths for a depth texture.
    static std::vector<float> Read(GLuint texture, bool depth)
    {
        return depth ? UlvoTest::ReadDepth2D(texture) : UlvoTest::ReadTexture2D(texture);
    }

    // Reads the GL name through the port at each call, so the graph's current texture is compared
    // even if a run has replaced the object.
    GLuint GraphTarget(int i) const
    {
        return (i < Shaded ? *m_In.clearTargets[i] : i == Shaded ? *m_In.shaded
                                                                 : *m_In.window)
            .m_uiID;
    }

    // Binds every input to its port by filter type and port name; no port's value is read yet. The
    // shared pointers here end with the method, so the ports last only as long as the graph itself
    // holds its filters.
    void ReadInputs()
    {
        const std::shared_ptr<Filter> clear = FilterOfType("OpenGL.Texture.MultiClear");
        m_In.clearColour = {*clear, "ClearColor"};
        for (int i = 0; i < 4; ++i)
            m_In.clearTargets[i] = {*clear, "Target " + std::to_string(i)};

        const std::shared_ptr<Filter> geometry = FilterOfType("OpenGL.Render.Deferred");
        m_In.positions = {*geometry, "Positions"};
        m_In.normals = {*geometry, "Normals"};
        m_In.texCoords = {*geometry, "TexCoords"};
        m_In.indices = {*geometry, "IndexBuffer"};
        m_In.groups = {*geometry, "MaterialGroups"};
        m_In.materials = {*geometry, "Materials"};
        m_In.geometryView = {*geometry, "View-Matrix"};
        m_In.geometryProjection = {*geometry, "Projection-Matrix"};

        const std::shared_ptr<Filter> shading = FilterOfType("OpenGL.ShadeBuffer");
        m_In.shadingView = {*shading, "View Matrix"};
        m_In.light = {*shading, "Light Source"};
        m_In.shaded = {*shading, "TargetTexture"};

        const std::shared_ptr<Filter> occlusion = FilterOfType("OpenGL.SSAO");
        m_In.fieldOfView = {*occlusion, "Field of View"};
        m_In.occlusionView = {*occlusion, "View Matrix"};
        // The occlusion settings have no input ports. The filter is asked to describe its pane to
        // a recorder, and the values it bound are picked out by their labels, which have to match
        // the filter's own wording.
        UlvoTest::RecordingInstrumenter pane;
        occlusion->Instrument(pane);
        m_In.maxDistance = pane.Bound<float>("Max occlusion distance");
        m_In.samples = pane.Bound<int>("Number of samples");
        m_In.bypass = pane.Bound<bool>("Bypass");

        m_In.window = {*FilterOfType("OpenGL.FXAA"), "Target Texture"};

        const std::shared_ptr<Filter> frame = FilterOfType("OpenGL.ShowCoordinateSystem");
        m_In.frameWorld = {*frame, "World-Matrix"};
        m_In.frameView = {*frame, "View-Matrix"};
        m_In.frameProjection = {*frame, "Projection-Matrix"};

        const std::shared_ptr<Filter> text = FilterOfType("OpenGL.TextRenderer");
        m_In.text = {*text, "String"};
        m_In.textPosition = {*text, "Text Position"};
        m_In.textColour = {*text, "Color"};
    }

    // The bare side's programs from the filters' shader files (the coordinate frame's from its
    // sources), its own framebuffer, samplers, buffers and font, and targets like the graph's.
    void MakeBareObjects()
    {
        using Ulvo::OpenGL::ShaderPath;
        // One size serves all passes, for viewports, the compute dispatch and the texel size, so
        // the loop below refuses a sample whose targets differ from the window's size.
        m_Size = Ulvo::OpenGL::GetImageSize2D(GraphTarget(Window));
        for (int i = 0; i < Targets; ++i)
        {
            const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(GraphTarget(i));
            if (!(size == m_Size))
                throw std::runtime_error("the sample's targets differ in size");
            // Taking over the graph's internal format gives the bare targets the same precision
            // and rounding, without which an exact comparison of the texels could fail for equal
            // drawing; it also makes the depth target a depth texture.
            const GLenum format = Ulvo::OpenGL::GetInternalFormat2D(GraphTarget(i));
            m_Targets[i] = UlvoTest::MakeTexture2D(format, size[0], size[1]);
        }
        // One framebuffer is shared by the passes that draw, so each of them detaches what it
        // attached. An attachment left behind would take part in the next pass.
        glGenFramebuffers(1, &m_FrameBuffer);

        m_GeometryProgram = Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_VERTEX_SHADER, ShaderPath(L"Content/Shader/DeferredRenderer/DeferredRenderer.vert")},
             {GL_FRAGMENT_SHADER, ShaderPath(L"Content/Shader/DeferredRenderer/DeferredRenderer.frag")}});
        m_TextureLocation = glGetUniformLocation(m_GeometryProgram, "sampTexture");
        m_GeometrySampler = Ulvo::OpenGL::CreateDefaultSamplerState();

        m_ShadingProgram = Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_COMPUTE_SHADER, ShaderPath(L"Content/Shader/ShadeBuffer/ShadeBuffer.comp")}});
        // The shading pass hooks its samplers to the units in the order of their names.
        const char* const surfaces[3] = {"Color", "Normal", "Position"};
        // A sampler uniform keeps its unit in the program object, so setting it once is enough:
        // Color reads unit 0, Normal unit 1, Position unit 2. Shade binds its textures in that
        // order.
        for (int unit = 0; unit < 3; ++unit)
            glProgramUniform1i(m_ShadingProgram, glGetUniformLocation(m_ShadingProgram, surfaces[unit]), unit);
        m_CameraLocation = glGetUniformLocation(m_ShadingProgram, "CameraPosition");
        // Builds names such as "LightSources[0].m_vPosition". The locations stand in the order of
        // LightMembers, and Shade addresses them by that index. A uniform the shader does not use
        // gets location -1, and GL silently ignores values sent there.
        for (int i = 0; i < 6; ++i)
            m_LightLocations[i] =
                glGetUniformLocation(m_ShadingProgram, (std::string("LightSources[0].") + LightMembers[i]).c_str());

        m_OcclusionProgram = Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_VERTEX_SHADER, ShaderPath(L"Content/Shader/SSAO/SSAO.vert")},
             {GL_FRAGMENT_SHADER, ShaderPath(L"Content/Shader/SSAO/SSAO.frag")}});
        glGenSamplers(1, &m_OcclusionSampler);
        // Clamped and unfiltered: the pass then reads positions and normals as they were stored,
        // never a mix of two surfaces across an edge, and a lookup beyond the border does not wrap
        // to the opposite side.
        glSamplerParameteri(m_OcclusionSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(m_OcclusionSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(m_OcclusionSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(m_OcclusionSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        m_QuadBuffer = Ulvo::OpenGL::MakeFullScreenQuadBuffer();

        m_SmoothingProgram = Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_VERTEX_SHADER, ShaderPath(L"Content/Shader/FXAA/TinyFxaa.vert")},
             {GL_FRAGMENT_SHADER, ShaderPath(L"Content/Shader/FXAA/TinyFxaa.frag")}});
        m_SmoothingSampler = Ulvo::OpenGL::CreateDefaultSamplerState();
        glSamplerParameterf(m_SmoothingSampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
        // Linear filtering lets the anti-aliasing shader blend neighbouring texels by sampling
        // between them.
        glSamplerParameteri(m_SmoothingSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glSamplerParameteri(m_SmoothingSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

        m_FrameProgram = Ulvo::OpenGL::BuildProgramFromMemory(
            {{GL_VERTEX_SHADER, DivededavGLFilterPack::CoordinateSystemShaders::VertexSource},
             {GL_FRAGMENT_SHADER, DivededavGLFilterPack::CoordinateSystemShaders::FragmentSource}});
        const auto axes = DivededavGLFilterPack::CoordinateSystemGeometry::CreateAxes();
        // Buffers 0 to 2 match the vertex attributes of the same number in DrawFrame, positions,
        // normals and colours; buffer 3 holds the indices.
        m_FrameBuffers[0] = MakeBuffer(GL_ARRAY_BUFFER, axes.mesh.positions);
        m_FrameBuffers[1] = MakeBuffer(GL_ARRAY_BUFFER, axes.mesh.normals);
        m_FrameBuffers[2] = MakeBuffer(GL_ARRAY_BUFFER, axes.colors);
        m_FrameBuffers[3] = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, axes.mesh.indices);
        // The mesh is local to this method, so the count needed for the draw is kept apart from
        // it.
        m_FrameIndexCount = static_cast<GLsizei>(axes.mesh.indices.size());

        m_TextProgram = Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_VERTEX_SHADER, ShaderPath(L"Content/Shader/TextRenderer/TextRenderer.vert")},
             {GL_FRAGMENT_SHADER, ShaderPath(L"Content/Shader/TextRenderer/TextRenderer.frag")}});
        m_Font = Ulvo::OpenGL::LoadTexture2D(DivededavGLFilterPack::TextFont::Image(), false, true);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Font);
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        m_TextSampler = Ulvo::OpenGL::CreateDefaultSamplerState();
        // A triangle strip over the unit square, and room for the glyph indices of one line.
        m_TextQuad = MakeBuffer(GL_ARRAY_BUFFER, std::vector<float>{0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0});
        // Allocates the buffer once at its largest size; DrawText only maps and refills it, for
        // each line anew, hence the dynamic usage.
        const std::vector<std::int32_t> glyphs(DivededavGLFilterPack::TextLayout::MaxGlyphEntries);
        m_Glyphs = MakeBuffer(GL_ARRAY_BUFFER, glyphs, GL_DYNAMIC_DRAW);
    }

    // Deletes only what MakeBareObjects made; the textures and buffers reached through the ports
    // belong to the graph. GL ignores a name that is still 0.
    void DeleteBareObjects()
    {
        glDeleteTextures(Targets, m_Targets);
        glDeleteTextures(1, &m_Font);
        glDeleteFramebuffers(1, &m_FrameBuffer);
        for (GLuint program : {m_GeometryProgram, m_ShadingProgram, m_OcclusionProgram, m_SmoothingProgram,
                               m_FrameProgram, m_TextProgram})
            glDeleteProgram(program);
        for (GLuint sampler : {m_GeometrySampler, m_OcclusionSampler, m_SmoothingSampler, m_TextSampler})
            glDeleteSamplers(1, &sampler);
        glDeleteBuffers(4, m_FrameBuffers);
        for (GLuint buffer : {m_QuadBuffer, m_TextQuad, m_Glyphs})
            glDeleteBuffers(1, &buffer);
    }

    // GL copies the data into the buffer, so the caller's vector may be a temporary. The size is
    // given in bytes: the 12 floats of the text quad make 48.
    template <typename T>
    static GLuint MakeBuffer(GLenum target, const std::vector<T>& data, GLenum usage = GL_STATIC_DRAW)
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(target, buffer);
        glBufferData(target, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), usage);
        glBindBuffer(target, 0);
        return buffer;
    }

    // The G-buffer's colour targets and depth cleared at once, as the multi-target clear does.
    void Clear()
    {
        const Ulvo::Vector4f& colour = *m_In.clearColour;
        // One colour for all three colour targets, positions and normals included, since a single
        // glClear fills every enabled draw buffer with it.
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        glClearDepth(1.0);
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        AttachGeometryBuffer(true);
        // The list of draw buffers belongs to the bound framebuffer, and later passes cut it to
        // one entry. Without setting it to three again, normals and colours would keep the last
        // frame's content.
        glDrawBuffers(3, DrawBuffers);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        AttachGeometryBuffer(false);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Works on the framebuffer bound at the time, so the caller binds it first. Texture 0
    // detaches. Colour attachment i takes target i, which relies on positions, normals and colours
    // being the first three values of the enum.
    void AttachGeometryBuffer(bool attach)
    {
        for (GLenum i = 0; i < 3; ++i)
            glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, attach ? m_Targets[i] : 0, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, attach ? m_Targets[Depth] : 0, 0);
    }

    // Positions, normals and colours of the meshes, one ranged draw per material group with its
    // diffuse texture; no world matrix, so the normal matrix is the identity.
    void DrawGeometry()
    {
        // Calculated in every frame from the ports, since a producer may hand on other matrices.
        // The right-hand matrix applies first: view, then projection.
        const Matrix44f mvp = *m_In.geometryProjection * *m_In.geometryView;
        const Matrix44f world = Matrix44f::Identity();
        const Ulvo::Matrix33f normalMatrix = Ulvo::NormalMatrixOf(world);
        glViewport(0, 0, m_Size[0], m_Size[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        AttachGeometryBuffer(true);
        glDrawBuffers(3, DrawBuffers);
        glEnable(GL_DEPTH_TEST);
        glProgramUniformMatrix4fv(m_GeometryProgram, 0, 1, GL_FALSE, mvp.GetData());
        glProgramUniformMatrix4fv(m_GeometryProgram, 1, 1, GL_FALSE, world.GetData());
        glProgramUniformMatrix3fv(m_GeometryProgram, 2, 1, GL_FALSE, normalMatrix.GetData());
        glUseProgram(m_GeometryProgram);
        const GLuint buffers[3] = {m_In.positions->m_uiID, m_In.normals->m_uiID, m_In.texCoords->m_uiID};
        const GLint components[3] = {3, 3, 2};
        for (GLuint attribute = 0; attribute < 3; ++attribute)
        {
            // The attribute pointer remembers the buffer bound at the moment of the call, so each
            // buffer is bound just before its own pointer is set. Stride 0 means tightly packed:
            // 12 bytes from one position or normal to the next, 8 for texture coordinates.
            glBindBuffer(GL_ARRAY_BUFFER, buffers[attribute]);
            glVertexAttribPointer(attribute, components[attribute], GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(attribute);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_In.indices->m_uiID);
        const std::vector<SimpleMaterial>& materials = *m_In.materials;
        for (const SimpleMaterialGroup& group : *m_In.groups)
        {
            const TextureObject2D* diffuse = DivededavGLFilterPack::DiffuseOf(group, materials);
            // A group without a diffuse texture is left out of the picture altogether, not drawn
            // untextured.
            if (!diffuse || group.m_uiIndexCount == 0)
                continue;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, diffuse->m_uiID);
            glUniform1i(m_TextureLocation, 0);
            // A sampler object overrides the texture's own filter and wrap settings on its unit.
            // It stays bound to unit 0 after this pass, and Shade binds none of its own.
            glBindSampler(0, m_GeometrySampler);
            // With an index buffer bound, the last argument is an offset in bytes and not a
            // pointer: an index takes 4 bytes, so a group that starts at index 300 starts at byte
            // 1200. Widening to uintptr_t before multiplying keeps large offsets from wrapping at
            // 32 bits on a 64-bit platform. The minimum and maximum index promise GL which
            // vertices the range uses.
            glDrawRangeElements(GL_TRIANGLES, group.m_uiMinIndex, group.m_uiMaxIndex,
                                static_cast<GLsizei>(group.m_uiIndexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<const void*>(static_cast<std::uintptr_t>(group.m_uiFirstIndex) * 4u));
        }
        for (GLuint attribute : {2u, 1u, 0u})
            glDisableVertexAttribArray(attribute);
        glBindTexture(GL_TEXTURE_2D, 0);
        glUseProgram(0);
        AttachGeometryBuffer(false);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // One light on the G-buffer, written into the shaded target by one dispatch.
    void Shade()
    {
        // The inverse of the view matrix takes the camera's origin back to the world, so its last
        // column, elements 12 to 14, is the camera's position. A view that shifts the world by (0,
        // 0, -5) gives (0, 0, 5).
        const Matrix44f inverse = Ulvo::InvertMatrix44(*m_In.shadingView);
        const float w = inverse[15];
        float camera[3];
        // Divides by w only where that is possible; a w of 0 leaves the values as they are and not
        // infinite.
        for (int i = 0; i < 3; ++i)
            camera[i] = w != 0.0f ? inverse[12 + i] / w : inverse[12 + i];
        glProgramUniform3fv(m_ShadingProgram, m_CameraLocation, 1, camera);
        glProgramUniform1f(m_ShadingProgram, 0, 90.0f);
        glUseProgram(m_ShadingProgram);
        // In the order of the units set in MakeBareObjects: colour, normal, position.
        const GLuint textures[3] = {m_Targets[Colours], m_Targets[Normals], m_Targets[Positions]};
        for (GLuint unit = 0; unit < 3; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, textures[unit]);
        }
        const Ulvo::GFX::LightSource& light = *m_In.light;
        // The indices follow LightMembers, and each call has to fit the type of its member: an
        // int, two vectors of four, a vector of three, a float and a vector of three.
        glProgramUniform1i(m_ShadingProgram, m_LightLocations[0], light.m_iLightType);
        glProgramUniform4fv(m_ShadingProgram, m_LightLocations[1], 1, light.m_vPosition.GetData());
        glProgramUniform4fv(m_ShadingProgram, m_LightLocations[2], 1, light.m_vColor.GetData());
        glProgramUniform3fv(m_ShadingProgram, m_LightLocations[3], 1, light.m_vAttenuation.GetData());
        glProgramUniform1f(m_ShadingProgram, m_LightLocations[4], light.m_fSpotCutoff);
        glProgramUniform3fv(m_ShadingProgram, m_LightLocations[5], 1, light.m_vSpotDirection.GetData());
        // Unit 3 stays active after this pass, so the next passes select their unit before they
        // bind a texture.
        glActiveTexture(GL_TEXTURE3);
        // Image units are counted apart from texture units, so this does not disturb the three
        // textures above. The shader writes the target as RGBA8, and the target's own format has
        // to be compatible with that.
        glBindImageTexture(3, m_Targets[Shaded], 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA8);
        Ulvo::OpenGL::DispatchTiles(m_Size[0], m_Size[1]);
    }

    // The shaded target multiplied by the occlusion factor of a full-screen quad.
    void Occlude()
    {
        const float* fov = &*m_In.fieldOfView;
        // Degrees to radians (pi / 180 = 0.017453292), then half of it: 60 degrees give 0.5236,
        // whose tangent is 0.5774.
        const float halfAngle = *fov * 0.017453292f * 0.5f;
        // The tangent is taken in double and rounded to float once. Another way of rounding could
        // change the last bit, and FramesAlike accepts no difference.
        const float tanHalfFov = static_cast<float>(std::tan(static_cast<double>(halfAngle)));
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        // DrawGeometry leaves the depth test enabled, but without a depth attachment the test
        // always passes, so the quad reaches the whole target. This depends on the G-buffer's
        // depth having been detached before.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_Targets[Shaded], 0);
        glDrawBuffers(1, DrawBuffers);
        glViewport(0, 0, m_Size[0], m_Size[1]);
        glUseProgram(m_OcclusionProgram);
        // The result is the shader's output times the colour already there, with nothing added: a
        // factor of 0.5 on a stored 0.8 leaves 0.4. The target is thus changed in place, without
        // being sampled.
        glBlendFunc(GL_DST_COLOR, GL_ZERO);
        glEnable(GL_BLEND);
        glBindSampler(0, m_OcclusionSampler);
        glBindSampler(1, m_OcclusionSampler);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Targets[Positions]);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_Targets[Normals]);
        glUniform1f(0, m_In.maxDistance);
        glUniform1i(1, m_In.samples);
        glUniform1f(2, tanHalfFov);
        glUniformMatrix4fv(3, 1, GL_FALSE, m_In.occlusionView->GetData());
        Ulvo::OpenGL::DrawFullScreenQuad(m_QuadBuffer);
        glDisableVertexAttribArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindSampler(0, 0);
        glBindSampler(1, 0);
        // Left enabled, this blending would make the smoothing pass multiply into the window
        // texture's old content and not replace it.
        glDisable(GL_BLEND);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The occluded colours anti-aliased into the window texture.
    void Smooth()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        // No pass clears the window target: the full-screen quad, drawn without blending or depth
        // test, replaces what the last frame left there.
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_Targets[Window], 0);
        glDrawBuffers(1, DrawBuffers);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glViewport(0, 0, m_Size[0], m_Size[1]);
        // The size of one texel in texture coordinates, by which the shader steps to its
        // neighbours: 800 x 600 gives 0.00125 and 0.00167.
        const GLfloat rcpFrame[2] = {1.0f / static_cast<float>(m_Size[0]), 1.0f / static_cast<float>(m_Size[1])};
        glProgramUniform2fv(m_SmoothingProgram, 0, 1, rcpFrame);
        glUseProgram(m_SmoothingProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Targets[Shaded]);
        glBindSampler(0, m_SmoothingSampler);
        Ulvo::OpenGL::DrawFullScreenQuad(m_QuadBuffer);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisableVertexAttribArray(0);
        glUseProgram(0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_DEPTH_TEST);
        // glClear obeys the depth mask too. Left off, the arrows would write no depth and the
        // clear of a following frame would leave the old depths standing.
        glDepthMask(GL_TRUE);
    }

    // The coordinate frame's arrows into the window texture, depth-tested against the G-buffer.
    void DrawFrame()
    {
        const Matrix44f modelView = *m_In.frameView * *m_In.frameWorld;
        const Matrix44f mvp = *m_In.frameProjection * modelView;
        // Taken from view times world, not from the world alone, so the normals end in the same
        // space as the positions transformed by the model-view matrix.
        const Ulvo::Matrix33f normalMatrix = Ulvo::NormalMatrixOf(modelView);
        glViewport(0, 0, m_Size[0], m_Size[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        // The depths of the meshes hide the arrows behind them. Depth writing is on as well, so
        // the arrows' own depths are part of the depth target that FramesAlike compares.
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, m_Targets[Depth], 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_Targets[Window], 0);
        glDrawBuffers(1, DrawBuffers);
        glEnable(GL_DEPTH_TEST);
        glProgramUniformMatrix4fv(m_FrameProgram, 0, 1, GL_FALSE, mvp.GetData());
        glProgramUniformMatrix4fv(m_FrameProgram, 1, 1, GL_FALSE, modelView.GetData());
        glProgramUniformMatrix3fv(m_FrameProgram, 2, 1, GL_FALSE, normalMatrix.GetData());
        glUseProgram(m_FrameProgram);
        for (GLuint attribute = 0; attribute < 3; ++attribute)
        {
            glBindBuffer(GL_ARRAY_BUFFER, m_FrameBuffers[attribute]);
            glVertexAttribPointer(attribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(attribute);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_FrameBuffers[3]);
        glDrawElements(GL_TRIANGLES, m_FrameIndexCount, GL_UNSIGNED_INT, nullptr);
        // Counts 2, 1, 0: the test comes before the decrement and ends the loop at 0. With an
        // unsigned counter a condition of the form "at least 0" would never end it.
        for (GLuint attribute = 3; attribute-- > 0;)
            glDisableVertexAttribArray(attribute);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // The frame-rate text over the window texture: per line one instanced draw of the glyph cells.
    void DrawText()
    {
        using namespace DivededavGLFilterPack;
        const std::vector<std::string> lines = TextLayout::SplitLines(*m_In.text);
        // A copy, because it moves down with each line; the value behind the port must stay as it
        // is for the next frame.
        Ulvo::Vector2f origin = *m_In.textPosition;
        // Divided by the target's size, so that a glyph keeps its size in pixels when the window
        // changes: 800 x 600 gives 0.025 and 0.0667.
        const float cellSize[2] = {20.0f / static_cast<float>(m_Size[0]), 40.0f / static_cast<float>(m_Size[1])};
        glViewport(0, 0, m_Size[0], m_Size[1]);
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, m_Targets[Window], 0);
        glDrawBuffers(1, DrawBuffers);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glProgramUniform2fv(m_TextProgram, 1, 1, cellSize);
        glProgramUniform1f(m_TextProgram, 0, 1.0f / 95.0f);
        glProgramUniform3fv(m_TextProgram, 3, 1, m_In.textColour->GetData());
        glUseProgram(m_TextProgram);
        // The text pass lets go of what earlier passes left on the first eight units and arrays.
        for (GLuint unit = 0; unit < 8; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, 0);
            glDisableVertexAttribArray(unit);
        }
        // The loop above ends with unit 7 active, so unit 0 has to be chosen again before the font
        // is bound.
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_Font);
        glBindSampler(0, m_TextSampler);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, m_TextQuad);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        for (const std::string& line : lines)
        {
            glBindBuffer(GL_ARRAY_BUFFER, m_Glyphs);
            // Every line reuses the one buffer. Invalidating it tells the driver that the old
            // content is not needed, so it can hand out new memory and need not wait for the
            // previous line's draw to finish reading.
            void* entries =
                glMapBufferRange(GL_ARRAY_BUFFER, 0, GlyphBytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
            // Writes straight into the mapped memory, which has room for MaxGlyphEntries integers;
            // the number returned becomes the number of instances.
            const GLsizei count =
                static_cast<GLsizei>(TextLayout::FillGlyphEntries(line, static_cast<std::int32_t*>(entries)));
            // Must come before the draw, as GL refuses to draw from a buffer that is mapped in
            // this way.
            glUnmapBuffer(GL_ARRAY_BUFFER);
            glEnableVertexAttribArray(1);
            // The integer variant hands the entries to the shader as integers and does not convert
            // them to floats. Attribute 0 still refers to the quad's buffer, since its pointer was
            // set while that one was bound.
            glVertexAttribIPointer(1, 1, GL_INT, 0, nullptr);
            // Moves on once per instance and not per vertex, so all four corners of a cell see the
            // same glyph entry.
            glVertexAttribDivisor(1, 1);
            glProgramUniform2fv(m_TextProgram, 2, 1, origin.GetData());
            // Lowered only after this line's origin was sent, so the first line stands at the
            // given position. From y = 0.9 in a target 600 high the second starts at 0.8333. The
            // step is taken even for a line that yields no instances.
            origin[1] -= cellSize[1];
            glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
        }
        // The divisor outlives the draw, and attribute 1 carries the normals in other passes. Left
        // at 1, it would give all vertices of a mesh the first normal.
        glVertexAttribDivisor(1, 0);
        glDisableVertexAttribArray(1);
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glUseProgram(0);
        glBindSampler(0, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, 0, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }

    // Writes each line break as a backslash and an n, so that a text of several lines stays on one
    // line of the printed report.
    static std::string Escaped(const std::string& text)
    {
        std::string escaped;
        for (char c : text)
            escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        return escaped;
    }

    // The order is a contract with Shade, which picks the locations by index; members may not be
    // moved here alone.
    static constexpr const char* LightMembers[6] = {"m_iLightType", "m_vPosition", "m_vColor",
                                                    "m_vAttenuation", "m_fSpotCutoff", "m_vSpotDirection"};
    // Passes with a single target use only the first entry, the G-buffer passes all three.
    static constexpr GLenum DrawBuffers[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
    // The same size as the buffer allocated in MakeBareObjects, so DrawText maps the whole of it.
    static constexpr GLsizeiptr GlyphBytes =
        static_cast<GLsizeiptr>(DivededavGLFilterPack::TextLayout::MaxGlyphEntries * sizeof(std::int32_t));

    SampleInputs m_In;
    Ulvo::VectorT<int, 2> m_Size{};
    GLuint m_Targets[Targets] = {};
    GLuint m_FrameBuffer = 0;
    GLuint m_GeometryProgram = 0, m_ShadingProgram = 0, m_OcclusionProgram = 0, m_SmoothingProgram = 0,
           m_FrameProgram = 0, m_TextProgram = 0;
    GLint m_TextureLocation = -1, m_CameraLocation = -1;
    GLint m_LightLocations[6] = {};
    GLuint m_GeometrySampler = 0, m_OcclusionSampler = 0, m_SmoothingSampler = 0, m_TextSampler = 0;
    GLuint m_QuadBuffer = 0, m_TextQuad = 0, m_Glyphs = 0;
    GLuint m_FrameBuffers[4] = {};
    GLsizei m_FrameIndexCount = 0;
    GLuint m_Font = 0;
};

// Lets the benchmark's lambdas, which capture nothing, reach the frames. It points to a local
// object of main and is valid only inside the try block there.
SampleFrames* g_pFrames = nullptr;
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    UlvoTest::WxEnvironment environment(L"../../../UlvoEngine");
    environment.Start();
    int result = 0;
    try
    {
        // Lives inside the try block, so its destructor, with the GL deletions and the fixture's
        // TearDown, runs before the environment is torn down, on an exception too.
        SampleFrames frames;
        g_pFrames = &frames;
        // The graph's frame first: the bare frame reads the text the frame-rate filter wrote.
        frames.RunGraph();
        frames.BareFrame();
        glFinish();
        // Saved before the comparison, so that the pictures are there to look at when the frames
        // differ.
        frames.SavePictures();
        // Times are worth comparing only if both sides do the same work, so a difference ends the
        // program with result 1 and without figures.
        if (!frames.FramesAlike())
        {
            std::printf("The frames differ: nothing timed.\n");
            result = 1;
        }
        else
            UlvoTest::RunPairedBenchmarks(
                "SampleFrameThroughGraph", [] { g_pFrames->RunGraph(); }, "SampleFrameByHand",
                [] { g_pFrames->BareFrame(); }, "PairedSampleFrame", 1.2, [] { glFinish(); });
    }
    catch (const std::exception& error)
    {
        // Failures thrown during set-up, such as a missing filter or a port without data, arrive
        // here; the clean-up below still runs.
        std::printf("Nothing timed: %s\n", error.what());
        result = 1;
    }
    // The frames ended with the try block, so the pointer would otherwise refer to a destroyed
    // object.
    g_pFrames = nullptr;
    benchmark::Shutdown();
    environment.TearDown();
    return result;
}
