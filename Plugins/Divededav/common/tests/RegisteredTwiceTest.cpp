// "InversePerspective" is registered by the study plug-in and by the layered-perspective
// projection plug-in: with every plug-in staged and loaded as the editor loads them (in file-name
// order, so InversePerspective.so after FilterInversePerspective.so), the name makes the study
// filter, and "InversePerspective.FrustumPlanes" still makes the projection filter.
#include "DiveDedav/FilterRegistry.h"
#include "support/PluginTestSupport.h"
#include "support/StagedCore.h"

#include <gtest/gtest.h>

namespace
{
TEST(RegisteredTwice, TheLaterPluginTakesTheNameAndTheSecondNameReachesTheProjectionFilter)
{
    UlvoTest::StagedCore core;
    auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core.m_Core);
    const struct
    {
        const char* name;
        const char* className;
    } cases[] = {
        {"InversePerspective", "InversePerspective"},
        {"InversePerspective.FrustumPlanes", "InversePerspective::FilterInversePerspective"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Ulvo::DiveDedav::Filter> filter =
            registry.CreateFilter(c.name, Ulvo::DiveDedav::FilterRegistry::CreateFlagSkipInitialize);
        ASSERT_TRUE(filter);
        EXPECT_EQ(c.className, UlvoTest::ClassOf(*filter));
        EXPECT_EQ(c.name, filter->GetTypeName());
    }
}
} // namespace
