// The deferred geometry passes on the real driver: a textured quad drawn into the G-buffer and a
// depth target, against the CPU's rasterisation, depth, positions, normals and texels; a mesh
// placed by a world matrix, against the CPU's world positions and normals and its distances from
// the eye in object space; the messages for broken buffers and the state a failed run leaves;
// which groups are drawn; the matrices and the camera position they write; their pane; and their
// GL objects and stored form.
#include "Plugins/Divededav/GLFilterPack/tests/support/DeferredRendererTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/ClipSpaceReference.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/ContentRootCopy.h"
#include "support/ErrorText.h"

#include <cmath>
#include <functional>
#include <set>

namespace
{
using namespace GLFilterPackTest;
// Runs both deferred passes on a live GL context and compares the textures they fill with values
// worked out on the CPU. A typical round drops the filter, starts a new blueprint, calls Build,
// changes the values of the sources that feed the filter, calls Run and reads the targets back.
// The fixture's members carry the graph from step to step, so loops over pass types and cases
// rebuild it each time round. m_Surfaces holds position, normal and colour in that order, and the
// tests index it by number. Other tests read uniforms, bindings and object names from GL directly,
// to check what a run sets and what it leaves behind.
constexpr int RendererSize = DeferredSize;

TEST_F(DeferredRendererGLTest, ATexturedQuadFillsTheGeometryBufferAsTheCpuComputes)
{
    // The pass tests with whatever depth function is current: here the default one.
    GLint previousDepthFunction = 0;
    // The depth function belongs to the context and outlasts this test, so its value is kept here
    // and put back at the end.
    glGetIntegerv(GL_DEPTH_FUNC, &previousDepthFunction);
    glDepthFunc(GL_LESS);
    for (const char* type : {Deferred, Chromo})
        for (const bool nearest : {true, false})
        {
            SCOPED_TRACE(std::string(type) + (nearest ? ", GL_NEAREST sampler connected" : ", the default sampler"));
            // Dropping the test's own hold on the old filter and then replacing the blueprint
            // makes each round start from a new graph, not from values or depth left by the
            // previous one.
            m_pFilter.reset();
            m_pBlueprint = NewBlueprint();
            Build(type);
            if (nearest)
                Source<GLuintSource>("Test.Source.GLuint", "SamplerState")->m_Value = MakeSampler(GL_NEAREST);
            Run();
            ASSERT_TRUE(OutputsHandedOn());
            // Nearest sampling returns stored texels unmixed, so the colours must match exactly.
            // Bilinear weights are rounded by the driver, hence the allowance of two 8-bit steps,
            // 2/255 or about 0.008, in the other branch.
            if (nearest)
                ExpectTheQuad(Nearest, 0.0f);
            else
                ExpectTheQuad(Bilinear, 2.0f / 255.0f);
            if (nearest && type == std::string(Deferred))
                SaveTexturePng(m_Surfaces[2]->m_Value.m_uiID, "DeferredColor");

            // A second run without clearing the depth: with the default depth function nothing is
            // nearer, so the surfaces keep what a test writes into them in between.
            const float marker[4] = {0.125f, 0.25f, 0.375f, 0.5f};
            // The four marker values differ from each other and are exact in binary floating
            // point, so the comparison below can use != and would also notice swapped channels.
            glClearTexImage(m_Surfaces[0]->m_Value.m_uiID, 0, GL_RGBA, GL_FLOAT, marker);
            // Draws the same geometry at the same depths. GL_LESS refuses equal depths, so the
            // marker must survive even where the quad lies.
            Run();
            const std::vector<float> kept = ReadTexture2D(m_Surfaces[0]->m_Value.m_uiID);
            int redrawn = 0;
            // Goes through single floats, four to a texel, so k % 4 picks the marker value of the
            // channel and redrawn counts channels, not texels.
            for (size_t k = 0; k < kept.size(); ++k)
                redrawn += kept[k] != marker[k % 4];
            EXPECT_EQ(0, redrawn) << "fragments not nearer are discarded";
        }
    glDepthFunc(static_cast<GLenum>(previousDepthFunction));
}

// Vertex normals of lengths 0.5 to 5 along one direction: every covered texel of the normal surface
// holds that direction at unit length, whatever length interpolation gave it.
TEST_F(DeferredRendererGLTest, ScaledNormalsReachTheGeometryBufferAtUnitLength)
{
    // One length for each corner. They are all positive, so interpolating between corners changes
    // the length but not the direction, and normalising in the fragment stage has to give the same
    // vector everywhere.
    const double lengths[4] = {0.5, 2.5, 5.0, 1.25};
    // Already of unit length, as 0.36 + 0.64 = 1. The second corner, with length 2.5, therefore
    // gets the normal (0, 1.5, 2).
    const double direction[3] = {0.0, 0.6, 0.8};
    std::vector<float> normals;
    for (double length : lengths)
        for (double component : direction)
            normals.push_back(float(component * length));
    for (const char* type : {Deferred, Chromo})
    {
        SCOPED_TRACE(type);
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        Build(type);
        ReplaceMesh({X0, Y0, Z, X1, Y0, Z, X1, Y1, Z, X0, Y1, Z}, normals, {0, 0, 1, 0, 1, 1, 0, 1},
                    {0, 1, 2, 0, 2, 3});
        Run();
        ASSERT_TRUE(OutputsHandedOn());
        const std::vector<float> positions = ReadTexture2D(m_Surfaces[0]->m_Value.m_uiID);
        const std::vector<float> written = ReadTexture2D(m_Surfaces[1]->m_Value.m_uiID);
        int covered = 0;
        for (size_t k = 0; k + 3 < written.size(); k += 4)
        {
            // Drawn positions have w = 1, which separates covered texels from the background. This
            // needs the position surface to hold some other w before the run.
            if (positions[k + 3] != 1.0f)
                continue;
            ++covered;
            for (size_t c = 0; c < 3; ++c)
                ASSERT_NEAR(direction[c], written[k + c], 1e-5) << "texel " << k / 4 << " component " << c;
            // The fourth channel of a written normal is 0, the w of a direction, whereas a
            // position has 1.
            ASSERT_EQ(0.0f, written[k + 3]) << "texel " << k / 4;
        }
        // Keeps the test from passing with nothing compared, since the loop skips texels that do
        // not count as covered.
        EXPECT_LT(50, covered);
    }
}

// A parallelogram leaning in every axis, placed by a world matrix that scales it unevenly, turns
// and moves it, seen from a turned view. Every texel clear of its outline holds the world point
// seen there, the unit normal of the placed surface (the cross product of its placed sides), its
// depth, and for the chromo pass the distance of the point from the eye measured in the mesh's own
// coordinates ("Distance", in all four channels), where a uniform scale would not tell the spaces
// apart. The texels it does not cover keep what they held.
TEST_F(DeferredRendererGLTest, AMeshPlacedByTheWorldMatrixFillsTheSurfacesAndTheObjectSpaceDistance)
{
    const Parallelogram surface{{0, 0, 0}, {1.10, -0.25, 0.79}, {0.13, 0.74, 0.25}};
    std::vector<float> positions, normals;
    for (const Vec3d& corner : surface.Corners())
        for (size_t c = 0; c < 3; ++c)
        {
            positions.push_back(float(corner[c]));
            // The four corners share one normal, as the surface is flat; it is given in the mesh's
            // own coordinates, before the placement.
            normals.push_back(float(surface.Normal()[c]));
        }
    const Placement placement{{0.7, 1.6, 1.3}, Normalized({-0.5, 0.8, 0.3}), 50, {0.4, 0.3, -0.6}};
    const Vec3d eye = {-0.6, 0.8, 3.2};
    const Matrix4d view = LookAtMatrix(eye, {0.2, 0.1, -0.3});
    const Matrix4d projection = PerspectiveMatrix(50, 1, 1, 10);
    // Under uneven scaling a normal multiplied by the world matrix itself no longer stands at
    // right angles to the surface. Taking it from the placed sides gives the right direction
    // without a normal matrix.
    const Vec3d worldNormal = placement.SurfaceNormal(surface.side1, surface.side2);
    // Takes the eye back through the placement, so that the distance below is between two points
    // in the mesh's coordinates.
    const Vec3d objectEye = placement.ObjectPoint(eye);
    const std::vector<Triangle> triangles = surface.Triangles();
    // The product applies from right to left: mesh to world, world to eye, eye to clip space. The
    // same three matrices are later handed to the filter as floats.
    const std::vector<ClipTriangle> clip = ClipTriangles(projection * view * placement.Matrix(), triangles);
    const auto covered = [&](double x, double y) { return FrontAt(clip, x, y, RendererSize, RendererSize).has_value(); };
    // Serves as the background expected in all the surfaces, although only the distance target is
    // cleared to it here. The values must therefore agree with what the position and normal
    // surfaces hold after Build.
    const float untouched[4] = {0.25f, 0.5f, 0.75f, 0.5f};

    for (const char* type : {Deferred, Chromo})
    {
        SCOPED_TRACE(type);
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        Build(type);
        ReplaceMesh(positions, normals, {0, 0, 1, 0, 1, 1, 0, 1}, {0, 1, 2, 0, 2, 3});
        Source<MatrixSource>("Test.Source.Matrix44f", "World-Matrix")->m_Value = ToFloat(placement.Matrix());
        m_pView->m_Value = ToFloat(view);
        m_pProjection->m_Value = ToFloat(projection);
        const bool chromo = type == std::string(Chromo);
        // Looked up only for the chromo pass; for the other pass the 0 is not used, because the
        // clear and the read below are skipped too.
        const GLuint distanceTarget =
            chromo ? Neighbour<TextureSource2D>(*m_pFilter, "Distance-Target")->m_Value.m_uiID : 0;
        if (chromo)
            glClearTexImage(distanceTarget, 0, GL_RGBA, GL_FLOAT, untouched);
        Run();
        ASSERT_TRUE(OutputsHandedOn());

        // Position, normal and (for the chromo pass) distance, each four floats a texel.
        const std::vector<float> depths = ReadDepth2D(m_pDepth->m_Value.m_uiID);
        // The order must match that of the expected array below: position, normal, then distance.
        std::vector<std::vector<float>> surfaces = {ReadTexture2D(m_Surfaces[0]->m_Value.m_uiID),
                                                    ReadTexture2D(m_Surfaces[1]->m_Value.m_uiID)};
        if (chromo)
        {
            // Read from what the "Distance" output hands on: the target it was given.
            const auto* distance = DataAt<Ulvo::OpenGL::TextureObject2D>(*m_pFilter, "Distance");
            ASSERT_NE(nullptr, distance);
            EXPECT_EQ(distanceTarget, distance->m_uiID);
            surfaces.push_back(ReadTexture2D(distance->m_uiID));
        }
        int inside = 0;
        ExpectClearPixels(RendererSize, RendererSize, covered, [&](int x, int y, std::ostream& what) {
            // Texels are stored row by row, so this counts texels, and the four floats of a
            // surface start at 4 * at.
            const size_t at = size_t(y * RendererSize + x);
            // Adding 0.5 gives the centre of the pixel, the point at which GL decides whether a
            // triangle covers it.
            const std::optional<FrontHit> front = FrontAt(clip, x + 0.5, y + 0.5, RendererSize, RendererSize);
            const Vec4d background = {untouched[0], untouched[1], untouched[2], untouched[3]};
            std::array<Vec4d, 3> expected = {background, background, background};
            // The depth expected where nothing is drawn, the far end of the range.
            double depth = 1;
            if (front)
            {
                ++inside;
                // The hit's weights mix the corners of the mesh as given, so the result is in mesh
                // coordinates. The distance is taken from it directly, while the expected position
                // still has to go through the placement.
                const Vec3d object = WeightedPoint(triangles[front->triangle], front->hit);
                const double distance = std::sqrt(Dot(Minus(object, objectEye), Minus(object, objectEye)));
                expected = {Point4(placement.Point(object)), Vec4d{worldNormal[0], worldNormal[1], worldNormal[2], 0},
                            Vec4d{distance, distance, distance, distance}};
                depth = front->hit.depth;
            }
            // Depth is held to 1e-5 and the surfaces to 1e-4 in each channel; one channel out of
            // range makes the whole texel fail.
            bool same = std::abs(depths[at] - depth) <= 1e-5;
            what << "depth " << depths[at] << ", expected " << depth;
            // Runs over two surfaces for the plain pass and three for the chromo pass, so the
            // third expected value is ignored where there is no distance.
            for (size_t k = 0; k < surfaces.size(); ++k)
            {
                what << "; " << Listed(&surfaces[k][4 * at], 4) << ", expected " << Listed(expected[k].data(), 4);
                for (size_t c = 0; c < 4; ++c)
                    same = same && std::abs(surfaces[k][4 * at + c] - expected[k][c]) <= 1e-4;
            }
            return same;
        });
        // Requires a good number of covered texels among those compared, or a pass that drew
        // nothing could agree with an equally empty reference.
        EXPECT_LT(150, inside);
    }
}

TEST_F(DeferredRendererGLTest, EveryBrokenBufferOrTargetHasItsMessageAndTheRunLeavesNothingBoundOrAttached)
{
    const struct
    {
        size_t buffer; // Positions, Normals, TexCoords, IndexBuffer; 4: the depth target
        bool empty; // a buffer without data, else the name 0
        const char* message;
    } cases[] = {
        {0, false, "Positions: Invalid OpenGL Buffer (is zero)"},
        {0, true, "Position Buffer is empty"},
        {1, false, "Normals: Invalid OpenGL Buffer (is zero)"},
        {1, true, "Normal Buffer is empty"},
        {2, false, "Texture Coordinates: Invalid OpenGL Buffer (is zero)"},
        {2, true, "TexCoord Buffer is empty"},
        {3, false, "IndexBuffer: Invalid OpenGL Buffer (is zero)"},
        {3, true, "Index Buffer is empty"},
        {4, false, "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )"},
    };
    for (const char* type : {Deferred, Chromo})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(type) + ": " + c.message);
            m_pFilter.reset();
            m_pBlueprint = NewBlueprint();
            Build(type);
            // Index 4 lies past the four buffers and leads to the depth target instead. For a
            // buffer, "empty" means a real GL name without storage, while the other case is the
            // name 0, and the two have different messages.
            if (c.buffer < m_Buffers.size())
                m_Buffers[c.buffer]->m_Value.m_uiID = c.empty ? MakeBuffer(nullptr, 0) : 0;
            else // a colour format as the depth target
                m_pDepth->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, RendererSize, RendererSize));
            EXPECT_EQ(c.message, UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
            // Starts at -1 so that a query that writes nothing cannot be mistaken for the expected
            // 0.
            GLint frameBuffer = -1;
            GLint program = -1;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
            glGetIntegerv(GL_CURRENT_PROGRAM, &program);
            EXPECT_EQ(0, frameBuffer);
            EXPECT_EQ(0, program);
            // These are the locations of the three vertex inputs. An array left enabled after a
            // failed run would affect later draws that use the same vertex array state.
            for (GLuint attribute : {0u, 1u, 2u})
            {
                GLint enabled = -1;
                glGetVertexAttribiv(attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
                EXPECT_EQ(0, enabled) << "attribute " << attribute;
            }
            // Left out for the depth case, in which the depth target itself has been exchanged for
            // a colour texture.
            if (c.buffer < m_Buffers.size())
            {
                EXPECT_TRUE(TargetsUntouched());
            }
            GLint attached = -1;
            for (GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2, GL_DEPTH_ATTACHMENT})
            {
                // The test does not know the name of the filter's framebuffer, so it asks about
                // every framebuffer that exists. The query takes a name and needs no binding.
                const std::set<GLuint> frameBuffers = LivingNames(glIsFramebuffer);
                for (GLuint name : frameBuffers)
                {
                    glGetNamedFramebufferAttachmentParameteriv(name, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                               &attached);
                    EXPECT_EQ(0, attached) << "framebuffer " << name << " attachment " << attachment;
                }
            }
        }
}

