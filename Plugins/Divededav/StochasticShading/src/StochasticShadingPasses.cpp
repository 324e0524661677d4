// The passes of the stochastic rasterizer's render modes between frames A and B. Each mode works
// with 16 samples per pixel in targets four times as wide and high as the image (w, h); what the
// textures encode is told in the shaders' header comments.
#include "Plugins/Divededav/StochasticShading/src/StochasticShadingFilter.h"

#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/FilterKit/FullScreenQuad.h"
#include "GLRenderDevice/FilterKit/ImageBinding.h"

#include <initializer_list>
#include <stdexcept>
#include <utility>

namespace Ombrix
{
namespace
{
constexpr float SamplesPerPixel = 16.0f;
constexpr float AccumulationScale = 4.0f; // the accumulation is this much wider and higher than (w, h)

// Each unit's texture (the run has no sampler object on its units, so the texture's own parameters
// apply). What a pass binds stays until a later pass binds its own or the run's state scope puts
// the units back; a pass's program samples only the units it binds.
void BindUnits(std::initializer_list<std::pair<GLuint, GLuint>> unitsAndTextures)
{
    for (const auto& unit : unitsAndTextures)
    {
        glActiveTexture(GL_TEXTURE0 + unit.first);
        glBindTexture(GL_TEXTURE_2D, unit.second);
    }
}
} // namespace

void StochasticShadingFilter::RenderPasses(const Frame& a, const Frame& b)
{
    switch (iRenderMode)
    {
    case PointBased:
        MotionPass(a, b);
        PointsPass(a, b, m_GL.programs[PointsBack], 0);
        CombinePass();
        break;
    case PointBasedWithMask:
        MotionPass(a, b);
        MaskPass(a, b);
        PointsPass(a, b, m_GL.programs[PointsBackMasked], m_Targets.mask);
        CombinePass();
        break;
    case PointBasedCS:
        MotionPass(a, b);
        ComputePass(a, b);
        CombinePass();
        break;
    case ImageBased:
        MotionPass(a, b);
        ImageBasedPass(a, b);
        CombinePass();
        break;
    default: // the convex-hull mode, also for any index outside the table
        ConvexHullPass(a, b);
        MultisampleCombinePass();
        break;
    }
}

// The filter's own vertex array carries the mesh (and the quad) while it is drawn; the
// attribute-less point draws bind an empty one of their own.
GLsizei StochasticShadingFilter::BindMesh()
{
    glBindVertexArray(OwnVertexArray());
    const GLuint positions = hPositionsIn->GetData()->m_uiID;
    if (positions == 0)
        throw std::runtime_error("Positions: Invalid OpenGL Buffer (is zero)");
    glBindBuffer(GL_ARRAY_BUFFER, positions);
    GLint64 positionBytes = 0;
    glGetBufferParameteri64v(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &positionBytes);
    if (positionBytes == 0)
        throw std::runtime_error("Position Buffer is empty");
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);

    // A buffer name of 0 holds no index: nothing is drawn (and no client memory is read).
    const GLuint indices = hIndicesIn->GetData()->m_uiID;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
    GLint64 indexBytes = 0;
    if (indices != 0)
        glGetBufferParameteri64v(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &indexBytes);
    return IndexCount(indexBytes);
}

// The mesh drawn with A's matrix against A's depth into the forward motion texture, then with B's
// matrix against B's depth into the backward one, without depth writes. The depth test passes
// equal depths (GL_LEQUAL), since the depth images hold the very surfaces drawn again.
void StochasticShadingFilter::MotionPass(const Frame& a, const Frame& b)
{
    glUseProgram(m_GL.programs[Motion]);
    const GLsizei count = BindMesh();
    glUniformMatrix4fv(0, 1, GL_FALSE, a.m_ViewProjection.GetData());
    glUniformMatrix4fv(1, 1, GL_FALSE, b.m_ViewProjection.GetData());

    AttachAndCheck(m_GL.frameBuffer1, m_Targets.forwardMotion, a.m_uiDepth, FrameBuffer1Incomplete);
    glViewport(0, 0, m_Targets.size[0], m_Targets.size[1]);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);

    glUniformMatrix4fv(0, 1, GL_FALSE, b.m_ViewProjection.GetData());
    glUniformMatrix4fv(1, 1, GL_FALSE, a.m_ViewProjection.GetData());
    AttachAndCheck(m_GL.frameBuffer1, m_Targets.backwardMotion, b.m_uiDepth, FrameBuffer1Incomplete);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);

    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

