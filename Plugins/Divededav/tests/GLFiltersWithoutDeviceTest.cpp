// Every rendering filter of the research plug-ins refuses to initialise without an OpenGL device,
// and with a device but without a context, naming what is missing; plain filters of the same
// plug-ins initialise without either.
#include "ResearchPluginStems.h"

#include "support/ErrorText.h"
#include "support/PluginTestSupport.h"

#include "DiveDedav/FilterRegistry.h"
#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/Device.h"
#include "Platform/Utf8.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
using Ulvo::DiveDedav::FilterRegistry;

class GLFiltersWithoutDevice : public UlvoTest::PluginGraphTest, public ::testing::WithParamInterface<std::wstring>
{
protected:
    GLFiltersWithoutDevice() : PluginGraphTest(GetParam()) {}

    // The text Initialize throws for each rendering filter of the plug-in (plain filters are
    // initialised and left out).
    std::map<std::string, std::string> InitialisationErrors()
    {
        std::map<std::string, std::string> errors;
        for (const std::string& name : Registry().GetFilterNames())
        {
            std::shared_ptr<Ulvo::DiveDedav::Filter> filter =
                Registry().CreateFilter(name, FilterRegistry::CreateFlagSkipInitialize);
            if (dynamic_cast<Ulvo::OpenGL::BaseFilter*>(filter.get()))
                errors[name] = UlvoTest::ErrorText<std::runtime_error>([&] { filter->Initialize(); });
            else
                EXPECT_NO_THROW(filter->Initialize()) << name;
        }
        return errors;
    }

    void AddDeviceWithoutContext()
    {
        Ulvo::GFX::DeviceConfiguration& configuration =
            Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core);
        auto* device = new Ulvo::OpenGL::Device(m_Core, "GLDevice", Ulvo::Dictionary());
        device->SetName("GLDevice");
        configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(),
                                Ulvo::GFX::RenderDevicePtr(device, [](Ulvo::GFX::RenderDevice* d) { delete d; }));
    }
};

// The plug-ins without rendering filters, and those with some.
bool IsPlainPlugin(const std::wstring& stem)
{
    return stem == L"ControlFlowFilter" || stem == L"EssentialFilters";
}
bool RendersWithOpenGL(const std::wstring& stem)
{
    return stem == L"TutorialFilterPack" || stem == L"InversePerspective" || stem == L"InversePerspectiveTextured" ||
           stem == L"FilterInversePerspective" || stem == L"FilterFrustumDisplay" ||
           stem == L"StochasticShading" || stem == L"FilterAmbientOcclusion" || stem == L"FilterOcclusionVariant";
}
} // namespace

TEST_P(GLFiltersWithoutDevice, EveryRenderingFilterNamesTheMissingDeviceThenTheMissingContext)
{
    const std::map<std::string, std::string> withoutDevice = InitialisationErrors();
    if (IsPlainPlugin(GetParam()))
    {
        EXPECT_TRUE(withoutDevice.empty());
    }
    if (RendersWithOpenGL(GetParam()))
    {
        EXPECT_FALSE(withoutDevice.empty());
    }
    // What it misses first, then that the configuration has none and where to load one from.
    const std::string where = " (\"Load Configuration\" in the Configuration pane; the samples keep theirs in "
                              "their own files in Content/Samples/ and in Content/Samples/Configurations/).";
    for (const auto& entry : withoutDevice)
        EXPECT_EQ("Missing OpenGL Device. The configuration has no OpenGL device; load one that has one" + where,
                  entry.second)
            << entry.first;

    AddDeviceWithoutContext();
    const std::map<std::string, std::string> withoutContext = InitialisationErrors();
    EXPECT_EQ(withoutDevice.size(), withoutContext.size());
    for (const auto& entry : withoutContext)
        EXPECT_EQ("Missing OpenGL Context. The configuration has no OpenGL context; load one that has one" + where,
                  entry.second)
            << entry.first;
}

INSTANTIATE_TEST_SUITE_P(ResearchPlugins, GLFiltersWithoutDevice, ::testing::ValuesIn(ResearchPlugins::Stems()),
                         [](const ::testing::TestParamInfo<std::wstring>& info) {
                             return Ulvo::Platform::PathFromWide(info.param);
                         });
