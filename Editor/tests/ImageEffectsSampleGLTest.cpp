// The image-effects sample opened in the editor: its two windows show the effects of the TGA and
// the difference to the negative DDS, texel by texel as computed here from the staged images.
#include "SampleTestSupport.h"

namespace
{
::testing::Environment* const g_ImageEffectsSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace SampleTest;

const std::wstring EffectsSample = L"ImageEffects.xml";
constexpr int EffectsWindowSize = 128;

// Each 8-bit target of the chain stores its result, so every step is rounded as the GPU stores it.
Colour Gamma(const Colour& c)
{
    return Stored({std::pow(c.r, 1.0 / 2.2), std::pow(c.g, 1.0 / 2.2), std::pow(c.b, 1.0 / 2.2)});
}
Colour WithoutGreen(const Colour& c)
{
    return {c.r, 0.0, c.b};
}
Colour Negative(const Colour& c)
{
    return Stored({1.0 - c.r, 1.0 - c.g, 1.0 - c.b});
}
Colour AbsDifference(const Colour& a, const Colour& b)
{
    return Stored({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

// The window pixel at the centre of each texel of every third row and column (the window shows
// the 32 x 32 texture magnified with nearest filtering), with the colour the texel should have.
std::vector<ExpectedPixel> Pixels(const Picture& size, const std::function<Colour(int, int)>& colour)
{
    std::vector<ExpectedPixel> pixels;
    const int scale = EffectsWindowSize / size.width;
    for (int y = 0; y < size.height; y += 3)
        for (int x = 0; x < size.width; x += 3)
            pixels.push_back({x * scale + scale / 2, EffectsWindowSize - 1 - (y * scale + scale / 2), colour(x, y)});
    return pixels;
}

class ImageEffectsSample : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        m_Tga = ReadTga24(SamplePath(L"effects.tga"));
        m_Dds = ReadDds32(SamplePath(L"effects.dds"));
        ASSERT_EQ(32, m_Tga.width);
        ASSERT_EQ(32, m_Dds.width);
    }

    // "Effects": the TGA gamma-corrected, without its green channel, negated.
    std::vector<ExpectedPixel> Effects() const
    {
        return Pixels(m_Tga, [this](int x, int y) { return Negative(WithoutGreen(Gamma(m_Tga.At(x, y)))); });
    }
    // "Difference": the gamma-corrected TGA against the negative DDS.
    std::vector<ExpectedPixel> Difference() const
    {
        return Pixels(m_Tga, [this](int x, int y) { return AbsDifference(Gamma(m_Tga.At(x, y)), Negative(m_Dds.At(x, y))); });
    }

    void ExpectBothWindows(const std::string& screenshot)
    {
        ExpectWindowShows(Window("Difference"), Difference(), "");
        ExpectWindowShows(Window("Effects"), Effects(), screenshot);
    }

    Picture m_Tga;
    Picture m_Dds;
};
} // namespace

TEST_F(ImageEffectsSample, ShowsTheEffectsOfTheTgaAndTheirDifferenceToTheNegativeDds)
{
    OpenSample(EffectsSample);
    ExpectBothWindows("ImageEffectsSample");
}

TEST_F(ImageEffectsSample, SavedAndOpenedAgainItIsTheSameGraphShowingTheSamePixels)
{
    OpenSample(EffectsSample);
    ExpectBothWindows("");
    SaveAndOpenAgain("ImageEffects.xml");
    ExpectBothWindows("ImageEffectsSampleReopened");
}

TEST_F(ImageEffectsSample, ClosingAWindowWhileTheGraphRunsLeavesTheEditorRunningAndTheSampleOpensAgain)
{
    OpenSample(EffectsSample);
    ExpectBothWindows("");
    CloseWindowWhileRunning("Effects", EffectsSample);
    ExpectBothWindows("");
}

TEST_F(ImageEffectsSample, SavedIntoAnotherFolderItStillFindsItsImages)
{
    OpenSample(EffectsSample);
    ExpectBothWindows("");
    // Nothing copied: the saved names must lead back to the sample's images.
    std::filesystem::create_directories(m_Files.Root() / "elsewhere");
    const std::wstring path = m_Files.Path("elsewhere/ImageEffects.xml");
    UseFileTool(DivededavPanel::ID_SAVE_AS, wxString(path));
    ASSERT_EQ(path, Panel().GetFileName().ToStdWstring());
    CloseGraphAndConfiguration();
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());

