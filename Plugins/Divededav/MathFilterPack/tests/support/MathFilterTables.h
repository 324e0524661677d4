// What the math plug-in registers, as data: the value types with their prefixes and port classes,
// and per family of filters the registered names with their classes and ports. The registry test
// holds the plug-in against the union of the family tables; a new family adds its table here and
// to AllFilterRows.
#pragma once

#include "MathFilterPackTestSupport.h"

#include <string>
#include <vector>

namespace MathFilterPackTest
{
struct PortRow
{
    std::string m_sName;
    PortType m_Direction;
    std::string m_sClass; // the port's class name, "Ulvo::Vector4dPort"
    bool m_bOptional = false;
};

struct FilterRow
{
    std::string m_sName;  // the registered name, also the filter's name and type name
    std::string m_sClass; // the filter's class as the demangler writes it
    std::vector<PortRow> m_Ports; // in creation order
};

// A value type of the per-type families.
struct ValueTypeRow
{
    std::string m_sPrefix;    // "Vec4f"
    std::string m_sType;      // as class names show it: "Ulvo::VectorT<float, 4>"
    std::string m_sPortClass; // "Ulvo::Vector4fPort"
    Value m_Initial;          // a new constant's value
    Value m_Sample;           // a value that survives a blueprint file exactly
    Value m_Other;            // another one
};

// The twelve types that have a constant and a copy.
inline const std::vector<ValueTypeRow>& ValueTypeRows()
{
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
    return templateName + "<" + argument + (argument.back() == '>' ? " >" : ">");
}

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

// The projections and the view matrix: every input optional.
inline std::vector<FilterRow> ProjectionMatrixFilterRows()
{
    const std::string matrix = "Ulvo::MatrixT<float, 4, 4>";
    const auto in = [](const char* name) { return PortRow{name, Receiving, "Ulvo::FloatPort", true}; };
    return {
        {"Matrix44f.Perspective",
         Instance("MathFilterPack::FilterMatrixPerspective", matrix),
         {in("Field of View X"), in("Aspect Ratio"), in("Near"), in("Far"),
          {"Perspective Matrix (4x4)", Source, "Ulvo::Matrix44fPort"}}},
        {"Matrix44f.Perspective2",
         Instance("MathFilterPack::FilterMatrixPerspective2", matrix),
         {in("Vertical Field of View"), in("Horizontal Field of View"), in("Near"), in("Far"),
          {"Perspective Matrix (4x4)", Source, "Ulvo::Matrix44fPort"}}},
        {"Matrix44f.Ortho",
         Instance("MathFilterPack::FilterMatrixOrtho", matrix),
         {in("Left"), in("Right"), in("Top"), in("Bottom"), in("Near"), in("Far"),
          {"Ortho Matrix (4x4)", Source, "Ulvo::Matrix44fPort"}}},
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
    const std::vector<PortRow> rotationPorts = {{"Rotation", Source, "Ulvo::Matrix44fPort"},
                                                {"Rotation", Receiving, "Ulvo::FloatPort"}};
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

// Every filter the plug-in registers.
inline std::vector<FilterRow> AllFilterRows()
{
    std::vector<FilterRow> rows;
    for (const auto& family :
         {ColorFilterRows(), ConstantAndCopyFilterRows(), ProjectionMatrixFilterRows(), TransformMatrixFilterRows()})
        rows.insert(rows.end(), family.begin(), family.end());
    return rows;
}
} // namespace MathFilterPackTest
