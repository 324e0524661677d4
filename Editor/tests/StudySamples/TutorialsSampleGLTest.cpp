// The tutorials sample opened in the editor: the shader tutorial ray-marches its scene into a
// target sized by the window and cleared every run, which the "Tutorial" window shows; the
// port tutorial's three outputs "0", "1" and "2" go to the debug log.
#include "StudySampleFixture.h"

#include "Plugins/Divededav/TutorialFilterPack/tests/support/RayMarchedScene.h"

#include "DiveDedav/Filter.h"

#include <algorithm>
#include <sstream>

namespace
{
::testing::Environment* const g_TutorialsSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;
namespace Scene = TutorialTest::Scene;

constexpr int TutorialsWindowSize = 64;

// A pixel of the window with the colour the scene gives it at time 0.
struct ScenePixel
{
    int x, y; // from the window's top-left corner
    Rgb colour;
};

// The window's pixels whose colour the GPU's rounding cannot tip, computed on the CPU; the target
// is as large as the window and is shown upright, so window row y is the target's row 63 - y.
std::vector<ScenePixel> SteadyScenePixels(int& objects)
{
    const Scene::RayMarch scene(0.0f);
    std::vector<ScenePixel> pixels;
    objects = 0;
    for (int y = 0; y < TutorialsWindowSize; ++y)
        for (int x = 0; x < TutorialsWindowSize; ++x)
        {
            Scene::Evaluation centre;
            if (!scene.SteadyAt(x, y, TutorialsWindowSize, TutorialsWindowSize, centre))
                continue;
            objects += centre.hit;
            pixels.push_back({x, TutorialsWindowSize - 1 - y, {TutorialTest::ToByte(centre.colour.x), TutorialTest::ToByte(centre.colour.y), TutorialTest::ToByte(centre.colour.z)}});
        }
    return pixels;
}

class TutorialsSample : public StudySampleFixture
{
protected:
    // The pixels of the window that differ from the scene by more than 3 steps in a channel.
    std::vector<std::string> WrongPixels()
    {
        std::vector<std::string> wrong;
        Ulvo::RenderWindowWx& window = Window("Tutorial");
        for (const ScenePixel& pixel : m_vScene)
        {
            const Rgb shown = PixelOf(window, pixel.x, pixel.y);
            if (std::abs(shown.r - pixel.colour.r) > 3 || std::abs(shown.g - pixel.colour.g) > 3 ||
                std::abs(shown.b - pixel.colour.b) > 3)
                wrong.push_back("(" + std::to_string(pixel.x) + ", " + std::to_string(pixel.y) + ") shows " +
                                Text(shown) + " instead of " + Text(pixel.colour));
        }
        return wrong;
    }

    void ExpectScene(const std::string& screenshot)
    {
        int objects = 0;
        m_vScene = SteadyScenePixels(objects);
        // A good part of the picture is compared, objects as well as the background beyond them.
        ASSERT_GE(m_vScene.size(), size_t(TutorialsWindowSize * TutorialsWindowSize / 4));
        ASSERT_GE(objects, TutorialsWindowSize * TutorialsWindowSize / 16);
        Window("Tutorial").GetParent()->Raise();
        RunUntil([&] { return WrongPixels().empty(); });
        const std::vector<std::string> wrong = WrongPixels();
        EXPECT_TRUE(wrong.empty()) << wrong.size() << " pixels, the first " << wrong.front();
        KeepScreenshot(screenshot);
    }

    // The port tutorial's outputs by name, and the log of two runs: 0, 2, 4 each.
    void ExpectPortsLogged()
    {
        std::shared_ptr<Ulvo::DiveDedav::Filter> ports;
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.first->GetTypeName() == "Tutorial.DynamicPortChange")
                ports = entry.first;
        ASSERT_NE(nullptr, ports);
        std::vector<std::string> names;
        for (const auto& port : ports->GetPortHandles())
            names.push_back(port->GetName());
        EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), names);

        // Each run writes the three values, in the order in which the graph runs the three logs. The
        // graph is still: it runs twice more as "R" runs it.
        ClearLog();
        Controller().PrepareAndRunOnce();
        Controller().PrepareAndRunOnce();
        RunUntil([&] { return LogText().size() >= 12; });
        std::istringstream log(LogText());
        std::vector<std::string> values;
        for (std::string line; std::getline(log, line) && values.size() < 6;)
            values.push_back(line);
        ASSERT_EQ(6u, values.size()) << LogText();
        for (size_t run = 0; run < 2; ++run)
        {
            std::vector<std::string> written(values.begin() + 3 * run, values.begin() + 3 * run + 3);
            std::sort(written.begin(), written.end());
            EXPECT_EQ((std::vector<std::string>{"0", "2", "4"}), written) << LogText();
        }
    }

    std::vector<ScenePixel> m_vScene;
};
} // namespace

TEST_F(TutorialsSample, TheWindowShowsTheRayMarchedSceneAndTheThreePortsAreLogged)
{
    OpenSample(L"Tutorials");
    ExpectScene("TutorialsSample");
    ExpectPortsLogged();
}

TEST_F(TutorialsSample, ASavedCopyOpensWithTheSamePixelsAndLog)
{
    OpenSample(L"Tutorials");
    SaveAndOpenCopy();
    ExpectScene("TutorialsSampleCopy");
    ExpectPortsLogged();
}
