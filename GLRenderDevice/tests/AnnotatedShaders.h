// Small annotated GLSL sources and a bare GL filter for the shader port hooker tests.
#pragma once

#include "GLRenderDevice/FilterKit/BaseFilter.h"

#include <GL/glew.h>

#include <string>
#include <utility>

namespace UlvoTest
{
// A GL filter whose ports come from the hooker alone.
class HookedTestFilter : public Ulvo::OpenGL::BaseFilter
{
public:
    HookedTestFilter(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}
    void CreatePorts() override {}
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override {}
};

// Compiles both stages and links them into a new program, which the caller deletes; whether
// it linked is the program's GL_LINK_STATUS.
inline GLuint LinkProgram(const char* vertex, const char* fragment)
{
    const GLuint program = glCreateProgram();
    const std::pair<GLenum, const char*> stages[] = {{GL_VERTEX_SHADER, vertex}, {GL_FRAGMENT_SHADER, fragment}};
    for (const auto& stage : stages)
    {
        const GLuint shader = glCreateShader(stage.first);
        glShaderSource(shader, 1, &stage.second, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

// A triangle that covers the viewport, from gl_VertexID alone.
const char* const FullScreenVertex = "#version 330\n"
                                     "void main()\n"
                                     "{\n"
                                     "    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
                                     "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
                                     "}\n";

// A shader-toy style pair of inputs.
const char* const ToyFragment = "#version 330\n"
                                "uniform vec3 iResolution;\n"
                                "uniform float iGlobalTime;\n"
                                "#pragma ULVO_PORT_UNIFORM(iResolution,\"Resolution\");\n"
                                "#pragma ULVO_PORT_UNIFORM(iGlobalTime,\"Time\");\n"
                                "out vec4 color;\n"
                                "void main() { color = vec4(gl_FragCoord.xy / iResolution.xy, sin(iGlobalTime), 1.0); }\n";

// Two samplers whose names sort against their text order, and a float between them.
const char* const TwoSamplersFragment = "#version 330\n"
                                        "uniform sampler2D bTex;\n"
                                        "uniform sampler2D aTex;\n"
                                        "uniform float aaGain;\n"
                                        "#pragma ULVO_PORT_UNIFORM(bTex,\"B\");\n"
                                        "#pragma ULVO_PORT_UNIFORM(aTex,\"A\");\n"
                                        "#pragma ULVO_PORT_UNIFORM(aaGain,\"Gain\");\n"
                                        "out vec4 color;\n"
                                        "void main() { color = texture(aTex, vec2(0.5)) + aaGain * texture(bTex, vec2(0.5)); }\n";

// Before a reload: two float inputs.
const char* const ScaleGainFragment = "#version 330\n"
                                      "uniform float uScale;\n"
                                      "uniform float uGain;\n"
                                      "// #pragma ULVO_PORT_UNIFORM(uCommented,\"Commented\");\n"
                                      "#pragma ULVO_PORT_UNIFORM(uScale,\"Scale\");\n"
                                      "#pragma ULVO_PORT_UNIFORM(uGain,\"Gain\");\n"
                                      "out vec4 color;\n"
                                      "void main() { color = vec4(uScale, uGain, 0.0, 1.0); }\n";
// After a reload: uScale stays a float, uGain is gone.
const char* const ScaleOnlyFragment = "#version 330\n"
                                      "uniform float uScale;\n"
                                      "#pragma ULVO_PORT_UNIFORM(uScale,\"Scale\");\n"
                                      "out vec4 color;\n"
                                      "void main() { color = vec4(uScale); }\n";
// After a reload: uScale became an int.
const char* const IntScaleFragment = "#version 330\n"
                                     "uniform int uScale;\n"
                                     "#pragma ULVO_PORT_UNIFORM(uScale,\"Scale\");\n"
                                     "out vec4 color;\n"
                                     "void main() { color = vec4(float(uScale)); }\n";

// Annotations that are incomplete, and one whose uniform the linker removes.
const char* const MalformedFragment = "#version 330\n"
                                      "uniform float uScale;\n"
                                      "uniform float uUnused;\n"
                                      "#pragma ULVO_PORT_UNIFORM();\n"
                                      "#pragma ULVO_PORT_UNIFORM(uScale);\n"
                                      "#pragma ULVO_PORT_UNIFORM(uUnused,\"Unused\");\n"
                                      "#pragma ULVO_PORT_UNIFORM(\"uScale\",\"Quoted\");\n"
                                      "#pragma ULVO_PORT_SURFACE(color,\"Target\");\n"
                                      "#pragma ULVO_PORT_SURFACE();\n"
                                      "out vec4 color;\n"
                                      "void main() { color = vec4(uScale); }\n";

// Renders a fixed colour into the texture attached at location 2.
const char* const SurfaceFragment = "#version 330\n"
                                    "layout(location = 2) out vec4 outColor;\n"
                                    "#pragma ULVO_PORT_SURFACE(outColor,\"Target\",\"Result\");\n"
                                    "void main() { outColor = vec4(0.25, 0.5, 0.75, 1.0); }\n";

// Vertex inputs of a float and an integer vector type.
const char* const AttributeVertex = "#version 330\n"
                                    "in vec3 Position;\n"
                                    "in ivec3 Ids;\n"
                                    "#pragma ULVO_PORT_ATTRIBUTE(Position,\"Positions\");\n"
                                    "#pragma ULVO_PORT_ATTRIBUTE( Ids , Identifiers );\n"
                                    "flat out ivec3 vIds;\n"
                                    "void main() { vIds = Ids; gl_Position = vec4(Position, 1.0); }\n";
const char* const AttributeFragment = "#version 330\n"
                                      "flat in ivec3 vIds;\n"
                                      "out vec4 color;\n"
                                      "void main() { color = vec4(vIds, 1.0); }\n";

// A position and a normal, as a mesh without normals is drawn; the colour shows the normal.
const char* const UnfedNormalVertex = "#version 330\n"
                                      "in vec3 Position;\n"
                                      "in vec3 Normal;\n"
                                      "#pragma ULVO_PORT_ATTRIBUTE(Position,\"Positions\");\n"
                                      "#pragma ULVO_PORT_ATTRIBUTE(Normal,\"Normals\");\n"
                                      "out vec3 vNormal;\n"
                                      "void main() { vNormal = Normal; gl_Position = vec4(Position, 1.0); }\n";
const char* const UnfedNormalFragment = "#version 330\n"
                                        "in vec3 vNormal;\n"
                                        "out vec4 color;\n"
                                        "void main() { color = vec4(vNormal + vec3(0.25, 0.5, 0.75), 1.0); }\n";

// The same uniform annotated in both stages of one program.
const char* const SharedUniformVertex = "#version 330\n"
                                        "uniform float uShared;\n"
                                        "#pragma ULVO_PORT_UNIFORM(uShared,\"From Vertex\");\n"
                                        "void main() { gl_Position = vec4(uShared); }\n";
const char* const SharedUniformFragment = "#version 330\n"
                                          "uniform float uShared;\n"
                                          "#pragma ULVO_PORT_UNIFORM(uShared,\"From Fragment\");\n"
                                          "out vec4 color;\n"
                                          "void main() { color = vec4(uShared); }\n";

// One sampler input, as a colour filter has it.
const char* const InColorFragment = "#version 330\n"
                                    "uniform sampler2D InColor;\n"
                                    "#pragma ULVO_PORT_UNIFORM(InColor,\"Color In\");\n"
                                    "out vec4 color;\n"
                                    "void main() { color = texture(InColor, vec2(0.5)); }\n";
} // namespace UlvoTest
