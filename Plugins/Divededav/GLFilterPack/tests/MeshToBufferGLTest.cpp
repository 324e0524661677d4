// The mesh-to-buffers filter on the real driver: buffer contents and sizes read back, draw ranges
// and materials, textures through the image loader, when outputs are new, what a release or the
// filter's end leaves behind, and a blueprint round trip.
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/MeshLoader.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <cmath>
#include <cstdint>
#include <random>
#include <set>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::OpenGL::BufferObject;
using Ulvo::OpenGL::SimpleMaterial;
using Ulvo::OpenGL::SimpleMaterialGroup;

// The order matters: Build attaches the probes in this order and BufferNames returns the GL names
// in it. The reset test also counts on exactly five entries.
const std::vector<std::string> BufferOutputs = {"Positions", "Normals", "TextureCoordinates", "IndexBuffer",
                                                "Material Face Indices"};
// The smallest index expected of a group with no indices. It stands beside a largest index of 0,
// which is what a minimum and maximum search over nothing would leave behind.
constexpr std::uint32_t NoIndex = 0xFFFFFFFFu;

// Copies the four components into a std::array, which compares element by element, so a whole
// colour fits into one EXPECT_EQ.
std::array<float, 4> Rgba(const Ulvo::VectorT<float, 4>& v)
{
    return {v[0], v[1], v[2], v[3]};
}

// Holds one mesh-to-buffers filter with its mesh source and a probe per output. Build has to come
// first, because the other helpers reach through m_Stage or m_vProbes. The usual path is Build,
// then Run, then a comparison of the probes' records and of the buffer contents read back from the
// driver. A test that wants a second, fresh filter puts a new blueprint into m_pBlueprint and
// calls Build again.
class MeshToBufferGLTest : public GLFilterPackGLTest
{
protected:
    // The filter fed by a mesh source, with a probe at every output.
    void Build(Ulvo::GFX::Mesh mesh)
    {
        m_Stage = AddMeshBuffers(std::move(mesh));
        // A pane made earlier is bound to the former filter, so it is dropped here and Pane()
        // makes a new one when asked.
        m_pPane.reset();
        m_vProbes.clear();
        // Together with the two calls below, this fills m_vProbes in the filter's port order, the
        // order LastSeen promises.
        for (const std::string& output : BufferOutputs)
            Probe<BufferProbe>("Test.Probe.Buffer", output);
        Probe<MaterialGroupsProbe>("Test.Probe.MaterialGroups", "MaterialGroups");
        Probe<MaterialsProbe>("Test.Probe.Materials", "Materials");
    }

    Filter& MeshToBuffer() { return *m_Stage.filter; }
    MeshSource& Source() { return *m_Stage.source; }

    // Reads the name from the filter's own object, not from a probe, so it shows a Reset at once,
    // without another run. The output must already have data: until a first build has succeeded
    // its data pointer is null.
    GLuint Name(const std::string& output) const { return DataAt<BufferObject>(*m_Stage.filter, output)->m_uiID; }
    std::vector<GLuint> BufferNames() const
    {
        std::vector<GLuint> names;
        for (const std::string& output : BufferOutputs)
            names.push_back(Name(output));
        return names;
    }
    // Refers to the filter's own vector, so it always shows the present state. References to its
    // elements must not be kept across a rebuild or a Reset.
    const std::vector<SimpleMaterialGroup>& Groups() const
    {
        return *DataAt<std::vector<SimpleMaterialGroup>>(*m_Stage.filter, "MaterialGroups");
    }
    const std::vector<SimpleMaterial>& Materials() const
    {
        return *DataAt<std::vector<SimpleMaterial>>(*m_Stage.filter, "Materials");
    }

    // Per output, in port order: {what the probe received last, whether it was valid}.
    std::vector<std::pair<const void*, bool>> LastSeen() const
    {
        std::vector<std::pair<const void*, bool>> seen;
        for (const auto& probe : m_vProbes)
            seen.push_back(probe());
        return seen;
    }
    // True when every probe received its output in the last run with the flag given.
    ::testing::AssertionResult AllOutputsHandedOn(bool valid) const
    {
        // The pointer is tested before the flag: a probe that has recorded nothing gives {nullptr,
        // false} and must fail even when false is the flag asked for.
        for (const auto& seen : LastSeen())
            if (!seen.first || seen.second != valid)
                return ::testing::AssertionFailure()
                       << (seen.first ? "an output's valid flag differs" : "an output was not handed on");
        return ::testing::AssertionSuccess();
    }

