// The attributes of the generic deferred renderer's G-buffer and the GLSL program written from
// a list of them: each attribute is read per vertex from a buffer, transformed in the vertex stage
// as its modifier says and written to a colour target of its own.
//
// Program interface of the generated sources:
//   uniforms   0 WorldMatrix, 1 ViewMatrix, 2 ProjectionMatrix, 3 ModelViewMatrix,
//              4 ModelViewProjectionMatrix (mat4), 5 NormalMatrixWS, 6 NormalMatrixVS (mat3),
//              7 FloatModifier (float)
//   inputs     location 0 Position (vec3), port "Positions"; attribute i at location i + 1 as
//              Attribute_i, port named after the attribute
//   outputs    attribute i at location i as o_FragAttribute_i, surface ports "<name>-Target" and
//              "<name>"
// Generation is pure text work: the same list always gives the same text.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace DivededavGLFilterPack
{
struct DeferredAttribute
{
    std::string strAttributeName;
    GLenum eAttributeType = GL_FLOAT_VEC3;
    std::int32_t eAttributeInterpolation = 0;
    std::int32_t eAttributeModifier = 0;
};

using DeferredAttributeList = std::vector<std::unique_ptr<DeferredAttribute>>;

struct DeferredAttributeTypeRow
{
    GLenum m_Value;
    const char* m_sGLName;
    const char* m_sGLSLName;
};

// The pane shows the GLSL names in this order; the option index is the row index.
inline const std::vector<DeferredAttributeTypeRow>& DeferredAttributeTypes()
{
    static const std::vector<DeferredAttributeTypeRow> types = {{GL_FLOAT, "GL_FLOAT", "float"},
                                                                {GL_FLOAT_VEC2, "GL_VEC2", "vec2"},
                                                                {GL_FLOAT_VEC3, "GL_VEC3", "vec3"},
                                                                {GL_FLOAT_VEC4, "GL_VEC4", "vec4"}};
    return types;
}

// Stored and loaded; no generated text depends on it.
inline const std::vector<std::string>& DeferredAttributeInterpolations()
{
    static const std::vector<std::string> interpolations = {"smooth", "noperspective", "flat"};
    return interpolations;
}

struct DeferredAttributeModifierEntry
{
    const char* m_sLabel;
    std::int32_t m_iValue;
};

// The modifiers the pane offers, in its order. Value 2 (the view matrix) is not offered but is
// a valid stored value.
inline const std::vector<DeferredAttributeModifierEntry>& DeferredAttributeModifiers()
{
    static const std::vector<DeferredAttributeModifierEntry> modifiers = {{"None", 0},
                                                                          {"World Matrix", 1},
                                                                          {"ModelView Matrix", 4},
                                                                          {"Projection Matrix", 3},
                                                                          {"ModelViewProjection Matrix", 5},
                                                                          {"Normal Matrix (Worldspace)", 6},
                                                                          {"Normal Matrix (Viewspace)", 7},
                                                                          {"Float Deformation", 8}};
    return modifiers;
}

// The row of the type (first match), the table's length for a value it does not hold.
inline size_t DeferredAttributeTypeRowOf(GLenum type)
{
    const std::vector<DeferredAttributeTypeRow>& types = DeferredAttributeTypes();
    size_t row = 0;
    while (row < types.size() && types[row].m_Value != type)
        ++row;
    return row;
}

// The position of the modifier in the pane's list, the list's length for one it does not offer.
inline size_t DeferredAttributeModifierIndexOf(std::int32_t modifier)
{
    const std::vector<DeferredAttributeModifierEntry>& modifiers = DeferredAttributeModifiers();
    size_t index = 0;
    while (index < modifiers.size() && modifiers[index].m_iValue != modifier)
        ++index;
    return index;
}

namespace Detail
{
// std::runtime_error "Invalid Attribute Type" for a type outside the table.
inline std::string GLSLTypeOf(const DeferredAttribute& attribute)
{
    const size_t row = DeferredAttributeTypeRowOf(attribute.eAttributeType);
    if (row == DeferredAttributeTypes().size())
        throw std::runtime_error("Invalid Attribute Type");
    return DeferredAttributeTypes()[row].m_sGLSLName;
}

inline std::string Banner(const std::string& comment)
{
    const std::string slashes(74, '/');
    return slashes + "\n" + comment + "\n" + slashes + "\n";
}

// The vertex-stage lines of attribute i; std::runtime_error "Invalid Modifier." for a modifier
// outside 0 to 8.
inline std::string ModifierLines(const DeferredAttribute& attribute, const std::string& type, const std::string& i)
{
    static const char* const matrices[] = {"",
                                           "WorldMatrix",
                                           "ViewMatrix",
                                           "ProjectionMatrix",
                                           "ModelViewMatrix",
                                           "ModelViewProjectionMatrix",
                                           "NormalMatrixWS",
                                           "NormalMatrixVS",
                                           "FloatModifier"};
    const std::int32_t modifier = attribute.eAttributeModifier;
    if (modifier < 0 || modifier > 8)
        throw std::runtime_error("Invalid Modifier.");
    const std::string out = "\tOut.Attribute_" + i + " = ";
    if (modifier == 0)
        return out + "Attribute_" + i + ";\n";
    if (modifier == 4)
    {
        // A position: the homogeneous division after the model-view matrix.
        if (type == "vec3")
            return "\tvec4 vTemp_" + i + " = ModelViewMatrix * vec4( Attribute_" + i + ", 1.0 );\n" + out + "vTemp_" +
                   i + ".xyz / vTemp_" + i + ".w;\n";
        if (type == "vec4")
            return out + "ModelViewMatrix * Attribute_" + i + ";\n";
        return std::string();
    }
    return out + matrices[modifier] + " * Attribute_" + i + ";\n";
}
} // namespace Detail

// The vertex source of the list. Throws std::runtime_error "Invalid Attribute Type" (all types
// are checked first) or "Invalid Modifier.".
inline std::string GenerateDeferredVertexSource(const DeferredAttributeList& attributes)
{
    std::vector<std::string> types;
    for (const auto& attribute : attributes)
        types.push_back(Detail::GLSLTypeOf(*attribute));

    std::string source = "// Generic deferred rendering: vertex stage\n"
                         "#version 430 core\n"
                         "#pragma ULVO_PORT_ATTRIBUTE(Position,\"Positions\");\n";
    for (size_t i = 0; i < attributes.size(); ++i)
        source += "#pragma ULVO_PORT_ATTRIBUTE(Attribute_" + std::to_string(i) + ",\"" +
                  attributes[i]->strAttributeName + "\");\n";
    source += Detail::Banner("// input variables");
    source += "layout( location = 0 ) uniform mat4 WorldMatrix;\n"
              "layout( location = 1 ) uniform mat4 ViewMatrix;\n"
              "layout( location = 3 ) uniform mat4 ModelViewMatrix;\n"
              "layout( location = 2 ) uniform mat4 ProjectionMatrix;\n"
              "layout( location = 4 ) uniform mat4 ModelViewProjectionMatrix;\n"
              "layout( location = 5 ) uniform mat3 NormalMatrixWS;\n"
              "layout( location = 6 ) uniform mat3 NormalMatrixVS;\n"
              "layout( location = 7 ) uniform float FloatModifier;\n"
              "\n"
              "layout( location = 0 ) in vec3 Position;\n";
    for (size_t i = 0; i < attributes.size(); ++i)
        source += "layout( location = " + std::to_string(i + 1) + " ) in " + types[i] + " Attribute_" +
                  std::to_string(i) + ";\n";
    source += "\n";
    source += Detail::Banner("// Specify exactly what the gl_PerVertex output contains");
    source += "out gl_PerVertex\n{\n\tvec4 gl_Position;\n};\n";
    source += Detail::Banner("// Other output");
    if (!attributes.empty())
    {
        source += "out block\n{\n";
        for (size_t i = 0; i < attributes.size(); ++i)
            source += "\t" + types[i] + " Attribute_" + std::to_string(i) + ";\n";
        source += "} Out;\n";
    }
    source += Detail::Banner("// Vertex-Shader");
    source += "void main()\n{\n";
    for (size_t i = 0; i < attributes.size(); ++i)
        source += Detail::ModifierLines(*attributes[i], types[i], std::to_string(i));
    source += "\tgl_Position = ModelViewProjectionMatrix * vec4( Position, 1.0 );\n}\n";
    return source;
}

// The fragment source of the list, empty for an empty list. Throws std::runtime_error
// "Invalid Attribute Type".
inline std::string GenerateDeferredFragmentSource(const DeferredAttributeList& attributes)
{
    if (attributes.empty())
        return std::string();
    std::vector<std::string> types;
    for (const auto& attribute : attributes)
        types.push_back(Detail::GLSLTypeOf(*attribute));

    std::string source = "// Generic deferred rendering: fragment stage\n"
                         "#version 430 core\n";
    for (size_t i = 0; i < attributes.size(); ++i)
    {
        const std::string& name = attributes[i]->strAttributeName;
        source += "#pragma ULVO_PORT_SURFACE(o_FragAttribute_" + std::to_string(i) + ",\"" + name + "-Target\",\"" +
                  name + "\");\n";
    }
    source += Detail::Banner("// Incoming data");
    source += "in block\n{\n";
    for (size_t i = 0; i < attributes.size(); ++i)
        source += "\t" + types[i] + " Attribute_" + std::to_string(i) + ";\n";
    source += "} In;\n";
    source += Detail::Banner("// output variables");
    for (size_t i = 0; i < attributes.size(); ++i)
        source += "layout ( location = " + std::to_string(i) + " ) out " + types[i] + " o_FragAttribute_" +
                  std::to_string(i) + ";\n";
    source += Detail::Banner("// Fragment Shader");
    source += "void main()\n{\n";
    for (size_t i = 0; i < attributes.size(); ++i)
    {
        const std::string index = std::to_string(i);
        // Normals taken through the world-space normal matrix are unit length again per fragment.
        if (attributes[i]->eAttributeModifier == 6 && types[i] == "vec3")
            source += "\to_FragAttribute_" + index + " = normalize( In.Attribute_" + index + " );\n";
        else
            source += "\to_FragAttribute_" + index + " = In.Attribute_" + index + ";\n";
    }
    source += "}\n";
    return source;
}
} // namespace DivededavGLFilterPack
