// The lit-layers sample opened in the editor: three panels facing the camera drawn through layers
// of four plane lists by "InversePerspective.FrustumPlanes" and lit by one point light from
// "Light.LightSource": one without a material in the default grey, a red and a blue one of their
// own materials. Every pixel well inside a panel shows the lit colour computed here from the
// layers and the lighting formula; every pixel well outside them the clear colour.
#include "LayeredSampleSupport.h"

namespace
{
::testing::Environment* const g_LitLayersSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;
using GLFilterPackTest::ShadingMaterial;

// The sample's camera at (0, 0, 6) looking along -z, its lists and its light.
const Vec3d Camera{0, 0, 6};
const LayerLists Layers = LayerLists::Symmetric({1, 3, 12}, {1, 5, 10}, {1, 5, 10});

Ulvo::GFX::LightSource SampleLight()
{
    Ulvo::GFX::LightSource light;
    light.m_iLightType = Ulvo::GFX::LightSource::PointLight;
    light.m_vPosition = {{-8.0f, 6.0f, 4.0f, 1.0f}};
    light.m_vColor = {{0.6f, 0.6f, 0.6f, 1.0f}};
    light.m_vAttenuation = {{1.0f, 0.0f, 0.0f}};
    return light;
}

// The panels of the staged "layers.obj" and the materials they are drawn with.
struct LitPanel
{
    const char* name;
    double x0, y0, x1, y1, z;
    ShadingMaterial material;
};
const std::vector<LitPanel> LitPanels = {
    {"grey", -4, -2, -1, 2, 0, GLFilterPackTest::DefaultShadingMaterial()},
    {"red", 1, -4, 6, 0, -2, {{0, 0, 0, 1}, {0.2, 0.05, 0.05, 1}, {0.9, 0.2, 0.1, 1}, {0, 0, 0, 1}, 8}},
    {"blue", 1, 1, 6, 5, -2, {{0, 0, 0, 1}, {0.05, 0.05, 0.2, 1}, {0.1, 0.3, 0.9, 1}, {0, 0, 0, 1}, 8}},
};

// The panel's window rectangle: left, bottom, right, top in pixels from the bottom-left corner.
std::array<double, 4> WindowRectangle(const LitPanel& panel)
{
    const double z = panel.z - Camera[2];
    const std::array<double, 2> low = LayeredWindow(Layers, {panel.x0, panel.y0, z, 1});
    const std::array<double, 2> high = LayeredWindow(Layers, {panel.x1, panel.y1, z, 1});
    return {low[0], low[1], high[0], high[1]};
}

// The lit colour at the window pixel, 0 to 255 per channel: the panel's point seen at the pixel's
// centre (its depth is the panel's, where the layers map x and y linearly).
Rgb Expected(const LitPanel& panel, int x, int y)
{
    const double d = Camera[2] - panel.z;
    const double deviceX = (x + 0.5) / 32 - 1, deviceY = (y + 0.5) / 32 - 1;
    const Vec3d point{deviceX * BoundAt(Layers.right, Layers.depth, d), deviceY * BoundAt(Layers.top, Layers.depth, d),
                      panel.z};
    const Vec4d colour = GLFilterPackTest::SimpleShading(SampleLight(), panel.material, point, {0, 0, 1}, Camera);
    const auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    return {byte(colour[0]), byte(colour[1]), byte(colour[2])};
}

class LitLayersSample : public LayeredSampleFixture
{
protected:
    // The pixels whose centres lie at least one pixel inside a panel show its lit colour; those
    // at least one pixel outside every panel the clear colour. The first difference, or "".
    std::string Difference()
    {
        Ulvo::RenderWindowWx& window = Window("LitLayers");
        for (int y = 0; y < LayeredWindowSize; ++y)
            for (int x = 0; x < LayeredWindowSize; ++x)
            {
                const double cx = x + 0.5, cy = y + 0.5;
                bool outside = true;
                for (const LitPanel& panel : LitPanels)
                {
                    const std::array<double, 4> r = WindowRectangle(panel);
                    const bool inside = cx > r[0] + 1 && cx < r[2] - 1 && cy > r[1] + 1 && cy < r[3] - 1;
                    outside = outside && (cx < r[0] - 1 || cx > r[2] + 1 || cy < r[1] - 1 || cy > r[3] + 1);
                    const Rgb shown = PixelFromBottom(window, x, y);
                    if (inside && !Within(shown, Expected(panel, x, y), 2))
                        return std::string(panel.name) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                               "): " + Text(shown) + ", expected " + Text(Expected(panel, x, y));
                }
                if (outside && PixelFromBottom(window, x, y) != Rgb{0, 0, 0})
                    return "clear at (" + std::to_string(x) + ", " + std::to_string(y) +
                           "): " + Text(PixelFromBottom(window, x, y));
            }
        return "";
    }

    void ExpectLitPanels(const std::string& screenshot)
    {
        // The panels stand apart in the window, each wide enough to hold pixels of its own.
        for (const LitPanel& panel : LitPanels)
        {
            const std::array<double, 4> r = WindowRectangle(panel);
            ASSERT_GT(r[2] - r[0], 8) << panel.name;
            ASSERT_GT(r[3] - r[1], 8) << panel.name;
        }
        Window("LitLayers").GetParent()->Raise();
        std::string difference;
        EXPECT_TRUE(RunUntil([&] { return (difference = Difference()).empty(); })) << difference;
        KeepScreenshot(screenshot);
    }
};
} // namespace

TEST_F(LitLayersSample, GreyAndColouredPanelsShowTheirLitColoursThroughTheLayers)
{
    OpenSample(L"LitLayers");
    ExpectLitPanels("LitLayersSample");
}

TEST_F(LitLayersSample, ASavedCopyOpensWithTheSamePicture)
{
    OpenSample(L"LitLayers");
    SaveAndOpenCopy();
    ExpectLitPanels("LitLayersSampleCopy");
}
