// The math plug-in's entry: its description record and the registration of every math filter by
// name and factory, family by family.
#include "BinaryOperatorFilters.h"
#include "ColorFilters.h"
#include "ConstantAndCopyFilters.h"
#include "ConvertValueFilters.h"
#include "MakeVectorFilters.h"
#include "ProjectionMatrixFilters.h"
#include "RandomSequenceFilters.h"
#include "RandomVectorFilters.h"
#include "TransformMatrixFilters.h"
#include "UnaryOperatorFilters.h"
#include "ValueTraits.h"

#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/FilterRegistry.h"

#include <string>

namespace MathFilterPack
{
using Ulvo::DiveDedav::FilterRegistry;

// Registers the class F under the name, with an empty description, source file and tag list.
// Each registered name is a class of its own, so a blueprint's type names exactly one class.
template <typename F>
void RegisterAs(FilterRegistry& registry, const std::string& name)
{
    // The name is the only link between a stored filter type and F, so changing a prefix or suffix
    // in any caller below changes which blueprints still find their class.
    registry.RegisterFilter(name, Ulvo::DiveDedav::MakeFilterFactory<F>());
}

// Scalars get this pair through RegisterArithmeticFilters and vectors through
// RegisterVectorTypeFilters. A new value type needs a ValueTraits row with Initial() as well as
// AddValueWidget and SerializeValue support, since the constant filter is built from them.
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
    // The label is a template argument, which has to be an array with linkage such as sz_plus; a
    // string literal in its place does not compile. For int, INT_MAX + 1 wraps to INT_MIN; for
    // unsigned int, 0 - 1 in ".Minus" gives 4294967295.
    RegisterAs<ArithmeticOperator<T, sz_plus, applyPlus>>(registry, prefix + ".Plus");
    RegisterAs<ArithmeticOperator<T, sz_minus, applyMinus>>(registry, prefix + ".Minus");
    // Integers truncate toward zero, so -7 / 2 gives -3. A zero divisor throws out of Execute
    // before SetData is reached, so the previous result stays in the filter.
    RegisterAs<ArithmeticOperator<T, sz_divides, applyDivides>>(registry, prefix + ".Divides");
    RegisterAs<ArithmeticOperator<T, sz_multiplies, applyMultiplies>>(registry, prefix + ".Multiplies");
    // With NaN the order of the operands matters: Max(NaN, 1) gives 1, but Max(1, NaN) gives NaN,
    // because the failed comparison selects B. ".Min" behaves the same way.
    RegisterAs<ArithmeticOperator<T, sz_max, applyMax>>(registry, prefix + ".Max");
    RegisterAs<ArithmeticOperator<T, sz_min, applyMin>>(registry, prefix + ".Min");
    // Unary instances take two labels, the input's and the output's, where binary ones take only
    // the output's because their inputs are fixed as "A" and "B".
    RegisterAs<UnaryOperator<T, sz_A, sz_squared, square>>(registry, prefix + ".Squared");
    RegisterAs<UnaryOperator<T, sz_A, sz_cubed, cube>>(registry, prefix + ".Cubed");
}

// The scalar types int, float, double and unsigned int.
template <typename T>
void RegisterCompareFilters(FilterRegistry& registry, const std::string& prefix)
{
    // The output port carries bool, not T. With a NaN operand all of these give false except
    // ".NotEqualTo", so ".LessEqual" is not the negation of ".Greater" for float and double.
    RegisterAs<ComparisonOperator<T, sz_less, std::less>>(registry, prefix + ".Less");
    RegisterAs<ComparisonOperator<T, sz_greater, std::greater>>(registry, prefix + ".Greater");
    RegisterAs<ComparisonOperator<T, sz_less_equal, std::less_equal>>(registry, prefix + ".LessEqual");
    RegisterAs<ComparisonOperator<T, sz_greater_equal, std::greater_equal>>(registry, prefix + ".GreaterEqual");
    // Equality is exact, without a tolerance: in double, 0.1 + 0.2 compared with 0.3 gives false.
    RegisterAs<ComparisonOperator<T, sz_equalto, std::equal_to>>(registry, prefix + ".EqualTo");
    RegisterAs<ComparisonOperator<T, sz_not_equalto, std::not_equal_to>>(registry, prefix + ".NotEqualTo");
}

// int and unsigned int.
template <typename T>
void RegisterLogicFilters(FilterRegistry& registry, const std::string& prefix)
{
    // ArithmeticOperator keeps the output port in T, so the bool result is stored as 0 or 1. The
    // operation is logical, not bitwise: 2 AND 4 gives 1, where a bitwise and would give 0.
    RegisterAs<ArithmeticOperator<T, sz_and, std::logical_and>>(registry, prefix + ".LogicalAnd");
    RegisterAs<ArithmeticOperator<T, sz_or, std::logical_or>>(registry, prefix + ".LogicalOr");
}

