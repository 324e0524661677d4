// What the math plug-in registers, as data: the value types with their prefixes and port classes,
// and per family of filters the registered names with their classes and ports. The registry test
// holds the plug-in against the union of the family tables; a new family adds its table here and
// to AllFilterRows.
#pragma once

#include "MathFilterPackTestSupport.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace MathFilterPackTest
{
// One expected port. Most rows give three values and leave the port required; the fourth value,
// true, marks an optional input, as in {"Scalar", Receiving, "Ulvo::FloatPort", true}. New fields
// belong at the end with a default, or the braced rows below would shift their values.
struct PortRow
{
    // A name need not be unique within a filter: the rotation filters have an input and an output
    // both named "Rotation". A search by name therefore has to look at the direction too.
    std::string m_sName;
    PortType m_Direction;
    std::string m_sClass; // the port's class name, "Ulvo::Vector4dPort"
    bool m_bOptional = false;
};

// Rows are plain aggregates filled in the order of these fields. RowOf returns the first row with
// a given name, so a second row of the same name would stay hidden from it.
struct FilterRow
{
    std::string m_sName; // the registered name, also the filter's name and type name
    std::string m_sClass; // the filter's class as the demangler writes it
    // Outputs do not have to come last: the rotation rows list their output before their input.
    std::vector<PortRow> m_Ports; // in creation order
};

// A value type of the per-type families.
struct ValueTypeRow
{
    // Also the key that OperandType searches for. For vectors it is taken apart by position: the
    // fourth character is the number of components and the fifth the element type, so "Vec4f"
    // gives 4 and float.
    std::string m_sPrefix; // "Vec4f"
    std::string m_sType; // as class names show it: "Ulvo::VectorT<float, 4>"
    std::string m_sPortClass; // "Ulvo::Vector4fPort"
    // Not zero throughout: Vec4f starts at (0, 0, 0, 1), while Vec4d starts at (0, 0, 0, 0).
    Value m_Initial; // a new constant's value
    // Whole numbers and 2.5 have an exact binary form, so writing them as decimal text and reading
    // them back loses nothing.
    Value m_Sample; // a value that survives a blueprint file exactly
    // Differs from the initial value and the sample in each row. Some lie at the end of their
    // range, such as 2147483647 for int and 4294967295 for unsigned int.
    Value m_Other; // another one
};

// The twelve types that have a constant and a copy.
inline const std::vector<ValueTypeRow>& ValueTypeRows()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The literals' suffixes matter: 0, 0u, 0.0f and 0.0 are four different types and decide what
    // a Value holds. The lowest int is written as -2147483647 - 1 because 2147483648 alone does
    // not fit an int.
    static const std::vector<ValueTypeRow> rows = {
        {"Int", "int", "Ulvo::IntPort", 0, -7, 2147483647},
        {"UInt", "unsigned int", "Ulvo::UnsignedIntPort", 0u, 7u, 4294967295u},
        {"Float", "float", "Ulvo::FloatPort", 0.0f, 2.5f, -0.125f},
        {"Double", "double", "Ulvo::DoublePort", 0.0, -2.5, 1e+300},
        {"Vec2f", "Ulvo::VectorT<float, 2>", "Ulvo::Vector2fPort", Vec<float, 2>(0, 0), Vec<float, 2>(1, -2),
         Vec<float, 2>(0.5, 3)},
        {"Vec3f", "Ulvo::VectorT<float, 3>", "Ulvo::Vector3fPort", Vec<float, 3>(0, 0, 0), Vec<float, 3>(1, -2, 3),
         Vec<float, 3>(0.5, 0.25, 8)},
        {"Vec4f", "Ulvo::VectorT<float, 4>", "Ulvo::Vector4fPort", Vec<float, 4>(0, 0, 0, 1),
         Vec<float, 4>(1, -2, 3, -4), Vec<float, 4>(0.5, 0.25, 8, 0)},
        {"Vec2d", "Ulvo::VectorT<double, 2>", "Ulvo::Vector2dPort", Vec<double, 2>(0, 0), Vec<double, 2>(1, -2),
         Vec<double, 2>(0.5, 3)},
        {"Vec3d", "Ulvo::VectorT<double, 3>", "Ulvo::Vector3dPort", Vec<double, 3>(0, 0, 0),
         Vec<double, 3>(1, -2, 3), Vec<double, 3>(0.5, 0.25, 8)},
        {"Vec4d", "Ulvo::VectorT<double, 4>", "Ulvo::Vector4dPort", Vec<double, 4>(0, 0, 0, 0),
         Vec<double, 4>(1, -2, 3, -4), Vec<double, 4>(0.5, 0.25, 8, 1)},
        {"Vec2i", "Ulvo::VectorT<int, 2>", "Ulvo::Vector2iPort", Vec<int, 2>(0, 0), Vec<int, 2>(1, -2),
         Vec<int, 2>(-2147483647 - 1, 5)},
        {"Vec3i", "Ulvo::VectorT<int, 3>", "Ulvo::Vector3iPort", Vec<int, 3>(0, 0, 0), Vec<int, 3>(1, -2, 3),
         Vec<int, 3>(7, 0, -9)},
    };
    return rows;
}

