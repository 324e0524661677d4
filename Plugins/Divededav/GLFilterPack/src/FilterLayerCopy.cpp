// "OpenGL.Texture.LayerCopy": one layer (depth slice) of a 3D texture copied into a 2D target.
#include "DiveDedav/FilterRegistrar.h"
#include "common/VolumeCopyFilterT.h"

namespace DivededavGLFilterPack
{
// The layer comes from "Layer"; one dispatch over the target.
struct LayerIntoTexture2D
{
    using Target = Ulvo::OpenGL::TextureObject2D;
    static constexpr const wchar_t* ShaderPath = L"Content/Shader/LayerCopy/LayerCopy.comp";
    static constexpr bool HasLayer = true;

    static void Copy(GLuint program, GLuint target, int layer)
    {
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(target);
        glProgramUniform1i(program, 0, layer);
        glActiveTexture(GL_TEXTURE1);
        Ulvo::OpenGL::BindTargetImage(1, target);
        Ulvo::OpenGL::DispatchTiles(size[0], size[1]);
    }
};

class FilterLayerCopy : public VolumeCopyFilterT<LayerIntoTexture2D>
{
public:
    using VolumeCopyFilterT::VolumeCopyFilterT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.LayerCopy", "src\\FilterLayerCopy.cpp",
                                            "For copying the texels from a 3D texture to a 2D texture",
                                            "OpenGL;Texture;Copy;Layer",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterLayerCopy>()));
} // namespace
} // namespace DivededavGLFilterPack
