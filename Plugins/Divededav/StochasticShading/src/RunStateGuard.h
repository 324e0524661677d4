// The GL state a run of the stochastic rasterizer changes, put back as it was found when the run
// ends, normally or by a throw.
#pragma once

#include "GLRenderDevice/FilterKit/DrawingRun.h"

#include <GL/glew.h>

namespace Ombrix
{
// Made at the start of a run, before anything is bound or enabled. Its destructor detaches every
// texture from the filter's framebuffers (so they keep no target or input alive), leaves the
// filter's vertex array without attributes and element buffer (a throw between enabling attribute
// 0 and the end of a draw must not leave it pointing into a mesh for the attribute-less point
// draws), and restores: the depth test, depth function and depth mask, the clear colour, the
// viewport, the point size, multisampling, sample shading and its minimum value, the program, the
// vertex array, the array buffer, the read and draw framebuffers, the image units 6 and 7, the
// active texture unit and, on units 0 to 7, the 2D and 2D multisample textures and the sampler.
class RunStateGuard
{
public:
    static constexpr GLuint TextureUnits = 8;

    RunStateGuard(GLuint frameBuffer1, GLuint frameBuffer2, GLuint vertexArray)
        : m_DepthAndViewport(frameBuffer1), m_uiFrameBuffers{frameBuffer1, frameBuffer2}, m_uiVertexArray(vertexArray)
    {
        glGetFloatv(GL_COLOR_CLEAR_VALUE, m_ClearColor);
        glGetFloatv(GL_POINT_SIZE, &m_fPointSize);
        m_bMultisample = glIsEnabled(GL_MULTISAMPLE);
        m_bSampleShading = glIsEnabled(GL_SAMPLE_SHADING);
        glGetFloatv(GL_MIN_SAMPLE_SHADING_VALUE, &m_fMinSampleShading);
        for (ImageUnit& image : m_Images)
        {
            glGetIntegeri_v(GL_IMAGE_BINDING_NAME, image.unit, &image.texture);
            glGetIntegeri_v(GL_IMAGE_BINDING_LEVEL, image.unit, &image.level);
            glGetIntegeri_v(GL_IMAGE_BINDING_LAYERED, image.unit, &image.layered);
            glGetIntegeri_v(GL_IMAGE_BINDING_LAYER, image.unit, &image.layer);
            glGetIntegeri_v(GL_IMAGE_BINDING_ACCESS, image.unit, &image.access);
            glGetIntegeri_v(GL_IMAGE_BINDING_FORMAT, image.unit, &image.format);
        }
        glGetIntegerv(GL_CURRENT_PROGRAM, &m_iProgram);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &m_iVertexArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &m_iArrayBuffer);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &m_iReadFrameBuffer);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &m_iDrawFrameBuffer);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_iActiveTexture);
        for (GLuint unit = 0; unit < TextureUnits; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_iTextures[unit]);
            glGetIntegerv(GL_TEXTURE_BINDING_2D_MULTISAMPLE, &m_iMultisampleTextures[unit]);
            glGetIntegerv(GL_SAMPLER_BINDING, &m_iSamplers[unit]);
        }
        // The active unit's own binding, should it lie beyond the units above (GetImageSize2D
        // binds there).
        glActiveTexture(static_cast<GLenum>(m_iActiveTexture));
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &m_iActiveUnitTexture);
    }

    ~RunStateGuard()
    {
        for (GLuint frameBuffer : m_uiFrameBuffers)
        {
            glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        }
        glBindVertexArray(m_uiVertexArray);
        glDisableVertexAttribArray(0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

        glBindVertexArray(static_cast<GLuint>(m_iVertexArray));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(m_iArrayBuffer));
        glUseProgram(static_cast<GLuint>(m_iProgram));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(m_iReadFrameBuffer));
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(m_iDrawFrameBuffer));
        m_DepthAndViewport.RestoreDepthAndViewport();
        m_DepthAndViewport.Finish(); // the framebuffers were detached above
        glClearColor(m_ClearColor[0], m_ClearColor[1], m_ClearColor[2], m_ClearColor[3]);
        glPointSize(m_fPointSize);
        Enable(GL_MULTISAMPLE, m_bMultisample);
        Enable(GL_SAMPLE_SHADING, m_bSampleShading);
        glMinSampleShading(m_fMinSampleShading);
        for (const ImageUnit& image : m_Images)
            glBindImageTexture(image.unit, static_cast<GLuint>(image.texture), image.level,
                               static_cast<GLboolean>(image.layered), image.layer, static_cast<GLenum>(image.access),
                               static_cast<GLenum>(image.format));
        glActiveTexture(static_cast<GLenum>(m_iActiveTexture));
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_iActiveUnitTexture));
        for (GLuint unit = 0; unit < TextureUnits; ++unit)
        {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_iTextures[unit]));
            glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, static_cast<GLuint>(m_iMultisampleTextures[unit]));
            glBindSampler(unit, static_cast<GLuint>(m_iSamplers[unit]));
        }
        glActiveTexture(static_cast<GLenum>(m_iActiveTexture));
    }

    RunStateGuard(const RunStateGuard&) = delete;
    RunStateGuard& operator=(const RunStateGuard&) = delete;

private:
    static void Enable(GLenum capability, GLboolean enabled)
    {
        if (enabled)
            glEnable(capability);
        else
            glDisable(capability);
    }

    // An image unit's binding, as glBindImageTexture takes it.
    struct ImageUnit
    {
        explicit ImageUnit(GLuint imageUnit) : unit(imageUnit) {}

        GLuint unit;
        GLint texture = 0;
        GLint level = 0;
        GLint layered = GL_FALSE;
        GLint layer = 0;
        GLint access = GL_READ_ONLY;
        GLint format = GL_R8;
    };

    Ulvo::OpenGL::DrawingRunGuard m_DepthAndViewport; // the depth test, function and mask, and the viewport
    GLuint m_uiFrameBuffers[2];
    GLuint m_uiVertexArray;
    GLfloat m_ClearColor[4] = {};
    GLfloat m_fPointSize = 1.0f;
    GLboolean m_bMultisample = GL_TRUE;
    GLboolean m_bSampleShading = GL_FALSE;
    GLfloat m_fMinSampleShading = 0.0f;
    ImageUnit m_Images[2] = {ImageUnit(6), ImageUnit(7)}; // the compute mode's accumulation colour and sample counter
    GLint m_iProgram = 0;
    GLint m_iVertexArray = 0;
    GLint m_iArrayBuffer = 0;
    GLint m_iReadFrameBuffer = 0;
    GLint m_iDrawFrameBuffer = 0;
    GLint m_iActiveTexture = GL_TEXTURE0;
    GLint m_iActiveUnitTexture = 0;
    GLint m_iTextures[TextureUnits] = {};
    GLint m_iMultisampleTextures[TextureUnits] = {};
    GLint m_iSamplers[TextureUnits] = {};
};
} // namespace Ombrix