// The class name of a template instance as the demangler writes it: "A<B<c, 2> >".
inline std::string Instance(const std::string& templateName, const std::string& argument)
{
    // The space keeps two closing brackets apart: "F" with "int" gives "F<int>", but "F" with
    // "Ulvo::VectorT<float, 2>" gives "F<Ulvo::VectorT<float, 2> >". The argument may be a whole
    // list joined by ", ", since only its last character counts; it must not be empty, because
    // back() needs a character.
    return templateName + "<" + argument + (argument.back() == '>' ? " >" : ">");
}

// These two classes are no templates, so their names stand in full and do not pass through
// Instance. A color is an ordinary three-float vector port.
inline std::vector<FilterRow> ColorFilterRows()
{
    return {
        {"Color.Const", "MathFilterPack::FilterColorConst", {{"Const", Source, "Ulvo::Vector3fPort"}}},
        {"Color.Make",
         "MathFilterPack::FilterMakeColor",
         {{"In0", Receiving, "Ulvo::FloatPort"},
          {"In1", Receiving, "Ulvo::FloatPort"},
          {"In2", Receiving, "Ulvo::FloatPort"},
          {"Color", Source, "Ulvo::Vector3fPort"}}},
    };
}

// Two rows for each value type, the constant before its copy: 24 rows, starting with Int.Const,
// Int.Copy, UInt.Const. A type added to ValueTypeRows gets both without a change here.
inline std::vector<FilterRow> ConstantAndCopyFilterRows()
{
    std::vector<FilterRow> rows;
    for (const ValueTypeRow& type : ValueTypeRows())
    {
        rows.push_back({type.m_sPrefix + ".Const",
                        Instance("MathFilterPack::FilterConstValueT", type.m_sType),
                        {{"Const", Source, type.m_sPortClass}}});
        rows.push_back({type.m_sPrefix + ".Copy",
                        Instance("MathFilterPack::FilterCopyValueT", type.m_sType),
                        {{"In", Receiving, type.m_sPortClass}, {"Copy", Source, type.m_sPortClass}}});
    }
    return rows;
}

// A value type of the operator families, as class names and ports show it.
struct OperandTypeRow
{
    std::string m_sPrefix;
    std::string m_sType;
    std::string m_sPortClass;
};

// Looks among the value types first, then tries the two matrix types. The matrices stay out of
// ValueTypeRows because each entry there also yields a .Const and a .Copy row.
inline OperandTypeRow OperandType(const std::string& prefix)
{
    for (const ValueTypeRow& type : ValueTypeRows())
        if (type.m_sPrefix == prefix)
            return {type.m_sPrefix, type.m_sType, type.m_sPortClass};
    if (prefix == "Matrix33f")
        return {prefix, "Ulvo::MatrixT<float, 3, 3>", "Ulvo::Matrix33fPort"};
    if (prefix == "Matrix44f")
        return {prefix, "Ulvo::MatrixT<float, 4, 4>", "Ulvo::Matrix44fPort"};
    // An unknown prefix, such as a misspelt one in an operation's list, stops the caller here
    // instead of producing a row with an empty type and port class.
    throw std::logic_error("no operand type " + prefix);
}