    // The five buffers hold exactly the expected arrays (GL_BUFFER_SIZE included); an empty array
    // means no buffer; the groups are the expected ones.
    void ExpectBuffers(const ExpectedMeshBuffers& expected) const
    {
        ExpectBuffer("Positions", expected.positions);
        ExpectBuffer("Normals", expected.normals);
        ExpectBuffer("TextureCoordinates", expected.texCoords);
        ExpectBuffer("IndexBuffer", expected.indices);
        ExpectBuffer("Material Face Indices", expected.faceMaterials);
        EXPECT_EQ(expected.groups, Groups());
    }
    template <typename T>
    void ExpectBuffer(const std::string& output, const std::vector<T>& expected) const
    {
        SCOPED_TRACE(output);
        const GLuint name = Name(output);
        if (expected.empty())
        {
            // Name 0 stands for "no buffer", so a mesh without normals, for example, must leave
            // the Normals name at 0 instead of making a buffer of size zero.
            EXPECT_EQ(0u, name);
            return;
        }
        // A failure here leaves only this helper, so ExpectBuffers still compares the remaining
        // outputs.
        ASSERT_NE(0u, name);
        EXPECT_TRUE(glIsBuffer(name));
        // The size is in bytes: nine indices of std::uint32_t must give 36. The check comes on top
        // of the contents, so a buffer with spare room at its end fails as well.
        EXPECT_EQ(GLint64(expected.size() * sizeof(T)), BufferSize(name));
        EXPECT_EQ(expected, ReadBuffer<T>(name));
    }

    // The filter's pane, as the editor's parameter pane would hold it.
    UlvoTest::RecordingInstrumenter& Pane()
    {
        // Instrument is called once per Build, on first use; later Set, Press and Bound calls of
        // the same test then go through the same instrumenter.
        if (!m_pPane)
        {
            m_pPane = std::make_unique<UlvoTest::RecordingInstrumenter>();
            MeshToBuffer().Instrument(*m_pPane);
        }
        return *m_pPane;
    }

    // Tests also write to this: the save and load test points it at the loaded filter and source,
    // and the texture test empties it to give up its hold on the filter.
    MeshBuffers m_Stage;

private:
    // Adds a probe of type P under its registered type name and wires it to the output. The stored
    // function hides P, so buffer, group and material probes fit into one list, and its copy of
    // the shared pointer keeps the probe alive as long as the list.
    template <typename P>
    void Probe(const char* type, const std::string& output)
    {
        std::shared_ptr<P> probe = Add<P>(type);
        Connect(*m_Stage.filter, output, *probe, "In");
        m_vProbes.push_back([probe]() -> std::pair<const void*, bool> {
            // back() on an empty vector is undefined, so a probe that was never reached answers
            // with a null pointer.
            if (probe->m_vSeen.empty())
                return {nullptr, false};
            return {probe->m_vSeen.back().m_pData, probe->m_vSeen.back().m_bValid};
        });
    }

    std::vector<std::function<std::pair<const void*, bool>()>> m_vProbes;
    std::unique_ptr<UlvoTest::RecordingInstrumenter> m_pPane;
};

// Nothing is run here: ports, pane labels and default values exist before any build. The lists are
// compared with their order, so a port or label that moves fails the test just like one that is
// missing.
TEST_F(MeshToBufferGLTest, PortsAndPaneAreTheFiltersOwn)
{
    Build(EmptyMesh());
    EXPECT_EQ((std::vector<std::string>{"Mesh", "Positions", "Normals", "TextureCoordinates", "IndexBuffer",
                                        "Material Face Indices", "MaterialGroups", "Materials"}),
              PortNames(MeshToBuffer()));
    EXPECT_FALSE(FindPort(MeshToBuffer(), "Mesh")->IsOptional());
    EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "Textures are mutable",
                                        "Create Mipmaps"}),
              Pane().Labels());
    EXPECT_FALSE(Pane().Bound<bool>("Textures are mutable"));
    EXPECT_FALSE(Pane().Bound<bool>("Create Mipmaps"));
}