// float and double.
template <typename T>
void RegisterTrigonometricFilters(FilterRegistry& registry, const std::string& prefix)
{
    RegisterAs<UnaryOperator<T, sz_A, sz_cos, applyCos>>(registry, prefix + ".Cos");
    RegisterAs<UnaryOperator<T, sz_A, sz_acos, applyACos>>(registry, prefix + ".ACos");
    RegisterAs<UnaryOperator<T, sz_A, sz_sin, applySin>>(registry, prefix + ".Sin");
    RegisterAs<UnaryOperator<T, sz_A, sz_asin, applyASin>>(registry, prefix + ".ASin");
    RegisterAs<UnaryOperator<T, sz_A, sz_tan, applyTan>>(registry, prefix + ".Tan");
    RegisterAs<UnaryOperator<T, sz_A, sz_atan, applyATan>>(registry, prefix + ".ATan");
    // Two operands make this a binary instance. A is the y coordinate and B the x coordinate: A =
    // 1, B = 0 gives about 1.5708, a quarter turn.
    RegisterAs<ArithmeticOperator<T, sz_atan2, applyATan2>>(registry, prefix + ".ATan2");
}

// float and double.
template <typename T>
void RegisterAngleFilters(FilterRegistry& registry, const std::string& prefix)
{
    // The two labels change places between the directions and must stay in step with the
    // operation; a mix-up would compile and only mislabel the ports.
    RegisterAs<UnaryOperator<T, sz_Rad, sz_Degree, applyRadToDegree>>(registry, prefix + ".RadToDegree");
    RegisterAs<UnaryOperator<T, sz_Degree, sz_Rad, applyDegreeToRad>>(registry, prefix + ".DegreeToRad");
}

// The 3 by 3 and the 4 by 4 float matrix.
template <typename M>
void RegisterMultiplyFilter(FilterRegistry& registry, const std::string& prefix)
{
    // The operand order matters: with A moving by 1 along x and B scaling by 2, the point x = 1
    // becomes 2 and then 3; with the operands exchanged it becomes 4.
    RegisterAs<ArithmeticOperator<M, sz_multiplies, applyMultiplies>>(registry, prefix + ".Multiplies");
}

// The template arguments run source, then target, while the name puts the target first.
void RegisterConvertFilters(FilterRegistry& registry)
{
    // Integers beyond 2^24 can lose their last digits: 16777217 becomes 16777216.
    RegisterAs<FilterConvertValueT<int, float>>(registry, "Float.FromInt");
    // -2.7 gives -2, and 3e9, being outside the int range, gives INT_MIN.
    RegisterAs<FilterConvertValueT<float, int>>(registry, "Int.FromFloat");
    RegisterAs<FilterConvertValueT<float, double>>(registry, "Double.FromFloat");
    RegisterAs<FilterConvertValueT<double, float>>(registry, "Float.FromDouble");
}

// Each of the eight vector types.
template <typename V>
void RegisterVectorTypeFilters(FilterRegistry& registry, const std::string& prefix)
{
    RegisterValueFilters<V>(registry, prefix);
    // Overload resolution prefers the VectorT versions of Add and Subtract, so int components wrap
    // separately: (INT_MAX, 0) + (1, 1) gives (INT_MIN, 1).
    RegisterAs<ArithmeticOperator<V, sz_plus, applyPlus>>(registry, prefix + ".Plus");
    RegisterAs<ArithmeticOperator<V, sz_minus, applyMinus>>(registry, prefix + ".Minus");
    // The input type follows from V's element access, so an int vector gets int ports.
    RegisterAs<FilterMakeVecT<V>>(registry, prefix + ".Make");
}

// V appears in no parameter and must be given explicitly; the number of arguments selects the
// overload. The two-argument version has to stay declared above for this call to find it.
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

// These names are literals, so a changed ValueTraits prefix does not carry over to them.
void RegisterRandomFilters(FilterRegistry& registry)
{
    RegisterAs<FilterRandomSequence<float>>(registry, "Float.RandomSeq");
    RegisterAs<FilterRandomSequence<double>>(registry, "Double.RandomSeq");
    RegisterAs<FilterRandomSequence<int>>(registry, "Int.RandomSeq");
    RegisterAs<FilterRandomSequence<unsigned int>>(registry, "UInt.RandomSeq");
    RegisterAs<FilterRandomVecT<Ulvo::Vector2f>>(registry, "Vec2f.RandomSeq");
    RegisterAs<FilterRandomVecT<Ulvo::Vector3f>>(registry, "Vec3f.RandomSeq");
    RegisterAs<FilterRandomVecT<Ulvo::Vector4f>>(registry, "Vec4f.RandomSeq");
}