TEST_F(DeferredRendererGLTest, OnlyGroupsWithAMaterialAndADiffuseTextureAreDrawn)
{
    using Materials = std::vector<SimpleMaterial>;
    using Groups = std::vector<SimpleMaterialGroup>;
    // Each case spoils one thing in a graph that would otherwise draw. There is a single material,
    // so the index 1 is the first one outside the range, and -1 lies below it.
    const struct
    {
        const char* name;
        // Gets the values of the connected sources by reference and changes them in place, after
        // Build and before Run. The two texture cases rely on "Diffuse" being the material's last
        // entry.
        std::function<void(Materials&, Groups&)> spoil;
    } cases[] = {
        {"material -1", [](Materials&, Groups& groups) { groups[0].m_iMaterialIndex = -1; }},
        {"material equal to the count", [](Materials&, Groups& groups) { groups[0].m_iMaterialIndex = 1; }},
        {"no \"Diffuse\" entry", [](Materials& materials, Groups&) { materials[0].m_Textures.pop_back(); }},
        {"a \"Diffuse\" entry whose image failed",
         [](Materials& materials, Groups&) { materials[0].m_Textures.back().first.reset(); }},
        {"no groups", [](Materials&, Groups& groups) { groups.clear(); }},
        {"a group without indices", [](Materials&, Groups& groups) { groups[0].m_uiIndexCount = 0; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        Build(Deferred);
        c.spoil(m_pMaterials->m_Value, m_pGroups->m_Value);
        Run();
        EXPECT_TRUE(TargetsUntouched());
        // Having nothing to draw is not an error: the run must not throw, and the outputs are
        // still passed on to the filters behind.
        EXPECT_TRUE(OutputsHandedOn()) << "the pass runs completely";
        GLint frameBuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
        EXPECT_EQ(0, frameBuffer);
    }
}

TEST_F(DeferredRendererGLTest, TheMatricesAndTheObjectSpaceCameraReachTheirLocations)
{
    using Ulvo::Matrix44f;
    const struct
    {
        const char* name;
        // If false, the port stays unconnected and the pass has to use the identity, which is why
        // worldMatrix is the identity in those rows.
        bool world; // connected
        Matrix44f worldMatrix;
        Matrix44f view;
        // The normal matrix is the inverse transpose of the world matrix's 3x3 part, so scaling by
        // 2 gives 1/2. A translation has no effect on it and leaves 1.
        float normalScale; // the normal matrix is this times the identity
        // The point that world and view together move to the origin. In the last row a mesh point
        // p goes to 2p + (0, 0, -10), which is zero for p = (0, 0, 5); in the second row the view
        // adds (1, -2, 3), so the camera is at (-1, 2, -3).
        std::array<float, 3> camera;
    } cases[] = {
        {"no world, identity view", false, Matrix44f::Identity(), Matrix44f::Identity(), 1.0f, {0, 0, 0}},
        {"view translating by (1, -2, 3)", false, Matrix44f::Identity(), Translation(1, -2, 3), 1.0f, {-1, 2, -3}},
        {"world translating", true, Translation(4, 5, 6), Matrix44f::Identity(), 1.0f, {-4, -5, -6}},
        {"world scaled by 2", true, Scaling(2, 2, 2), Matrix44f::Identity(), 0.5f, {0, 0, 0}},
        {"world scaled by 2, view translating by (0, 0, -10)", true, Scaling(2, 2, 2), Translation(0, 0, -10), 0.5f, {0, 0, 5}},
    };
    for (const char* type : {Deferred, Chromo})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(type) + ", " + c.name);
            m_pFilter.reset();
            m_pBlueprint = NewBlueprint();
            // The filter does not give out its program's name, so it is found as the one name that
            // exists after Build and did not before. The count is checked because the code then
            // simply takes the first.
            const std::set<GLuint> before = LivingNames(glIsProgram);
            Build(type);
            const std::set<GLuint> programs = Added(before, LivingNames(glIsProgram));
            ASSERT_EQ(1u, programs.size());
            const GLuint program = *programs.begin();
            m_pView->m_Value = c.view;
            if (c.world)
                Source<MatrixSource>("Test.Source.Matrix44f", "World-Matrix")->m_Value = c.worldMatrix;
            Run();
            ASSERT_TRUE(OutputsHandedOn());

            std::array<float, 16> world{};
            std::array<float, 9> normal{};
            // Uniform values belong to the program, not to the current binding, so they can still
            // be read after the run. The query writes 16 floats for a mat4 and 9 for a mat3, and
            // the arrays must be at least that large.
            glGetUniformfv(program, 1, world.data());
            glGetUniformfv(program, 2, normal.data());
            for (size_t k = 0; k < 16; ++k)
                EXPECT_EQ(c.worldMatrix[int(k)], world[k]) << "world " << k;
            // In a 3x3 matrix stored as nine floats the indices 0, 4 and 8 form the diagonal,
            // which k % 4 == 0 selects.
            for (size_t k = 0; k < 9; ++k)
                EXPECT_NEAR(k % 4 == 0 ? c.normalScale : 0.0f, normal[k], 1e-6f) << "normal matrix " << k;
            // The camera position is checked for the chromo pass alone, at location 3.
            if (type == std::string(Chromo))
            {
                std::array<float, 3> camera{};
                glGetUniformfv(program, 3, camera.data());
                for (size_t k = 0; k < 3; ++k)
                    EXPECT_FLOAT_EQ(c.camera[k], camera[k]) << "camera " << k;
            }
        }
}