// An operation of the binary operator family on the prefixes that have it.
struct BinaryOperationRow
{
    std::string m_sSuffix;
    // The class template takes the array itself as an argument, so the class name shows this
    // identifier and not the text. Renaming the array changes the expected class; changing the
    // text changes the expected port name.
    std::string m_sLabelArray; // the output label's array
    std::string m_sLabel; // its text: the output port's name
    std::string m_sOperation; // the operation's class template
    // False for .LogicalAnd and .LogicalOr as well: their output has the operand's type, so
    // Int.LogicalAnd delivers an int.
    bool m_bComparison; // a bool result
    // Each entry must be a prefix that OperandType knows, otherwise building the rows throws.
    std::vector<std::string> m_Prefixes;
};

inline const std::vector<BinaryOperationRow>& BinaryOperationRows()
{
    const std::vector<std::string> scalars = {"Int", "UInt", "Float", "Double"};
    const std::vector<std::string> vectors = {"Vec2f", "Vec3f", "Vec4f", "Vec2d", "Vec3d", "Vec4d", "Vec2i", "Vec3i"};
    // A copy is extended, because other operations below need the scalars without the vectors.
    std::vector<std::string> scalarsAndVectors = scalars;
    scalarsAndVectors.insert(scalarsAndVectors.end(), vectors.begin(), vectors.end());
    // The rows copy the prefix lists when they are first built, so they do not depend on the local
    // vectors after the function returns.
    static const std::vector<BinaryOperationRow> rows = {
        {".Plus", "sz_plus", "A + B", "MathFilterPack::applyPlus", false, scalarsAndVectors},
        {".Minus", "sz_minus", "A - B", "MathFilterPack::applyMinus", false, scalarsAndVectors},
        {".Divides", "sz_divides", "A / B", "MathFilterPack::applyDivides", false, scalars},
        {".Multiplies", "sz_multiplies", "A * B", "MathFilterPack::applyMultiplies", false, {"Int", "UInt", "Float", "Double", "Matrix33f", "Matrix44f"}},
        {".Max", "sz_max", "Max( A, B )", "MathFilterPack::applyMax", false, scalars},
        {".Min", "sz_min", "Min( A, B )", "MathFilterPack::applyMin", false, scalars},
        {".ATan2", "sz_atan2", "atan2( A, B )", "MathFilterPack::applyATan2", false, {"Float", "Double"}},
        {".LogicalAnd", "sz_and", "A AND B", "std::logical_and", false, {"Int", "UInt"}},
        {".LogicalOr", "sz_or", "A OR B", "std::logical_or", false, {"Int", "UInt"}},
        {".Less", "sz_less", "A < B", "std::less", true, scalars},
        {".Greater", "sz_greater", "A > B", "std::greater", true, scalars},
        {".LessEqual", "sz_less_equal", "A <= B", "std::less_equal", true, scalars},
        {".GreaterEqual", "sz_greater_equal", "A >= B", "std::greater_equal", true, scalars},
        {".EqualTo", "sz_equalto", "A == B", "std::equal_to", true, scalars},
        {".NotEqualTo", "sz_not_equalto", "A != B", "std::not_equal_to", true, scalars},
    };
    return rows;
}

// Inputs "A" and "B", the output named after the operation.
inline std::vector<FilterRow> BinaryOperatorFilterRows()
{
    // Grouped by operation, then by prefix in the order of its list; 72 rows with the present
    // table.
    std::vector<FilterRow> rows;
    for (const BinaryOperationRow& operation : BinaryOperationRows())
        for (const std::string& prefix : operation.m_Prefixes)
        {
            const OperandTypeRow type = OperandType(prefix);
            const std::string result = operation.m_bComparison ? "bool" : type.m_sType;
            const std::string resultPort = operation.m_bComparison ? "Ulvo::BoolPort" : type.m_sPortClass;
            // For Int with .Less the class becomes "MathFilterPack::FilterBinaryOperator<int,
            // bool, &MathFilterPack::sz_less, std::less<int> >". The inner Instance ends in a
            // bracket, which makes the outer one add the space. The ports are A and B as
            // Ulvo::IntPort and "A < B" as Ulvo::BoolPort.
            rows.push_back({prefix + operation.m_sSuffix,
                            Instance("MathFilterPack::FilterBinaryOperator",
                                     type.m_sType + ", " + result + ", &MathFilterPack::" + operation.m_sLabelArray +
                                         ", " + Instance(operation.m_sOperation, type.m_sType)),
                            {{"A", Receiving, type.m_sPortClass},
                             {"B", Receiving, type.m_sPortClass},
                             {operation.m_sLabel, Source, resultPort}}});
        }
    return rows;
}