// The projection, view and transform matrices, under literal names.
void RegisterMatrixFilters(FilterRegistry& registry)
{
    using Ulvo::Matrix33f;
    using Ulvo::Matrix44f;
    RegisterAs<FilterMatrixPerspective<Matrix44f>>(registry, "Matrix44f.Perspective");
    // With both angles at their default of 45 degrees the frustum is square: m[0] and m[5] are
    // both about 2.414.
    RegisterAs<FilterMatrixPerspective2<Matrix44f>>(registry, "Matrix44f.Perspective2");
    RegisterAs<FilterMatrixOrtho<Matrix44f>>(registry, "Matrix44f.Ortho");
    // By default the eye is at (0, 0, -2) and the target at the origin, so the camera's x axis is
    // (-1, 0, 0) and the origin lands at depth -2 in eye space.
    RegisterAs<FilterMatrixLookAt<Matrix44f>>(registry, "Matrix44f.LookAt");
    RegisterAs<FilterMatrixIdentityT<Matrix44f>>(registry, "Matrix44f.Identity");
    RegisterAs<FilterMatrixInvert<Matrix44f>>(registry, "Matrix44f.Invert");
    RegisterAs<FilterMatrixIdentityT<Matrix33f>>(registry, "Matrix33f.Identity");
    RegisterAs<FilterMatrixTranslation<Ulvo::Vector3f>>(registry, "Matrix44f.Translation");
    RegisterAs<FilterMatrixScale<Ulvo::Vector3f>>(registry, "Matrix44f.Scale");
    RegisterAs<FilterMatrixScaleUniform<float>>(registry, "Matrix44f.ScaleUniform");
    // The second argument is the axis index and has to match the letter in the name; the compiler
    // does not check this.
    RegisterAs<FilterMatrixRotation<Matrix44f, 0>>(registry, "Matrix44f.RotateX");
    RegisterAs<FilterMatrixRotation<Matrix44f, 1>>(registry, "Matrix44f.RotateY");
    RegisterAs<FilterMatrixRotation<Matrix44f, 2>>(registry, "Matrix44f.RotateZ");
    // The name starts with Matrix33f although the class is instantiated over Matrix44f, so a
    // prefix taken from the argument would be wrong here.
    RegisterAs<FilterNormalMatrix<Matrix44f>>(registry, "Matrix33f.NormalMatrix");
}

// The init callback's work after the library's static record list (empty: this plug-in registers
// by name). A name registered before (by an earlier call or another plug-in) gets the new record,
// so calling it again leaves the same records.
void RegisterMathFilters(Ulvo::Core& core)
{
    // A later registration replaces an earlier one under the same name, so two groups below that
    // formed the same name would silently leave only the last class.
    FilterRegistry& registry = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core);

    RegisterAs<FilterColorConst>(registry, "Color.Const");
    RegisterAs<FilterMakeColor>(registry, "Color.Make");

    RegisterArithmeticFilters<int>(registry, ValueTraits<int>::Prefix);
    RegisterArithmeticFilters<float>(registry, ValueTraits<float>::Prefix);
    RegisterArithmeticFilters<double>(registry, ValueTraits<double>::Prefix);
    RegisterArithmeticFilters<unsigned int>(registry, ValueTraits<unsigned int>::Prefix);

    RegisterCompareFilters<int>(registry, ValueTraits<int>::Prefix);
    RegisterCompareFilters<float>(registry, ValueTraits<float>::Prefix);
    RegisterCompareFilters<double>(registry, ValueTraits<double>::Prefix);
    RegisterCompareFilters<unsigned int>(registry, ValueTraits<unsigned int>::Prefix);

    RegisterLogicFilters<int>(registry, ValueTraits<int>::Prefix);
    RegisterLogicFilters<unsigned int>(registry, ValueTraits<unsigned int>::Prefix);

    RegisterTrigonometricFilters<float>(registry, ValueTraits<float>::Prefix);
    RegisterTrigonometricFilters<double>(registry, ValueTraits<double>::Prefix);

    RegisterAngleFilters<float>(registry, ValueTraits<float>::Prefix);
    RegisterAngleFilters<double>(registry, ValueTraits<double>::Prefix);

    RegisterMultiplyFilter<Ulvo::Matrix33f>(registry, "Matrix33f");
    RegisterMultiplyFilter<Ulvo::Matrix44f>(registry, "Matrix44f");

    RegisterMatrixFilters(registry);
    RegisterVectorFilters(registry);
    RegisterRandomFilters(registry);

    RegisterConvertFilters(registry);
}
} // namespace MathFilterPack

// The entry stands outside the namespace, hence the qualified callback name.
ULVO_FILTER_LIBRARY_ENTRY("MathFilterPack", "Divededav MathFilterPack", 16, Ulvo::DiveDedav::NoShutdownWork,
                          MathFilterPack::RegisterMathFilters)
