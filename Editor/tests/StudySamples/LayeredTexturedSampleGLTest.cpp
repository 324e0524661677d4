// The layered textured sample opened in the editor: the city's buffers from "OpenGL.MeshToBuffer"
// drawn with their diffuse maps by "InversePerspectivewithTexture" through three layers into the
// "Layered" window, and, in the "Observer" window, the city lit by "DrawingFrustum" seen from
// above and behind, with the layered camera's frustum in red lines. The front sides of the
// buildings in front of the layered camera show their maps where the layers put them; the lines
// from the layered camera to the corners of its second layer pass where the observer's camera
// projects them.
#include "LayeredSampleSupport.h"

namespace
{
::testing::Environment* const g_LayeredTexturedSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

constexpr int Size = LayeredWindowSize;
// The layered camera, its lists, and the observer's camera (45 degrees, square window).
const Vec3d LayeredEye{4, 1.5, 14};
const Vec3d LayeredCentre{4, 1.5, 0};
const std::vector<double> PlanesX{0.5, 3, 30}, PlanesY{0.5, 3, 30}, PlanesZ{0.5, 4, 30};
const Vec3d ObserverEye{16, 10, 24};
const Vec3d ObserverCentre{4, 1.5, 8};

// The front sides (z = 11, facing the layered camera) of the buildings of the city's front row
// that the layered camera sees: the building's number (its map is city_<number>.tga) and the
// side's x and y ranges.
struct FrontSide
{
    int building;
    double x0, y0, x1, y1;
};
const std::vector<FrontSide> FrontSides = {
    {15, 0, 0, 2, 1},
    {16, 3, 0, 5, 3},
    {17, 6, 0, 8, 5},
};

// The side's window rectangle (left, bottom, right, top), clipped to the window.
std::array<double, 4> WindowRectangle(const FrontSide& side)
{
    const LayerLists layers = LayerLists::Symmetric(PlanesX, PlanesY, PlanesZ);
    const Matrix4d view = LookAtMatrix(LayeredEye, LayeredCentre);
    const std::array<double, 2> low = LayeredWindow(layers, view * Vec4d{side.x0, side.y0, 11, 1});
    const std::array<double, 2> high = LayeredWindow(layers, view * Vec4d{side.x1, side.y1, 11, 1});
    return {std::max(low[0], 0.0), std::max(low[1], 0.0), std::min(high[0], double(Size)),
            std::min(high[1], double(Size))};
}

// The observer's window position of a point in the layered camera's eye space.
std::array<double, 2> ObserverWindow(const Vec3d& layeredEyePoint)
{
    // The layered camera looks along -z from its eye: its eye space is the world moved by the eye.
    const Vec4d world{layeredEyePoint[0] + LayeredEye[0], layeredEyePoint[1] + LayeredEye[1],
                      layeredEyePoint[2] + LayeredEye[2], 1};
    return WindowOf(PerspectiveMatrix(45, 1, 0.01, 1000) * LookAtMatrix(ObserverEye, ObserverCentre) * world);
}

class LayeredTexturedSample : public LayeredSampleFixture
{
protected:
    // Each front side's pixels at least one pixel inside its rectangle show its map (the layers
    // make the museum's side wider than a plain perspective would): the first fault, or "".
    std::string CityFault()
    {
        Ulvo::RenderWindowWx& window = Window("Layered");
        for (const FrontSide& side : FrontSides)
        {
            const std::array<double, 4> r = WindowRectangle(side);
            for (int y = 0; y < Size; ++y)
                for (int x = 0; x < Size; ++x)
                {
                    const double cx = x + 0.5, cy = y + 0.5;
                    if (!(cx > r[0] + 1 && cx < r[2] - 1 && cy > r[1] + 1 && cy < r[3] - 1))
                        continue;
                    const Rgb shown = PixelFromBottom(window, x, y);
                    if (!IsBlendOf(shown, CityMapColours(side.building)))
                        return "building " + std::to_string(side.building) + " at (" + std::to_string(x) + ", " +
                               std::to_string(y) + "): " + Text(shown);
                }
        }
        return "";
    }

    // Halfway along each line from the layered camera to a corner of its second layer, the
    // observer's window shows red (within a pixel of the point): the first fault, or "".
    std::string FrustumFault()
    {
        Ulvo::RenderWindowWx& window = Window("Observer");
        const std::array<double, 2> origin = ObserverWindow({0, 0, 0});
        for (const double sx : {-1.0, 1.0})
            for (const double sy : {-1.0, 1.0})
            {
                const std::array<double, 2> corner = ObserverWindow({sx * PlanesX[1], sy * PlanesY[1], -PlanesZ[1]});
                const int x = int(std::floor((origin[0] + corner[0]) / 2));
                const int y = int(std::floor((origin[1] + corner[1]) / 2));
                bool red = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        red = red || PixelFromBottom(window, x + dx, y + dy) == Rgb{255, 0, 0};
                if (!red)
                    return "no red line near (" + std::to_string(x) + ", " + std::to_string(y) + "): " +
                           Text(PixelFromBottom(window, x, y));
            }
        return "";
    }

    void ExpectCityAndFrustum(const std::string& screenshot)
    {
        for (const FrontSide& side : FrontSides)
            ASSERT_NE(Rgb(), CityMapColours(side.building).second) << "the staged city maps are missing";
        Window("Layered").GetParent()->Raise();
        Window("Observer").GetParent()->Raise();
        std::string fault;
        EXPECT_TRUE(RunUntil([&] { return (fault = CityFault()).empty(); })) << fault;
        EXPECT_TRUE(RunUntil([&] { return (fault = FrustumFault()).empty(); })) << fault;
        KeepScreenshot(screenshot);
    }
};
} // namespace

TEST_F(LayeredTexturedSample, TheCityShowsThroughTheLayersAndTheObserverSeesTheFrustum)
{
    OpenSample(L"LayeredTextured");
    ExpectCityAndFrustum("LayeredTexturedSample");
}

TEST_F(LayeredTexturedSample, ASavedCopyOpensWithTheSamePictures)
{
    OpenSample(L"LayeredTextured");
    SaveAndOpenCopy();
    ExpectCityAndFrustum("LayeredTexturedSampleCopy");
}
