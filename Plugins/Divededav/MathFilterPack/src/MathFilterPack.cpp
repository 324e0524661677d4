// The math plug-in's entry: its description record and the registration of every math filter by
// name and factory, family by family.
#include "ColorFilters.h"
#include "ConstantAndCopyFilters.h"
#include "ValueTraits.h"

#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/PluginDescription.h"

#include <string>

namespace MathFilterPack
{
using Ulvo::DiveDedav::FilterRegistry;

// Registers the class F under the name, with an empty description, source file and tag list.
// Each registered name is a class of its own, so a blueprint's type names exactly one class.
template <typename F>
void RegisterAs(FilterRegistry& registry, const std::string& name)
{
    registry.RegisterFilter(name, Ulvo::DiveDedav::MakeFilterFactory<F>());
}

template <typename T>
void RegisterValueFilters(FilterRegistry& registry, const std::string& prefix)
{
    RegisterAs<FilterCopyValueT<T>>(registry, prefix + ".Copy");
    RegisterAs<FilterConstValueT<T>>(registry, prefix + ".Const");
}

// The scalar types int, float, double and unsigned int.
template <typename T>
void RegisterArithmeticFilters(FilterRegistry& registry, const std::string& prefix)
{
    RegisterValueFilters<T>(registry, prefix);
}

// Each of the eight vector types.
template <typename V>
void RegisterVectorTypeFilters(FilterRegistry& registry, const std::string& prefix)
{
    RegisterValueFilters<V>(registry, prefix);
}

template <typename V>
void RegisterVectorTypeFilters(FilterRegistry& registry)
{
    RegisterVectorTypeFilters<V>(registry, ValueTraits<V>::Prefix);
}

void RegisterVectorFilters(FilterRegistry& registry)
{
    RegisterVectorTypeFilters<Ulvo::Vector2f>(registry);
    RegisterVectorTypeFilters<Ulvo::Vector3f>(registry);
    RegisterVectorTypeFilters<Ulvo::Vector4f>(registry);
    RegisterVectorTypeFilters<Ulvo::Vector2d>(registry);
    RegisterVectorTypeFilters<Ulvo::Vector3d>(registry);
    RegisterVectorTypeFilters<Ulvo::Vector4d>(registry);
    RegisterVectorTypeFilters<Ulvo::Vector2i>(registry);
    RegisterVectorTypeFilters<Ulvo::Vector3i>(registry);
}

// The init callback. A name registered before (by an earlier call or another plug-in) gets the
// new record, so calling it again leaves the same records.
void RegisterMathFilters(Ulvo::Core& core)
{
    FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);
    // The library's static record list; this plug-in registers by name instead, so it is empty.
    Ulvo::DiveDedav::RegisterLibraryFilters(core);

    RegisterAs<FilterColorConst>(registry, "Color.Const");
    RegisterAs<FilterMakeColor>(registry, "Color.Make");

    RegisterArithmeticFilters<int>(registry, ValueTraits<int>::Prefix);
    RegisterArithmeticFilters<float>(registry, ValueTraits<float>::Prefix);
    RegisterArithmeticFilters<double>(registry, ValueTraits<double>::Prefix);
    RegisterArithmeticFilters<unsigned int>(registry, ValueTraits<unsigned int>::Prefix);

    RegisterVectorFilters(registry);
}

namespace
{
Ulvo::PluginDescription g_Description{"MathFilterPack",
                                      16,
                                      "Divededav MathFilterPack",
                                      RegisterMathFilters,
                                      {},
                                      [] {},
                                      0};
} // namespace
} // namespace MathFilterPack

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &MathFilterPack::g_Description;
}