TEST_F(DeferredRendererGLTest, APaneOffersTheShaderFilesAndASingularMatrixThrowsBeforeAnythingIsBound)
{
    const struct
    {
        const char* type;
        const wchar_t* folder;
    } filters[] = {{Deferred, L"DeferredRenderer"}, {Chromo, L"DeferredChromoRenderer"}};
    for (const auto& f : filters)
    {
        SCOPED_TRACE(f.type);
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        Build(f.type);
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "Vertex Shader", "Fragment Shader"}),
                  pane.Labels());
        // The folder's name is also the stem of both files, giving for example
        // Content/Shader/DeferredRenderer/DeferredRenderer.vert.
        const std::wstring stem = std::wstring(L"Content/Shader/") + f.folder + L"/" + f.folder;
        EXPECT_TRUE(pane.Row("Vertex Shader").m_sWideText == Ulvo::OpenGL::ShaderPath(stem + L".vert"));
        EXPECT_TRUE(pane.Row("Fragment Shader").m_sWideText == Ulvo::OpenGL::ShaderPath(stem + L".frag"));

        // A view that is singular: only the chromo pass inverts it.
        m_pView->m_Value = Scaling(0, 1, 1);
        // Scaling x by 0 makes the determinant 0, so the view has no inverse. The plain pass must
        // run through with the same matrix, and both must end with framebuffer 0 bound.
        if (f.type == std::string(Chromo))
            EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        else
            Run();
        GLint frameBuffer = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &frameBuffer);
        EXPECT_EQ(0, frameBuffer);
    }
}