// Each expectation is checked from two sides: the hand-written lists confirm ExpectedBuffersOf,
// and the driver's buffers are then compared with what that function gives. The random test
// further down relies on the same function without hand-written lists.
TEST_F(MeshToBufferGLTest, EdgeCasesGiveTheExactBuffersGroupsAndMaterials)
{
    const struct
    {
        const char* name;
        Ulvo::GFX::Mesh mesh;
        // Triangles are ordered by material, and within one material by mesh order. For materials
        // 2, 0, 2 over corners 0-2, 3-5 and 6-8, material 0 comes first with 3 4 5, followed by 0
        // 1 2 and 6 7 8. A quad is split from its first corner: 3 1 0 2 becomes 3 1 0 and 3 0 2.
        std::vector<std::uint32_t> indices;
        // One entry per resulting triangle, in mesh order and not in the order of the index
        // buffer: materials 2, 0, 2 stay {2, 0, 2}, and a quad contributes its material twice.
        std::vector<std::int32_t> faceMaterials;
        // Group takes material, first index, index count, smallest and largest index. Group(2, 3,
        // 6, 0, 8) starts at index 3 and covers six indices with values from 0 to 8. A material
        // that has only five-cornered faces keeps a group with count 0, whereas one whose faces
        // were all dropped for a bad corner, such as material 4 below, gets no group.
        std::vector<SimpleMaterialGroup> groups;
        // Counts slots and not materials: one material and one null slot make 2. Groups refer to
        // slots by number, so a null slot must keep its place.
        size_t materials;
    } cases[] = {
        {"an empty mesh with a material and an empty slot",
         // clang-format off
         MeshBuilder().Material(MakeMaterial("Red", {1, 0, 0})).Material(nullptr).Build(), {}, {}, {}, 2},
        {"positions without normals or texture coordinates",
         MeshBuilder().Position({0, 0, 0}).Position({1, 0, 0}).Position({0, 1, 0}).Triangle(0, 2, 0, 1).Build(),
         {2, 0, 1}, {0}, {Group(0, 0, 3, 0, 2)}, 0},
        {"faces without material form the first group", TrianglesMesh({1, -1, 1}, 2),
         {3, 4, 5, 0, 1, 2, 6, 7, 8}, {1, -1, 1}, {Group(-1, 0, 3, 3, 5), Group(1, 3, 6, 0, 8)}, 2},
        {"a material whose faces all have five corners",
         MeshBuilder()
             .Position({0, 0, 0}).Position({1, 0, 0}).Position({1, 1, 0}).Position({0, 1, 0}).Position({0, 2, 0})
             .Face(3, {0, 1, 2, 3, 4}).Triangle(0, 0, 1, 2).Face(3, {4, 3, 2, 1, 0})
             .Build(),
         {0, 1, 2}, {0}, {Group(0, 0, 3, 0, 2), Group(3, 3, 0, NoIndex, 0)}, 0},
        {"a quad shares its diagonal",
         MeshBuilder().Position({0, 0, 0}).Position({1, 0, 0}).Position({1, 1, 0}).Position({0, 1, 0})
             .Quad(0, 3, 1, 0, 2).Build(),
         {3, 1, 0, 3, 0, 2}, {0, 0}, {Group(0, 0, 6, 0, 3)}, 0},
        {"materials 2, 0, 2", TrianglesMesh({2, 0, 2}, 3), {3, 4, 5, 0, 1, 2, 6, 7, 8}, {2, 0, 2},
         {Group(0, 0, 3, 3, 5), Group(2, 3, 6, 0, 8)}, 3},
        {"faces with a corner outside the positions are dropped",
         MeshBuilder()
             .Position({0, 0, 0}).Position({1, 0, 0}).Position({1, 1, 0}).Position({0, 1, 0})
             .Triangle(0, 0, 1, 2).Triangle(0, 1, 2, 7).Quad(1, 0, 1, 2, 3).Triangle(1, 0, -1, 2)
             .Triangle(4, 0, 1, 4)
             .Build(),
         {0, 1, 2, 0, 1, 2, 0, 2, 3}, {0, 1, 1}, {Group(0, 0, 3, 0, 2), Group(1, 3, 6, 0, 3)}, 0},
        {"faces in several groups keep the mesh order",
         MeshBuilder()
             .Position({0, 0, 0}).Position({1, 0, 0}).Position({1, 1, 0}).Position({0, 1, 0})
             .Group("b").Triangle(1, 0, 1, 2).Triangle(0, 1, 2, 3)
             .Group("a").Triangle(1, 3, 2, 1).Quad(0, 0, 1, 2, 3)
             .Build(),
         {1, 2, 3, 0, 1, 2, 0, 2, 3, 0, 1, 2, 3, 2, 1}, {1, 0, 1, 0, 0},
         {Group(0, 0, 9, 0, 3), Group(1, 9, 6, 0, 3)}, 0},
        // clang-format on
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new blueprint per case means a new filter, so each case tests a first build and not a
        // rebuild.
        m_pBlueprint = NewBlueprint();
        Build(c.mesh);
        Run();
        EXPECT_TRUE(AllOutputsHandedOn(true));

        ExpectedMeshBuffers expected = ExpectedBuffersOf(c.mesh);
        // The hand-made expectations and the plain computation agree.
        EXPECT_EQ(c.indices, expected.indices);
        EXPECT_EQ(c.faceMaterials, expected.faceMaterials);
        EXPECT_EQ(c.groups, expected.groups);
        ExpectBuffers(expected);
        EXPECT_EQ(c.materials, Materials().size());
    }
}

