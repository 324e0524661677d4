// A sample's configuration and blueprint, loaded and run as the editor loads and runs them, with
// every context made through EGL and every render window a framebuffer: without DISPLAY and without
// any X server, on the device platform and on the surfaceless one, the window shows what the CPU
// computes.
#include "support/FlowGraphTestSupport.h"
#include "support/SamplePath.h"
#include "support/HeadlessCore.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/SaveInfo.h"
#include "Engine/FramebufferRenderWindow.h"
#include "Platform/Utf8.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using Ulvo::GFX::FramebufferRenderWindow;
using Ulvo::Platform::EGLPlatformChoice;

struct Case
{
    EGLPlatformChoice platform;
    std::optional<Ulvo::VectorT<int, 2>> size; // the size every window is drawn at, else its own
};

std::string CaseName(const ::testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.platform == EGLPlatformChoice::Device ? "DevicePlatform" : "SurfacelessPlatform";
    if (info.param.size)
        name += "At" + std::to_string((*info.param.size)[0]) + "x" + std::to_string((*info.param.size)[1]);
    return name;
}

// The checkerboard sample's window: four by four cells, the lower-left one white, drawn over the
// whole window with nearest sampling. The row counts from the top, as the picture's rows do.
std::vector<std::uint8_t> CheckerboardOnTheCpu(int width, int height)
{
    std::vector<std::uint8_t> rgb;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
        {
            const int y = height - 1 - row;
            const int cellX = (2 * x + 1) * 4 / (2 * width);
            const int cellY = (2 * y + 1) * 4 / (2 * height);
            const std::uint8_t value = (cellX + cellY) % 2 == 0 ? 255 : 0;
            rgb.insert(rgb.end(), {value, value, value});
        }
    return rgb;
}

// Where the picture first differs from the expected pixels: "" when nowhere.
std::string FirstDifference(const std::vector<std::uint8_t>& expected, const Ulvo::GFX::RenderWindowPicture& picture)
{
    if (expected.size() != picture.m_Rgb.size())
        return std::to_string(picture.m_Rgb.size() / 3) + " pixels instead of " + std::to_string(expected.size() / 3);
    for (size_t i = 0; i < expected.size(); i += 3)
        if (!std::equal(expected.begin() + long(i), expected.begin() + long(i) + 3, picture.m_Rgb.begin() + long(i)))
            return "(" + std::to_string(i / 3 % size_t(picture.m_iWidth)) + ", " +
                   std::to_string(i / 3 / size_t(picture.m_iWidth)) + ") from the top left is " +
                   std::to_string(picture.m_Rgb[i]) + " " + std::to_string(picture.m_Rgb[i + 1]) + " " +
                   std::to_string(picture.m_Rgb[i + 2]) + " instead of " + std::to_string(expected[i]) + " " +
                   std::to_string(expected[i + 1]) + " " + std::to_string(expected[i + 2]);
    return "";
}

class SampleConfigurationEGLTest : public ::testing::TestWithParam<Case>
{
protected:
    SampleConfigurationEGLTest() : m_Host(GetParam().platform)
    {
        m_Host.m_Size = GetParam().size;
        Ulvo::DiveDedav::RegisterDefaultPorts(m_Host.m_Core);
    }

    void LoadAndRun(const std::wstring& configuration, const std::wstring& blueprint)
    {
        m_Host.Configuration().LoadFromFile(UlvoTest::SamplePath(configuration));
        TiXmlDocument document;
        ASSERT_TRUE(document.LoadFile(Ulvo::Platform::EncodeUtf8(UlvoTest::SamplePath(blueprint)).c_str()));
        m_Host.m_pBlueprint = std::make_shared<Ulvo::DiveDedav::Blueprint>(
            &Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(m_Host.m_Core), &m_Logger);
        m_Host.m_pBlueprint->CreateGlobalScope();
        Ulvo::DiveDedav::Serialization::SaveInfo loadInfo;
        m_Host.m_pBlueprint->Load(loadInfo, &document);
        ASSERT_TRUE(m_Logger.m_Errors.empty()) << m_Logger.m_Errors.front();
        ASSERT_TRUE(m_Host.m_pBlueprint->Validate(&m_Logger));
        Ulvo::DiveDedav::DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_Host.m_pBlueprint);
        ASSERT_TRUE(m_Logger.m_Errors.empty()) << m_Logger.m_Errors.front();
    }

    UlvoTest::HeadlessCore m_Host;
    FlowGraphTest::RecordingLogger m_Logger;
};

TEST_P(SampleConfigurationEGLTest, TheCheckerboardSampleShowsWhatTheCpuComputes)
{
    ASSERT_EQ(nullptr, std::getenv("DISPLAY"));
    LoadAndRun(L"Configurations/CheckerboardConfiguration.xml", L"CheckerboardBlueprint.xml");
    FramebufferRenderWindow& window = m_Host.Window("Checkerboard");
    const Ulvo::VectorT<int, 2> size = GetParam().size.value_or(Ulvo::VectorT<int, 2>{{64, 64}});
    EXPECT_EQ(size, window.GetRenderWindowDesc().Size);

    window.Redraw();
    const Ulvo::GFX::RenderWindowPicture picture = window.ReadPicture();
    EXPECT_EQ(size[0], picture.m_iWidth);
    EXPECT_EQ(size[1], picture.m_iHeight);
    EXPECT_EQ("", FirstDifference(CheckerboardOnTheCpu(size[0], size[1]), picture));
}

INSTANTIATE_TEST_SUITE_P(Platforms, SampleConfigurationEGLTest,
                         ::testing::Values(Case{EGLPlatformChoice::Device, std::nullopt},
                                           Case{EGLPlatformChoice::Surfaceless, std::nullopt},
                                           Case{EGLPlatformChoice::Surfaceless, Ulvo::VectorT<int, 2>{{40, 24}}}),
                         CaseName);
} // namespace