TEST_F(DeferredRendererGLTest, BothSurviveABlueprintSaveLoadAndRunAndResetAndTheirEndLeaveNoGLObjects)
{
    for (const char* type : {Deferred, Chromo})
    {
        SCOPED_TRACE(type);
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        // The order program, framebuffer, sampler is repeated in made and alive below, and the
        // index kind ties the three together.
        std::vector<std::set<GLuint>> before = {LivingNames(glIsProgram), LivingNames(glIsFramebuffer),
                                                LivingNames(glIsSampler)};
        Build(type);
        const std::vector<std::string> ports = PortNames(*m_pFilter);

        TiXmlDocument document;
        SaveLoadAndFindAgain(type, document);
        // Comparing vectors fixes the order of the stored keys as well as their spelling. A key
        // renamed in the filter would no longer match blueprints saved under the old one.
        EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "ShaderHelper", "hMatWorldIn", "hMatViewIn",
                                            "hMatProjIn", "hTextureDepthIn", "hIndicesIn", "hPositionsIn", "hNormalsIn",
                                            "hTexCoords", "hDepthOut", "hMaterialsIn", "hMaterialGroupIn",
                                            "hSamplerStateIn"}),
                  SavedKeys(document, type));
        EXPECT_EQ(ports, PortNames(*m_pFilter));
        Run();
        ASSERT_TRUE(OutputsHandedOn());
        ExpectTheQuad(Bilinear, 2.0f / 255.0f);

        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        // Taken after the run, so that objects made during the run are counted along with those
        // from Build and loading.
        const std::vector<std::set<GLuint>> made = {LivingNames(glIsProgram), LivingNames(glIsFramebuffer),
                                                    LivingNames(glIsSampler)};
        pane.Press("Reset");
        // Puts the three GL checks behind one signature, so that the loop can choose among them by
        // kind.
        const std::vector<std::function<GLboolean(GLuint)>> alive = {
            [](GLuint name) { return glIsProgram(name); }, [](GLuint name) { return glIsFramebuffer(name); },
            [](GLuint name) { return glIsSampler(name); }};
        // Asks about the very names that were added, as comparing counts would miss objects that
        // Reset deleted and replaced.
        for (size_t kind = 0; kind < made.size(); ++kind)
            for (GLuint name : Added(before[kind], made[kind]))
                EXPECT_FALSE(alive[kind](name)) << "kind " << kind << " name " << name;
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        // With the filter and its blueprint gone the sets must equal those from before Build,
        // which also catches objects made after the reset.
        EXPECT_EQ(before[0], LivingNames(glIsProgram));
        EXPECT_EQ(before[1], LivingNames(glIsFramebuffer));
        EXPECT_EQ(before[2], LivingNames(glIsSampler));
    }
}
TEST_F(DeferredRendererGLTest, TargetsMadeAndClearedByTheGraphHoldTheMeshAfterTheRun)
{
    // Here the graph supplies the depth, position, normal and colour targets: one filter creates
    // them, another clears them, and the pass draws into them.
    BuildMesh(Deferred);
    auto size = Add<IntSource>("Test.Source.Int");
    size->m_Value = RendererSize;
    auto targets = Add("OpenGL.Texture.MultiSource2D");
    Connect(*size, "Out", *targets, "Width");
    Connect(*size, "Out", *targets, "Height");
    UlvoTest::RecordingInstrumenter targetPane;
    targets->Instrument(targetPane);
    // The count is set before the formats, because the loop below addresses the rows "Texture 0"
    // to "Texture 3".
    targetPane.Set("Number of Textures", 4u);
    // GL_DEPTH_COMPONENT32F, GL_RGBA32F, GL_RGBA32F, GL_RGBA8 in the format table.
    const int formats[] = {5, 18, 18, 0};
    // The index i stands for depth, position, normal and colour in that order, the same as in the
    // list of input names further down. Changing one order alone would connect a texture of the
    // wrong format.
    for (int i = 0; i < 4; ++i)
        targetPane.Choose("Texture " + std::to_string(i), formats[i]);

    auto clear = Add("OpenGL.Texture.MultiClear");
    UlvoTest::RecordingInstrumenter clearPane;
    clear->Instrument(clearPane);
    clearPane.Set("Number of Targets", 4u);
    auto colour = Add<Vector4Source>("Test.Source.Vector4f");
    colour->m_Value = Ulvo::Vector4f{0.25f, 0.5f, 0.75f, 0.5f};
    Connect(*colour, "Out", *clear, "ClearColor");
    auto depth = Add<FloatSource>("Test.Source.Float");
    // Clears the depth to the far end, so that under a "less" comparison the quad is nearer than
    // the cleared value.
    depth->m_Value = 1.0f;
    Connect(*depth, "Out", *clear, "ClearDepth");
    const char* inputs[] = {"Depth Target", "Position-Target", "Normal-Target", "Color-Target"};
    // The pass gets its targets from the clear filter's outputs and not straight from their maker,
    // which places the clearing between creation and drawing in the graph.
    for (int i = 0; i < 4; ++i)
    {
        Connect(*targets, std::to_string(i), *clear, "Target " + std::to_string(i));
        Connect(*clear, "Clear Target " + std::to_string(i), *m_pFilter, inputs[i]);
    }
    auto probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
    Connect(*m_pFilter, "Color", *probe, "In");
    Source<GLuintSource>("Test.Source.GLuint", "SamplerState")->m_Value = MakeSampler(GL_NEAREST);

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE("run " + std::to_string(run));
        Run();
        // The probe must have recorded exactly one more entry after each run: one after the first,
        // two after the second.
        ASSERT_EQ(static_cast<size_t>(run + 1), probe->m_vSeen.size());
        ASSERT_NE(nullptr, probe->m_vSeen.back().m_pData);
        std::array<GLuint, 4> made{};
        // The names are read again after each run, so the check does not assume that the textures
        // stay the same objects between runs. Index 3 is the colour target, which the pass must
        // hand on through "Color".
        for (size_t i = 0; i < 4; ++i)
            made[i] = DataAt<Ulvo::OpenGL::TextureObject2D>(*targets, std::to_string(i))->m_uiID;
        EXPECT_EQ(made[3], probe->m_vSeen.back().m_pData->m_uiID);
        // Cleared before each run, so the second run draws the same picture again.
        ExpectTheQuadIn(made, Nearest, 0.0f);
    }
}
// The deferred fragment stage with two annotated samplers, "Extra B" declared before "Extra A",
// that a fragment reads only where no texture coordinate reaches (so the picture stays the same).
std::string WithExtraSamplers(const std::filesystem::path& path, const std::string& text)
{
    // Changes a single shader file and hands the others back unaltered.
    if (path.filename() != "DeferredRenderer.frag")
        return text;
    std::string edited = text;
    const size_t main = edited.find("void main()");
    edited.insert(main, "#pragma ULVO_PORT_UNIFORM(ExtraB,\"Extra B\");\nuniform sampler2D ExtraB;\n"
                        "#pragma ULVO_PORT_UNIFORM(ExtraA,\"Extra A\");\nuniform sampler2D ExtraA;\n");
    const std::string call = "WriteGeometryBuffer();";
    // The condition depends on a value known only at run time, so both samplers count as used and
    // stay active in the linked program; an unused one could be dropped and would have no
    // location. The quad's coordinates come nowhere near -100, so the branch is not taken.
    edited.insert(edited.find(call) + call.size(),
                  "\n    if (TexCoord.x < -100.0)\n        OutColor = texture(ExtraA, TexCoord) + texture(ExtraB, TexCoord);");
    return edited;
}

