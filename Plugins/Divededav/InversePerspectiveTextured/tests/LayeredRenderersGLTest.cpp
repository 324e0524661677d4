// The two layered-perspective renderers on the real driver: where their layers put a quad, also one
// that reaches nearer than the first layer, the uniforms their programs receive, which groups and
// objects they draw with which texture and sampler and which way up, the reshaping around "museum03", the GL state
// and objects they leave, and blueprints.
#include "Plugins/Divededav/GLFilterPack/tests/support/ClipSpaceReference.h"
#include "Plugins/Divededav/InversePerspectiveTextured/tests/support/LayeredRendererTestSupport.h"
#include "Plugins/Divededav/common/tests/support/LayerMappingReference.h"

#include "support/ErrorText.h"
#include "support/PngFile.h"
#include "support/RecordingInstrumenter.h"

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace LayeredRendererTest
{
namespace
{
const std::vector<Renderer> BothRenderers = {Renderer::Textured, Renderer::MultiObject};
const Rgba Red = {200, 30, 60, 255};
const Rgba Blue = {20, 40, 220, 255};
const Rgba Empty = {0, 0, 0, 0};

// Where the program keeps the layers: {count, lists}; the textured renderer's lists are X, Y and
// Z, the multi-object renderer's right (X), left (-X), top (Y), bottom (-Y) and depths (Z).
struct LayerLocations
{
    int count;
    std::vector<int> lists;
};
LayerLocations LocationsOf(Renderer renderer)
{
    return renderer == Renderer::Textured ? LayerLocations{5, {6, 26, 66}} : LayerLocations{4, {10, 30, 50, 70, 90}};
}
// The lists the program should hold for the plane lists, in the order of LocationsOf.
std::vector<std::vector<float>> ExpectedLists(Renderer renderer, const std::vector<float>& x,
                                              const std::vector<float>& y, const std::vector<float>& z)
{
    if (renderer == Renderer::Textured)
        return {x, y, z};
    const auto negated = [](std::vector<float> values) {
        for (float& value : values)
            value = -value;
        return values;
    };
    return {x, negated(x), y, negated(y), z};
}

// The bound of a list at depth d between two boundaries, linear in d (the depths given lie inside
// the list's range); a list of one layer is that layer's bound scaled through the eye.
float BoundAt(const std::vector<float>& bounds, const std::vector<float>& depths, float d)
{
    if (bounds.size() == 1)
        return bounds[0] * d / depths[0];
    for (size_t i = 0; i + 1 < depths.size(); ++i)
        if (d >= depths[i] && d <= depths[i + 1])
            return bounds[i] + (bounds[i + 1] - bounds[i]) * (d - depths[i]) / (depths[i + 1] - depths[i]);
    ADD_FAILURE() << "depth " << d << " outside the lists";
    return 1.0f;
}

// The window span (pixels, per axis) of a quad at eye depth d, whose cross-section there has the
// bounds right, left, top, bottom: device x = (2 x - (right + left)) / (right - left), likewise y.
std::pair<std::array<float, 2>, std::array<float, 2>> QuadSpan(std::array<float, 3> centre, float hx, float hy,
                                                               std::array<float, 4> bounds, int width, int height)
{
    const auto window = [](float v, float high, float low, int size) {
        return ((2 * v - (high + low)) / (high - low) + 1) * float(size) / 2;
    };
    return {{window(centre[0] - hx, bounds[0], bounds[1], width), window(centre[1] - hy, bounds[2], bounds[3], height)},
            {window(centre[0] + hx, bounds[0], bounds[1], width), window(centre[1] + hy, bounds[2], bounds[3], height)}};
}

struct PlacementCase
{
    const char* what;
    std::vector<float> x, y, z;
    std::array<float, 3> centre;
    float hx, hy;
};
const std::vector<PlacementCase> PlacementCases = {
    // Cross-sections equal to the depths: the plain 90-degree perspective.
    {"plain", {1, 2, 4, 8}, {1, 2, 4, 8}, {1, 2, 4, 8}, {0.6f, -0.3f, -3.0f}, 1.5f, 1.2f},
    {"twice as wide", {2, 4, 8, 16}, {1, 2, 4, 8}, {1, 2, 4, 8}, {1.0f, 0.4f, -3.0f}, 2.5f, 1.0f},
    {"narrowing layers", {1, 1.5f, 2, 2}, {1, 1, 3, 3}, {1, 2, 4, 8}, {0.2f, 0.1f, -3.0f}, 0.6f, 0.9f},
    // One layer (the shortest list counts) twice as wide as the plain perspective.
    {"one layer", {2}, {1, 2, 4, 8}, {1, 8}, {1.0f, 0.4f, -3.0f}, 2.5f, 1.0f},
};

using LayeredRenderersGLTest = LayeredRendererGLTest;

TEST_F(LayeredRenderersGLTest, AQuadLandsWhereItsLayerPutsIt)
{
    for (Renderer renderer : BothRenderers)
        for (const PlacementCase& each : PlacementCases)
        {
            SCOPED_TRACE(std::string(TypeOf(renderer)) + ", " + each.what);
            QuadScene scene;
            scene.AddQuad("quad", each.centre, each.hx, each.hy, scene.AddMaterial({Red}));
            Start(renderer, scene);
            SetLayers(each.x, each.y, each.z);
            Run();

            const float d = -each.centre[2];
            const size_t layers = std::min({each.x.size(), each.y.size(), each.z.size()});
            const auto first = [layers](const std::vector<float>& list) {
                return std::vector<float>(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(layers));
            };
            const float right = BoundAt(first(each.x), each.z, d), top = BoundAt(first(each.y), each.z, d);
            const auto span = QuadSpan(each.centre, each.hx, each.hy, {right, -right, top, -top}, 32, 32);
            const std::vector<std::uint8_t> colour = ColorBytes();
            UlvoTest::ExpectSpans(UlvoTest::CoveredBox(colour, 32, 32), span.first, span.second);
            const int x = int((span.first[0] + span.second[0]) / 2), y = int((span.first[1] + span.second[1]) / 2);
            EXPECT_EQ(Red, Pixel(m_Color, x, y));
            const Rgba normal = Pixel(m_Normal, x, y);
            for (int c = 0; c < 2; ++c)
                EXPECT_NEAR(128, normal[size_t(c)], 1);
            EXPECT_EQ(255, normal[2]);
            if (renderer == Renderer::MultiObject && each.what == PlacementCases[1].what)
                UlvoTest::WritePng("LayeredQuad.png", 32, 32, UlvoTest::TopRowFirst(colour, 32, 32));
            m_pFilter.reset();
        }
}

// The normal target holds the world-space normal as (n * 0.5 + 0.5) with an opaque alpha, for
// normals that differ in each of their three components.
TEST_F(LayeredRenderersGLTest, TheNormalTargetHoldsTheWorldNormalAndAnOpaqueAlpha)
{
    const std::array<float, 3> normals[] = {{0.6f, 0.0f, 0.8f}, {0.0f, -0.6f, 0.8f}, {-0.48f, 0.64f, 0.6f}};
    for (Renderer renderer : BothRenderers)
        for (const std::array<float, 3>& n : normals)
        {
            SCOPED_TRACE(std::string(TypeOf(renderer)) + ", normal " + std::to_string(n[0]) + " " +
                         std::to_string(n[1]) + " " + std::to_string(n[2]));
            QuadScene scene;
            scene.SetNormal(n);
            scene.AddQuad("quad", {0.0f, 0.0f, -3.0f}, 1.0f, 1.0f, scene.AddMaterial({Red}));
            Start(renderer, scene);
            SetLayers({1, 2, 4, 8}, {1, 2, 4, 8}, {1, 2, 4, 8});
            Run();
            const Rgba normal = Pixel(m_Normal, 16, 16);
            for (size_t c = 0; c < 3; ++c)
                EXPECT_NEAR((n[c] * 0.5 + 0.5) * 255.0, normal[c], 1.0) << "channel " << c;
            EXPECT_EQ(255, normal[3]) << "alpha";
            m_pFilter.reset();
        }
}

// A 2 x 2 texture of four colours on a quad that is wider than high, in the plain perspective:
// each quarter of the quad shows its own texel, the first row of the texture at the bottom and its
// first column at the left, as the quad's texture coordinates (0, 0) to (1, 1) run.
TEST_F(LayeredRenderersGLTest, EachQuarterOfAQuadShowsItsTexelOfAPatternedTexture)
{
    const Rgba green = {30, 210, 40, 255}, white = {240, 240, 230, 255};
    const std::array<float, 3> centre = {0.2f, -0.1f, -3.0f};
    const float hx = 2.0f, hy = 1.4f;
    for (Renderer renderer : BothRenderers)
    {
        SCOPED_TRACE(TypeOf(renderer));
        QuadScene scene;
        scene.AddQuad("quad", centre, hx, hy, scene.AddMaterial({Red, green, Blue, white}, 2, 2));
        Start(renderer, scene);
        SetLayers({1, 2, 4, 8}, {1, 2, 4, 8}, {1, 2, 4, 8});
        Run();
        const float d = -centre[2];
        const auto span = QuadSpan(centre, hx, hy, {d, -d, d, -d}, 32, 32);
        const struct
        {
            float u, v;
            Rgba texel;
        } quarters[] = {{0.25f, 0.25f, Red}, {0.75f, 0.25f, green}, {0.25f, 0.75f, Blue}, {0.75f, 0.75f, white}};
        for (const auto& quarter : quarters)
        {
            const int x = int(span.first[0] + quarter.u * (span.second[0] - span.first[0]));
            const int y = int(span.first[1] + quarter.v * (span.second[1] - span.first[1]));
            const Rgba shown = Pixel(m_Color, x, y);
            for (size_t c = 0; c < 4; ++c)
                EXPECT_NEAR(quarter.texel[c], shown[c], 48)
                    << "pixel " << x << ", " << y << " channel " << c << " at (" << quarter.u << ", " << quarter.v << ")";
        }
        m_pFilter.reset();
    }
}

// A quad whose corners lie at depths 0.6, nearer than the first layer boundary (1), 1.3 and 2.6,
// between boundaries, and 5, beyond the last one (4), through layers that are not the plain
// perspective: the corners before the first and beyond the last boundary take its cross-section
// scaled through the eye, the others the cross-section interpolated between their boundaries, and
// the triangles between the mapped corners are cut at the near and far planes (the first and last
// depth). Every pixel clear of the outline of what is left shows the quad or nothing, with the
// depth of the mapped triangles there, as the CPU maps the corners and cuts the triangles.
TEST_F(LayeredRenderersGLTest, CornersBeforeTheFirstAndBeyondTheLastLayerTakeItsCrossSectionScaledThroughTheEye)
{
    using namespace GLFilterPackTest;
    const std::vector<float> x = {1.2f, 1.5f, 2.5f}, y = {0.9f, 1.4f, 3.0f}, z = {1, 2, 4};
    const std::array<std::array<float, 3>, 4> corners = {
        {{-0.1f, -0.5f, -0.6f}, {0.5f, -0.45f, -1.3f}, {1.9f, 1.4f, -5.0f}, {-0.9f, 1.2f, -2.6f}}};
    // The corners mapped through the layers, then projected by the 90-degree perspective whose
    // depth range runs from the first to the last layer depth.
    const LayeredReference::LayerLists lists =
        LayeredReference::LayerLists::Symmetric({x.begin(), x.end()}, {y.begin(), y.end()}, {z.begin(), z.end()});
    const Matrix4d projection = PerspectiveMatrix(90, 1, z.front(), z.back());
    std::array<Vec4d, 4> clip;
    for (size_t k = 0; k < 4; ++k)
        clip[k] = projection *
                  LayeredReference::LayerMapped(lists, {corners[k][0], corners[k][1], corners[k][2], 1});
    const std::vector<ClipTriangle> triangles = {{clip[0], clip[1], clip[2]}, {clip[0], clip[2], clip[3]}};
    const auto shown = [&](double wx, double wy) { return FrontAt(triangles, wx, wy, 32, 32).has_value(); };

    for (Renderer renderer : BothRenderers)
    {
        SCOPED_TRACE(TypeOf(renderer));
        QuadScene scene;
        scene.AddQuad("leaning", corners, scene.AddMaterial({Red}));
        Start(renderer, scene);
        SetLayers(x, y, z);
        Run();
        const std::vector<std::uint8_t> colour = ColorBytes();
        const std::vector<float> depths = UlvoTest::ReadDepth2D(m_Depth);
        if (renderer == Renderer::Textured)
            UlvoTest::WritePng("LayeredNearCorners.png", 32, 32, UlvoTest::TopRowFirst(colour, 32, 32));
        int inside = 0;
        ExpectClearPixels(32, 32, shown, [&](int px, int py, std::ostream& what) {
            const std::optional<FrontHit> front = FrontAt(triangles, px + 0.5, py + 0.5, 32, 32);
            inside += front.has_value();
            const Rgba expected = front ? Red : Empty;
            const double depth = front ? front->hit.depth : 1.0;
            const size_t at = size_t(py * 32 + px);
            const Rgba pixel = {colour[4 * at], colour[4 * at + 1], colour[4 * at + 2], colour[4 * at + 3]};
            what << Listed(pixel.data(), 4) << " depth " << depths[at] << ", expected " << Listed(expected.data(), 4)
                 << " depth " << depth;
            return pixel == expected && std::abs(depths[at] - depth) <= 1e-5;
        });
        EXPECT_LT(100, inside);
        m_pFilter.reset();
    }
}

TEST_F(LayeredRenderersGLTest, TheProgramReceivesTheLayersTheProjectionAndTheMatrices)
{
    struct Case
    {
        const char* what;
        size_t x, y, z;
        int layers;
    };
    const std::vector<Case> cases = {{"long lists", 25, 25, 25, 20}, {"3, 5, 4", 3, 5, 4, 3}, {"one", 1, 6, 2, 1}};
    const auto values = [](size_t count, float base) {
        std::vector<float> list;
        for (size_t i = 0; i < count; ++i)
            list.push_back(base + 0.5f * float(i));
        return list;
    };
    for (Renderer renderer : BothRenderers)
    {
        QuadScene scene;
        scene.AddQuad("quad", {0, 0, -3}, 1, 1, scene.AddMaterial({Red}));
        Start(renderer, scene);
        const LayerLocations locations = LocationsOf(renderer);
        for (const Case& each : cases)
        {
            SCOPED_TRACE(std::string(TypeOf(renderer)) + ", " + each.what);
            // Each case starts its lists elsewhere, so that what an earlier case sent cannot pass.
            const float start = static_cast<float>(each.layers);
            SetLayers(values(each.x, 1.0f + start), values(each.y, 2.0f + start), values(each.z, 3.0f + start));
            Run();
            EXPECT_EQ(each.layers, UniformInt(locations.count));
            const auto lists = ExpectedLists(renderer, m_pX->m_Value, m_pY->m_Value, m_pZ->m_Value);
            for (size_t i = 0; i < lists.size(); ++i)
                EXPECT_EQ(std::vector<float>(lists[i].begin(), lists[i].begin() + each.layers),
                          UniformArray(locations.lists[i], each.layers))
                    << "location " << locations.lists[i];
            // near = the first depth, far = the last
            const float n = m_pZ->m_Value.front(), f = m_pZ->m_Value.back();
            const std::vector<float> projection = Uniform(2, 16);
            EXPECT_EQ(1.0f, projection[0]);
            EXPECT_EQ(1.0f, projection[5]);
            EXPECT_FLOAT_EQ((f + n) / (n - f), projection[10]);
            EXPECT_EQ(-1.0f, projection[11]);
            EXPECT_FLOAT_EQ(2 * f * n / (n - f), projection[14]);
        }

        SCOPED_TRACE(TypeOf(renderer));
        // Without depths the range is 0.1 to 20, and no layer reaches the program.
        SetLayers(values(4, 7.0f), values(4, 7.0f), {});
        Run();
        const std::vector<float> projection = Uniform(2, 16);
        EXPECT_FLOAT_EQ(-20.1f / 19.9f, projection[10]);
        EXPECT_FLOAT_EQ(-4.0f / 19.9f, projection[14]);
        EXPECT_EQ(0, UniformInt(locations.count));
        // An empty X list leaves the X location as the run before set it.
        const std::vector<float> before = UniformArray(locations.lists[0], 3);
        SetLayers({}, values(4, 9.0f), values(4, 9.0f));
        Run();
        EXPECT_EQ(0, UniformInt(locations.count));
        EXPECT_EQ(before, UniformArray(locations.lists[0], 3));

        // World, normal and view matrices at 0, 1 and 3.
        auto world = Add<MatrixSource>("Test.Source.Matrix44f");
        Connect(*world, "Out", *m_pFilter, "World-Matrix");
        world->m_Value = Matrix44f::Identity();
        world->m_Value(0, 0) = 2.0f;
        world->m_Value(1, 3) = 5.0f;
        m_pView->m_Value(2, 3) = -1.5f;
        Run();
        EXPECT_EQ(std::vector<float>(world->m_Value.GetData(), world->m_Value.GetData() + 16), Uniform(0, 16));
        EXPECT_EQ(std::vector<float>(m_pView->m_Value.GetData(), m_pView->m_Value.GetData() + 16), Uniform(3, 16));
        EXPECT_EQ((std::vector<float>{0.5f, 0, 0, 0, 1, 0, 0, 0, 1}), Uniform(1, 9));
        m_pFilter.reset();
    }
}

// A depth list with one entry, or with equal first and last depths, has no finite projection: the
// run keeps the previous projection, draws nothing and leaves "Depth" not valid; the next usable
// list draws again.
TEST_F(LayeredRenderersGLTest, ADepthListWithoutAFiniteProjectionKeepsThePreviousOneAndDrawsNothing)
{
    for (Renderer renderer : BothRenderers)
    {
        QuadScene scene;
        scene.AddQuad("quad", {0, 0, -2}, 1, 1, scene.AddMaterial({Red}));
        Start(renderer, scene);
        auto depth = ProbeOn<UlvoTest::TextureProbe2D>(*m_pFilter, "Depth", "Texture2D");
        SetLayers({1, 2}, {1, 2}, {1, 3});
        Run();
        const std::vector<float> projection = Uniform(2, 16);
        for (const std::vector<float>& z : std::vector<std::vector<float>>{{5}, {2, 2}, {1, 3, 1}})
        {
            SCOPED_TRACE(std::string(TypeOf(renderer)) + ", " + std::to_string(z.size()) + " depths");
            ClearTargets();
            SetLayers(std::vector<float>(z.size(), 1.0f), std::vector<float>(z.size(), 1.0f), z);
            Run();
            EXPECT_EQ(projection, Uniform(2, 16));
            EXPECT_TRUE(UlvoTest::CoveredBox(ColorBytes(), 32, 32).Empty());
            ASSERT_FALSE(depth->m_vSeen.empty());
            EXPECT_FALSE(depth->m_vSeen.back().m_bValid);
        }
        SCOPED_TRACE(TypeOf(renderer));
        SetLayers({1, 2}, {1, 2}, {1, 3});
        Run();
        EXPECT_FALSE(UlvoTest::CoveredBox(ColorBytes(), 32, 32).Empty());
        EXPECT_TRUE(depth->m_vSeen.back().m_bValid);
        m_pFilter.reset();
    }
}

TEST_F(LayeredRenderersGLTest, TheMultiObjectProjectionFollowsTheTargetsAspect)
{
    for (Renderer renderer : BothRenderers)
    {
        SCOPED_TRACE(TypeOf(renderer));
        QuadScene scene;
        scene.AddQuad("quad", {0, 0, -3}, 1, 1, scene.AddMaterial({Red}));
        Start(renderer, scene, 64, 36);
        SetLayers({1, 2}, {1, 2}, {1, 2});
        Run();
        const std::vector<float> projection = Uniform(2, 16);
        EXPECT_EQ(1.0f, projection[0]);
        EXPECT_FLOAT_EQ(renderer == Renderer::MultiObject ? 1.7777778f : 1.0f, projection[5]);
        m_pFilter.reset();
    }
}

// Five quads side by side at depth 2 with the plain perspective; the pixel at each centre.
struct MaterialScene
{
    QuadScene scene;
    std::vector<int> centres; // window x of each quad's centre (y is 16)
    MaterialScene()
    {
        const int red = scene.AddMaterial({Red});
        const int ambientOnly = scene.AddMaterial({Blue}, 1, 1, "Ambient");
        const int withoutTexture = scene.AddMaterialWithoutTexture();
        const int materials[] = {red, -1, ambientOnly, 99, withoutTexture};
        for (int i = 0; i < 5; ++i)
        {
            const float x = -1.6f + 0.8f * float(i);
            scene.AddQuad("quad" + std::to_string(i), {x, 0, -2}, 0.3f, 0.3f, materials[i]);
            centres.push_back(int((x / 2 + 1) * 16));
        }
    }
};

TEST_F(LayeredRenderersGLTest, GroupsAndObjectsAreDrawnWithTheirDiffuseTextureOrNotAtAll)
{
    const Rgba Black = {0, 0, 0, 255};
    // red, material -1, no "Diffuse", material 99, "Diffuse" without a texture: the textured
    // renderer draws only groups with a usable material; the multi-object renderer draws an
    // object without a usable index with what unit 0 holds (the red of the object before).
    const std::vector<std::pair<Renderer, std::vector<Rgba>>> cases = {
        {Renderer::Textured, {Red, Empty, Empty, Empty, Black}},
        {Renderer::MultiObject, {Red, Red, Empty, Red, Black}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(TypeOf(each.first));
        MaterialScene materials;
        Start(each.first, materials.scene);
        SetLayers({1, 2, 4, 8}, {1, 2, 4, 8}, {1, 2, 4, 8});
        Run();
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(each.second[i], Pixel(m_Color, materials.centres[i], 16)) << "quad " << i;
        m_pFilter.reset();
    }
}

TEST_F(LayeredRenderersGLTest, AnObjectWithoutTrianglesDrawsNothingAndDepthIsStillHandedOn)
{
    QuadScene scene;
    KestruneObject& quad = scene.AddQuad("quad", {0, 0, -2}, 1, 1, scene.AddMaterial({Red}));
    quad.m_IndexBuffer.Release();
    quad.m_Triangles.clear();
    Start(Renderer::MultiObject, scene);
    auto depth = ProbeOn<UlvoTest::TextureProbe2D>(*m_pFilter, "Depth", "Texture2D");
    SetLayers({1, 2}, {1, 2}, {1, 2});
    Run();
    Run();
    EXPECT_TRUE(UlvoTest::CoveredBox(ColorBytes(), 32, 32).Empty());
    ASSERT_EQ(2u, depth->m_vSeen.size());
    EXPECT_EQ(&m_pDepthTarget->m_Value, depth->m_vSeen.back().m_pData);
    EXPECT_TRUE(depth->m_vSeen.back().m_bValid);
}

TEST_F(LayeredRenderersGLTest, TheSamplerOnTheInputOrTheFiltersOwnIsBoundAndUnitZerosIsPutBack)
{
    // A 2 x 2 checker magnified over the whole target: the nearest sampler shows four flat
    // quarters, the filter's own (linear) sampler blends them towards the middle.
    GLuint nearest = 0, found = 0;
    glGenSamplers(1, &nearest);
    glSamplerParameteri(nearest, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearest, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glGenSamplers(1, &found);
    const Rgba White = {255, 255, 255, 255}, Black = {0, 0, 0, 255};
    for (Renderer renderer : BothRenderers)
        for (bool onInput : {false, true})
        {
            SCOPED_TRACE(std::string(TypeOf(renderer)) + (onInput ? ", nearest on the input" : ", own"));
            QuadScene scene;
            scene.AddQuad("quad", {0, 0, -1}, 1, 1, scene.AddMaterial({Black, White, White, Black}, 2, 2));
            Start(renderer, scene);
            if (onInput)
                Feed<SamplerSource>("Sampler", "SamplerState")->m_Value = nearest;
            SetLayers({1, 2}, {1, 2}, {1, 2});
            glActiveTexture(GL_TEXTURE0);
            glBindSampler(0, found);
            Run();
            GLint bound = 0;
            glGetIntegerv(GL_SAMPLER_BINDING, &bound);
            EXPECT_EQ(GLint(found), bound);
            // Pixel 14 lies 1.5 pixels from the middle: exactly black with the nearest sampler,
            // grey with the linear one.
            const Rgba pixel = Pixel(m_Color, 14, 14);
            if (onInput)
                EXPECT_EQ(Black, pixel);
            else
                EXPECT_TRUE(pixel[0] > 20 && pixel[0] < 235) << pixel[0];
            EXPECT_EQ(onInput ? White : Pixel(m_Color, 17, 14), Pixel(m_Color, 17, 14));
            m_pFilter.reset();
        }
    glBindSampler(0, 0);
    glDeleteSamplers(1, &nearest);
    glDeleteSamplers(1, &found);
}

TEST_F(LayeredRenderersGLTest, DrawingIsDepthTestedTheMultiObjectRendererWithLessOrEqual)
{
    // A red quad, a blue one at the same depth over it, then a far green one behind both; the
    // depth test was off and GL_LESS before the run. The far quad never covers the near ones; the
    // blue one covers the red one only under GL_LEQUAL, which the multi-object renderer sets and
    // the textured renderer does not (it keeps the function it finds).
    const Rgba Green = {30, 210, 40, 255};
    const std::vector<std::pair<Renderer, Rgba>> cases = {{Renderer::Textured, Red}, {Renderer::MultiObject, Blue}};
    for (const auto& each : cases)
    {
        SCOPED_TRACE(TypeOf(each.first));
        QuadScene scene;
        scene.AddQuad("near", {0, 0, -2}, 0.5f, 0.5f, scene.AddMaterial({Red}));
        scene.AddQuad("same depth", {0, 0, -2}, 0.5f, 0.5f, scene.AddMaterial({Blue}));
        scene.AddQuad("far", {0, 0, -4}, 3.0f, 3.0f, scene.AddMaterial({Green}));
        Start(each.first, scene);
        auto depth = ProbeOn<UlvoTest::TextureProbe2D>(*m_pFilter, "Depth", "Texture2D");
        SetLayers({1, 2, 4, 8}, {1, 2, 4, 8}, {1, 2, 4, 8});
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        Run();
        EXPECT_EQ(each.second, Pixel(m_Color, 16, 16));
        EXPECT_EQ(Green, Pixel(m_Color, 6, 6));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        // "Depth" is the depth target itself.
        ASSERT_EQ(1u, depth->m_vSeen.size());
        EXPECT_EQ(&m_pDepthTarget->m_Value, depth->m_vSeen.back().m_pData);
        EXPECT_TRUE(depth->m_vSeen.back().m_bValid);
        m_pFilter.reset();
    }
}

// The layers the shader header's formula takes for "museum03" between depths 3 and 5, centre
// (1, 0), l = r = 0.5, from X = Y = Z = (1, 2, 4, 8), worked out by hand: at i = 2 (4 is the first
// depth beyond 3), s = 0.5 and t = 1.5, so the near bounds are +-3 and the far ones +-5, pulled
// half-way to the centre: right 0.5 * 5 + 0.5 * 1 = 3, left 0.5 * -5 + 0.5 * 1 = -2, top 2.5,
// bottom -2.5.
const std::vector<float> ReshapedDepths = {1, 2, 3, 5};
const std::vector<std::vector<float>> ReshapedBounds = {
    {1, 2, 3, 3}, {-1, -2, -3, -2}, {1, 2, 3, 2.5f}, {-1, -2, -3, -2.5f}};

TEST_F(LayeredRenderersGLTest, OnlyTheObjectNamedMuseum03IsDrawnThroughReshapedLayers)
{
    const std::vector<float> planes = {1, 2, 4, 8};
    const std::array<float, 3> special = {1.0f, 0.0f, -4.0f}, other = {-2.0f, 1.0f, -4.0f};
    // The plain image: the special quad under a neutral name.
    const auto image = [&](const std::string& name, bool keepFilter) {
        QuadScene scene;
        scene.AddQuad("other", other, 0.8f, 0.8f, scene.AddMaterial({Blue}));
        KestruneObject& quad = scene.AddQuad(name, special, 0.5f, 0.5f, scene.AddMaterial({Red}));
        quad.m_BoundingBoxMin[2] = -5.0f;
        quad.m_BoundingBoxMax[2] = -3.0f;
        Start(Renderer::MultiObject, scene);
        SetLayers(planes, planes, planes);
        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        pane.Set<float>("Left (0-1)", 0.5f);
        pane.Set<float>("Right (0-1)", 0.5f);
        Run();
        const std::vector<std::uint8_t> bytes = ColorBytes();
        if (!keepFilter)
            m_pFilter.reset();
        return bytes;
    };
    const std::vector<std::uint8_t> plain = image("plain", false);
    for (const char* name : {"museum03x", "Museum03", "museum0"})
        EXPECT_EQ(plain, image(name, false)) << name;

    const std::vector<std::uint8_t> reshaped = image("museum03", true);
    UlvoTest::WritePng("Museum03Reshaped.png", 32, 32, UlvoTest::TopRowFirst(reshaped, 32, 32));
    // The lists are the run's again after the draw.
    EXPECT_EQ(4, UniformInt(4));
    const auto lists = ExpectedLists(Renderer::MultiObject, planes, planes, planes);
    for (size_t i = 0; i < lists.size(); ++i)
        EXPECT_EQ(lists[i], UniformArray(LocationsOf(Renderer::MultiObject).lists[i], 4));

    // The special quad where the reshaped layers put it; every pixel that differs from the plain
    // image is one of the special quad's, in either image.
    std::array<float, 4> at{};
    for (size_t b = 0; b < 4; ++b)
        at[b] = BoundAt(ReshapedBounds[b], ReshapedDepths, 4.0f);
    const auto span = QuadSpan(special, 0.5f, 0.5f, at, 32, 32);
    const auto redOnly = [](std::vector<std::uint8_t> bytes) {
        for (size_t p = 0; p < bytes.size(); p += 4)
            if (!(bytes[p] == Red[0] && bytes[p + 2] == Red[2]))
                bytes[p + 3] = 0;
        return bytes;
    };
    UlvoTest::ExpectSpans(UlvoTest::CoveredBox(redOnly(reshaped), 32, 32), span.first, span.second);
    const std::vector<std::uint8_t> plainRed = redOnly(plain), nowRed = redOnly(reshaped);
    int differing = 0;
    for (size_t p = 0; p < reshaped.size(); p += 4)
        if (!std::equal(plain.begin() + long(p), plain.begin() + long(p + 4), reshaped.begin() + long(p)))
        {
            ++differing;
            EXPECT_TRUE(plainRed[p + 3] == 255 || nowRed[p + 3] == 255) << "pixel " << p / 4 << " is not the object's";
        }
    EXPECT_GT(differing, 0);
}

TEST_F(LayeredRenderersGLTest, RunsPutTheDepthStateAndSamplerBackAndResetAndDestructionFreeTheObjects)
{
    for (Renderer renderer : BothRenderers)
    {
        SCOPED_TRACE(TypeOf(renderer));
        QuadScene scene;
        scene.AddQuad("quad", {0, 0, -2}, 1, 1, scene.AddMaterial({Red}));
        MakeTargets(32, 32);
        scene.Upload();
        const auto living = [] {
            return std::array<std::set<GLuint>, 3>{UlvoTest::LivingNames(glIsFramebuffer, 512),
                                                   UlvoTest::LivingNames(glIsProgram, 512),
                                                   UlvoTest::LivingNames(glIsSampler, 512)};
        };
        const auto before = living();
        m_pBlueprint = NewBlueprint();
        Build(renderer, scene);
        SetLayers({1, 2}, {1, 2}, {1, 2});
        for (const auto& state : std::vector<std::pair<bool, GLenum>>{{false, GL_GREATER}, {true, GL_LESS}})
        {
            state.first ? glEnable(GL_DEPTH_TEST) : glDisable(GL_DEPTH_TEST);
            glDepthFunc(state.second);
            Run();
            EXPECT_EQ(state.first, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE);
            GLint function = 0;
            glGetIntegerv(GL_DEPTH_FUNC, &function);
            EXPECT_EQ(GLint(state.second), function);
        }
        glDepthFunc(GL_LESS);
        glDisable(GL_DEPTH_TEST);
        const auto made = living();
        for (size_t kind = 0; kind < 3; ++kind)
            EXPECT_EQ(before[kind].size() + 1, made[kind].size()) << "kind " << kind;

        UlvoTest::RecordingInstrumenter pane;
        m_pFilter->Instrument(pane);
        pane.Press("Reset");
        Run();
        const auto afterReset = living();
        for (size_t kind = 0; kind < 3; ++kind)
        {
            EXPECT_EQ(made[kind].size(), afterReset[kind].size()) << "kind " << kind;
            for (GLuint name : made[kind])
                EXPECT_TRUE(before[kind].count(name) || !afterReset[kind].count(name))
                    << "kind " << kind << " name " << name;
        }
        m_pFilter.reset();
        m_pBlueprint = NewBlueprint();
        EXPECT_EQ(before, living());
    }
}

TEST_F(LayeredRenderersGLTest, ASingularWorldMatrixThrowsAndARunWithoutDataDoesNothing)
{
    for (Renderer renderer : BothRenderers)
    {
        SCOPED_TRACE(TypeOf(renderer));
        QuadScene scene;
        scene.AddQuad("quad", {0, 0, -2}, 1, 1, scene.AddMaterial({Red}));
        Start(renderer, scene);
        SetLayers({1, 2}, {1, 2}, {1, 2});
        auto world = Feed<MatrixSource>("Matrix44f", "World-Matrix");
        world->m_Value = Matrix44f::Identity();
        world->m_Value(2, 2) = 0.0f;
        const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
        EXPECT_EQ("Matrix is singular", UlvoTest::ErrorText<std::runtime_error>([&] { Run(); }));
        EXPECT_EQ(depthTest, glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(UlvoTest::CoveredBox(ColorBytes(), 32, 32).Empty());

        world->m_Value = Matrix44f::Identity();
        const std::vector<std::string> inputs = {"View-Matrix", "Depth Target", "Materials", "Frustum Planes X",
                                                 "Frustum Planes Z", "Positions", "Color-Target"};
        for (const std::string& input : inputs)
        {
            SCOPED_TRACE(input);
            std::shared_ptr<Filter> source = Neighbour(*m_pFilter, input, false);
            ASSERT_TRUE(source);
            auto& port = *UlvoTest::FindPort(*source, "Out");
            void* kept = port.GetDataPointer();
            // A source that hands on nothing: the port's pointer is cleared each run.
            const auto starve = [&](auto typed) {
                if (typed)
                    typed->m_pHandOn = nullptr;
                return typed != nullptr;
            };
            const bool starved = starve(std::dynamic_pointer_cast<MatrixSource>(source)) ||
                                 starve(std::dynamic_pointer_cast<TextureSource>(source)) ||
                                 starve(std::dynamic_pointer_cast<MaterialsSource>(source)) ||
                                 starve(std::dynamic_pointer_cast<FloatsSource>(source)) ||
                                 starve(std::dynamic_pointer_cast<BufferSource>(source));
            ASSERT_TRUE(starved);
            Run();
            EXPECT_TRUE(UlvoTest::CoveredBox(ColorBytes(), 32, 32).Empty());
            // Back to its value for the next case.
            if (auto m = std::dynamic_pointer_cast<MatrixSource>(source))
                m->m_pHandOn = &m->m_Value;
            else if (auto t = std::dynamic_pointer_cast<TextureSource>(source))
                t->m_pHandOn = &t->m_Value;
            else if (auto f = std::dynamic_pointer_cast<FloatsSource>(source))
                f->m_pHandOn = &f->m_Value;
            else if (auto b = std::dynamic_pointer_cast<BufferSource>(source))
                b->m_pHandOn = static_cast<BufferObject*>(kept);
            else if (auto ms = std::dynamic_pointer_cast<MaterialsSource>(source))
                ms->m_pHandOn = static_cast<std::vector<SimpleMaterial>*>(kept);
        }
        Run();
        EXPECT_FALSE(UlvoTest::CoveredBox(ColorBytes(), 32, 32).Empty());
        m_pFilter.reset();
    }
}
} // namespace
} // namespace LayeredRendererTest

namespace LayeredRendererTest
{
namespace
{
struct OwnPort
{
    const char* name;
    const char* className;
    bool source;
    bool optional;
};
const std::vector<std::string> ShaderPorts = {"Positions", "Normals", "TextureCoords", "Color-Target",
                                              "Normal-Target", "Color", "Normal"};

std::vector<OwnPort> OwnPortsOf(Renderer renderer)
{
    const OwnPort world = {"World-Matrix", "Ulvo::Matrix44fPort", false, true};
    const OwnPort view = {"View-Matrix", "Ulvo::Matrix44fPort", false, false};
    const OwnPort depthTarget = {"Depth Target", "Ulvo::OpenGL::TexturePort2D", false, false};
    const OwnPort materials = {"Materials", "Ulvo::OpenGL::VecOfMaterials", false, false};
    const OwnPort sampler = {"SamplerState", "Ulvo::OpenGL::GLuintPort", false, true};
    const OwnPort x = {"Frustum Planes X", "Ulvo::VecOfFloatPort", false, false};
    const OwnPort y = {"Frustum Planes Y", "Ulvo::VecOfFloatPort", false, false};
    const OwnPort z = {"Frustum Planes Z", "Ulvo::VecOfFloatPort", false, false};
    const OwnPort depth = {"Depth", "Ulvo::OpenGL::TexturePort2D", true, false};
    if (renderer == Renderer::Textured)
        return {{"IndexBuffer", "Ulvo::OpenGL::BufferPort", false, false},
                world,
                view,
                depthTarget,
                materials,
                {"MaterialGroups", "Ulvo::OpenGL::VecOfMaterialGroupPort", false, false},
                sampler,
                x,
                y,
                z,
                depth};
    return {world,
            view,
            depthTarget,
            materials,
            sampler,
            x,
            y,
            z,
            {"Object List", "InversePerspectivewithTexture::KestruneObjectListPort", false, false},
            depth};
}

// The keys each renderer saves after the base's.
std::vector<std::string> SavedKeysOf(Renderer renderer)
{
    if (renderer == Renderer::Textured)
        return {"ShaderHelper", "hMatWorldIn", "hMatViewIn", "hTextureDepthIn", "hIndicesIn", "hDepthOut",
                "hMaterialsIn", "hMaterialGroupIn", "hSamplerStateIn", "hPlanesX", "hPlanesY", "hPlanesZ"};
    return {"ShaderHelper", "hMatWorldIn", "hMatViewIn", "hTextureDepthIn", "hDepthOut", "hMaterialsIn",
            "hSamplerStateIn", "hObjectListIn", "hPlanesX", "hPlanesY", "hPlanesZ", "lRangedValue",
            "rRangedValue"};
}

TEST_F(LayeredRenderersGLTest, PortsAndParameters)
{
    for (Renderer renderer : BothRenderers)
    {
        SCOPED_TRACE(TypeOf(renderer));
        std::shared_ptr<Filter> filter = Add(TypeOf(renderer));
        const auto& handles = filter->GetPortHandles();
        const std::vector<OwnPort> own = OwnPortsOf(renderer);
        ASSERT_EQ(own.size() + ShaderPorts.size(), handles.size());
        std::vector<std::string> declared;
        for (size_t i = 0; i < handles.size(); ++i)
        {
            if (i >= own.size())
            {
                declared.push_back(handles[i]->GetName());
                continue;
            }
            SCOPED_TRACE(own[i].name);
            EXPECT_EQ(own[i].name, handles[i]->GetName());
            EXPECT_EQ(own[i].className, handles[i]->GetNameOfClass());
            EXPECT_EQ(own[i].source, handles[i]->IsSourcePort());
            EXPECT_EQ(own[i].optional, handles[i]->IsOptional());
        }
        EXPECT_EQ(UlvoTest::Sorted(ShaderPorts), UlvoTest::Sorted(declared));

        UlvoTest::RecordingInstrumenter pane;
        filter->Instrument(pane);
        const std::vector<std::string> labels = pane.Labels();
        ASSERT_FALSE(labels.empty());
        if (renderer == Renderer::Textured)
        {
            EXPECT_EQ("Reset", labels.back());
            continue;
        }
        ASSERT_GE(labels.size(), 2u);
        EXPECT_EQ((std::vector<std::string>{"Left (0-1)", "Right (0-1)"}),
                  std::vector<std::string>(labels.end() - 2, labels.end()));
        for (const char* label : {"Left (0-1)", "Right (0-1)"})
        {
            const UlvoTest::InstrumentRow& row = pane.Row(label);
            EXPECT_EQ(0.0, row.m_dMinimum);
            EXPECT_EQ(1.0, row.m_dMaximum);
            EXPECT_FLOAT_EQ(0.1f, float(row.m_dStep));
            EXPECT_EQ(0.2f, *static_cast<float*>(row.m_pBound));
        }
    }
}

TEST_F(LayeredRenderersGLTest, SaveLoadAndRunKeepTheConnectionsTheShaderPortsAndTheFractions)
{
    for (Renderer renderer : BothRenderers)
    {
        SCOPED_TRACE(TypeOf(renderer));
        QuadScene scene;
        scene.AddQuad("quad", {0, 0, -2}, 1, 1, scene.AddMaterial({Red}));
        Start(renderer, scene);
        if (renderer == Renderer::MultiObject)
        {
            UlvoTest::RecordingInstrumenter pane;
            m_pFilter->Instrument(pane);
            pane.Set<float>("Left (0-1)", 0.7f);
            pane.Set<float>("Right (0-1)", 0.3f);
        }
        TiXmlDocument document;
        SaveAndLoad(document);
        const std::vector<std::string> keys = SavedKeys(document, TypeOf(renderer));
        const std::vector<std::string> expected = SavedKeysOf(renderer);
        ASSERT_GE(keys.size(), expected.size());
        EXPECT_EQ(expected, std::vector<std::string>(keys.end() - long(expected.size()), keys.end()));

        m_pFilter = FilterOfType(TypeOf(renderer));
        ASSERT_TRUE(m_pFilter);
        std::vector<std::pair<std::string, std::string>> neighbours = {
            {"View-Matrix", "Test.Source.Matrix44f"}, {"Depth Target", "Test.Source.Texture2D"}, {"Color-Target", "Test.Source.Texture2D"}, {"Normal-Target", "Test.Source.Texture2D"}, {"Materials", "Test.Source.Materials"}, {"Frustum Planes X", "Test.Source.Floats"}, {"Frustum Planes Y", "Test.Source.Floats"}, {"Frustum Planes Z", "Test.Source.Floats"}, {"Positions", "Test.Source.Buffer"}, {"Normals", "Test.Source.Buffer"}, {"TextureCoords", "Test.Source.Buffer"}};
        if (renderer == Renderer::Textured)
            neighbours.insert(neighbours.end(), {{"IndexBuffer", "Test.Source.Buffer"},
                                                 {"MaterialGroups", "Test.Source.MaterialGroups"}});
        else
            neighbours.push_back({"Object List", "Test.Source.ObjectList"});
        for (const auto& each : neighbours)
        {
            std::shared_ptr<Filter> neighbour = Neighbour(*m_pFilter, each.first, false);
            ASSERT_TRUE(neighbour) << each.first;
            EXPECT_EQ(each.second, neighbour->GetTypeName()) << each.first;
        }
        if (renderer == Renderer::MultiObject)
        {
            UlvoTest::RecordingInstrumenter pane;
            m_pFilter->Instrument(pane);
            EXPECT_EQ(0.7f, pane.Bound<float>("Left (0-1)"));
            EXPECT_EQ(0.3f, pane.Bound<float>("Right (0-1)"));
        }

        // The loaded sources hand on what the test gives them; the loaded renderer draws.
        auto source = [&](const std::string& input) { return Neighbour(*m_pFilter, input, false); };
        std::dynamic_pointer_cast<TextureSource>(source("Depth Target"))->m_Value.m_uiID = m_Depth;
        std::dynamic_pointer_cast<TextureSource>(source("Color-Target"))->m_Value.m_uiID = m_Color;
        std::dynamic_pointer_cast<TextureSource>(source("Normal-Target"))->m_Value.m_uiID = m_Normal;
        std::dynamic_pointer_cast<MatrixSource>(source("View-Matrix"))->m_Value = Matrix44f::Identity();
        std::dynamic_pointer_cast<MaterialsSource>(source("Materials"))->m_pHandOn = &scene.m_Materials;
        for (const char* list : {"Frustum Planes X", "Frustum Planes Y", "Frustum Planes Z"})
            std::dynamic_pointer_cast<FloatsSource>(source(list))->m_Value = {1, 2};
        std::dynamic_pointer_cast<BufferSource>(source("Positions"))->m_pHandOn = &scene.m_Positions;
        std::dynamic_pointer_cast<BufferSource>(source("Normals"))->m_pHandOn = &scene.m_Normals;
        std::dynamic_pointer_cast<BufferSource>(source("TextureCoords"))->m_pHandOn = &scene.m_TexCoords;
        if (renderer == Renderer::Textured)
        {
            std::dynamic_pointer_cast<BufferSource>(source("IndexBuffer"))->m_pHandOn = &scene.m_Indices;
            std::dynamic_pointer_cast<GroupsSource>(source("MaterialGroups"))->m_pHandOn = &scene.m_Groups;
        }
        else
            std::dynamic_pointer_cast<ObjectListSource>(source("Object List"))->m_pHandOn = &scene.m_ObjectList;
        Run();
        EXPECT_EQ(Red, Pixel(m_Color, 16, 16));
        m_pFilter.reset();
    }
}

TEST_F(LayeredRenderersGLTest, AStoredFractionOutsideThePanesRangeIsBroughtIntoIt)
{
    struct Case
    {
        const char* stored; // null: the key is missing
        float loaded;
    };
    const std::vector<Case> cases = {{"0.4", 0.4f}, {"1.7", 1.0f}, {"-0.3", 0.0f}, {"nan", 0.2f}, {nullptr, 0.2f}};
    for (const Case& each : cases)
    {
        SCOPED_TRACE(each.stored ? each.stored : "missing");
        m_pBlueprint = NewBlueprint();
        Add(TypeOf(Renderer::MultiObject));
        TiXmlDocument document;
        SaveAndLoad(document, [&](TiXmlDocument& saved) {
            TiXmlElement& data = SavedUserData(saved, TypeOf(Renderer::MultiObject));
            for (const char* key : {"lRangedValue", "rRangedValue"})
            {
                if (each.stored)
                    data.FirstChildElement(key)->SetAttribute("value", each.stored);
                else
                    data.RemoveChild(data.FirstChildElement(key));
            }
        });
        UlvoTest::RecordingInstrumenter pane;
        FilterOfType(TypeOf(Renderer::MultiObject))->Instrument(pane);
        EXPECT_EQ(each.loaded, pane.Bound<float>("Left (0-1)"));
        EXPECT_EQ(each.loaded, pane.Bound<float>("Right (0-1)"));
    }
}
} // namespace
} // namespace LayeredRendererTest