    UseFileTool(DivededavPanel::ID_LOAD, wxString(path));
    for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(dynamic_cast<Ulvo::RenderWindowWx&>(*window).GetParent()));
    ExpectBothWindows("ImageEffectsSampleSavedElsewhere");
    // Only the file names changed: every other stored value is the sample's.
    const std::string saved = PanelTest::ReadFile(path);
    EXPECT_EQ(std::string::npos, saved.find("\"effects.tga\""));
    EXPECT_NE(std::string::npos, saved.find("Content/Samples/effects.tga\""));
}

// A window closed before a save: closing changed what Save writes, the save asks first, naming the
// window the configuration would lack, with "Cancel" (which writes nothing) as its default; and the
// file saved anyway and opened again has every filter and edge, the window's filter waiting for a
// window of its name.
TEST_F(ImageEffectsSample, AWindowClosedBeforeASaveIsNamedByTheSaveAndItsFilterKeepsItsEdge)
{
    OpenSample(EffectsSample);
    ExpectBothWindows("");
    const std::multiset<std::string> before = GraphDescription(Controller());
    const wxString opened = Panel().GetFileName();
    Window("Effects").GetParent()->Close(true);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return Configuration().GetRenderWindows().size() == 1; }));
    EXPECT_TRUE(Controller().IsModified());

    const std::wstring path = m_Files.Path("Closed.xml");
    for (const int answer : {wxID_CANCEL, wxID_OK})
    {
        SCOPED_TRACE(answer == wxID_OK ? "saved anyway" : "cancelled");
        UlvoTest::FileDialogAnswers answers({wxString(path)});
        answers.SetOtherAnswer(answer);
        ProcessTool(DivededavPanel::ID_SAVE_AS);
        ASSERT_EQ(1u, answers.MessageBoxes().size());
        EXPECT_EQ("The configuration saved with \"" + wxString(path).utf8_string() +
                      "\" would lack what its filters name: window \"Effects\".\nA render window that was closed is "
                      "no longer part of the configuration. Opened again, these filters wait for objects of those "
                      "names: make them again (the Configuration pane's right-click menu), or load a configuration "
                      "that has them.\nSave anyway?",
                  answers.MessageBoxes().front().message);
        EXPECT_EQ(wxOK | wxCANCEL | wxCANCEL_DEFAULT, answers.MessageBoxes().front().style & (wxOK | wxCANCEL | wxCANCEL_DEFAULT));
        EXPECT_EQ(answer == wxID_OK, std::filesystem::exists(std::filesystem::path(path)));
        EXPECT_EQ(answer == wxID_OK ? wxString(path) : opened, Panel().GetFileName());
        EXPECT_EQ(answer != wxID_OK, Controller().IsModified());
    }

    CloseGraphAndConfiguration();
    UlvoTest::FileDialogAnswers answers({wxString(path)});
    ProcessTool(DivededavPanel::ID_LOAD);
    ASSERT_EQ(1u, answers.MessageBoxes().size());
    EXPECT_NE(std::string::npos, answers.MessageBoxes().front().message.find("window \"Effects\"."))
        << answers.MessageBoxes().front().message;
    EXPECT_EQ(before, GraphDescription(Controller()));
}

TEST_F(ImageEffectsSample, OpenedWithoutItsImagesItNamesEachMissingFileOnceAndRunsOn)
{
    CreatePanel();
    const std::wstring path = m_Files.Write("ImageEffects.xml", PanelTest::ReadFile(SamplePath(EffectsSample)));
    UseFileTool(DivededavPanel::ID_LOAD, wxString(path));
    ASSERT_EQ(2u, Configuration().GetRenderWindows().size());
    int idles = 0;
    UlvoTest::WaitFor([&] { return ++idles > 30; });

    const std::string folder = m_Files.Root().lexically_normal().string();
    const std::multiset<std::string> expected = {
        "OpenGL.Texture.LoadFromFile: Could not find file \"effects.tga\" in \"" + folder + "\"\n",
        "OpenGL.Texture.LoadFromFile: Could not find file \"effects.dds\" in \"" + folder + "\"\n"};
    const std::vector<std::string> rows = ErrorRowsFrom(0);
    EXPECT_EQ(expected, std::multiset<std::string>(rows.begin(), rows.end()));
    EXPECT_FALSE(Controller().IsExecutionStopped());
}
