// The default window handler: a texture drawn over the whole window.
#include "GLRenderDevice/WindowHandlers/WindowHandlerDefault.h"

#include "Engine/RenderWindow.h"
#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/WindowHandlers/FilterWindowHandlerDefault.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/ShaderCompiler.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "GLRenderDevice/Device/WindowFramebuffer.h"

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// The strip's positions pass through as clip coordinates; the texture coordinate maps the
// window's lower-left corner to (0, 0) and its upper-right corner to (1, 1).
const char* const VertexShaderSource = R"(#version 420 core
layout(location = 0) in vec4 Position;
out gl_PerVertex
{
    vec4 gl_Position;
};
out block
{
    vec2 TexCoord;
} Out;
void main()
{
    gl_Position = Position;
    Out.TexCoord = Position.xy * 0.5 + 0.5;
}
)";

// The binding given here is overridden: Render sets the sampler to unit 0.
const char* const FragmentShaderSource = R"(#version 420 core
layout(binding = 6) uniform sampler2D sampTexture;
in block
{
    vec2 TexCoord;
} In;
layout(location = 0, index = 0) out vec4 o_FragData;
void main()
{
    o_FragData = texture(sampTexture, In.TexCoord);
}
)";

// A triangle strip over the whole viewport.
const GLfloat StripPositions[8] = {-1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, -1.0f};

const GLfloat Red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
} // namespace

WindowHandlerDefault::WindowHandlerDefault(Core& core, Device& device) : WindowHandlerBase(core, device)
{
    RegisterInternalFilterType(core);
}

void WindowHandlerDefault::RegisterInternalFilterType(Core& core)
{
    RegisterFilterType(core, FilterWindowHandlerDefault::ms_sTypeName, [](Core& filterCore, const std::string&) -> DiveDedav::Filter* {
        return new FilterWindowHandlerDefault(filterCore);
    });
}

std::string WindowHandlerDefault::GetFilterTypeName() const
{
    return FilterWindowHandlerDefault::ms_sTypeName;
}

void WindowHandlerDefault::Initialize()
{
    WindowHandlerBase::Initialize();
    // The objects must belong to the context that paints, which need not be current now.
    GetMainContext()->Activate();
    m_GL = {};
    m_iSamplerLocation = -1;

    ShaderCompiler compiler;
    OwnedShader vertexShader(compiler.CreateFromMemory(GL_VERTEX_SHADER, VertexShaderSource, L""));
    OwnedShader fragmentShader(compiler.CreateFromMemory(GL_FRAGMENT_SHADER, FragmentShaderSource, L""));
    compiler.Check();

    OwnedProgram program = OwnedProgram::Make();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glBindAttribLocation(program, 0, "Position");
    // Attached shaders are only flagged for deletion; they go with the program.
    vertexShader.Reset();
    fragmentShader.Reset();
    glLinkProgram(program);
    // A program that fails its check (the debug log says why) is not kept.
    if (CheckProgram(program, nullptr))
    {
        m_GL.program = std::move(program);
        m_iSamplerLocation = glGetUniformLocation(m_GL.program, "sampTexture");
    }

    // Made and filled without binding it.
    GLuint vertexBuffer = 0;
    glCreateBuffers(1, &vertexBuffer);
    m_GL.vertexBuffer.Reset(vertexBuffer);
    glNamedBufferData(m_GL.vertexBuffer, sizeof(StripPositions), StripPositions, GL_STATIC_DRAW);

    m_GL.windowSampler = OwnedSampler(CreateDefaultSamplerState());
    glSamplerParameteri(m_GL.windowSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(m_GL.windowSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

void WindowHandlerDefault::SetTexture(const TextureObject2D& texture, GLuint sampler,
                                      const std::shared_ptr<const FilterWindowHandlerDefault>& source)
{
    m_Texture = texture;
    m_uiSampler = sampler;
    m_pSource = source;
}

void WindowHandlerDefault::Render()
{
    GFX::RenderWindow* window = GetRenderWindow();
    Context* context = GetMainContext();
    if (!window || !context)
        return;
    context->Activate(*window);

    const std::shared_ptr<const FilterWindowHandlerDefault> source = m_pSource.lock();
    if (!source || !source->ReceivesTexture())
        SetTexture(TextureObject2D(), 0, nullptr);
    // A name whose texture its producer has deleted counts as none.
    const bool hasTexture = m_Texture.m_uiID != 0 && glIsTexture(m_Texture.m_uiID);
    const VectorT<int, 2>& size = window->GetRenderWindowDesc().Size;
    glViewport(0, 0, size[0], size[1]);
    // The window's own framebuffer: the default one of a native window.
    glBindFramebuffer(GL_FRAMEBUFFER, WindowFramebuffer::FramebufferOf(*window));
    if (hasTexture)
    {
        // The depth test, the program, attribute 0 and unit 0's texture are put back as found; the
        // sampler of unit 0 and the vertex buffer stay bound.
        GLStateScope state(GLState::Depth | GLState::Program | GLState::Attribute0 | GLState::Textures |
                               GLState::Samplers,
                           1);
        state.Keep(GLState::Samplers);
        glUseProgram(m_GL.program);
        glEnableVertexAttribArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, m_GL.vertexBuffer);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        if (m_iSamplerLocation != -1)
        {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_Texture.m_uiID);
            glUniform1i(m_iSamplerLocation, 0);
            glBindSampler(0, m_uiSampler != 0 ? m_uiSampler : m_GL.windowSampler.Get());
        }
        glDisable(GL_DEPTH_TEST);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    else
        glClearBufferfv(GL_COLOR, 0, Red);

    if (context->GetContextDescription().m_bIsDoubleBuffered)
        context->SwapBuffers(*window);
}
} // namespace OpenGL
} // namespace Ulvo