// One point per pixel of A, moved to where its surface lies in B and tested against B's depth:
// the mask marks the pixels of B that A's points reach.
void StochasticShadingFilter::MaskPass(const Frame& a, const Frame& b)
{
    Attach(m_GL.frameBuffer1, m_Targets.mask, b.m_uiDepth);
    glViewport(0, 0, m_Targets.size[0], m_Targets.size[1]);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    const GLuint program = m_GL.programs[PointMask];
    glUseProgram(program);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glProgramUniform2f(program, 0, static_cast<float>(m_Targets.size[0]), static_cast<float>(m_Targets.size[1]));
    glBindVertexArray(m_GL.emptyVertexArray);
    BindUnits({{0, m_Targets.forwardMotion}, {1, a.m_uiDepth}});
    glPointSize(1.0f);
    glDrawArrays(GL_POINTS, 0, m_Targets.size[0] * m_Targets.size[1]);

    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
}

// 16 points per pixel of A moved forward in time, then 16 per pixel of B moved backward (those of
// B's pixels outside the mask only, when a mask is given), into the accumulation target, the
// nearest sample of each sub-pixel kept.
void StochasticShadingFilter::PointsPass(const Frame& a, const Frame& b, GLuint backProgram, GLuint mask)
{
    const int width = m_Targets.size[0];
    const int height = m_Targets.size[1];
    Attach(m_GL.frameBuffer1, m_Targets.accumulationColor, m_Targets.accumulationDepth);
    glViewport(0, 0, 4 * width, 4 * height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    const GLsizei points = static_cast<GLsizei>(static_cast<GLint64>(SamplesPerPixel) * width * height);
    glUseProgram(m_GL.programs[Points]);
    glUniform4f(0, static_cast<float>(width), static_cast<float>(height), SamplesPerPixel, AccumulationScale);
    glBindVertexArray(m_GL.emptyVertexArray);
    BindUnits({{0, m_Targets.forwardMotion}, {1, a.m_uiColor}, {2, b.m_uiColor}, {3, a.m_uiDepth}, {4, b.m_uiDepth}});
    glPointSize(1.0f);
    glDrawArrays(GL_POINTS, 0, points);

    glUseProgram(backProgram);
    glUniform4f(0, static_cast<float>(width), static_cast<float>(height), SamplesPerPixel, AccumulationScale);
    BindUnits({{0, m_Targets.backwardMotion}, {5, mask}});
    glDrawArrays(GL_POINTS, 0, points);

    glDisable(GL_DEPTH_TEST);
}

// What the gathers of the compute and image-based modes read: the forward and backward motion,
// A's and B's colour, A's and B's depth on units 0 to 5.
void StochasticShadingFilter::BindGatherUnits(const Frame& a, const Frame& b)
{
    BindUnits({{0, m_Targets.forwardMotion},
               {1, m_Targets.backwardMotion},
               {2, a.m_uiColor},
               {3, b.m_uiColor},
               {4, a.m_uiDepth},
               {5, b.m_uiDepth}});
}

// Framebuffer 1 with the accumulation colour alone, its viewport, cleared to (0, 0, 0, 0).
void StochasticShadingFilter::ClearAccumulationColor()
{
    Attach(m_GL.frameBuffer1, m_Targets.accumulationColor, 0);
    glViewport(0, 0, 4 * m_Targets.size[0], 4 * m_Targets.size[1]);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// One invocation per pixel and sample gathers the sample into the accumulation and counts it in the
// sample counter; both are cleared first (the counter as integers).
void StochasticShadingFilter::ComputePass(const Frame& a, const Frame& b)
{
    const int width = m_Targets.size[0];
    const int height = m_Targets.size[1];
    ClearAccumulationColor();
    Attach(m_GL.frameBuffer1, m_Targets.sampleCounter, 0);
    const GLuint noSamples[4] = {};
    glClearBufferuiv(GL_COLOR, 0, noSamples);

    glUseProgram(m_GL.programs[PointsCS]);
    glUniform4f(0, static_cast<float>(width), static_cast<float>(height), SamplesPerPixel, AccumulationScale);
    BindGatherUnits(a, b);
    Ulvo::OpenGL::BindTargetImage(6, m_Targets.accumulationColor);
    glBindImageTexture(7, m_Targets.sampleCounter, 0, GL_FALSE, 0, GL_READ_WRITE, GL_R32UI);
    glDispatchCompute(Ulvo::OpenGL::TileCount(static_cast<GLuint>(width)),
                      Ulvo::OpenGL::TileCount(static_cast<GLuint>(height)), static_cast<GLuint>(SamplesPerPixel));
    glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT | GL_TEXTURE_FETCH_BARRIER_BIT | GL_FRAMEBUFFER_BARRIER_BIT);
}

// One full-screen pass over the accumulation gathers each sub-pixel's sample.
void StochasticShadingFilter::ImageBasedPass(const Frame& a, const Frame& b)
{
    const int width = m_Targets.size[0];
    const int height = m_Targets.size[1];
    ClearAccumulationColor();
    glDisable(GL_DEPTH_TEST);

    const GLuint program = m_GL.programs[ImageBasedProgram];
    glUseProgram(program);
    glProgramUniform4f(program, 0, static_cast<float>(width), static_cast<float>(height), SamplesPerPixel,
                       AccumulationScale);
    BindGatherUnits(a, b);
    DrawQuad();
}

// The mesh's triangles as the hulls of their travel from A to B into the multisample targets, one
// fragment per sample; the depth test (GL_LEQUAL) keeps the nearest surface of each sample.
void StochasticShadingFilter::ConvexHullPass(const Frame& a, const Frame& b)
{
    glUseProgram(m_GL.programs[ConvexHull]);
    AttachAndCheck(m_GL.frameBuffer1, m_Targets.multisampleColor, m_Targets.multisampleDepth, FrameBuffer1Incomplete,
                   GL_TEXTURE_2D_MULTISAMPLE);
    glViewport(0, 0, m_Targets.size[0], m_Targets.size[1]);

    glEnable(GL_MULTISAMPLE);
    glEnable(GL_SAMPLE_SHADING);
    glMinSampleShading(1.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);

    const GLsizei count = BindMesh();
    glUniformMatrix4fv(0, 1, GL_FALSE, a.m_ViewProjection.GetData());
    glUniformMatrix4fv(1, 1, GL_FALSE, b.m_ViewProjection.GetData());
    glUniform1f(2, static_cast<float>(m_Targets.multisampleSamples));
    BindUnits({{0, a.m_uiColor}, {1, b.m_uiColor}, {2, a.m_uiDepth}, {3, b.m_uiDepth}});
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, nullptr);

    glDisable(GL_SAMPLE_SHADING);
    glDisable(GL_MULTISAMPLE);
}