// What a renderer does with the outputs: the positions as attribute 0, each group drawn as a
// range of the index buffer (glDrawRangeElements with its min and max) in its material's diffuse
// colour, grey without a material. The grid's cells carry materials -1, 0 and 1 in turn.
TEST_F(MeshToBufferGLTest, TheGroupsDrawTheirCellsInTheirMaterialsColours)
{
    // With 4 cells across 32 texels, each cell covers 8 x 8 texels.
    constexpr int Cells = 4;
    constexpr int Size = 32;
    // Neighbours differ by 1 or 2 modulo 3 and so never share a material. Cell (0, 0) gives -1,
    // (1, 0) gives 0, (2, 0) gives 1 and (0, 1) gives 1. A range that starts or ends at the wrong
    // index therefore changes visible colours.
    auto materialOf = [](int x, int y) { return (x + 2 * y) % 3 - 1; };
    Ulvo::GFX::Mesh mesh = GridMesh(Cells, Cells, materialOf);
    mesh.vMaterials = {MakeMaterial("Red", {1, 0, 0}), MakeMaterial("Blue", {0, 0, 1})};
    Build(mesh);
    Run();

    // The vertex shader passes positions on untransformed, so the grid has to span clip space
    // itself, from -1 to 1 in x and y, for the texel arithmetic below to hold.
    const GLuint program = Ulvo::OpenGL::BuildProgramFromMemory(
        {{GL_VERTEX_SHADER, "#version 430\nlayout(location = 0) in vec3 p;\n"
                            "void main() { gl_Position = vec4(p, 1.0); }\n"},
         {GL_FRAGMENT_SHADER, "#version 430\nlayout(location = 0) uniform vec4 colour;\nout vec4 result;\n"
                              "void main() { result = colour; }\n"}});
    const GLuint target = Keep(MakeTexture2D(GL_RGBA8, Size, Size));
    GLuint frameBuffer = 0;
    GLuint vertexArray = 0;
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, 0);
    ASSERT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    glViewport(0, 0, Size, Size);
    // The target starts with alpha 0 while every expected colour has alpha 1, so a cell that is
    // not drawn is counted as wrong.
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, Name("Positions"));
    // Three tightly packed floats per position. The call records the buffer bound to
    // GL_ARRAY_BUFFER at this moment, so that binding has to come first.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    // The index buffer binding belongs to the vertex array object, so it is made while vertexArray
    // is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Name("IndexBuffer"));
    glUseProgram(program);
    for (const SimpleMaterialGroup& group : Groups())
    {
        // A group may carry -1 or the number of a slot that does not exist. Both take the grey,
        // and Materials() is never indexed outside its range.
        const bool known = group.m_iMaterialIndex >= 0 && size_t(group.m_iMaterialIndex) < Materials().size();
        const Ulvo::VectorT<float, 4> grey = [] {
            Ulvo::VectorT<float, 4> value;
            value[0] = value[1] = value[2] = 0.5f;
            value[3] = 1.0f;
            return value;
        }();
        glUniform4fv(0, 1, (known ? Materials()[size_t(group.m_iMaterialIndex)].m_vDiffuse : grey).m_Data);
        // The last argument is an offset in bytes, so the first index is multiplied by 4: a group
        // starting at index 3 begins at byte 12. The smallest and largest index are a promise to
        // the driver that the range holds no index outside them.
        glDrawRangeElements(group.m_uiPrimitiveType, group.m_uiMinIndex, group.m_uiMaxIndex,
                            GLsizei(group.m_uiIndexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<const void*>(uintptr_t(group.m_uiFirstIndex) * 4));
    }
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteProgram(program);

    // Texel (x, y) lies in cell (x / 8, y / 8); no texel centre lies on a cell's edge.
    const std::vector<float> texels = ReadTexture2D(target);
    // Counts each wrong texel once, whatever the number of wrong channels, and reports one total
    // instead of up to 1024 separate failures.
    int wrong = 0;
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
        {
            // Integer division finds the cell: texel 15 gives 15 * 4 / 32 = 1, texel 16 gives 2.
            const int material = materialOf(x * Cells / Size, y * Cells / Size);
            const std::array<float, 4> expected = material == 0   ? std::array<float, 4>{1, 0, 0, 1}
                                                  : material == 1 ? std::array<float, 4>{0, 0, 1, 1}
                                                                  : std::array<float, 4>{0.5f, 0.5f, 0.5f, 1};
            // Four floats per texel, row after row: texel (1, 2) starts at 4 * (2 * 32 + 1) = 260.
            const float* texel = &texels[size_t(4 * (y * Size + x))];
            // One 8-bit step of tolerance is needed for the grey: 0.5 * 255 is 127.5, which the
            // target can only store as 127 or 128.
            for (int c = 0; c < 4; ++c)
                if (std::abs(texel[c] - expected[size_t(c)]) > 1.0f / 255.0f)
                {
                    ++wrong;
                    break;
                }
        }
    EXPECT_EQ(0, wrong);
}