TEST_F(DeferredRendererGLTest, AnnotatedSamplersTakeTextureUnitsFromZeroInNameOrder)
{
    // Has to exist before Build, which reads the shader files, and stays in scope until the test
    // ends.
    const ContentRootCopy content("extra-samplers-content", WithExtraSamplers);
    const std::set<GLuint> before = LivingNames(glIsProgram);
    Build(Deferred);
    const std::set<GLuint> programs = Added(before, LivingNames(glIsProgram));
    ASSERT_EQ(1u, programs.size());
    for (const char* port : {"Extra A", "Extra B"})
        Source<TextureSource2D>("Test.Source.Texture2D", port)->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, 2, 2));
    Source<GLuintSource>("Test.Source.GLuint", "SamplerState")->m_Value = MakeSampler(GL_NEAREST);
    Run();
    ASSERT_TRUE(OutputsHandedOn());
    GLint unitA = -1;
    GLint unitB = -1;
    // The integer value of a sampler uniform is the texture unit it reads from. ExtraB is declared
    // first in the shader, so finding 0 for ExtraA and 1 for ExtraB shows that the units follow
    // the names and not the declarations.
    glGetUniformiv(*programs.begin(), glGetUniformLocation(*programs.begin(), "ExtraA"), &unitA);
    glGetUniformiv(*programs.begin(), glGetUniformLocation(*programs.begin(), "ExtraB"), &unitB);
    EXPECT_EQ(0, unitA);
    EXPECT_EQ(1, unitB);
    // Unit 0 is rebound to the group's "Diffuse" texture for the draw.
    ExpectTheQuad(Nearest, 0.0f);
}
} // namespace
