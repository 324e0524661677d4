// "OpenGL.Texture.LoadVolume": a volume image file as a 3D texture, loaded when the filter's
// resources are made and whenever the pane changed.
#include "DiveDedav/FilterRegistrar.h"
#include "common/TextureFileLoaderT.h"

namespace DivededavGLFilterPack
{
// Output "OutputTexture". The picker offers the medical and DDS volume types, but the reader
// registered for the extension reads the file: of this system's readers only the DDS reader
// yields volumes, so the other two give name 0. A name that is no regular file gives name 0.
struct VolumeFile
{
    using Texture = Ulvo::OpenGL::TextureObject3D;
    static constexpr const char* PortName = "OutputTexture";
    static constexpr GLenum Target = GL_TEXTURE_3D;
    static constexpr bool LoadsAtInitialisation = true;
    static constexpr bool EmptiesWithoutFile = true;

    static GLuint Load(const Ulvo::GFX::ImageData& image, bool bMutable, bool bCreateMipMaps)
    {
        return Ulvo::OpenGL::LoadTexture3D(image, bMutable, bCreateMipMaps);
    }
    static std::wstring Wildcard(Ulvo::Core&)
    {
        return L"All supported types|*.mhd;*.dds;*.vti|Medical Data files (*.mhd)|*.mhd|DDS Files(*.dds)|*.dds|"
               L"VTK Medical Data (*.vti)|*.vti";
    }
    static void Prepare() {}
};

class FilterVolumeLoader : public TextureFileLoaderT<VolumeFile>
{
public:
    using TextureFileLoaderT::TextureFileLoaderT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "OpenGL.Texture.LoadVolume", "src\\FilterVolumeLoader.cpp",
    "For loading a 3D texture from 3D image formats such as mhd/raw format to OpenGL (Not running yet)",
    "OpenGL;Texture;3D;Volume;Load", Ulvo::DiveDedav::MakeFilterFactory<FilterVolumeLoader>()));
} // namespace
} // namespace DivededavGLFilterPack