// Random meshes with faces of two to five corners, corners a little outside the positions,
// several groups, material -1 and materials without a slot, against the plain computation.
TEST_F(MeshToBufferGLTest, RandomMeshesGiveWhatThePlainComputationGives)
{
    // The fixed seed repeats the same meshes in every run with one standard library, so the traced
    // round number is enough to find a failing mesh again. Another library's distribution may draw
    // other values.
    std::mt19937 random(37);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    for (int round = 0; round < 25; ++round)
    {
        SCOPED_TRACE(round);
        MeshBuilder builder;
        const int positions = pick(0, 12);
        // Drawn once per mesh, so either every position has a normal or none has; texture
        // coordinates likewise, independently of the normals.
        const bool normals = pick(0, 1) == 1;
        const bool texCoords = pick(0, 1) == 1;
        for (int i = 0; i < positions; ++i)
        {
            builder.Position({float(i), float(round), 0.5f});
            if (normals)
                builder.Normal({0, float(i), 1});
            if (texCoords)
                builder.TexCoord({0.25f * float(i), 1});
        }
        for (int g = pick(0, 3); g > 0; --g)
        {
            builder.Group("g" + std::to_string(g));
            for (int f = pick(0, 8); f > 0; --f)
            {
                std::vector<int> corners(size_t(pick(2, 5)));
                // With 5 positions a corner normally lies in -1..4, and about one time in ten in
                // -1..7, so most faces stay usable while some are dropped. With no positions the
                // usual range is -1..-1, which is still valid for the distribution.
                for (int& corner : corners)
                    corner = pick(-1, positions + (pick(0, 9) == 0 ? 2 : -1));
                // Material numbers go up to 4 while at most three slots are added below, so 3 and
                // 4 never have a slot.
                builder.Face(pick(-1, 4), corners);
            }
        }
        // About a third of the slots are null; they count in vMaterials.size() and so must appear
        // in the output too.
        for (int m = pick(0, 3); m > 0; --m)
            builder.Material(pick(0, 2) == 0 ? nullptr : MakeMaterial("m" + std::to_string(m), {0, 0, 1}));
        const Ulvo::GFX::Mesh mesh = builder.Build();

        m_pBlueprint = NewBlueprint();
        Build(mesh);
        Run();
        EXPECT_TRUE(AllOutputsHandedOn(true));
        ExpectBuffers(ExpectedBuffersOf(mesh));
        EXPECT_EQ(mesh.vMaterials.size(), Materials().size());
    }
}

TEST_F(MeshToBufferGLTest, MaterialsCarryTheirColoursWithTheOpacityAndAnEmptySlotStaysEmpty)
{
    Ulvo::GFX::Mesh mesh = QuadMesh(0);
    // The arguments after the name are diffuse, opacity, textures, ambient, specular, emission and
    // shininess. Every colour has its own numbers, so a mix-up of two of them shows, and the
    // emission of 1, 2, 3 shows that values above 1 are not clamped.
    mesh.vMaterials = {MakeMaterial("Glass", {0.1f, 0.2f, 0.3f}, 0.25f, {}, {0.4f, 0.5f, 0.6f}, {0.7f, 0.8f, 0.9f},
                                    {1, 2, 3}, 64),
                       nullptr};
    Build(mesh);
    Run();
    ASSERT_EQ(2u, Materials().size());
    const SimpleMaterial& glass = Materials()[0];
    // The opacity of 0.25 becomes the fourth component of all four colours, not just of the
    // diffuse one.
    EXPECT_EQ((std::array<float, 4>{0.4f, 0.5f, 0.6f, 0.25f}), Rgba(glass.m_vAmbient));
    EXPECT_EQ((std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.25f}), Rgba(glass.m_vDiffuse));
    EXPECT_EQ((std::array<float, 4>{0.7f, 0.8f, 0.9f, 0.25f}), Rgba(glass.m_vSpecular));
    EXPECT_EQ((std::array<float, 4>{1, 2, 3, 0.25f}), Rgba(glass.m_vEmission));
    EXPECT_EQ(64.0f, glass.m_fShininess);
    EXPECT_EQ("Glass", glass.m_strName);
    EXPECT_TRUE(glass.m_Textures.empty());
    // The null slot gives an entry without name and textures, which keeps the numbers used by the
    // groups in step with the list.
    EXPECT_EQ("", Materials()[1].m_strName);
    EXPECT_TRUE(Materials()[1].m_Textures.empty());
}

TEST_F(MeshToBufferGLTest, OutputsAreValidOnlyInRebuildRuns)
{
    Build(TrianglesMesh({2, 0, 2}, 3));
    Run();
    EXPECT_TRUE(AllOutputsHandedOn(true));
    // Keeps the addresses handed on in the first run. They identify the filter's own objects, not
    // GL names.
    const auto first = LastSeen();
    const std::vector<GLuint> names = BufferNames();

    // An unchanged run hands on the same objects, not valid.
    Source().m_bValid = false;
    Run();
    EXPECT_TRUE(AllOutputsHandedOn(false));
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].first, LastSeen()[i].first);
    EXPECT_EQ(names, BufferNames());

    // A new mesh arrives valid: the same members, rebuilt.
    Source().m_Value = QuadMesh(1);
    Source().m_bValid = true;
    Run();
    EXPECT_TRUE(AllOutputsHandedOn(true));
    // The addresses must survive a rebuild because later filters receive pointers to these
    // objects. The GL names are not compared here, since a rebuild is free to change them.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].first, LastSeen()[i].first);
    ExpectBuffers(ExpectedBuffersOf(QuadMesh(1)));

    // Each check box rebuilds in the next run without a new mesh, and only then.
    Source().m_bValid = false;
    // Both boxes start off, so each Set is a real change. The first run must rebuild because of
    // it, and the second shows that the request was used up.
    for (const char* box : {"Textures are mutable", "Create Mipmaps"})
    {
        SCOPED_TRACE(box);
        Pane().Set<bool>(box, true);
        Run();
        EXPECT_TRUE(AllOutputsHandedOn(true));
        ExpectBuffers(ExpectedBuffersOf(QuadMesh(1)));
        Run();
        EXPECT_TRUE(AllOutputsHandedOn(false));
    }
}