// The accumulation reduced to (w, h) by its mipmaps: level 2 averages each pixel's 4 by 4 samples.
void StochasticShadingFilter::CombinePass()
{
    glUseProgram(m_GL.programs[Combine]);
    Attach(m_GL.frameBuffer1, hColorTargetIn->GetData()->m_uiID, 0);
    glViewport(0, 0, m_Targets.size[0], m_Targets.size[1]);
    glUniform1f(0, 2.0f);
    BindUnits({{0, m_Targets.accumulationColor}});
    glGenerateMipmap(GL_TEXTURE_2D);
    DrawQuad();
}

// The multisample colour resolved to (w, h): each pixel the average of its samples.
void StochasticShadingFilter::MultisampleCombinePass()
{
    glUseProgram(m_GL.programs[CombineMS]);
    Attach(m_GL.frameBuffer1, hColorTargetIn->GetData()->m_uiID, 0);
    glViewport(0, 0, m_Targets.size[0], m_Targets.size[1]);
    glUniform1i(0, m_Targets.multisampleSamples);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, m_Targets.multisampleColor);
    DrawQuad();
}

void StochasticShadingFilter::DrawQuad()
{
    glBindVertexArray(OwnVertexArray());
    Ulvo::OpenGL::DrawFullScreenQuad(m_GL.quadBuffer);
}
} // namespace Ombrix
