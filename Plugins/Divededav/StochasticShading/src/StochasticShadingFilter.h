// The stochastic rasterizer: an image rendered in between two frames A and B with 16 samples per
// pixel, from the frames' colour and depth images, their view-projection matrices and the mesh
// that produced them.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace Ombrix
{
// Frames A and B are the previous and the current frame of the running graph (the history and
// the inputs), or, in still-frame mode, two frames captured on request and then held. A run
// either renders between them with the passes of the chosen render mode into "Color Target", or
// copies "Color" there; "Color Out" hands on the "Color Target" object.
//
// The filter owns its GL objects: the programs, the quad buffer, the empty vertex array and both
// framebuffers (made in InitResources), and the targets (made at the size of "Color" by the first
// run and remade when that size or the depth format of "Depth" changes, which forgets the history
// and both captured frames). All of them go in ReleaseResources ("Reset") and with the filter.
// Every run puts back the GL state it found.
class StochasticShadingFilter : public Ulvo::OpenGL::BaseFilter
{
public:
    // The render modes, by "iRenderMode"; an index outside them runs the last.
    enum RenderMode
    {
        PointBased = 0,
        PointBasedWithMask = 1,
        PointBasedCS = 2,
        ImageBased = 3,
        ConvexHullBased = 4,
    };

    StochasticShadingFilter(Ulvo::Core& core, const std::string& name);

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void CreatePorts() override;
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;
    void ReleaseResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer) override;
    void Instrument(Ulvo::Instrumenter& instrumenter) override;

private:
    // The number of 32-bit indices an element buffer of that many bytes holds (a partial index at
    // the end is not drawn).
    static GLsizei IndexCount(GLint64 bufferBytes);
    // The sized depth format whose depth and stencil bits and type equal those of level 0 of the
    // texture, so that a blit from it succeeds; GL_DEPTH_COMPONENT32F for a texture without depth.
    static GLenum SizedDepthFormatOf(GLuint texture);

    // The programs in the order they are loaded, by file name below the shader folder.
    enum Program
    {
        Motion,
        Points,
        PointsBack,
        PointsBackMasked,
        PointMask,
        PointsCS,
        PointsCSBack,
        ImageBasedProgram,
        ConvexHull,
        Combine,
        CombineMS,
        ProgramCount
    };

    // Frame A or B of a render: its colour and depth textures and projection * view.
    struct Frame
    {
        GLuint m_uiColor;
        GLuint m_uiDepth;
        Ulvo::Matrix44f m_ViewProjection;
    };

    static constexpr const char* FrameBuffer1Incomplete = "OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer1, nullptr )";
    static constexpr const char* FrameBuffer2Incomplete = "OpenGL::CheckFrameBufferStatus( m_uiFrameBuffer2, nullptr )";

    // Binds the framebuffer to GL_FRAMEBUFFER with the colour and depth textures (0 for none)
    // attached as textures of the target; AttachAndCheck then throws the message when it is
    // incomplete.
    static void Attach(GLuint frameBuffer, GLuint color, GLuint depth, GLenum target = GL_TEXTURE_2D);
    static void AttachAndCheck(GLuint frameBuffer, GLuint color, GLuint depth, const char* incomplete,
                               GLenum target = GL_TEXTURE_2D);

    void MakeTargets(int width, int height, GLenum depthFormat);
    void ReleaseTargets();
    void CaptureFrame(const Ulvo::Matrix44f& view, const Ulvo::Matrix44f& projection);
    void CopyColor();
    void UpdateHistory(const Ulvo::Matrix44f& view, const Ulvo::Matrix44f& projection);

    // The passes of the render mode between A and B (StochasticShadingPasses.cpp).
    void RenderPasses(const Frame& a, const Frame& b);
    // Binds the "Positions" buffer as attribute 0 and the "IndexBuffer" as element buffer of the
    // bound vertex array; returns the index count.
    GLsizei BindMesh();
    void MotionPass(const Frame& a, const Frame& b);
    void MaskPass(const Frame& a, const Frame& b);
    void PointsPass(const Frame& a, const Frame& b, GLuint backProgram, GLuint mask);
    void ClearAccumulationColor();
    void BindGatherUnits(const Frame& a, const Frame& b);
    void ComputePass(const Frame& a, const Frame& b);
    void ImageBasedPass(const Frame& a, const Frame& b);
    void ConvexHullPass(const Frame& a, const Frame& b);
    void CombinePass();
    void MultisampleCombinePass();
    void DrawQuad();

    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatViewIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hMatProjIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hIndicesIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hPositionsIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hColorIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hDepthIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hColorTargetIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hColorOut;

    // Made by InitResources, all or none. Framebuffer 1 is drawn into by every pass and is the
    // blits' source, framebuffer 2 their destination.
    struct Resources
    {
        Ulvo::OpenGL::OwnedProgram programs[ProgramCount];
        Ulvo::OpenGL::OwnedBuffer quadBuffer;
        Ulvo::OpenGL::OwnedVertexArray emptyVertexArray;
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer1;
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer2;
    } m_GL;

    // The targets, made at (w, h) = the size of "Color".
    struct Targets
    {
        Ulvo::OpenGL::OwnedTexture historyColor; // the previous frame: frame A of the running mode
        Ulvo::OpenGL::OwnedTexture historyDepth;
        Ulvo::OpenGL::OwnedTexture frame1Color; // captured frame 1: frame A of the still-frame mode
        Ulvo::OpenGL::OwnedTexture frame1Depth;
        Ulvo::OpenGL::OwnedTexture frame2Color; // captured frame 2: frame B of the still-frame mode
        Ulvo::OpenGL::OwnedTexture frame2Depth;
        Ulvo::OpenGL::OwnedTexture forwardMotion; // the mesh drawn with A's matrix against A's depth
        Ulvo::OpenGL::OwnedTexture backwardMotion; // the mesh drawn with B's matrix against B's depth
        Ulvo::OpenGL::OwnedTexture mask; // the pixels of B that A's points reach (render mode 1)
        Ulvo::OpenGL::OwnedTexture accumulationColor; // 4w by 4h, mipmapped: 16 samples per pixel
        Ulvo::OpenGL::OwnedTexture accumulationDepth; // 4w by 4h
        Ulvo::OpenGL::OwnedTexture sampleCounter; // 4w by 4h unsigned integers (render mode 2)
        Ulvo::OpenGL::OwnedTexture multisampleColor; // w by h, multisampled (render mode 4)
        Ulvo::OpenGL::OwnedTexture multisampleDepth;
        GLsizei multisampleSamples = 0; // the samples the two multisample targets have
        Ulvo::Vector2i size = Ulvo::Vector2i{0, 0}; // (0, 0) while no targets exist
        GLenum depthFormat = GL_NONE; // of the history and frame depths, that of "Depth"
    } m_Targets;

    Ulvo::Matrix44f m_PreviousView;
    Ulvo::Matrix44f m_PreviousProjection;
    Ulvo::Matrix44f m_Frame1View;
    Ulvo::Matrix44f m_Frame1Projection;
    Ulvo::Matrix44f m_Frame2View;
    Ulvo::Matrix44f m_Frame2Projection;

    bool bBypass = false;
    bool bStillFrameMode = false;
    bool m_bHistoryValid = false;
    bool m_bFrame1Valid = false;
    bool m_bFrame2Valid = false;
    bool m_bFrame1Requested = false;
    bool m_bFrame2Requested = false;
    int iRenderMode = PointBased;
    std::vector<std::string> m_vRenderModes;
};
} // namespace Ombrix