TEST_F(MeshToBufferGLTest, ResetDeletesEverythingAndTheNextRunRebuildsWithNewObjects)
{
    Build(TrianglesMesh({0, 1}, 2));
    Run();
    Source().m_bValid = false; // a mesh loaded once arrives valid only in its first run
    // After this run neither the mesh nor the outputs are new, so the rebuild further down can
    // only come from the Reset.
    Run();
    const std::vector<GLuint> before = BufferNames();

    Pane().Press("Reset");
    // No run lies between the button and this check: the buffers are deleted by the press itself.
    for (GLuint name : before)
        EXPECT_FALSE(glIsBuffer(name)) << name;
    // The filter's objects stay in place with name 0, so the pointers handed on earlier still lead
    // to an object that says "no buffer".
    EXPECT_EQ(std::vector<GLuint>(5, 0), BufferNames());
    EXPECT_TRUE(Materials().empty());

    // The new names are not compared with the old ones, because GL may hand out a deleted name
    // again.
    Run();
    EXPECT_TRUE(AllOutputsHandedOn(true));
    ExpectBuffers(ExpectedBuffersOf(TrianglesMesh({0, 1}, 2)));
    EXPECT_EQ(2u, Materials().size());
    Run();
    EXPECT_TRUE(AllOutputsHandedOn(false));
}

TEST_F(MeshToBufferGLTest, ARunWithoutAMeshDoesNothingAndTheFirstRunWithOneBuilds)
{
    Build(QuadMesh(0));
    // The source now hands on a null pointer in place of its mesh.
    Source().m_pHandOn = nullptr;
    GLint arrayBuffer = 0;
    EXPECT_NO_THROW(Run());
    // A run without a mesh must not leave a buffer bound either.
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    EXPECT_EQ(0, arrayBuffer);
    // Holds both for a probe that was never reached and for one that received a null pointer.
    for (const auto& seen : LastSeen())
        EXPECT_EQ(nullptr, seen.first);

    // The mesh now there but not new: the pending first build happens.
    Source().m_pHandOn = &Source().m_Value;
    Source().m_bValid = false;
    Run();
    EXPECT_TRUE(AllOutputsHandedOn(true));
    ExpectBuffers(ExpectedBuffersOf(QuadMesh(0)));

    // Without a mesh again: the outputs stay as they are, none valid.
    Source().m_pHandOn = nullptr;
    // Taken before the run, so the comparison shows that a missing mesh neither deletes nor
    // replaces the buffers.
    const std::vector<GLuint> names = BufferNames();
    Run();
    EXPECT_TRUE(AllOutputsHandedOn(false));
    EXPECT_EQ(names, BufferNames());
}

TEST_F(MeshToBufferGLTest, TexturesAreSharedPerPathAndNothingRemainsAfterResetOrDestruction)
{
    LoadReaderPlugins();
    TexturedObjFixture files;
    const std::wstring unreadable = files.Write("picture.png", "not an image this engine reads");
    const std::wstring empty = files.Write("empty.tga", "");
    Ulvo::GFX::Mesh mesh = QuadMesh(0);
    // The readable picture is the first texture of A and the second of B, so sharing has to work
    // across materials and usages. The other two files cannot be read, yet must keep their entry
    // with its usage and a null texture.
    mesh.vMaterials = {
        MakeMaterial("A", {1, 0, 0}, 1, {{files.TexturePath(), "Diffuse"}, {unreadable, "Bump"}}),
        MakeMaterial("B", {0, 1, 0}, 1, {{empty, "Diffuse"}, {files.TexturePath(), "Specular"}}),
    };
    Build(mesh);
    Run();

    ASSERT_EQ(2u, Materials().size());
    // Both references lead into Materials(), which Reset empties, so they are used only before the
    // button is pressed.
    const auto& a = Materials()[0].m_Textures;
    const auto& b = Materials()[1].m_Textures;
    ASSERT_EQ(2u, a.size());
    ASSERT_EQ(2u, b.size());
    EXPECT_EQ("Diffuse", a[0].second);
    EXPECT_EQ("Bump", a[1].second);
    EXPECT_EQ("Diffuse", b[0].second);
    EXPECT_EQ("Specular", b[1].second);
    ASSERT_TRUE(a[0].first);
    EXPECT_EQ(a[0].first, b[1].first) << "one texture object per path";
    EXPECT_FALSE(a[1].first) << "no reader for the extension";
    EXPECT_FALSE(b[0].first) << "an empty file";
    // The plain number is kept because Reset sets the object's own name to 0.
    const GLuint texture = a[0].first->m_uiID;
    EXPECT_TRUE(glIsTexture(texture));

    // This extra owner keeps the object alive past the Reset. That shows that Reset deletes the GL
    // texture itself and does not wait for the last owner to let go.
    const std::shared_ptr<Ulvo::OpenGL::TextureObject2D> kept = a[0].first;
    Pane().Press("Reset");
    EXPECT_FALSE(glIsTexture(texture));
    EXPECT_EQ(0u, kept->m_uiID);

    // Rebuilt, then the filter goes: none of its objects remains.
    Run();
    std::vector<GLuint> buffers = BufferNames();
    const GLuint rebuiltTexture = Materials()[0].m_Textures[0].first->m_uiID;
    EXPECT_TRUE(glIsTexture(rebuiltTexture));
    // The blueprint and m_Stage both hold the filter, so both must let go before it is destroyed.
    m_pBlueprint = NewBlueprint();
    m_Stage = {};
    for (GLuint name : buffers)
    {
        // glIsBuffer(0) is false in any case, so a name of 0 would pass the next check without
        // proving a deletion.
        EXPECT_NE(0u, name);
        EXPECT_FALSE(glIsBuffer(name)) << name;
    }
    EXPECT_FALSE(glIsTexture(rebuiltTexture));
}

