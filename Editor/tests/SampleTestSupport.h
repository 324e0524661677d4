// Shared fixture of the sample tests: a staged sample graph opened through the "Flow Graph" pane's
// "Load" tool as a user opens it, its render windows read back pixel by pixel as the X server
// shows them, saved and opened again, and its windows closed while the graph runs.
#pragma once

#include "GFXGraph/tests/PanelTestSupport.h"
#include "support/FileDialogChooser.h"
#include "support/SamplePath.h"
#include "support/WxTestApp.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Port.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Engine/RenderWindow.h"
#include "Plugins/Divededav/GLFilterPack/src/common/TextRendererFont.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"
#include "Platform/X11GL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace SampleTest
{
using UlvoEditor::DiveDedavEditor::BlueprintController;
using UlvoEditor::DiveDedavEditor::DivededavPanel;
using UlvoTest::SamplePath;

// A colour with channels from 0 to 1.
struct Colour
{
    double r = 0.0, g = 0.0, b = 0.0;
};

// What an 8-bit colour channel keeps of a value: a render target or the screen stores it so.
inline double Stored(double value)
{
    return std::round(std::clamp(value, 0.0, 1.0) * 255.0) / 255.0;
}
inline Colour Stored(const Colour& c)
{
    return {Stored(c.r), Stored(c.g), Stored(c.b)};
}

// The largest difference of a channel, in steps of 1/255.
inline int Distance(const Colour& a, unsigned long rgb)
{
    const int shown[3] = {int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)};
    const double want[3] = {a.r, a.g, a.b};
    int worst = 0;
    for (int i = 0; i < 3; ++i)
        worst = std::max(worst, std::abs(shown[i] - int(std::lround(want[i] * 255.0))));
    return worst;
}

inline std::string Text(unsigned long rgb)
{
    char text[16];
    std::snprintf(text, sizeof text, "#%06lx", rgb & 0xFFFFFF);
    return text;
}
inline std::string Text(const Colour& c)
{
    return Text((static_cast<unsigned long>(std::lround(c.r * 255.0)) << 16) |
                (static_cast<unsigned long>(std::lround(c.g * 255.0)) << 8) |
                static_cast<unsigned long>(std::lround(c.b * 255.0)));
}

// A pixel of a render window, counted from its top-left corner, with the colour it should show.
struct ExpectedPixel
{
    int x, y;
    Colour colour;
};

// The pixels of one line that the text renderer writes with its first cell's lower-left corner at
// (left, bottom), counted from the lower-left corner of a window of that height: each cell is
// 10 x 20 pixels, every inked texel of the font's glyph one pixel of the ink; with a background,
// the cells' other pixels show it.
inline std::vector<ExpectedPixel> TextPixels(const std::string& text, int left, int bottom, int windowHeight,
                                             const Colour& ink, const Colour* background = nullptr)
{
    const std::vector<std::uint8_t>& font = DivededavGLFilterPack::TextFont::Image().Data;
    std::vector<ExpectedPixel> pixels;
    for (size_t cell = 0; cell < text.size(); ++cell)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 10; ++x)
            {
                const size_t texel = size_t(y) * 950 + size_t(text[cell] - 32) * 10 + size_t(x);
                const wxPoint at(left + int(cell) * 10 + x, windowHeight - 1 - (bottom + y));
                if (font[3 * texel] == 255)
                    pixels.push_back({at.x, at.y, ink});
                else if (background)
                    pixels.push_back({at.x, at.y, *background});
            }
    return pixels;
}

// The filters with their type, position and ports and the edges between them: what a saved graph
// must give back when it is opened again.
inline std::multiset<std::string> GraphDescription(BlueprintController& controller)
{
    std::multiset<std::string> description;
    std::map<const Ulvo::DiveDedav::Port*, std::string> portNames;
    for (const auto& entry : controller.GetFilterMap())
    {
        const Ulvo::DiveDedav::Filter& filter = *entry.first;
        const wxPoint at = entry.second.first->GetPosition();
        const std::string name = filter.GetTypeName() + "@" + std::to_string(at.x) + "," + std::to_string(at.y);
        std::string line = name + ":";
        for (const auto& port : filter.GetPortHandles())
        {
            line += " " + std::string(port->IsSourcePort() ? ">" : "<") + port->GetName() + "(" +
                    port->GetNameOfClass() + (port->IsOptional() ? ",optional)" : ")");
            portNames[port.operator->()] = name + "." + port->GetName();
        }
        description.insert(line);
    }
    for (const auto& edge : controller.GetBlueprint()->GetEdges())
        description.insert("edge " + portNames[edge->GetSource().operator->()] + " -> " +
                           portNames[edge->GetDestination().operator->()]);
    return description;
}

