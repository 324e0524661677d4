// The mesh-and-camera sample opened in the editor: the textured cube, lit by one point light and
// seen through the trackball camera, turns when the mouse drags in its window.
#include "SampleTestSupport.h"

#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"

#include <wx/uiaction.h>

#include <sstream>

namespace
{
::testing::Environment* const g_MeshAndCameraSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace SampleTest;

const std::wstring Sample = L"MeshAndCamera.xml";
constexpr int MeshWindowSize = 128;

// The sample's clear colour and its scene, 20 units to the cube's side so that a notch of the
// wheel (4.8) moves the camera a tenth of its distance: the cube's +z face (z = 10) faces the
// camera at (0, 0, 50) (the trackball's distance from the centroid), the point light at
// (0, 0, 60) has constant attenuation 1.
const Colour Background{0.15, 0.2, 0.3};
constexpr double Scale = 20.0;
const GLFilterPackTest::Vec3d Camera{0.0, 0.0, 2.5 * Scale};

// The cube material's colours as the staged cube.mtl gives them ("Ka", "Kd", "Ks").
GLFilterPackTest::ShadingMaterial CubeMaterial()
{
    GLFilterPackTest::ShadingMaterial material{{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, 0.0};
    std::istringstream mtl(PanelTest::ReadFile(SamplePath(L"../kestrune/cube.mtl")));
    std::string line;
    while (std::getline(mtl, line))
    {
        std::istringstream words(line);
        std::string key;
        words >> key;
        GLFilterPackTest::Vec4d* colour = key == "Ka" ? &material.ambient : key == "Kd" ? &material.diffuse
                                                                        : key == "Ks"   ? &material.specular
                                                                                        : nullptr;
        if (colour)
            words >> (*colour)[0] >> (*colour)[1] >> (*colour)[2];
    }
    return material;
}

// The lit colour of the face's centre, which the window's centre shows.
Colour FaceCentre()
{
    Ulvo::GFX::LightSource light;
    light.m_vPosition = {{0.0f, 0.0f, float(3.0 * Scale), 1.0f}};
    light.m_vAttenuation = {{1.0f, 0.0f, 0.0f}};
    const GLFilterPackTest::Vec4d lit =
        GLFilterPackTest::SimpleShading(light, CubeMaterial(), {0.0, 0.0, 0.5 * Scale}, {0.0, 0.0, 1.0}, Camera);
    return Stored({lit[0], lit[1], lit[2]});
}

// The window column at which a point seen under tan(angle) = t to the right of the view axis
// appears (vertical field of view 45 degrees, a square window).
double ColumnOf(double t)
{
    return MeshWindowSize / 2.0 * (1.0 + t / std::tan(22.5 * std::acos(-1.0) / 180.0));
}

class MeshAndCameraSample : public SampleFixture
{
protected:
    // The face's centre, and the corners of the window showing the clear colour.
    std::vector<ExpectedPixel> Picture() const
    {
        return {{MeshWindowSize / 2, MeshWindowSize / 2, FaceCentre()},
                {2, 2, Background},
                {MeshWindowSize - 3, 2, Background},
                {2, MeshWindowSize - 3, Background},
                {MeshWindowSize - 3, MeshWindowSize - 3, Background}};
    }
};
} // namespace

TEST_F(MeshAndCameraSample, ShowsTheLitFaceOfTheCubeInFrontOfTheClearColour)
{
    OpenSample(Sample);
    ExpectWindowShows(Window("Mesh"), Picture(), "MeshAndCameraSample");
}

// Turned about the vertical axis by any angle between 10 and 70 degrees, the cube reaches farther
// to the side than its front face did (0.5 / 2 = 0.25, in units of the cube's side): a side edge
// at depth 2.5 - 0.5 (cos a - sin a) lies 0.5 (cos a + sin a) off the axis, above 0.27 for all
// those angles. The column
// between the two showed the clear colour and shows the cube after a drag.
TEST_F(MeshAndCameraSample, DraggingTheMouseInTheWindowTurnsTheCube)
{
    OpenSample(Sample);
    Ulvo::RenderWindowWx& window = Window("Mesh");
    ExpectWindowShows(window, Picture(), "");
    const int column = int(std::lround((ColumnOf(0.25) + ColumnOf(0.27)) / 2.0));
    ASSERT_LT(ColumnOf(0.25) + 1.0, column);
    ExpectWindowShows(window, {{column, MeshWindowSize / 2, Background}}, "");

    // 60 pixels to the right at the sample's mouse sensitivity of 5: 60 x 5 x 0.09 = 27 degrees.
    wxUIActionSimulator mouse;
    const wxPoint origin = window.GetScreenPosition();
    const wxPoint start = origin + wxPoint(30, MeshWindowSize / 2);
    mouse.MouseMove(start);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == start; }));
    mouse.MouseDown();
    for (int step = 1; step <= 6; ++step)
    {
        const wxPoint to = start + wxPoint(10 * step, 0);
        mouse.MouseMove(to);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == to; }));
    }
    mouse.MouseUp();
    ASSERT_TRUE(UlvoTest::WaitFor([&] {
        const unsigned long shown = PixelOf(window, column, MeshWindowSize / 2);
        return shown != ~0ul && Distance(Background, shown) > 8;
    })) << "the pixel still shows "
        << Text(PixelOf(window, column, MeshWindowSize / 2));
    EXPECT_EQ(0, ErrorRows());
    KeepScreenshot("MeshAndCameraSampleTurned");
}

TEST_F(MeshAndCameraSample, SavedAndOpenedAgainItIsTheSameGraphShowingTheSamePixels)
{
    OpenSample(Sample);
    ExpectWindowShows(Window("Mesh"), Picture(), "");
    SaveAndOpenAgain("MeshAndCamera.xml");
    ExpectWindowShows(Window("Mesh"), Picture(), "MeshAndCameraSampleReopened");
}

TEST_F(MeshAndCameraSample, ClosingTheWindowWhileTheGraphRunsLeavesTheEditorRunningAndTheSampleOpensAgain)
{
    OpenSample(Sample);
    ExpectWindowShows(Window("Mesh"), Picture(), "");
    CloseWindowWhileRunning("Mesh", Sample);
    ExpectWindowShows(Window("Mesh"), Picture(), "");
}
