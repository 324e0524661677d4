// "OpenGL.Texture.GenerateMipMap": rebuilds the mipmap chain of a 2D texture and hands it on.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLPortTypes.h"

#include <GL/glew.h>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Every run regenerates the whole chain, with no check whether the texture changed, and leaves
// the texture's maximum level at 1000, texture unit 0 active and no 2D texture bound there.
// Owns no texture.
class FilterTextureGenerateMipMap : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterTextureGenerateMipMap(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        // A run leaves unit 0 active with no 2D texture bound.
        DeclareState(Ulvo::OpenGL::GLState::None, Ulvo::OpenGL::GLState::Textures, 1);
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hTextureIn", hTextureIn);
        serializer.Serialize("hTextureOut", hTextureOut);
    }

    void CreatePorts() override
    {
        AddPort(hTextureIn, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Texture", false)));
        AddPort(hTextureOut, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Source, "MipMapped")));
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (!HaveData(hTextureIn))
            return;
        Ulvo::OpenGL::TextureObject2D* texture = hTextureIn->GetData();
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture->m_uiID);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
        glGenerateMipmap(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
        hTextureOut->SetData(texture, true);
    }

private:
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOut;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Texture.GenerateMipMap", "src\\FilterTextureGenerateMipMap.cpp",
                                             "For explicit mipmap generation", "OpenGL;Texture;MipMap",
                                             MakeFilterFactory<FilterTextureGenerateMipMap>()));
} // namespace
} // namespace DivededavGLFilterPack