// A sample of Content/Samples: the stem of its configuration in Content/Samples/Configurations
// (empty where the graph's file holds it) and its graph.
struct SampleRow
{
    const wchar_t* configuration;
    const wchar_t* graph;
};
inline constexpr SampleRow AllSamples[] = {
    {L"", L"ImageEffects.xml"},
    {L"", L"MeshAndCamera.xml"},
    {L"", L"DeferredShading.xml"},
    {L"", L"GenericDeferred.xml"},
    {L"", L"CubeMap.xml"},
    {L"", L"Volume.xml"},
    {L"Checkerboard", L"CheckerboardBlueprint.xml"},
    {L"ControlFlow", L"ControlFlowBlueprint.xml"},
    {L"Tutorials", L"TutorialsBlueprint.xml"},
    {L"ObjectAndBox", L"ObjectAndBoxBlueprint.xml"},
    {L"CanonicalView", L"CanonicalViewBlueprint.xml"},
    {L"Walk", L"WalkBlueprint.xml"},
    {L"PerspectiveStudy", L"PerspectiveStudyRegularBlueprint.xml"},
    {L"PerspectiveStudy", L"PerspectiveStudyInverseBlueprint.xml"},
    {L"PerspectiveStudy", L"PerspectiveStudyInceptionBlueprint.xml"},
    {L"Recording", L"RecordingBlueprint.xml"},
    {L"LayeredTextured", L"LayeredTexturedBlueprint.xml"},
    {L"MultiObject", L"MultiObjectBlueprint.xml"},
    {L"LitLayers", L"LitLayersBlueprint.xml"},
    {L"Stochastic", L"StochasticBlueprint.xml"},
    {L"Occlusion", L"OcclusionBlueprint.xml"},
    {L"ConvolutionOcclusion", L"ConvolutionOcclusionBlueprint.xml"},
};

class SampleFixture : public PanelTest::PaneFixture
{
protected:
    // Opens the staged sample with the "Load" tool, its dialog answered with the file, as a user
    // picks it; the sample's windows are shown and the pane's run has started.
    void OpenSample(const std::wstring& name)
    {
        if (!m_pPanel)
            CreatePanel();
        const int errors = ErrorRows();
        // The file chooser takes the path as it shows it: without "..".
        const std::string path = std::filesystem::path(Ulvo::Platform::PathFromWide(SamplePath(name))).lexically_normal();
        const auto shown = UseFileTool(DivededavPanel::ID_LOAD, wxString::FromUTF8(path));
        ASSERT_EQ(1u, shown.size());
        ASSERT_EQ(errors, ErrorRows()) << ErrorRow(ErrorRows() - 1);
        ASSERT_FALSE(Controller().GetFilterMap().empty());
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        {
            auto* shownWindow = dynamic_cast<Ulvo::RenderWindowWx*>(window);
            ASSERT_NE(nullptr, shownWindow);
            ASSERT_TRUE(UlvoTest::WaitUntilMapped(shownWindow->GetParent()));
        }
    }

    // The sample's render window of that name.
    Ulvo::RenderWindowWx& Window(const std::string& name)
    {
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
            if (window->GetName() == name)
                return dynamic_cast<Ulvo::RenderWindowWx&>(*window);
        throw std::runtime_error("no render window " + name);
    }

    // The colour the X server shows at a pixel of the window (0xRRGGBB), or ~0 when it shows none.
    static unsigned long PixelOf(Ulvo::RenderWindowWx& window, int x, int y)
    {
        unsigned long rgb = 0;
        return Ulvo::Platform::ReadWindowPixel(window.GetWindowHandle(), x, y, rgb) ? rgb : ~0ul;
    }

    // The expected pixels that the window does not show (within the tolerance, in steps of 1/255).
    static std::vector<std::string> WrongPixels(Ulvo::RenderWindowWx& window, const std::vector<ExpectedPixel>& pixels,
                                                int tolerance)
    {
        std::vector<std::string> wrong;
        for (const ExpectedPixel& pixel : pixels)
        {
            const unsigned long shown = PixelOf(window, pixel.x, pixel.y);
            if (shown == ~0ul || Distance(pixel.colour, shown) > tolerance)
                wrong.push_back("(" + std::to_string(pixel.x) + ", " + std::to_string(pixel.y) + ") shows " +
                                Text(shown) + " instead of " + Text(pixel.colour));
        }
        return wrong;
    }

    // Lets the pane run its graph until the window shows the pixels (or the deadline passes), then
    // keeps a screenshot of the whole screen under the name, to be looked at.
    void ExpectWindowShows(Ulvo::RenderWindowWx& window, const std::vector<ExpectedPixel>& pixels,
                           const std::string& screenshot, int tolerance = 2)
    {
        window.GetParent()->Raise();
        UlvoTest::WaitFor([&] { return WrongPixels(window, pixels, tolerance).empty(); });
        for (const std::string& wrong : WrongPixels(window, pixels, tolerance))
        {
            ADD_FAILURE() << window.Ulvo::GFX::RenderWindow::GetName() << ": " << wrong;
        }
        EXPECT_FALSE(Controller().IsExecutionStopped());
        for (int row = 0; row < ErrorRows(); ++row)
            ADD_FAILURE() << "reported: " << ErrorRow(row);
        if (!screenshot.empty())
            KeepScreenshot(screenshot);
    }

