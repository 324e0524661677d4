// The math plug-in's entry: its description record and the registration of every math filter by
// name and factory, family by family.
#include "ColorFilters.h"
#include "ConstantAndCopyFilters.h"
#include "ProjectionMatrixFilters.h"
#include "TransformMatrixFilters.h"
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

// The projection, view and transform matrices, under literal names.
void RegisterMatrixFilters(FilterRegistry& registry)
{
    using Ulvo::Matrix33f;
    using Ulvo::Matrix44f;
    RegisterAs<FilterMatrixPerspective<Matrix44f>>(registry, "Matrix44f.Perspective");
    RegisterAs<FilterMatrixPerspective2<Matrix44f>>(registry, "Matrix44f.Perspective2");
    RegisterAs<FilterMatrixOrtho<Matrix44f>>(registry, "Matrix44f.Ortho");
    RegisterAs<FilterMatrixLookAt<Matrix44f>>(registry, "Matrix44f.LookAt");
    RegisterAs<FilterMatrixIdentityT<Matrix44f>>(registry, "Matrix44f.Identity");
    RegisterAs<FilterMatrixInvert<Matrix44f>>(registry, "Matrix44f.Invert");
    RegisterAs<FilterMatrixIdentityT<Matrix33f>>(registry, "Matrix33f.Identity");
    RegisterAs<FilterMatrixTranslation<Ulvo::Vector3f>>(registry, "Matrix44f.Translation");
    RegisterAs<FilterMatrixScale<Ulvo::Vector3f>>(registry, "Matrix44f.Scale");
    RegisterAs<FilterMatrixScaleUniform<float>>(registry, "Matrix44f.ScaleUniform");
    RegisterAs<FilterMatrixRotation<Matrix44f, 0>>(registry, "Matrix44f.RotateX");
    RegisterAs<FilterMatrixRotation<Matrix44f, 1>>(registry, "Matrix44f.RotateY");
    RegisterAs<FilterMatrixRotation<Matrix44f, 2>>(registry, "Matrix44f.RotateZ");
    RegisterAs<FilterNormalMatrix<Matrix44f>>(registry, "Matrix33f.NormalMatrix");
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

    RegisterMatrixFilters(registry);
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
