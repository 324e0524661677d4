// "OpenGL.CubeMapFaceCopy": one face of a cube map resampled into a 2D target texture.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLuintPort.h"
#include "GLRenderDevice/FilterKit/ImageBinding.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <algorithm>
#include <memory>
#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Inputs "Texture In" (cube map) and "Target Texture" (2D), required; "Sampler State" and
// "Face Index" (int, 0 while it carries nothing; clamped to 0..5), optional; output "Resampled"
// hands on the target, valid unless the run's GL work failed (a cube map the driver cannot copy
// from, such as an incomplete one), which is said once in the debug log. Stored: "hTextureIn", "hTargetTexture", "hFaceIndex",
// "hSamplerState", "hTextureOut".
//
// The face is read through a 2D texture on unit 0 with the incoming sampler or the filter's own:
// a view of level 0 of the face when the cube's storage is immutable, otherwise (a view needs
// immutable storage) the filter's own immutable copy of that level, copied again at every run so
// that it shows the cube's current texels. The face texture is made anew when none exists, or the
// face index or the cube's name changed. The target is written through image unit 1 in its own
// format where that is an image format (GL_RGBA8 otherwise); "invFrame" is (1 / width,
// 1 / height) of the target. A run whose required inputs carry no texture does nothing. The
// filter owns its program, its sampler and its face texture, which go on "Reset" and with the
// filter.
class FilterCubeMapFaceCopy : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterCubeMapFaceCopy(Ulvo::Core& core, const std::string& name)
        : BaseFilter(core, name, name), m_WorkCheck(name)
    {
        // The face texture is made on the unit active when the run starts; the target goes on image
        // unit 1.
        using Ulvo::OpenGL::GLState;
        DeclareState(GLState::Program | GLState::Textures | GLState::ImageUnits, GLState::None, 2, {1});
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hTextureIn", hTextureIn);
        serializer.Serialize("hTargetTexture", hTargetTexture);
        serializer.Serialize("hFaceIndex", hFaceIndex);
        serializer.Serialize("hSamplerState", hSamplerState);
        serializer.Serialize("hTextureOut", hTextureOut);
    }

    void CreatePorts() override
    {
        using namespace Ulvo::OpenGL;
        AddPort(hTextureIn, std::make_unique<TexturePortCube>(PortSettings(Receiving, "Texture In", false)));
        AddPort(hTargetTexture, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target Texture", false)));
        AddPort(hSamplerState, std::make_unique<GLuintPort>(PortSettings(Receiving, "Sampler State", true)));
        AddPort(hFaceIndex, std::make_unique<Ulvo::IntPort>(PortSettings(Receiving, "Face Index", true)));
        AddPort(hTextureOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Resampled", false)));
    }

    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override
    {
        ReleaseResources(device, context);
        m_GL.program = Ulvo::OpenGL::OwnedProgram(Ulvo::OpenGL::BuildProgramFromFiles(
            {{GL_COMPUTE_SHADER, Ulvo::OpenGL::ShaderPath(L"Content/Shader/CubeMapFaceCopy/CubeMapFaceCopy.comp")}}));
        m_iInvFrameLocation = glGetUniformLocation(m_GL.program, "invFrame");
        m_GL.ownSampler = Ulvo::OpenGL::OwnedSampler(Ulvo::OpenGL::CreateDefaultSamplerState());
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_GL = {};
        ForgetFace();
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (m_GL.program == 0 || !HaveData(hTextureIn, hTargetTexture))
            return;
        const GLuint cube = hTextureIn->GetData()->m_uiID;
        Ulvo::OpenGL::TextureObject2D* target = hTargetTexture->GetData();
        if (cube == 0 || target->m_uiID == 0)
            return;
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(target->m_uiID);
        const GLfloat invFrame[2] = {1.0f / static_cast<float>(size[0]), 1.0f / static_cast<float>(size[1])};
        const GLuint* incoming = hSamplerState->GetData();
        const GLuint sampler = incoming ? *incoming : m_GL.ownSampler.Get();
        const int face = ValueOr(hFaceIndex, 0);

        m_WorkCheck.Begin();
        if (m_GL.face == 0 || face != m_iFace || cube != m_uiFaceCube)
            MakeFaceTexture(cube, face);
        else if (m_bFaceIsCopy)
            CopyFace(cube);

        glUseProgram(m_GL.program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, m_GL.face);
        glBindSampler(0, sampler);
        glActiveTexture(GL_TEXTURE1);
        Ulvo::OpenGL::BindTargetImage(1, target->m_uiID);
        glProgramUniform2fv(m_GL.program, m_iInvFrameLocation, 1, invFrame);
        Ulvo::OpenGL::DispatchTiles(size[0], size[1]);
        hTextureOut->SetData(target, m_WorkCheck.Succeeded());
    }

private:
    // A 2D texture of level 0 of the face (clamped to 0..5) of the cube: a view, or a copy when
    // the cube's storage is mutable. The cube stays bound on the active unit.
    void MakeFaceTexture(GLuint cube, int face)
    {
        ForgetFace();
        glBindTexture(GL_TEXTURE_CUBE_MAP, cube);
        GLint format = -1;
        glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        GLint immutable = GL_FALSE;
        glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        m_iFaceLayer = std::min(5, std::max(0, face));
        m_GL.face = Ulvo::OpenGL::OwnedTexture::Make();
        m_bFaceIsCopy = immutable != GL_TRUE;
        if (m_bFaceIsCopy)
        {
            GLint width = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &width);
            m_iFaceSize = width;
            glBindTexture(GL_TEXTURE_2D, m_GL.face);
            glTexStorage2D(GL_TEXTURE_2D, 1, static_cast<GLenum>(format), width, width);
            CopyFace(cube);
        }
        else
            glTextureView(m_GL.face, GL_TEXTURE_2D, cube, static_cast<GLenum>(format), 0, 1,
                          static_cast<GLuint>(m_iFaceLayer), 1);
        m_iFace = face;
        m_uiFaceCube = cube;
    }

    void CopyFace(GLuint cube)
    {
        glCopyImageSubData(cube, GL_TEXTURE_CUBE_MAP, 0, 0, 0, m_iFaceLayer, m_GL.face, GL_TEXTURE_2D, 0, 0, 0, 0,
                           m_iFaceSize, m_iFaceSize, 1);
    }

    // Deletes the face texture and what it was made for.
    void ForgetFace()
    {
        m_GL.face.Reset();
        m_iFace = -1;
        m_uiFaceCube = 0;
    }

    struct Resources
    {
        Ulvo::OpenGL::OwnedProgram program;
        Ulvo::OpenGL::OwnedSampler ownSampler;
        Ulvo::OpenGL::OwnedTexture face; // a view of the cube's face or the filter's own copy
    } m_GL;
    PortHandle<Ulvo::OpenGL::TexturePortCube> hTextureIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTargetTexture;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOut;
    PortHandle<Ulvo::OpenGL::GLuintPort> hSamplerState;
    PortHandle<Ulvo::IntPort> hFaceIndex;
    int m_iFace = -1; // the face index it was made for, unclamped
    GLuint m_uiFaceCube = 0; // the cube it was made of
    int m_iFaceLayer = 0; // the face it shows, 0..5
    int m_iFaceSize = 0; // the copy's width and height
    bool m_bFaceIsCopy = false;
    GLint m_iInvFrameLocation = -1;
    Ulvo::OpenGL::GLWorkCheck m_WorkCheck;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.CubeMapFaceCopy", "src\\FilterCubeMapFaceCopy.cpp",
                                             "Copy a texture from a cubemap face to a 2D texture with resampling",
                                             "OpenGL;Texture;CubeMap;Copy;Resample",
                                             MakeFilterFactory<FilterCubeMapFaceCopy>()));
} // namespace
} // namespace DivededavGLFilterPack