    // A screenshot of the whole screen beside the test program (the open dialog has made the
    // sample's directory the current one).
    static void KeepScreenshot(const std::string& name)
    {
        const std::wstring program = Ulvo::Platform::GetProgramPath();
        const std::string directory = Ulvo::Platform::PathFromWide(program.substr(0, program.find_last_of(L'/') + 1));
        EXPECT_TRUE(UlvoTest::TakeScreenshot(directory + name).IsOk());
    }

    // Saves the open graph with its configuration through "Save As" into the scratch directory,
    // beside copies of the sample images (a sample names them relative to its own directory),
    // closes everything and opens the saved file as a user does; the graph must come back the same
    // (filters, their ports and positions, edges).
    void SaveAndOpenAgain(const std::string& fileName)
    {
        const std::multiset<std::string> before = GraphDescription(Controller());
        for (const auto& entry : std::filesystem::directory_iterator(Ulvo::Platform::PathFromWide(SamplePath(L""))))
            if (entry.is_regular_file() && entry.path().extension() != ".xml")
                std::filesystem::copy_file(entry.path(), m_Files.Root() / entry.path().filename());
        const std::wstring path = m_Files.Path(fileName);
        UseFileTool(DivededavPanel::ID_SAVE_AS, wxString(path));
        ASSERT_EQ(path, Panel().GetFileName().ToStdWstring());
        CloseGraphAndConfiguration();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        ASSERT_TRUE(Configuration().GetRenderWindows().empty());

        const int errors = ErrorRows();
        UseFileTool(DivededavPanel::ID_LOAD, wxString(path));
        ASSERT_EQ(errors, ErrorRows()) << ErrorRow(ErrorRows() - 1);
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
            ASSERT_TRUE(UlvoTest::WaitUntilMapped(dynamic_cast<Ulvo::RenderWindowWx&>(*window).GetParent()));
        EXPECT_EQ(before, GraphDescription(Controller()));
    }

    // Closes the window as its close box does while the pane runs the graph: the editor runs on
    // (the run is not stopped, nothing is reported), and the sample opened again shows its window.
    void CloseWindowWhileRunning(const std::string& name, const std::wstring& sample)
    {
        const int errors = ErrorRows();
        Window(name).GetParent()->Close(true);
        ASSERT_TRUE(UlvoTest::WaitFor([&] {
            for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
                if (window->GetName() == name)
                    return false;
            return true;
        }));
        // A few runs of the graph without the window.
        int idles = 0;
        UlvoTest::WaitFor([&] { return ++idles > 20; });
        EXPECT_EQ(errors, ErrorRows()) << ErrorRow(ErrorRows() - 1);
        EXPECT_FALSE(Controller().IsExecutionStopped());
        CloseGraphAndConfiguration();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        OpenSample(sample);
    }
};

// An uncompressed 24-bit TGA with its origin at the bottom left, read as a test reads the file
// independently of the engine's reader: texel(x, y) counted from the bottom.
struct Picture
{
    int width = 0, height = 0;
    std::vector<Colour> texels;
    Colour At(int x, int y) const { return texels[size_t(y) * size_t(width) + size_t(x)]; }
};

inline std::vector<std::uint8_t> ReadBytes(const std::wstring& path)
{
    const std::string text = PanelTest::ReadFile(path);
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

inline Picture ReadTga24(const std::wstring& path)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    Picture picture;
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 24)
        return picture;
    picture.width = bytes[12] | (bytes[13] << 8);
    picture.height = bytes[14] | (bytes[15] << 8);
    if (bytes.size() < 18 + size_t(picture.width) * size_t(picture.height) * 3)
        return Picture();
    for (size_t i = 0; i < size_t(picture.width) * size_t(picture.height); ++i)
        picture.texels.push_back({bytes[18 + 3 * i + 2] / 255.0, bytes[18 + 3 * i + 1] / 255.0, bytes[18 + 3 * i] / 255.0});
    return picture;
}

// An uncompressed 32-bit DDS image (blue, green, red, alpha; rows stored from the top).
inline Picture ReadDds32(const std::wstring& path)
{
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    auto u32 = [&bytes](size_t at) {
        return std::uint32_t(bytes[at]) | (std::uint32_t(bytes[at + 1]) << 8) | (std::uint32_t(bytes[at + 2]) << 16) |
               (std::uint32_t(bytes[at + 3]) << 24);
    };
    Picture picture;
    if (bytes.size() < 128 || u32(88) != 32)
        return picture;
    picture.height = int(u32(12));
    picture.width = int(u32(16));
    if (bytes.size() < 128 + size_t(picture.width) * size_t(picture.height) * 4)
        return Picture();
    picture.texels.resize(size_t(picture.width) * size_t(picture.height));
    for (int row = 0; row < picture.height; ++row)
        for (int x = 0; x < picture.width; ++x)
        {
            const size_t at = 128 + (size_t(row) * size_t(picture.width) + size_t(x)) * 4;
            picture.texels[size_t(picture.height - 1 - row) * size_t(picture.width) + size_t(x)] = {
                bytes[at + 2] / 255.0, bytes[at + 1] / 255.0, bytes[at] / 255.0};
        }
    return picture;
}
} // namespace SampleTest
