// The one way a filter changes GL state: a scope that saves what its mask names and puts it back
// when the scope ends, also when a throw ends it.
#pragma once

#include <GL/glew.h>

#include <array>
#include <cstddef>
#include <initializer_list>

namespace Ulvo
{
namespace OpenGL
{
// What a GLStateScope saves and puts back.
enum class GLState : unsigned
{
    None = 0,
    Depth = 1u << 0, // the depth test, depth function and depth write mask
    Viewport = 1u << 1,
    Blend = 1u << 2, // whether blending is on, its functions and equations
    ClearValues = 1u << 3, // the clear colour, depth and stencil
    WriteMasks = 1u << 4, // the colour masks of every draw buffer, the depth and stencil masks
    Scissor = 1u << 5, // the scissor test and box
    FrameBuffers = 1u << 6, // the read and draw framebuffer bindings
    Program = 1u << 7,
    VertexArray = 1u << 8, // the binding (a GL filter that declares it draws from one of its own)
    ArrayBuffer = 1u << 9,
    Attribute0 = 1u << 10, // whether attribute 0 is enabled (of the vertex array bound at the end), for
                           // drawing into a window; a filter's arrays stay in its own vertex array
    Textures = 1u << 11, // the active unit and the 1D, 2D, 3D, 2D array, 2D multisample and cube-map
                         // textures and the sampler of the scope's texture units and of the
                         // active unit
    ImageUnits = 1u << 12, // the bindings of the scope's image units
    Points = 1u << 13, // the point size
    Multisample = 1u << 14, // multisampling, sample shading and its minimum
    LineWidth = 1u << 15,
    FixedFunction = 1u << 16, // the matrix mode and the current colour (compatibility profile)
    Samplers = 1u << 17, // the samplers of the scope's texture units (Textures saves them too;
                         // with both, keeping Samplers keeps the samplers alone)
    PixelStore = 1u << 18, // the pack and unpack alignments
};

constexpr GLState operator|(GLState a, GLState b)
{
    return static_cast<GLState>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr GLState operator&(GLState a, GLState b)
{
    return static_cast<GLState>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr GLState operator~(GLState a)
{
    return static_cast<GLState>(~static_cast<unsigned>(a));
}
constexpr bool Has(GLState mask, GLState part)
{
    return (mask & part) != GLState::None;
}

// Saves the state its mask names when it is made and puts it back when it ends, so that a filter
// leaves the GL state as it found it (also after a throw) unless it says otherwise:
// - Keep(mask) leaves what the mask names as the filter set it when the scope ends normally (for
//   state a filter hands on to the next one); a throw still puts everything back.
// - DetachAtEnd(frameBuffer) and DetachOnThrow(frameBuffer) take every texture off a framebuffer
//   of the filter when the scope ends (always, or only by a throw), so that it keeps no target of
//   the graph alive; that comes before the bindings are put back.
// - EmptyAtEnd(vertexArray) disables every attribute array of a vertex array of the filter and
//   takes every buffer and the element buffer off it when the scope ends, so that it points into no
//   buffer of the graph (a throw between enabling an attribute and the end of a draw leaves none
//   enabled); no binding changes.
// Texture units 0 .. textureUnits-1 (with Textures or Samplers) and the listed image units (with
// ImageUnits) are saved.
//     GLStateScope state(GLState::Depth | GLState::Viewport | GLState::FrameBuffers);
//     state.DetachOnThrow(frameBuffer);
//     ... draw ...
//     state.Keep(GLState::Depth);   // the Part leaves the depth state for the next filter
class GLStateScope
{
public:
    static constexpr GLuint MaxTextureUnits = 16;
    static constexpr std::size_t MaxImageUnits = 8;
    static constexpr std::size_t MaxDrawBuffers = 16;
    static constexpr std::size_t MaxDetached = 4;

    explicit GLStateScope(GLState what, GLuint textureUnits = 0, std::initializer_list<GLuint> imageUnits = {});
    // The image units as a list of imageCount units.
    GLStateScope(GLState what, GLuint textureUnits, const GLuint* imageUnits, std::size_t imageCount);
    ~GLStateScope();
    GLStateScope(const GLStateScope&) = delete;
    GLStateScope& operator=(const GLStateScope&) = delete;

    void Keep(GLState what) { m_Kept = m_Kept | what; }
    void DetachAtEnd(GLuint frameBuffer) { AddDetached(frameBuffer, true); }
    void DetachOnThrow(GLuint frameBuffer) { AddDetached(frameBuffer, false); }
    void EmptyAtEnd(GLuint vertexArray) { m_uiEmptiedVertexArray = vertexArray; }

    // Puts back now what is saved and not kept, detaches the framebuffers and ends the scope.
    void Restore();

private:
    struct ImageBinding
    {
        GLuint unit = 0;
        GLint texture = 0;
        GLint level = 0;
        GLint layered = GL_FALSE;
        GLint layer = 0;
        GLint access = GL_READ_ONLY;
        GLint format = GL_R8;
    };
    // The texture of each of the targets a unit's bindings are saved for (TextureTargets in the
    // source), and its sampler.
    struct TextureUnit
    {
        std::array<GLint, 6> textures{};
        GLint sampler = 0;
    };
    struct Detached
    {
        GLuint frameBuffer;
        bool always;
    };

    void Save();
    void PutBack(GLState what, bool thrown);
    static void SaveUnit(GLuint unit, TextureUnit& saved);
    static void PutBackUnit(GLuint unit, const TextureUnit& saved, bool sampler);
    void AddDetached(GLuint frameBuffer, bool always);

    GLState m_Saved;
    GLState m_Kept = GLState::None;
    bool m_bEnded = false;
    int m_iUncaught;
    GLuint m_uiTextureUnits;
    std::size_t m_ImageCount = 0;
    std::size_t m_DetachedCount = 0;
    std::size_t m_DrawBufferCount = 0;
    std::array<Detached, MaxDetached> m_Detached{};
    GLuint m_uiEmptiedVertexArray = 0;

    GLboolean m_bDepthTest = GL_FALSE;
    GLint m_iDepthFunc = GL_LESS;
    GLboolean m_bDepthMask = GL_TRUE;
    GLint m_Viewport[4] = {};
    GLboolean m_bBlend = GL_FALSE;
    GLint m_BlendFunctions[4] = {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO};
    GLint m_BlendEquations[2] = {GL_FUNC_ADD, GL_FUNC_ADD};
    GLfloat m_ClearColour[4] = {};
    GLdouble m_dClearDepth = 1.0;
    GLint m_iClearStencil = 0;
    std::array<std::array<GLboolean, 4>, MaxDrawBuffers> m_ColourMasks{};
    GLint m_iStencilMask = ~0;
    GLint m_iStencilBackMask = ~0;
    GLboolean m_bScissorTest = GL_FALSE;
    GLint m_ScissorBox[4] = {};
    GLint m_iReadFrameBuffer = 0;
    GLint m_iDrawFrameBuffer = 0;
    GLint m_iProgram = 0;
    GLint m_iVertexArray = 0;
    GLint m_iArrayBuffer = 0;
    GLint m_iAttribute0 = 0;
    GLint m_iActiveTexture = GL_TEXTURE0;
    std::array<TextureUnit, MaxTextureUnits> m_Units{};
    TextureUnit m_ActiveUnit; // when the active unit lies beyond the scope's units
    std::array<ImageBinding, MaxImageUnits> m_Images{};
    GLfloat m_fPointSize = 1.0f;
    GLboolean m_bMultisample = GL_TRUE;
    GLboolean m_bSampleShading = GL_FALSE;
    GLfloat m_fMinSampleShading = 0.0f;
    GLfloat m_fLineWidth = 1.0f;
    GLint m_iMatrixMode = GL_MODELVIEW;
    GLfloat m_CurrentColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLint m_iPackAlignment = 4;
    GLint m_iUnpackAlignment = 4;
};
} // namespace OpenGL
} // namespace Ulvo