// Compared before and after a step, so textures that belong to neither the filter nor the test
// cancel out.
std::set<GLuint> LivingTextures()
{
    return LivingNames(glIsTexture);
}

TEST_F(MeshToBufferGLTest, AMissingTextureFileStopsTheRunAndTheBuildIsTriedAgain)
{
    LoadReaderPlugins();
    TexturedObjFixture files;
    // Only the path is formed here; the file is written after the first run has failed.
    const std::wstring missing = files.Path("later.tga");
    Ulvo::GFX::Mesh mesh = QuadMesh(0);
    // The first texture loads before the second fails.
    mesh.vMaterials = {MakeMaterial("A", {1, 0, 0}, 1, {{files.TexturePath(), "Diffuse"}, {missing, "Bump"}})};
    Build(mesh);
    const std::set<GLuint> before = LivingTextures();
    EXPECT_THROW(Run(), Ulvo::ExceptionFileMissing);
    // The buffers and groups do not depend on the texture, yet they stay null too: a build that
    // fails hands on none of these outputs.
    for (const char* output : {"Positions", "IndexBuffer", "MaterialGroups", "Materials"})
        EXPECT_EQ(nullptr, (*FindPort(MeshToBuffer(), output)).GetDataPointer()) << output;

    // The file appears; the mesh is no longer new, but the build is still pending.
    files.Write("later.tga", TgaFile(2, 2, std::vector<std::uint8_t>(16, 200)));
    Source().m_bValid = false;
    Run();
    EXPECT_TRUE(AllOutputsHandedOn(true));
    const auto& textures = Materials().at(0).m_Textures;
    ASSERT_EQ(2u, textures.size());
    ASSERT_TRUE(textures[0].first && textures[1].first);
    // Only the rebuild's two textures live: the one loaded before the failure went with it.
    std::set<GLuint> added;
    // Set difference against the names from before the failed run. A texture left over from that
    // run would appear as a third name.
    for (GLuint name : LivingTextures())
        if (!before.count(name))
            added.insert(name);
    EXPECT_EQ((std::set<GLuint>{textures[0].first->m_uiID, textures[1].first->m_uiID}), added);

    Pane().Press("Reset");
    EXPECT_EQ(before, LivingTextures());
}

