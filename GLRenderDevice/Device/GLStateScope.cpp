// Saving and putting back GL state around a filter's work.
#include "GLRenderDevice/Device/GLStateScope.h"

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <utility>

namespace Ulvo
{
namespace OpenGL
{
namespace
{
// Reads chosen groups of GL state when a scope is constructed and writes them back when it ends,
// through Restore or the destructor. Save fills members only for the groups in m_Saved, so PutBack
// may be given only a subset of them. Groups in m_Kept are left as the work set them, unless an
// exception ends the scope. Registered framebuffers are detached before the state goes back,
// because that changes the bindings. The same context must be current at both ends.
void Enable(GLenum capability, GLboolean enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}

void DetachEverything(GLuint frameBuffer)
{
    // Leaves frameBuffer bound for both reading and drawing, which PutBack has to undo. It must
    // not be 0, as the default framebuffer's attachments cannot be changed. Detaching matters
    // because GL keeps a deleted texture alive while a framebuffer that is not bound still holds
    // it.
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    GLint colourAttachments = 0;
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &colourAttachments);
    // The attachment constants are consecutive: a limit of 8 covers GL_COLOR_ATTACHMENT0 to
    // GL_COLOR_ATTACHMENT7. Texture 0 detaches whatever is there.
    for (GLint attachment = 0; attachment < colourAttachments; ++attachment)
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(attachment), 0, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0);
    glFramebufferTexture(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, 0, 0);
}

// The texture targets whose bindings a unit's saved state holds, with their binding queries.
constexpr std::array<std::pair<GLenum, GLenum>, 6> TextureTargets = {
    std::pair{GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D},
    std::pair{GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
    std::pair{GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D},
    std::pair{GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY},
    std::pair{GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_BINDING_2D_MULTISAMPLE},
    std::pair{GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP},
};

// Direct state access, so no binding changes; a name never bound is no object yet and has nothing.
// A disabled array still holds its buffer, so the buffer bindings are emptied too.
void Empty(GLuint vertexArray)
{
    if (vertexArray == 0 || !glIsVertexArray(vertexArray))
        return;
    GLint attributes = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
    for (GLint attribute = 0; attribute < attributes; ++attribute)
        glDisableVertexArrayAttrib(vertexArray, static_cast<GLuint>(attribute));
    GLint bindings = 0;
    glGetIntegerv(GL_MAX_VERTEX_ATTRIB_BINDINGS, &bindings);
    for (GLint binding = 0; binding < bindings; ++binding)
        glVertexArrayVertexBuffer(vertexArray, static_cast<GLuint>(binding), 0, 0, 0);
    // The index buffer binding is part of the vertex array but not one of the numbered bindings,
    // so the loop above does not reach it.
    glVertexArrayElementBuffer(vertexArray, 0);
}
} // namespace

// The list's storage lasts until this constructor ends, which is enough because the unit numbers
// are copied into m_Images.
GLStateScope::GLStateScope(GLState what, GLuint textureUnits, std::initializer_list<GLuint> imageUnits)
    : GLStateScope(what, textureUnits, imageUnits.begin(), imageUnits.size())
{}

// imageUnits is read only for imageCount entries, so it may be null when the count is 0. The
// exception count is taken at the start as the mark the destructor compares with.
GLStateScope::GLStateScope(GLState what, GLuint textureUnits, const GLuint* imageUnits, std::size_t imageCount)
    : m_Saved(what), m_iUncaught(std::uncaught_exceptions()), m_uiTextureUnits(std::min(textureUnits, MaxTextureUnits))
{
    // Tested on the caller's number, since m_uiTextureUnits is already clamped. It must come
    // before the loop below, which writes to m_Images without a check of its own.
    if (textureUnits > MaxTextureUnits || imageCount > MaxImageUnits)
        throw std::logic_error("GLStateScope: too many units");
    for (std::size_t i = 0; i < imageCount; ++i)
        m_Images[m_ImageCount++].unit = imageUnits[i];
    // Comes last, because Save needs the image units and their count.
    Save();
}

GLStateScope::~GLStateScope()
{
    if (m_bEnded)
        return;
    // Compares counts instead of asking whether any exception is in flight. A scope made in a
    // destructor during unwinding starts at 1: if it ends normally, 1 > 1 is false, while a
    // further exception raises the count to 2 and is recognised.
    const bool thrown = std::uncaught_exceptions() > m_iUncaught;
    // After a throw the kept groups go back too, as the work that wanted to hand them on did not
    // finish.
    PutBack(thrown ? m_Saved : m_Saved & ~m_Kept, thrown);
}

// Ends the scope early as a normal end: kept groups stay, and only framebuffers registered with
// always are detached. A second call and the destructor then do nothing.
void GLStateScope::Restore()
{
    if (m_bEnded)
        return;
    PutBack(m_Saved & ~m_Kept, false);
    m_bEnded = true;
}

// With always false the framebuffer is detached only when an exception ends the scope. A name
// added twice takes two slots, and it must still be a framebuffer when the scope ends.
void GLStateScope::AddDetached(GLuint frameBuffer, bool always)
{
    if (m_DetachedCount == MaxDetached)
        throw std::logic_error("GLStateScope: too many framebuffers to detach");
    m_Detached[m_DetachedCount++] = Detached{frameBuffer, always};
}

void GLStateScope::Save()
{
    const GLState what = m_Saved;
    if (Has(what, GLState::Depth))
    {
        m_bDepthTest = glIsEnabled(GL_DEPTH_TEST);
        glGetIntegerv(GL_DEPTH_FUNC, &m_iDepthFunc);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &m_bDepthMask);
    }
    if (Has(what, GLState::Viewport))
        glGetIntegerv(GL_VIEWPORT, m_Viewport);
    if (Has(what, GLState::Blend))
    {
        m_bBlend = glIsEnabled(GL_BLEND);
        // The order is that of glBlendFuncSeparate's arguments: source and destination for colour,
        // then for alpha.
        glGetIntegerv(GL_BLEND_SRC_RGB, &m_BlendFunctions[0]);
        glGetIntegerv(GL_BLEND_DST_RGB, &m_BlendFunctions[1]);
        glGetIntegerv(GL_BLEND_SRC_ALPHA, &m_BlendFunctions[2]);
        glGetIntegerv(GL_BLEND_DST_ALPHA, &m_BlendFunctions[3]);
        glGetIntegerv(GL_BLEND_EQUATION_RGB, &m_BlendEquations[0]);
        glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &m_BlendEquations[1]);
    }
    if (Has(what, GLState::ClearValues))
    {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_ClearColour);
        glGetDoublev(GL_DEPTH_CLEAR_VALUE, &m_dClearDepth);
        glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &m_iClearStencil);
    }
    if (Has(what, GLState::WriteMasks))
    {
        GLint drawBuffers = 1;
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
        // Keeps the count between 1 and MaxDrawBuffers, so the loop stays inside m_ColourMasks
        // whatever the driver reports; masks of buffers beyond that are not saved.
        m_DrawBufferCount = std::min<std::size_t>(static_cast<std::size_t>(std::max(drawBuffers, 1)), MaxDrawBuffers);
        for (std::size_t i = 0; i < m_DrawBufferCount; ++i)
            glGetBooleani_v(GL_COLOR_WRITEMASK, static_cast<GLuint>(i), m_ColourMasks[i].data());
        // Shares its member with the Depth group; when both are saved, both read the same value,
        // as nothing changes in between.
        glGetBooleanv(GL_DEPTH_WRITEMASK, &m_bDepthMask);
        // Front and back faces have separate stencil masks, so one query would lose the other
        // value.
        glGetIntegerv(GL_STENCIL_WRITEMASK, &m_iStencilMask);
        glGetIntegerv(GL_STENCIL_BACK_WRITEMASK, &m_iStencilBackMask);
    }
    if (Has(what, GLState::Scissor))
    {
        m_bScissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_SCISSOR_BOX, m_ScissorBox);
    }
    if (Has(what, GLState::FrameBuffers))
    {
        // Reading and drawing can use different framebuffers, so each binding is saved by itself.
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_iReadFrameBuffer);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_iDrawFrameBuffer);
    }
    if (Has(what, GLState::Program))
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_iProgram);
    if (Has(what, GLState::VertexArray))
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_iVertexArray);
    if (Has(what, GLState::ArrayBuffer))
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_iArrayBuffer);
    // This flag belongs to the vertex array bound now, not to the context.
    if (Has(what, GLState::Attribute0))
        glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &m_iAttribute0);
    if (Has(what, GLState::Textures))
    {
        // Must be read before the loop, because SaveUnit changes the active unit.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_iActiveTexture);
        for (GLuint unit = 0; unit < m_uiTextureUnits; ++unit)
            SaveUnit(unit, m_Units[unit]);
        // Work may bind a texture without choosing a unit first, so the active unit is saved even
        // outside the range. With 4 units and unit 9 active, 9 goes into m_ActiveUnit; with unit 2
        // active the loop has saved it already.
        const GLuint active = static_cast<GLuint>(m_iActiveTexture - GL_TEXTURE0);
        if (active >= m_uiTextureUnits)
            SaveUnit(active, m_ActiveUnit);
        // Saving must not show to the work that follows, so the unit active before is selected
        // again.
        glActiveTexture(static_cast<GLenum>(m_iActiveTexture));
    }
    else if (Has(what, GLState::Samplers))
    {
        GLint active = GL_TEXTURE0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        for (GLuint unit = 0; unit < m_uiTextureUnits; ++unit)
        {
            // GL answers the sampler query for the active unit only, so each unit has to be
            // selected in turn.
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_SAMPLER_BINDING, &m_Units[unit].sampler);
        }
        glActiveTexture(static_cast<GLenum>(active));
    }
    if (Has(what, GLState::ImageUnits))
        for (std::size_t i = 0; i < m_ImageCount; ++i)
        {
            ImageBinding& image = m_Images[i];
            glGetIntegeri_v(GL_IMAGE_BINDING_NAME, image.unit, &image.texture);
            glGetIntegeri_v(GL_IMAGE_BINDING_LEVEL, image.unit, &image.level);
            glGetIntegeri_v(GL_IMAGE_BINDING_LAYERED, image.unit, &image.layered);
            glGetIntegeri_v(GL_IMAGE_BINDING_LAYER, image.unit, &image.layer);
            glGetIntegeri_v(GL_IMAGE_BINDING_ACCESS, image.unit, &image.access);
            glGetIntegeri_v(GL_IMAGE_BINDING_FORMAT, image.unit, &image.format);
        }
    if (Has(what, GLState::Points))
        glGetFloatv(GL_POINT_SIZE, &m_fPointSize);
    if (Has(what, GLState::Multisample))
    {
        m_bMultisample = glIsEnabled(GL_MULTISAMPLE);
        m_bSampleShading = glIsEnabled(GL_SAMPLE_SHADING);
        glGetFloatv(GL_MIN_SAMPLE_SHADING_VALUE, &m_fMinSampleShading);
    }
    if (Has(what, GLState::LineWidth))
        glGetFloatv(GL_LINE_WIDTH, &m_fLineWidth);
    if (Has(what, GLState::FixedFunction))
    {
        // Matrix mode and current colour exist only in a compatibility context; in a core context
        // these queries raise GL errors, so the group should be asked for only where they exist.
        glGetIntegerv(GL_MATRIX_MODE, &m_iMatrixMode);
        glGetFloatv(GL_CURRENT_COLOR, m_CurrentColour);
    }
    if (Has(what, GLState::PixelStore))
    {
        // Pack alignment governs reading pixels back, unpack alignment uploading them.
        glGetIntegerv(GL_PACK_ALIGNMENT, &m_iPackAlignment);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &m_iUnpackAlignment);
    }
}

