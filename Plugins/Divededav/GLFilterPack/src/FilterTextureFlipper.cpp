// "OpenGL.Texture.Flipper": hands on its two input textures in turn, one per run.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLPortTypes.h"

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Runs 1, 3, 5 ... hand on "Texture0", runs 2, 4, 6 ... "Texture1", counted from the filter's
// creation or loading, so that a graph can swap the roles of two textures every frame. A run in
// which either input carries nothing does nothing and keeps the turn. Touches no GL state and
// owns no texture.
class FilterTextureFlipper : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterTextureFlipper(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}
    ~FilterTextureFlipper() override {}

    // The turn is not stored.
    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hTextureIn0", hTextureIn0);
        serializer.Serialize("hTextureIn1", hTextureIn1);
        serializer.Serialize("hTextureOut", hTextureOut);
    }

    void CreatePorts() override
    {
        AddPort(hTextureIn0, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Texture0", false)));
        AddPort(hTextureIn1, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Receiving, "Texture1", false)));
        AddPort(hTextureOut, std::make_unique<Ulvo::OpenGL::TexturePort2D>(PortSettings(Source, "Flipped")));
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (!HaveData(hTextureIn0, hTextureIn1))
            return;
        hTextureOut->SetData(m_bPassFirst ? hTextureIn0->GetData() : hTextureIn1->GetData(), true);
        m_bPassFirst = !m_bPassFirst;
    }

private:
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureIn0;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureIn1;
    bool m_bPassFirst = true;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOut;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Texture.Flipper", "src\\FilterTextureFlipper.cpp",
                                             "For flipping between two textures", "OpenGL;Texture;Flip",
                                             MakeFilterFactory<FilterTextureFlipper>()));
} // namespace
} // namespace DivededavGLFilterPack
