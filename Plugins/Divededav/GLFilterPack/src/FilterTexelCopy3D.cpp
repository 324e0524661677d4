// "OpenGL.Texture3D.TexelCopy": a 3D texture copied into another 3D texture, slice by slice.
#include "DiveDedav/FilterRegistrar.h"
#include "common/VolumeCopyFilterT.h"

namespace DivededavGLFilterPack
{
// One dispatch per slice of the target, each slice bound alone (not layered) to image unit 1 with
// its index at location 0; a target of depth 0 gets no dispatch and is still handed on.
struct SlicesIntoTexture3D
{
    using Target = Ulvo::OpenGL::TextureObject3D;
    static constexpr const wchar_t* ShaderPath = L"Content/Shader/TexelCopy3D/TexelCopy3D.comp";
    static constexpr bool HasLayer = false;

    static void Copy(GLuint program, GLuint target, int)
    {
        // Queried without binding: the input is bound to GL_TEXTURE_3D on unit 0 already.
        GLint size[3] = {0, 0, 0};
        glGetTextureLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &size[0]);
        glGetTextureLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &size[1]);
        glGetTextureLevelParameteriv(target, 0, GL_TEXTURE_DEPTH, &size[2]);
        GLint internalFormat = 0;
        glGetTextureLevelParameteriv(target, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
        const GLenum format = static_cast<GLenum>(internalFormat);
        const GLenum imageFormat = Ulvo::OpenGL::IsImageFormat(format) ? format : GL_RGBA8;
        const GLuint groupsX = Ulvo::OpenGL::TileCount(static_cast<GLuint>(size[0] > 0 ? size[0] : 0));
        const GLuint groupsY = Ulvo::OpenGL::TileCount(static_cast<GLuint>(size[1] > 0 ? size[1] : 0));
        for (int slice = 0; slice < size[2]; ++slice)
        {
            glProgramUniform1i(program, 0, slice);
            glActiveTexture(GL_TEXTURE1);
            glBindImageTexture(1, target, 0, GL_FALSE, slice, GL_WRITE_ONLY, imageFormat);
            if (groupsX != 0 && groupsY != 0)
                glDispatchCompute(groupsX, groupsY, 1);
        }
        glMemoryBarrier(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT);
    }
};

class FilterTexelCopy3D : public VolumeCopyFilterT<SlicesIntoTexture3D>
{
public:
    using VolumeCopyFilterT::VolumeCopyFilterT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture3D.TexelCopy", "src\\FilterTexelCopy3D.cpp",
                                            "For copying the texels from a 3D texture to another 3D texture",
                                            "OpenGL;Texture;Copy",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterTexelCopy3D>()));
} // namespace
} // namespace DivededavGLFilterPack
