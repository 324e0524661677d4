// The essential filters plug-in's entry: its description record, its debug log and the
// registration of its eighteen filter names by name and factory.
#include "EssentialFilters.h"

#include "FilterConstValueT.h"
#include "FilterDeltaTime.h"
#include "FilterFilename.h"
#include "FilterLogValueT.h"
#include "FilterMakeVecOfVecT.h"
#include "FilterSystemTime.h"
#include "FilterToStringT.h"

#include "Singleton/DependentSingleton.h"
#include "DiveDedav/FilterRegistrar.h"

#include <string>

namespace EssentialFilters
{
namespace
{
using Ulvo::DiveDedav::FilterRegistry;

// The registry's entry for the name holds only the factory: no description, source or tags.
template <typename F>
void RegisterAs(FilterRegistry& registry, const std::string& name)
{
    registry.RegisterFilter(name, Ulvo::DiveDedav::MakeFilterFactory<F>());
}
} // namespace

Ulvo::DebugLog& GetDebugLog()
{
    // Built on first use, so that the library's static initialisers may already write to it.
    static Ulvo::DebugLog s_DebugLog;
    return s_DebugLog;
}

void RegisterLogFilters(FilterRegistry& registry)
{
    RegisterAs<FilterLogValueT<float>>(registry, "Float.Log");
    RegisterAs<FilterLogValueT<std::string>>(registry, "std::string.Log");
    RegisterAs<FilterLogValueT<std::wstring>>(registry, "std::wstring.Log");
    RegisterAs<FilterLogValueT<int>>(registry, "Int.Log");
    RegisterAs<FilterLogValueT<unsigned int>>(registry, "UInt.Log");
    RegisterAs<FilterLogValueT<double>>(registry, "Double.Log");
    RegisterAs<FilterLogValueT<std::string>>(registry, "String.Log");
}

void RegisterConstFilters(FilterRegistry& registry)
{
    RegisterAs<FilterConstValueT<std::string>>(registry, "String.Const");
    RegisterAs<FilterConstValueT<std::wstring>>(registry, "WString.Const");
    RegisterAs<FilterConstValueT<std::wstring>>(registry, "UlvoString.Const");
}

void RegisterToStringFilters(FilterRegistry& registry)
{
    RegisterAs<FilterToStringT<float>>(registry, "Float.ToString");
    RegisterAs<FilterToStringT<double>>(registry, "Double.ToString");
    RegisterAs<FilterToStringT<int>>(registry, "Int.ToString");
}

void RegisterAllFilters(Ulvo::Core& core)
{
    FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);
    RegisterLogFilters(registry);
    RegisterConstFilters(registry);
    RegisterToStringFilters(registry);
    RegisterAs<FilterSystemTime>(registry, "Time.CurrentSystemTime");
    RegisterAs<FilterDeltaTime>(registry, "Time.DeltaTime");
    RegisterAs<FilterFilename>(registry, "File.Name");
    RegisterAs<FilterMakeVecOfVecT<Ulvo::VectorT<float, 3>>>(registry, "VecOfVec3f.MakeFromVecOfFloat");
    RegisterAs<FilterMakeVecOfVecT<Ulvo::VectorT<float, 4>>>(registry, "VecOfVec4f.MakeFromVecOfFloat");
}
} // namespace EssentialFilters

ULVO_FILTER_LIBRARY_ENTRY("EssentialFilters",
                          "Adds several general purpose filter to the Divededav Filter registry based on Ulvo Core", 16,
                          {}, EssentialFilters::RegisterAllFilters)
