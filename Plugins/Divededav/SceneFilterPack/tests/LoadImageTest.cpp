// "Image.Load": the staged sample texture through the staged TGA reader, keeping the held image
// when a load yields none, flagging only while an image is held, the pane and the round trip.
#include "Plugins/Divededav/SceneFilterPack/tests/support/SceneFilterPackTestSupport.h"

namespace
{
using namespace SceneFilterPackTest;
using Ulvo::GFX::ImageData;

// A 1 by 1 uncompressed 24-bit TGA of the colour.
std::string OnePixelTga(unsigned char r, unsigned char g, unsigned char b)
{
    // The length 18 is given explicitly, since a string built from the literal alone would end at
    // its first zero byte. The pixel follows as blue, green, red, which makes 21 bytes in all.
    return std::string("\0\0\2\0\0\0\0\0\0\0\0\0\1\0\1\0\x18\0", 18) + char(b) + char(g) + char(r);
}

// The bytes of one pixel of a 24-bit TGA as the reader keeps them: blue, green, red.
std::vector<uint8_t> Bgr(uint8_t r, uint8_t g, uint8_t b)
{
    return {b, g, r};
}

class LoadImage : public OneFilterTest<ImageProbe>
{
protected:
    // Names the filter type and its output for the base fixture, whose pane, probe and Last() the
    // tests use.
    LoadImage() : OneFilterTest("Image.Load", "Image", "Image") {}

    // The user picks the file in the pane.
    void Pick(const std::wstring& name) { m_pPane->Set<std::wstring>("File name", name); }
};

TEST_F(LoadImage, LoadsTheSampleTextureThroughTheStagedReaderOnceAfterEachChange)
{
    Pick(SampleContentDirectory() + L"cube.tga");
    const ImageProbe::Seen* seen = RunTwiceNewOnlyInTheFirst(*m_pProbe);
    ASSERT_NE(nullptr, seen);

    // An 8 by 8 checker of 4-pixel cells, rows from the bottom, orange in the bottom-left cell.
    const ImageData& image = seen->m_Value;
    // These checks stop the test on a mismatch, because the loop below reads 8 * 8 * 3 = 192 bytes
    // without looking at the size again.
    ASSERT_EQ(8u, image.Width);
    ASSERT_EQ(8u, image.Height);
    ASSERT_EQ(3u, image.BytesPerPixel);
    EXPECT_EQ(Ulvo::GFX::IMAGEFORMAT_RGB8, image.Format);
    EXPECT_EQ(Ulvo::GFX::IMAGECHANNELFORMAT_BGR, image.ChannelFormat);
    ASSERT_EQ(8u * 8u * 3u, image.Data.size());
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x)
        {
            // Integer division gives the cell: pixel (5, 2) lies in cell (1, 0), sum 1, so blue;
            // pixel (5, 6) in cell (1, 1), sum 2, so orange.
            const bool orange = (x / 4 + y / 4) % 2 == 0;
            const std::vector<uint8_t> expected = orange ? Bgr(224, 128, 32) : Bgr(32, 64, 192);
            // Rows are packed without padding: pixel (1, 1) starts at byte (8 + 1) * 3 = 27.
            const auto pixel = image.Data.begin() + (y * 8 + x) * 3;
            EXPECT_EQ(expected, std::vector<uint8_t>(pixel, pixel + 3)) << x << ", " << y;
        }
}

