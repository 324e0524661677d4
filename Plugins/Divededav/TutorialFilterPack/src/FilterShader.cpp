// A filter that renders an animated scene with two embedded shaders into the texture it receives,
// and shows how the annotations in shader source become filter ports ("Resolution", "Time").
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/HookedProgram.h"

#include <GL/glew.h>

#include <memory>
#include <string>

namespace Tutorial
{
namespace
{
// Passes the texture coordinate on and the position through unchanged.
const char* const VertexSource = R"(#version 430 core
layout(location = 0) in vec4 Position;
layout(location = 1) in vec2 TexCoord;
out block
{
    vec2 TexCoord;
} Out;
void main()
{
    Out.TexCoord = TexCoord;
    gl_Position = Position;
}
)";

// Ray-marches an endless field of objects, one per cell of a grid of two units, each a blend of a
// rounded box and a sphere that bobs with time, coloured by a black and white checker, lit with
// Phong shading, and mirrored once; the colour fades with distance.
const char* const FragmentSource = R"(#version 430 core
#pragma ULVO_PORT_UNIFORM(iResolution,"Resolution");
#pragma ULVO_PORT_UNIFORM(iGlobalTime,"Time");
layout(location = 0) uniform vec3 iResolution; // in pixels; x and y are used
layout(location = 1) uniform float iGlobalTime;
in block
{
    vec2 TexCoord;
} In;
out vec4 o_FragData;

float ObjectDistance(vec3 p)
{
    float t = iGlobalTime;
    vec3 cell = p - mod(p - 1.0, 2.0);
    p.y += sin(0.3 * cell.x + 4.0 * t) + cos(0.3 * cell.z + 2.0 * t);
    p.x = fract((p.x + 1.0) / 2.0) * 2.0 - 1.0;
    p.z = fract((p.z + 1.0) / 2.0) * 2.0 - 1.0;
    float box = length(max(abs(p) - vec3(0.6), 0.0)) - 0.35;
    float sphere = length(p) - 1.0;
    return mix(box, sphere, 0.5 * sin(t) + 0.5);
}

vec3 ObjectColour(vec3 p)
{
    float a = fract((p.x - 1.0 + 2.0) / 4.0) * 4.0 - 2.0;
    float b = fract((p.z - 1.0 + 2.0) / 4.0) * 4.0 - 2.0;
    if (b > 0.0)
        a = -a;
    return a > 0.0 ? vec3(0.0) : vec3(1.0);
}

// The distance travelled along the ray; hit tells whether it ended within the limit.
float March(vec3 origin, vec3 direction, int iterations, float limit, out bool hit)
{
    float distance = 0.1;
    float step = 0.1;
    for (int i = 0; i < 256 && i <= iterations; ++i)
    {
        if (abs(step) < 0.01 || distance > limit)
            break;
        distance += step;
        step = ObjectDistance(origin + distance * direction);
    }
    hit = distance <= limit;
    return distance;
}

vec3 Normal(vec3 p)
{
    float a = ObjectDistance(p + 0.01 * vec3(1.0, -1.0, -1.0));
    float b = ObjectDistance(p + 0.01 * vec3(-1.0, -1.0, 1.0));
    float c = ObjectDistance(p + 0.01 * vec3(-1.0, 1.0, -1.0));
    float d = ObjectDistance(p + 0.01 * vec3(1.0, 1.0, 1.0));
    return normalize(vec3(d + a - c - b, c + d - a - b, b + d - c - a));
}

vec3 Shade(vec3 p, vec3 n, vec3 eye)
{
    vec3 toLight = normalize(eye + vec3(5.0, 0.0, 5.0) - p);
    vec3 toEye = normalize(eye - p);
    vec3 mirrored = reflect(-toLight, n);
    float diffuse = max(dot(n, toLight), 0.0) + 0.1;
    float specular = pow(max(dot(mirrored, toEye), 0.0), 8.0);
    return diffuse * ObjectColour(p) + vec3(specular);
}

void main()
{
    float t = iGlobalTime;
    vec3 up = vec3(0.0, 1.0, 0.0);
    vec3 lookAt = vec3(4.0 * t, 0.0, 0.0);
    vec3 eye = lookAt + 12.0 * vec3(cos(0.5) * cos(1.0), sin(0.5), cos(0.5) * sin(1.0));
    vec3 forward = normalize(lookAt - eye);
    vec3 right = normalize(cross(forward, up));
    vec3 cameraUp = cross(right, forward);
    vec2 position = -1.0 + 2.0 * gl_FragCoord.xy / iResolution.xy;
    position.x *= iResolution.x / iResolution.y;
    vec3 direction = normalize(position.x * right + position.y * cameraUp + 1.5 * forward);

    bool hit;
    float distance = March(eye, direction, 256, 60.0, hit);
    vec3 first = vec3(0.0);
    vec3 second = vec3(0.0);
    if (hit)
    {
        vec3 p = eye + distance * direction;
        vec3 n = Normal(p);
        first = Shade(p, n, eye);

        vec3 reflected = reflect(direction, n);
        vec3 origin = p + 0.05 * reflected;
        bool hitAgain;
        float further = March(origin, reflected, 32, 10.0, hitAgain);
        if (hitAgain)
        {
            vec3 q = origin + further * reflected;
            second = Shade(q, Normal(q), eye);
        }
        else
            further = 10.0;
        second *= max(1.0 - 0.1 * further, 0.0);
    }
    else
        distance = 60.0;
    first *= max(1.0 - 0.015 * distance, 0.0);
    o_FragData = vec4(0.75 * first + 0.25 * second, 1.0);
}
)";

