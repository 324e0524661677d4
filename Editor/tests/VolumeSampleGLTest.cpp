// The volume sample opened in the editor: the DDS volume loaded as a 3D texture, its width,
// height and depth written by the text renderer under a label, glyph by glyph as computed here
// from the volume file's header and the font.
#include "SampleTestSupport.h"

namespace
{
::testing::Environment* const g_VolumeSampleEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace SampleTest;

const std::wstring VolumeSampleFile = L"Volume.xml";
constexpr int Width = 128;
constexpr int Height = 64;
// The clear colour; the driver may round its halves either way, so the pixels are compared
// within one step.
const Colour VolumeBackground = Stored({0.1, 0.15, 0.3});
const Colour White{1.0, 1.0, 1.0};

// The volume's width, height and depth as its DDS header gives them.
std::vector<std::string> VolumeSize()
{
    const std::vector<std::uint8_t> bytes = ReadBytes(SamplePath(L"volume.dds"));
    if (bytes.size() < 128)
        return {};
    auto u32 = [&bytes](size_t at) {
        return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) | (std::uint32_t(bytes[at + 2]) << 16) |
               (std::uint32_t(bytes[at + 3]) << 24);
    };
    return {std::to_string(u32(16)), std::to_string(u32(12)), std::to_string(u32(24))};
}

// "Volume size:" on the upper line (its cells' lowest row 44), the three numbers on the lower one
// (lowest row 20) from columns 0, 30 and 60; every cell's other pixels show the background.
std::vector<ExpectedPixel> Text()
{
    std::vector<ExpectedPixel> pixels = TextPixels("Volume size:", 0, 44, Height, White, &VolumeBackground);
    const std::vector<std::string> size = VolumeSize();
    for (size_t i = 0; i < size.size(); ++i)
    {
        const std::vector<ExpectedPixel> number = TextPixels(size[i], int(30 * i), 20, Height, White, &VolumeBackground);
        pixels.insert(pixels.end(), number.begin(), number.end());
    }
    // Below the text.
    for (int x = 0; x < Width; x += 16)
        pixels.push_back({x, Height - 2, VolumeBackground});
    return pixels;
}

class VolumeSample : public SampleFixture
{
};
} // namespace

TEST_F(VolumeSample, PrintsTheSizeOfTheVolume)
{
    ASSERT_EQ((std::vector<std::string>{"16", "16", "16"}), VolumeSize());
    OpenSample(VolumeSampleFile);
    ExpectWindowShows(Window("Volume"), Text(), "VolumeSample", 1);
}

TEST_F(VolumeSample, SavedAndOpenedAgainItIsTheSameGraphShowingTheSamePixels)
{
    OpenSample(VolumeSampleFile);
    ExpectWindowShows(Window("Volume"), Text(), "", 1);
    SaveAndOpenAgain("Volume.xml");
    ExpectWindowShows(Window("Volume"), Text(), "VolumeSampleReopened", 1);
}

TEST_F(VolumeSample, ClosingTheWindowWhileTheGraphRunsLeavesTheEditorRunningAndTheSampleOpensAgain)
{
    OpenSample(VolumeSampleFile);
    ExpectWindowShows(Window("Volume"), Text(), "", 1);
    CloseWindowWhileRunning("Volume", VolumeSampleFile);
    ExpectWindowShows(Window("Volume"), Text(), "", 1);
}