// An operation of the unary operator family on the prefixes that have it.
struct UnaryOperationRow
{
    std::string m_sSuffix;
    // The array goes into the class name and the text into the port name, so the pair must match.
    // .RadToDegree and .DegreeToRad use the same two pairs with input and output swapped.
    std::string m_sInArray, m_sIn; // the input's name array and text
    std::string m_sOutArray, m_sOut; // the output's
    std::string m_sOperation; // the operation's class template
    std::vector<std::string> m_Prefixes;
};

inline const std::vector<UnaryOperationRow>& UnaryOperationRows()
{
    const std::vector<std::string> scalars = {"Int", "UInt", "Float", "Double"};
    // The trigonometric functions and the angle conversions exist for these two only; squares and
    // cubes also cover the integers.
    const std::vector<std::string> reals = {"Float", "Double"};
    static const std::vector<UnaryOperationRow> rows = {
        {".Squared", "sz_A", "A", "sz_squared", "A*A", "MathFilterPack::square", scalars},
        {".Cubed", "sz_A", "A", "sz_cubed", "A*A*A", "MathFilterPack::cube", scalars},
        {".Cos", "sz_A", "A", "sz_cos", "cos( A )", "MathFilterPack::applyCos", reals},
        {".ACos", "sz_A", "A", "sz_acos", "acos( A )", "MathFilterPack::applyACos", reals},
        {".Sin", "sz_A", "A", "sz_sin", "sin( A )", "MathFilterPack::applySin", reals},
        {".ASin", "sz_A", "A", "sz_asin", "asin( A )", "MathFilterPack::applyASin", reals},
        {".Tan", "sz_A", "A", "sz_tan", "tan( A )", "MathFilterPack::applyTan", reals},
        {".ATan", "sz_A", "A", "sz_atan", "atan( A )", "MathFilterPack::applyATan", reals},
        {".RadToDegree", "sz_Rad", "Rad", "sz_Degree", "Degree", "MathFilterPack::applyRadToDegree", reals},
        {".DegreeToRad", "sz_Degree", "Degree", "sz_Rad", "Rad", "MathFilterPack::applyDegreeToRad", reals},
    };
    return rows;
}

inline std::vector<FilterRow> UnaryOperatorFilterRows()
{
    std::vector<FilterRow> rows;
    for (const UnaryOperationRow& operation : UnaryOperationRows())
        for (const std::string& prefix : operation.m_Prefixes)
        {
            const OperandTypeRow type = OperandType(prefix);
            // The operand type appears twice, as argument and as result. Float.Cos gives
            // "MathFilterPack::FilterUnaryOperator<float, float, &MathFilterPack::sz_A,
            // &MathFilterPack::sz_cos, MathFilterPack::applyCos<float> >", with input "A" and
            // output "cos( A )".
            rows.push_back({prefix + operation.m_sSuffix,
                            Instance("MathFilterPack::FilterUnaryOperator",
                                     type.m_sType + ", " + type.m_sType + ", &MathFilterPack::" + operation.m_sInArray +
                                         ", &MathFilterPack::" + operation.m_sOutArray + ", " +
                                         Instance(operation.m_sOperation, type.m_sType)),
                            {{operation.m_sIn, Receiving, type.m_sPortClass},
                             {operation.m_sOut, Source, type.m_sPortClass}}});
        }
    return rows;
}

// Input "From", output "To"; "Float.FromInt" converts an int into a float.
inline std::vector<FilterRow> ConvertValueFilterRows()
{
    // The registered name puts the target first, while the fields and the template arguments put
    // the source first: "Float.FromInt" belongs to FilterConvertValueT<int, float>.
    const struct
    {
        const char* name;
        const char* from;
        const char* to;
    } conversions[] = {
        {"Float.FromInt", "Int", "Float"},
        {"Int.FromFloat", "Float", "Int"},
        {"Double.FromFloat", "Float", "Double"},
        {"Float.FromDouble", "Double", "Float"},
    };
    std::vector<FilterRow> rows;
    for (const auto& conversion : conversions)
    {
        const OperandTypeRow from = OperandType(conversion.from), to = OperandType(conversion.to);
        rows.push_back({conversion.name,
                        Instance("MathFilterPack::FilterConvertValueT", from.m_sType + ", " + to.m_sType),
                        {{"From", Receiving, from.m_sPortClass}, {"To", Source, to.m_sPortClass}}});
    }
    return rows;
}

