// Shared fixture of the essential filters' tests: the staged plug-in in a core with sources and
// probes of every value type its filters take or hand on.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "support/PluginTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace EssentialFiltersTest
{
using Vec3s = std::vector<Ulvo::VectorT<float, 3>>;
using Vec4s = std::vector<Ulvo::VectorT<float, 4>>;

// Sources "Test.Source.<Kind>" and probes "Test.Probe.<Kind>" for Float, Double, Int, UInt,
// String, WString, VecOfFloat, VecOfVec3f and VecOfVec4f.
class EssentialFiltersGraphTest : public UlvoTest::PluginGraphTest
{
protected:
    EssentialFiltersGraphTest() : PluginGraphTest(L"EssentialFilters") {}

    void SetUp() override
    {
        PluginGraphTest::SetUp();
        RegisterKind<float>("Float");
        RegisterKind<double>("Double");
        RegisterKind<int>("Int");
        RegisterKind<unsigned int>("UInt");
        RegisterKind<std::string>("String");
        RegisterKind<std::wstring>("WString");
        RegisterKind<std::vector<float>>("VecOfFloat");
        RegisterKind<Vec3s>("VecOfVec3f");
        RegisterKind<Vec4s>("VecOfVec4f");
    }

    // A source of the kind connected to the filter's input of that name. A new edge makes the
    // input read as new in the first run; that is forgotten, so the source's flag decides.
    template <typename T>
    std::shared_ptr<UlvoTest::SourceFilterT<T>> SourceInto(const Ulvo::DiveDedav::Filter& filter,
                                                           const std::string& input, const std::string& kind)
    {
        auto source = Add<UlvoTest::SourceFilterT<T>>("Test.Source." + kind);
        Connect(*source, "Out", filter, input);
        UlvoTest::FindPort(filter, input, false)->SetValid(false);
        return source;
    }

    // A probe of the kind on the filter's output of that name.
    template <typename T>
    std::shared_ptr<UlvoTest::ProbeFilterT<T>> Probe(const Ulvo::DiveDedav::Filter& filter, const std::string& output,
                                                     const std::string& kind)
    {
        return ProbeOn<UlvoTest::ProbeFilterT<T>>(filter, output, kind);
    }

private:
    template <typename T>
    void RegisterKind(const std::string& kind)
    {
        Registry().RegisterFilter("Test.Source." + kind, UlvoTest::FactoryOf<UlvoTest::SourceFilterT<T>>());
        Registry().RegisterFilter("Test.Probe." + kind, UlvoTest::FactoryOf<UlvoTest::ProbeFilterT<T>>());
    }
};
} // namespace EssentialFiltersTest