// The quad that covers the target: four corners of a triangle strip, four floats each.
const GLfloat QuadVertices[16] = {-1, 1, -1, 1, -1, -1, -1, 1, 1, 1, -1, 1, 1, -1, -1, 1};
} // namespace

// Draws into "Texture Target" through a framebuffer of its own and hands the same texture on as
// "OutputTexture". Every initialisation rebuilds the program and, through the hooker, its ports.
// Its GL objects are owned names in one struct, so releasing them is resetting the struct and they
// go with the filter without a destructor.
class FilterShader : public Ulvo::OpenGL::BaseFilter
{
public:
    // A run puts the depth test, the viewport, the framebuffer, the program, the vertex array and
    // the array-buffer binding back as they were found, also when the draw throws; it draws from a
    // vertex array of its own, which the base makes and empties.
    FilterShader(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name), m_ShaderHelper(*this)
    {
        DeclareState(Ulvo::OpenGL::DrawingRunState);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
        serializer.Serialize("hTextureTarget", m_hTextureTarget);
        serializer.Serialize("hTextureOut", m_hTextureOut);
    }

    void CreatePorts() override
    {
        AddPort(m_hTextureTarget, std::make_unique<Ulvo::OpenGL::TexturePort2D>(
                                      Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Receiving, "Texture Target")));
        AddPort(m_hTextureOut, std::make_unique<Ulvo::OpenGL::TexturePort2D>(
                                   Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, "OutputTexture")));
    }

    // A second initialisation replaces what the first made. A shader that fails to compile or a
    // program that fails to link throws the driver's text.
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        ReleaseResources(device, context);
        CreateQuadBuffer();
        CreateProgramAndPorts();
        m_GL.frameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
    }

    // The program's hooks are set aside with it (its ports stay).
    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_GL = {}; }

    // Without a target texture (or any other required input) there is nothing to draw into. A draw
    // that throws takes the target off the filter's framebuffer.
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        using namespace Ulvo::OpenGL;
        if (m_GL.program == 0 || !Ulvo::DiveDedav::RequiredInputsHaveData(*this))
            return;
        m_ShaderHelper.UpdateUniformVariables(m_GL.program, 0);
        TextureObject2D* target = m_hTextureTarget->GetData();

        RunState().DetachOnThrow(m_GL.frameBuffer);
        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, m_GL.frameBuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target->m_uiID, 0);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        glDrawBuffers(1, &drawBuffer);
        RequireCompleteFrameBuffer(m_GL.frameBuffer);

        glUseProgram(m_GL.program);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, m_GL.vertexBuffer);
        glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);

        m_hTextureOut->SetData(target, true);
    }

private:
    void CreateQuadBuffer()
    {
        using namespace Ulvo::OpenGL;
        GLStateScope state(GLState::ArrayBuffer);
        m_GL.vertexBuffer = OwnedBuffer::Make();
        glBindBuffer(GL_ARRAY_BUFFER, m_GL.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(QuadVertices), QuadVertices, GL_STATIC_DRAW);
    }

    // The ports of both sources are hooked to the program, the vertex source's first.
    void CreateProgramAndPorts()
    {
        m_GL.program = Ulvo::OpenGL::BuildHookedProgramFromMemory(
            m_ShaderHelper, {{GL_VERTEX_SHADER, VertexSource}, {GL_FRAGMENT_SHADER, FragmentSource}});
    }

    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> m_hTextureTarget;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> m_hTextureOut;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
    struct Resources
    {
        Ulvo::OpenGL::HookedProgram program;
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer;
        Ulvo::OpenGL::OwnedBuffer vertexBuffer;
    } m_GL;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Tutorial.FilterShader", "src\\FilterShader.cpp", "Tutorial on how to integrate shaders", "Tutorial;",
    Ulvo::DiveDedav::MakeFilterFactory<FilterShader>()));
} // namespace
} // namespace Tutorial