// The projections and the view matrix: every input optional.
inline std::vector<FilterRow> ProjectionMatrixFilterRows()
{
    const std::string matrix = "Ulvo::MatrixT<float, 4, 4>";
    // Sets the fourth field, so each input made here is an optional float. Matrix44f.LookAt has no
    // input port and lists just its output.
    const auto in = [](const char* name) { return PortRow{name, Receiving, "Ulvo::FloatPort", true}; };
    return {
        {"Matrix44f.Perspective",
         Instance("MathFilterPack::FilterMatrixPerspective", matrix),
         {in("Field of View X"), in("Aspect Ratio"), in("Near"), in("Far"), {"Perspective Matrix (4x4)", Source, "Ulvo::Matrix44fPort"}}},
        {"Matrix44f.Perspective2",
         Instance("MathFilterPack::FilterMatrixPerspective2", matrix),
         {in("Vertical Field of View"), in("Horizontal Field of View"), in("Near"), in("Far"), {"Perspective Matrix (4x4)", Source, "Ulvo::Matrix44fPort"}}},
        {"Matrix44f.Ortho",
         Instance("MathFilterPack::FilterMatrixOrtho", matrix),
         {in("Left"), in("Right"), in("Top"), in("Bottom"), in("Near"), in("Far"), {"Ortho Matrix (4x4)", Source, "Ulvo::Matrix44fPort"}}},
        {"Matrix44f.LookAt",
         Instance("MathFilterPack::FilterMatrixLookAt", matrix),
         {{"LookAt (4x4)", Source, "Ulvo::Matrix44fPort"}}},
    };
}

// Identities, inverse, translation, scales, rotations and the normal matrix.
inline std::vector<FilterRow> TransformMatrixFilterRows()
{
    const std::string matrix = "Ulvo::MatrixT<float, 4, 4>";
    const PortRow matrixIn{"In", Receiving, "Ulvo::Matrix44fPort"};
    // Shared by the three rotation rows. Both ports carry the same name, so direction alone tells
    // them apart.
    const std::vector<PortRow> rotationPorts = {{"Rotation", Source, "Ulvo::Matrix44fPort"},
                                                {"Rotation", Receiving, "Ulvo::FloatPort"}};
    // The template argument is not the same throughout: translation and scale are named by a
    // three-float vector although they deliver a 4x4 matrix. The rotations add the axis as a
    // number, 0 for X, 1 for Y and 2 for Z; that argument ends in a digit, so Instance adds no
    // space.
    return {
        {"Matrix44f.Identity",
         Instance("MathFilterPack::FilterMatrixIdentityT", matrix),
         {{"Matrix", Source, "Ulvo::Matrix44fPort"}}},
        {"Matrix33f.Identity",
         Instance("MathFilterPack::FilterMatrixIdentityT", "Ulvo::MatrixT<float, 3, 3>"),
         {{"Matrix", Source, "Ulvo::Matrix33fPort"}}},
        {"Matrix44f.Invert",
         Instance("MathFilterPack::FilterMatrixInvert", matrix),
         {matrixIn, {"Out", Source, "Ulvo::Matrix44fPort"}}},
        {"Matrix44f.Translation",
         Instance("MathFilterPack::FilterMatrixTranslation", "Ulvo::VectorT<float, 3>"),
         {{"Translation (4x4)", Source, "Ulvo::Matrix44fPort"}}},
        {"Matrix44f.Scale",
         Instance("MathFilterPack::FilterMatrixScale", "Ulvo::VectorT<float, 3>"),
         {{"Scale (4x4)", Source, "Ulvo::Matrix44fPort"}}},
        {"Matrix44f.ScaleUniform",
         "MathFilterPack::FilterMatrixScaleUniform<float>",
         {{"Scalar", Receiving, "Ulvo::FloatPort", true}, {"Scale (4x4)", Source, "Ulvo::Matrix44fPort"}}},
        {"Matrix44f.RotateX", Instance("MathFilterPack::FilterMatrixRotation", matrix + ", 0"), rotationPorts},
        {"Matrix44f.RotateY", Instance("MathFilterPack::FilterMatrixRotation", matrix + ", 1"), rotationPorts},
        {"Matrix44f.RotateZ", Instance("MathFilterPack::FilterMatrixRotation", matrix + ", 2"), rotationPorts},
        {"Matrix33f.NormalMatrix",
         Instance("MathFilterPack::FilterNormalMatrix", matrix),
         {{"In (4x4)", Receiving, "Ulvo::Matrix44fPort"}, {"Out (3x3)", Source, "Ulvo::Matrix33fPort"}}},
    };
}

