// The texture loaders: an image file read through the core's image loader and handed on as a 2D,
// cube-map or 3D texture.
#pragma once

#include "DiveDedav/File.h"
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/OwnedHolder.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <memory>
#include <string>

namespace DivededavGLFilterPack
{
// One output texture, no input. Stored: the device and context, "hOutTexture", "FileName" (wide),
// "bTextureIsMutable" and "bCreateMipMaps". The pane: the device and context, "File name",
// "Mutable" and "Create MipMaps"; each change sets the reload flag, and the next run loads.
//
// The reload flag is set at construction, by the pane and by releasing the resources ("Reset").
// A run that finds it set loads the file, clears it and flags the output valid. A kind that loads
// at initialisation (after creation, a blueprint load or "Reset") clears it there and flags the
// output valid in the next run when that load gave a texture, so a consumer never misses it.
// A load that throws (the image loader's and the readers' errors, "CubeMaps require squared
// dimensions.") leaves the flag set, so the next run tries again.
//
// A name that is no regular file (empty, missing, a directory) loads nothing: the texture stays
// as it is, or becomes name 0 where the kind empties without a file, and the output is not
// flagged valid; a name that is not empty is reported once per load, naming the path tried. A file no reader yields an
// image for gives name 0. A new texture is made before the one it replaces is deleted, so a
// consumer never sees the old name handed out again; the filter deletes its last texture when
// its resources are released and when it goes.
//
// Kind gives: Texture (the texture holder), PortName, Target (the binding target for the
// mipmaps), LoadsAtInitialisation, EmptiesWithoutFile, Load(image, mutable, mipmaps) (a new
// texture name), Wildcard(core) (the file picker's filter) and Prepare() (context state set at
// initialisation).
template <typename Kind>
class TextureFileLoaderT : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    using Texture = typename Kind::Texture;
    using TexturePort = Ulvo::DiveDedav::SimplePortT<Texture>;

    // The texture whose mip-maps a run made stays bound to unit 0, and the unpack alignment at 4
    // (LoadTexture2D), for the next filter.
    TextureFileLoaderT(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        DeclareState(Ulvo::OpenGL::GLState::None, Ulvo::OpenGL::GLState::Textures | Ulvo::OpenGL::GLState::PixelStore, 1);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hOutTexture", hOutTexture);
        serializer.Serialize("FileName", FileName);
        serializer.Serialize("bTextureIsMutable", bTextureIsMutable);
        serializer.Serialize("bCreateMipMaps", bCreateMipMaps);
    }

    void CreatePorts() override
    {
        AddPort(hOutTexture, std::make_unique<TexturePort>(
                                 Ulvo::DiveDedav::PortSettings(Ulvo::DiveDedav::Source, Kind::PortName, false)));
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        BaseFilter::Instrument(pane);
        const auto reload = [this] { m_bReload = true; };
        pane.AddFile("File name", &FileName, Kind::Wildcard(GetCore()), reload);
        pane.AddBool("Mutable", &bTextureIsMutable, reload);
        pane.AddBool("Create MipMaps", &bCreateMipMaps, reload);
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        Kind::Prepare();
        if (!Kind::LoadsAtInitialisation)
            return;
        m_bLoadedOutsideRun = LoadTexture() && m_Texture.Get() != 0;
        m_bReload = false;
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_Texture.Reset();
        m_bReload = true;
        m_bLoadedOutsideRun = false;
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer) override
    {
        bool bNew = m_bLoadedOutsideRun;
        if (m_bReload)
        {
            bNew = LoadTexture();
            m_bReload = false;
        }
        m_bLoadedOutsideRun = false;
        if (!m_sMissingFile.empty())
        {
            executer.LogError(Ulvo::MissingFileMessage(GetName(), m_sMissingFile));
            m_sMissingFile.clear();
        }
        hOutTexture->SetData(&m_Texture.Holder(), bNew);
    }

private:
    // False when the name names no regular file; a name that is not empty is then kept to be
    // reported at the next run (a load at initialisation has no logger at hand).
    bool LoadTexture()
    {
        m_sMissingFile.clear();
        const std::wstring path = Ulvo::DependentSingleton<Ulvo::BlueprintFolder>::GetInstance(GetCore()).Resolve(FileName);
        if (!Ulvo::IsRegularFile(path))
        {
            if (Kind::EmptiesWithoutFile)
                m_Texture.Reset();
            m_sMissingFile = path;
            return false;
        }
        const std::unique_ptr<Ulvo::GFX::ImageData> image =
            Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(GetCore()).Load(path);
        const GLuint name = image ? Kind::Load(*image, bTextureIsMutable, bCreateMipMaps) : 0;
        if (name && bCreateMipMaps)
        {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(Kind::Target, name);
            glGenerateMipmap(Kind::Target);
        }
        m_Texture.Reset(name);
        return true;
    }

    Ulvo::DiveDedav::PortHandle<TexturePort> hOutTexture;
    Ulvo::OpenGL::OwnedHolder<Texture> m_Texture;
    std::wstring FileName; // a relative name resolves against the blueprint's folder
    bool m_bReload = true;
    bool bTextureIsMutable = true;
    bool bCreateMipMaps = true;
    // InitResources loaded a texture that no run has handed on yet.
    bool m_bLoadedOutsideRun = false;
    // The name of the last load that found no file, until a run reports it.
    std::wstring m_sMissingFile;
};

// The file picker's filter of the loaders that read any registered image type: "*." and each
// registered reader's extension, in ascending order, joined by ";".
inline std::wstring RegisteredImageTypes(Ulvo::Core& core)
{
    return Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(core).GetExtensionFilter();
}
} // namespace DivededavGLFilterPack