// Both leave the unit active.
void GLStateScope::SaveUnit(GLuint unit, TextureUnit& saved)
{
    // The binding queries answer for the active unit. Slot i of saved.textures belongs to entry i
    // of TextureTargets here and in PutBackUnit, so a target added to the table needs a slot as
    // well.
    glActiveTexture(GL_TEXTURE0 + unit);
    for (std::size_t i = 0; i < TextureTargets.size(); ++i)
        glGetIntegerv(TextureTargets[i].second, &saved.textures[i]);
    glGetIntegerv(GL_SAMPLER_BINDING, &saved.sampler);
}

void GLStateScope::PutBackUnit(GLuint unit, const TextureUnit& saved, bool sampler)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    for (std::size_t i = 0; i < TextureTargets.size(); ++i)
        glBindTexture(TextureTargets[i].first, static_cast<GLuint>(saved.textures[i]));
    // The caller passes false to leave the work's sampler in place. glBindSampler takes the unit's
    // number and does not depend on the active unit.
    if (sampler)
        glBindSampler(unit, static_cast<GLuint>(saved.sampler));
}

void GLStateScope::PutBack(GLState what, bool thrown)
{
    // Records whether a framebuffer was really detached, since only then have the bindings been
    // disturbed.
    bool detached = false;
    for (std::size_t i = 0; i < m_DetachedCount; ++i)
        if (m_Detached[i].always || thrown)
        {
            DetachEverything(m_Detached[i].frameBuffer);
            detached = true;
        }
    // Detaching binds the framebuffers; with the bindings not saved, a failed run still leaves 0.
    if (detached && !Has(what, GLState::FrameBuffers))
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Runs at every end, thrown or not. Empty returns at once for 0 and changes no binding, so it
    // does not disturb the vertex array put back below.
    Empty(m_uiEmptiedVertexArray);

    if (Has(what, GLState::Depth))
    {
        Enable(GL_DEPTH_TEST, m_bDepthTest);
        glDepthFunc(static_cast<GLenum>(m_iDepthFunc));
        glDepthMask(m_bDepthMask);
    }
    if (Has(what, GLState::Viewport))
        glViewport(m_Viewport[0], m_Viewport[1], m_Viewport[2], m_Viewport[3]);
    if (Has(what, GLState::Blend))
    {
        Enable(GL_BLEND, m_bBlend);
        glBlendFuncSeparate(static_cast<GLenum>(m_BlendFunctions[0]), static_cast<GLenum>(m_BlendFunctions[1]),
                            static_cast<GLenum>(m_BlendFunctions[2]), static_cast<GLenum>(m_BlendFunctions[3]));
        glBlendEquationSeparate(static_cast<GLenum>(m_BlendEquations[0]), static_cast<GLenum>(m_BlendEquations[1]));
    }
    if (Has(what, GLState::ClearValues))
    {
        glClearColor(m_ClearColour[0], m_ClearColour[1], m_ClearColour[2], m_ClearColour[3]);
        glClearDepth(m_dClearDepth);
        glClearStencil(m_iClearStencil);
    }
    if (Has(what, GLState::WriteMasks))
    {
        for (std::size_t i = 0; i < m_DrawBufferCount; ++i)
        {
            const std::array<GLboolean, 4>& mask = m_ColourMasks[i];
            glColorMaski(static_cast<GLuint>(i), mask[0], mask[1], mask[2], mask[3]);
        }
        // Writes the same value as the Depth group. If both were saved and only Depth is kept, the
        // depth mask is therefore still put back here.
        glDepthMask(m_bDepthMask);
        glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(m_iStencilMask));
        glStencilMaskSeparate(GL_BACK, static_cast<GLuint>(m_iStencilBackMask));
    }
    if (Has(what, GLState::Scissor))
    {
        Enable(GL_SCISSOR_TEST, m_bScissorTest);
        glScissor(m_ScissorBox[0], m_ScissorBox[1], m_ScissorBox[2], m_ScissorBox[3]);
    }
    if (Has(what, GLState::FrameBuffers))
    {
        // Binding to GL_FRAMEBUFFER would set both targets at once, so each saved name goes to its
        // own.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_iReadFrameBuffer));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_iDrawFrameBuffer));
    }
    if (Has(what, GLState::Program))
        glUseProgram(static_cast<GLuint>(m_iProgram));
    if (Has(what, GLState::VertexArray))
        glBindVertexArray(static_cast<GLuint>(m_iVertexArray));
    if (Has(what, GLState::ArrayBuffer))
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_iArrayBuffer));
    if (Has(what, GLState::Attribute0))
    {
        // Acts on the vertex array bound at this moment, so it has to follow glBindVertexArray
        // above; otherwise it would change the work's array instead of the caller's.
        if (m_iAttribute0)
            glEnableVertexAttribArray(0);
        else
            glDisableVertexAttribArray(0);
    }
    if (Has(what, GLState::Textures))
    {
        // Textures puts the samplers back with the textures, unless Samplers, saved too, is kept.
        const bool samplers = Has(what, GLState::Samplers) || !Has(m_Saved, GLState::Samplers);
        // If only Textures was saved, samplers is true and both go back. If Samplers was saved too
        // and is kept, it is false and only the textures do.
        for (GLuint unit = 0; unit < m_uiTextureUnits; ++unit)
            PutBackUnit(unit, m_Units[unit], samplers);
        const GLuint active = static_cast<GLuint>(m_iActiveTexture - GL_TEXTURE0);
        if (active >= m_uiTextureUnits)
            PutBackUnit(active, m_ActiveUnit, samplers);
        // PutBackUnit leaves its unit active, so this has to come after the last of them.
        glActiveTexture(static_cast<GLenum>(m_iActiveTexture));
    }
    else if (Has(what, GLState::Samplers))
        for (GLuint unit = 0; unit < m_uiTextureUnits; ++unit)
            glBindSampler(unit, static_cast<GLuint>(m_Units[unit].sampler));
    if (Has(what, GLState::ImageUnits))
        for (std::size_t i = 0; i < m_ImageCount; ++i)
        {
            const ImageBinding& image = m_Images[i];
            // GL sets a unit's image binding as a whole, so all the saved values go back in one
            // call; texture 0 leaves the unit without an image.
            glBindImageTexture(image.unit, static_cast<GLuint>(image.texture), image.level,
                               static_cast<GLboolean>(image.layered), image.layer, static_cast<GLenum>(image.access),
                               static_cast<GLenum>(image.format));
        }
    if (Has(what, GLState::Points))
        glPointSize(m_fPointSize);
    if (Has(what, GLState::Multisample))
    {
        Enable(GL_MULTISAMPLE, m_bMultisample);
        Enable(GL_SAMPLE_SHADING, m_bSampleShading);
        // The minimum is a value apart from the GL_SAMPLE_SHADING switch, so putting back the
        // switch alone would leave the work's fraction for the next user.
        glMinSampleShading(m_fMinSampleShading);
    }
    if (Has(what, GLState::LineWidth))
        glLineWidth(m_fLineWidth);
    if (Has(what, GLState::FixedFunction))
    {
        glMatrixMode(static_cast<GLenum>(m_iMatrixMode));
        glColor4fv(m_CurrentColour);
    }
    if (Has(what, GLState::PixelStore))
    {
        glPixelStorei(GL_PACK_ALIGNMENT, m_iPackAlignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, m_iUnpackAlignment);
    }
}
} // namespace OpenGL
} // namespace Ulvo