TEST_F(LoadImage, ALoadThatYieldsNoImageKeepsTheHeldOne)
{
    Pick(m_Scratch.Write("red.tga", OnePixelTga(255, 0, 0)));
    Run();
    const ImageData* red = Last().m_pData;
    ASSERT_NE(nullptr, red);

    // A folder with a fitting extension: the path exists, but there is no file to read.
    std::filesystem::create_directory(Ulvo::Platform::PathFromWide(m_Scratch.Path("folder.tga")));
    for (const std::wstring& name : {m_Scratch.Path("missing.tga"), m_Scratch.Path("folder.tga"), std::wstring(),
                                     m_Scratch.Write("empty.tga", ""), SampleContentDirectory() + L"cube.obj"})
    {
        SCOPED_TRACE(Ulvo::WStringToString(name));
        Pick(name);
        Run();
        // Both address and bytes are compared, so the held image may be neither replaced nor
        // overwritten by a failed load.
        EXPECT_EQ(red, Last().m_pData);
        EXPECT_EQ(Bgr(255, 0, 0), Last().m_Value.Data);
    }

    // After the failures a good file must still get through and replace the red image.
    Pick(m_Scratch.Write("blue.tga", OnePixelTga(0, 0, 255)));
    Run();
    EXPECT_TRUE(Last().m_bValid);
    EXPECT_EQ(Bgr(0, 0, 255), Last().m_Value.Data);
}

// Uses the same kinds of name as the test above, but with no earlier image to fall back on, so the
// output has neither data nor a flag.
TEST_F(LoadImage, WithoutAnImageTheOutputIsNeverFlagged)
{
    for (const std::wstring& name : {std::wstring(), m_Scratch.Path("missing.tga"), m_Scratch.Write("empty.tga", ""),
                                     SampleContentDirectory() + L"cube.obj"})
    {
        SCOPED_TRACE(Ulvo::WStringToString(name));
        Pick(name);
        Run();
        EXPECT_EQ(nullptr, Last().m_pData);
        EXPECT_FALSE(Last().m_bValid);
    }
}

TEST_F(LoadImage, AReaderErrorPassesOnKeepsTheImageAndTheNextRunTriesAgain)
{
    Pick(m_Scratch.Write("red.tga", OnePixelTga(255, 0, 0)));
    Run();
    const ImageData* red = Last().m_pData;
    // The file consists of the 18 header bytes alone, with no pixel data behind them.
    const std::wstring broken = m_Scratch.Write("broken.tga", std::string("\0\0\2\0\0\0\0\0\0\0\0\0\4\0\4\0\x18\0", 18));
    Pick(broken);
    EXPECT_EQ("Failed to load tga image. The file ends before the data its header announces!",
              UlvoTest::ErrorText<std::exception>([this] { Run(); }));
    // Asks the port itself, as the probe may not have been reached in the run that threw.
    EXPECT_EQ(red, DataAt<ImageData>(*m_pFilter, "Image"));

    // The content changes under the same name and nothing is picked again. The next run loads it
    // only if the failed attempt did not count as done.
    m_Scratch.Write("broken.tga", OnePixelTga(0, 255, 0));
    Run();
    EXPECT_TRUE(Last().m_bValid);
    EXPECT_EQ(Bgr(0, 255, 0), Last().m_Value.Data);
}

TEST_F(LoadImage, ThePaneOffersTheStagedImageReaders)
{
    EXPECT_EQ(std::vector<std::string>{"File name"}, m_pPane->Labels());
    EXPECT_EQ("AddFile", m_pPane->Row("File name").m_sKind);
    // The pattern lists the extensions of the readers staged for the tests, so staging another
    // image reader changes this text.
    EXPECT_EQ(L"*.dds;*.tga", m_pPane->Row("File name").m_sWideText);
}

TEST_F(LoadImage, TheFileNameSurvivesSaveAndLoadAndTheLoadedFilterLoadsAtItsFirstRun)
{
    const std::wstring red = m_Scratch.Write("red.tga", OnePixelTga(255, 0, 0));
    Pick(red);
    Run();
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"hImageOut", "FileName"}), SavedKeys(document, "Image.Load"));

    std::shared_ptr<Filter> loaded = FilterOfType("Image.Load");
    EXPECT_EQ(red, PaneOf(*loaded)->Bound<std::wstring>("File name"));
    // No name is picked here: the first run has to load from the restored name by itself, and
    // red.tga must still be in the scratch folder.
    const ImageProbe::Seen* seen = RunTwiceNewOnlyInTheFirst(*LoadedProbeOn<ImageProbe>(*loaded, "Image"));
    ASSERT_NE(nullptr, seen);
    EXPECT_EQ(Bgr(255, 0, 0), seen->m_Value.Data);
}
} // namespace
