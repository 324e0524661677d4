// "OpenGL.Texture.LoadCubeMapFromFile": an image file holding the six faces as a cross, as a
// cube-map texture, loaded at the first run and whenever the pane changed.
#include "DiveDedav/FilterRegistrar.h"
#include "common/TextureFileLoaderT.h"

namespace DivededavGLFilterPack
{
// Output "Cubemap". Initialisation turns on seamless filtering across the faces in the context
// and loads nothing. A name that is no regular file keeps the last texture.
struct CubeMapFile
{
    using Texture = Ulvo::OpenGL::TextureObjectCube;
    static constexpr const char* PortName = "Cubemap";
    static constexpr GLenum Target = GL_TEXTURE_CUBE_MAP;
    static constexpr bool LoadsAtInitialisation = false;
    static constexpr bool EmptiesWithoutFile = false;

    static GLuint Load(const Ulvo::GFX::ImageData& image, bool bMutable, bool bCreateMipMaps)
    {
        return Ulvo::OpenGL::LoadTextureCubeMap(image, bMutable, bCreateMipMaps);
    }
    static std::wstring Wildcard(Ulvo::Core& core) { return RegisteredImageTypes(core); }
    static void Prepare() { glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS); }
};

class FilterLoadCubeMapFromFile : public TextureFileLoaderT<CubeMapFile>
{
public:
    using TextureFileLoaderT::TextureFileLoaderT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar
    s_Registrar(Ulvo::DiveDedav::FilterDesc("OpenGL.Texture.LoadCubeMapFromFile", "src\\FilterLoadCubeMapFromFile.cpp",
                                            "For loading a cubemap texture from disc to OpenGL",
                                            "OpenGL;Texture;Load;CubeMap",
                                            Ulvo::DiveDedav::MakeFilterFactory<FilterLoadCubeMapFromFile>()));
} // namespace
} // namespace DivededavGLFilterPack
