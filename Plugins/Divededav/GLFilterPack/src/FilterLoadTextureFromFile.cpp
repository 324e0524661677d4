// "OpenGL.Texture.LoadFromFile": an image file as a 2D texture, loaded when the filter's resources
// are made and whenever the pane changed.
#include "DiveDedav/FilterRegistrar.h"
#include "common/TextureFileLoaderT.h"

namespace DivededavGLFilterPack
{
// Output "OutputTexture". A name that is no regular file keeps the last texture.
struct Texture2DFile
{
    using Texture = Ulvo::OpenGL::TextureObject2D;
    static constexpr const char* PortName = "OutputTexture";
    static constexpr GLenum Target = GL_TEXTURE_2D;
    static constexpr bool LoadsAtInitialisation = true;
    static constexpr bool EmptiesWithoutFile = false;

    static GLuint Load(const Ulvo::GFX::ImageData& image, bool bMutable, bool bCreateMipMaps)
    {
        return Ulvo::OpenGL::LoadTexture2D(image, bMutable, bCreateMipMaps);
    }
    static std::wstring Wildcard(Ulvo::Core& core) { return RegisteredImageTypes(core); }
    static void Prepare() {}
};

class FilterLoadTextureFromFile : public TextureFileLoaderT<Texture2DFile>
{
public:
    using TextureFileLoaderT::TextureFileLoaderT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.LoadFromFile", "src\\FilterLoadTextureFromFile.cpp",
                                            "For loading a texture from disc to OpenGL", "OpenGL;Texture;Load",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterLoadTextureFromFile>()));
} // namespace
} // namespace DivededavGLFilterPack