// Inputs "0", "1", ... (optional, one per component) and output "Vec".
inline std::vector<FilterRow> MakeVectorFilterRows()
{
    std::vector<FilterRow> rows;
    for (const ValueTypeRow& type : ValueTypeRows())
    {
        // Skips the four scalars, which leaves eight vector types.
        if (type.m_sPrefix.compare(0, 3, "Vec") != 0)
            continue;
        // Reads a single digit: '3' - '0' is 3.
        const int components = type.m_sPrefix[3] - '0';
        // Letters other than 'f' and 'd' count as int, so a further element type needs its own
        // branch here.
        const std::string componentClass = OperandType(type.m_sPrefix[4] == 'f'   ? "Float"
                                                       : type.m_sPrefix[4] == 'd' ? "Double"
                                                                                  : "Int")
                                               .m_sPortClass;
        FilterRow row{type.m_sPrefix + ".Make", Instance("MathFilterPack::FilterMakeVecT", type.m_sType), {}};
        // The inputs go in before the output to keep creation order. Vec3i.Make ends up with "0",
        // "1" and "2" as optional Ulvo::IntPort, then "Vec" as Ulvo::Vector3iPort.
        for (int i = 0; i < components; ++i)
            row.m_Ports.push_back({std::to_string(i), Receiving, componentClass, true});
        row.m_Ports.push_back({"Vec", Source, type.m_sPortClass});
        rows.push_back(row);
    }
    return rows;
}

// Output "RandomSequence": a list of scalars, or of float vectors made as many as input
// "Number Of Elements" says.
inline std::vector<FilterRow> RandomFilterRows()
{
    // The list classes are spelled out because they do not follow from the scalar port's name:
    // UInt has Ulvo::UnsignedIntPort but Ulvo::VecOfUIntPort.
    const struct
    {
        const char* prefix;
        const char* type;
        const char* listClass;
    } sequences[] = {
        {"Float", "float", "Ulvo::VecOfFloatPort"},
        {"Double", "double", "Ulvo::VecOfDoublePort"},
        {"Int", "int", "Ulvo::VecOfIntPort"},
        {"UInt", "unsigned int", "Ulvo::VecOfUIntPort"},
    };
    std::vector<FilterRow> rows;
    for (const auto& sequence : sequences)
        rows.push_back({std::string(sequence.prefix) + ".RandomSeq",
                        Instance("MathFilterPack::FilterRandomSequence", sequence.type),
                        {{"RandomSequence", Source, sequence.listClass}}});
    // The size is text because it goes into the name, the vector type and the list port's class:
    // "3" gives Vec3f.RandomSeq, Ulvo::VectorT<float, 3> and Ulvo::VecOfVec3fPort. Unlike the
    // scalar sequences, these have an input, and it is required.
    for (const char* size : {"2", "3", "4"})
        rows.push_back({"Vec" + std::string(size) + "f.RandomSeq",
                        Instance("MathFilterPack::FilterRandomVecT", "Ulvo::VectorT<float, " + std::string(size) + ">"),
                        {{"Number Of Elements", Receiving, "Ulvo::IntPort"},
                         {"RandomSequence", Source, "Ulvo::VecOfVec" + std::string(size) + "fPort"}}});
    return rows;
}

// Every filter the plug-in registers.
inline std::vector<FilterRow> AllFilterRows()
{
    std::vector<FilterRow> rows;
    // The braced list keeps the returned vectors alive for the whole loop, so the reference stays
    // valid. Rows are appended family by family without a check for repeated names; the present
    // tables give 155.
    for (const auto& family : {ColorFilterRows(), ConstantAndCopyFilterRows(), BinaryOperatorFilterRows(),
                               UnaryOperatorFilterRows(), ConvertValueFilterRows(), ProjectionMatrixFilterRows(),
                               TransformMatrixFilterRows(), MakeVectorFilterRows(), RandomFilterRows()})
        rows.insert(rows.end(), family.begin(), family.end());
    return rows;
}
} // namespace MathFilterPackTest