TEST_F(MeshToBufferGLTest, TheObjFixtureThroughTheLoadersGivesGroupsColoursAndItsTexture)
{
    LoadReaderPlugins();
    TexturedObjFixture files;
    // The reader plugins have to be loaded before this call, which picks up the mesh through the
    // engine's own loader.
    std::unique_ptr<Ulvo::GFX::Mesh> mesh =
        Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(m_Core).Load(files.ObjPath());
    ASSERT_TRUE(mesh);
    for (bool mipmaps : {false, true})
    {
        SCOPED_TRACE(mipmaps ? "with mipmaps" : "without mipmaps");
        m_pBlueprint = NewBlueprint();
        Build(*mesh);
        // Set before the first run, so the very first build already works with the chosen value.
        Pane().Set<bool>("Create Mipmaps", mipmaps);
        Run();
        EXPECT_TRUE(AllOutputsHandedOn(true));

        EXPECT_EQ(8u, mesh->vPositions.size());
        ExpectBuffers(ExpectedBuffersOf(*mesh));
        // The groups follow each other without a gap: the first covers indices 0 to 5, so the
        // second begins at 6.
        ASSERT_EQ(2u, Groups().size());
        EXPECT_EQ(0, Groups()[0].m_iMaterialIndex);
        EXPECT_EQ(6u, Groups()[0].m_uiIndexCount);
        EXPECT_EQ(1, Groups()[1].m_iMaterialIndex);
        EXPECT_EQ(6u, Groups()[1].m_uiFirstIndex);
        EXPECT_EQ(6u, Groups()[1].m_uiIndexCount);

        ASSERT_EQ(2u, Materials().size());
        const SimpleMaterial& red = Materials()[0];
        EXPECT_EQ("Red", red.m_strName);
        EXPECT_EQ((std::array<float, 4>{0.1f, 0.2f, 0.3f, 1}), Rgba(red.m_vAmbient));
        EXPECT_EQ((std::array<float, 4>{1, 0, 0, 1}), Rgba(red.m_vDiffuse));
        EXPECT_EQ((std::array<float, 4>{0.5f, 0.5f, 0.5f, 1}), Rgba(red.m_vSpecular));
        EXPECT_EQ((std::array<float, 4>{0, 0, 0.25f, 1}), Rgba(red.m_vEmission));
        EXPECT_EQ(1.0f, red.m_fShininess);
        EXPECT_TRUE(red.m_Textures.empty());

        const SimpleMaterial& textured = Materials()[1];
        EXPECT_EQ("Textured", textured.m_strName);
        EXPECT_EQ((std::array<float, 4>{0, 1, 0, 1}), Rgba(textured.m_vDiffuse));
        ASSERT_EQ(1u, textured.m_Textures.size());
        EXPECT_EQ("Diffuse", textured.m_Textures[0].second);
        ASSERT_TRUE(textured.m_Textures[0].first);
        const GLuint texture = textured.m_Textures[0].first->m_uiID;

        std::vector<float> expected;
        // An 8-bit channel reads back as byte / 255, so the same division gives floats that can be
        // compared exactly.
        for (std::uint8_t byte : TexturedObjFixture::Texels())
            expected.push_back(float(byte) / 255.0f);
        EXPECT_EQ(expected, ReadTexture2D(texture));
        GLint maxLevel = -1;
        GLint level1Width = 0;
        glGetTextureParameteriv(texture, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        glGetTextureLevelParameteriv(texture, 1, GL_TEXTURE_WIDTH, &level1Width);
        EXPECT_EQ(mipmaps ? 2 : 0, maxLevel); // the last level of the 4 x 4 chain
        // Level 1 of a 4 x 4 texture is 2 wide. Without mipmaps that level does not exist and its
        // width reads as 0.
        EXPECT_EQ(mipmaps ? TexturedObjFixture::TextureSize / 2 : 0, level1Width);
    }
}

TEST_F(MeshToBufferGLTest, SurvivesABlueprintSaveLoadAndRun)
{
    Build(TrianglesMesh({2, 0, 2}, 3));
    // Both boxes are set against their default, so a value lost in saving or loading would show as
    // false.
    Pane().Set<bool>("Textures are mutable", true);
    Pane().Set<bool>("Create Mipmaps", true);
    const std::vector<std::string> ports = PortNames(MeshToBuffer());

    TiXmlDocument document;
    SaveAndLoad(document);
    // The stored keys have their own order: hMaterialIndicesOut comes last of the outputs, while
    // its port stands before the groups and materials. Existing blueprints depend on these
    // spellings.
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "hMeshIn", "hPositionsOut", "hNormalsOut",
                                        "hTexCoordOut", "hIndexBufferOut", "hMaterialGroupOut", "hMaterialsOut",
                                        "hMaterialIndicesOut", "bTexturesAreMutable", "bCreateMipMapsOfTextures"}),
              SavedKeys(document, "OpenGL.MeshToBuffer"));

    // m_Stage still points at the filters from before the load, so it is moved to the loaded ones,
    // found by type and by their connection.
    m_Stage.filter = FilterOfType("OpenGL.MeshToBuffer");
    m_Stage.source = Neighbour<MeshSource>(*m_Stage.filter, "Mesh");
    EXPECT_EQ(ports, PortNames(MeshToBuffer()));
    // A new instrumenter and not Pane(), since that one is bound to the filter from before the
    // load.
    UlvoTest::RecordingInstrumenter pane;
    MeshToBuffer().Instrument(pane);
    EXPECT_TRUE(pane.Bound<bool>("Textures are mutable"));
    EXPECT_TRUE(pane.Bound<bool>("Create Mipmaps"));

    Source().m_Value = TrianglesMesh({2, 0, 2}, 3);
    // The mesh is marked as not new, so the rebuild can only come from the loaded filter's own
    // pending first build.
    Source().m_bValid = false;
    Run();
    ExpectBuffers(ExpectedBuffersOf(TrianglesMesh({2, 0, 2}, 3)));
    EXPECT_EQ(3u, Materials().size());
    // The probes in m_vProbes belong to the blueprint before the load, so the loaded one is looked
    // up through its connection.
    auto probe = Neighbour<BufferProbe>(MeshToBuffer(), "IndexBuffer");
    ASSERT_FALSE(probe->m_vSeen.empty());
    EXPECT_TRUE(probe->m_vSeen.back().m_bValid);
    EXPECT_EQ(Name("IndexBuffer"), probe->m_vSeen.back().m_Value.m_uiID);
}
} // namespace
