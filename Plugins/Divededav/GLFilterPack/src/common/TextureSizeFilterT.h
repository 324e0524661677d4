// The texture size filters: the level-0 size of a 2D or 3D texture as integers.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"

#include <GL/glew.h>

#include <memory>
#include <string>

namespace DivededavGLFilterPack
{
// Port "Texture" (receiving, required) and the outputs "Width", "Height" and, with three
// dimensions, "Depth", stored under "hInTex", "hInTarget", "hOutTex" and "hDepthOut" (the
// device and context are not stored). Each run queries the size (Query binds the texture on the
// active unit and leaves 0 bound there) and flags an output valid only in the runs in which its
// value changed. Owns no GL object.
template <typename TexturePort, int Dimensions, Ulvo::VectorT<int, Dimensions> (*Query)(GLuint)>
class TextureSizeFilterT : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    // The size is read through the active unit, which is left without a texture there: its
    // binding is put back.
    TextureSizeFilterT(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        DeclareState(Ulvo::OpenGL::GLState::Textures);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hInTex", hInTex);
        for (int i = 0; i < Dimensions; ++i)
            serializer.Serialize(Keys[i], m_hOut[i]);
    }

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(hInTex, std::make_unique<TexturePort>(PortSettings(Receiving, "Texture", false)));
        for (int i = 0; i < Dimensions; ++i)
            AddPort(m_hOut[i], std::make_unique<SimplePortT<int>>(PortSettings(Source, Names[i])));
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(hInTex))
            return;
        const Ulvo::VectorT<int, Dimensions> size = Query(hInTex->GetData()->m_uiID);
        for (int i = 0; i < Dimensions; ++i)
        {
            const bool changed = size[i] != m_Size[i];
            m_Size[i] = size[i];
            m_hOut[i]->SetData(&m_Size[i], changed);
        }
    }

private:
    static constexpr const char* Names[3] = {"Width", "Height", "Depth"};
    static constexpr const char* Keys[3] = {"hInTarget", "hOutTex", "hDepthOut"};

    Ulvo::DiveDedav::PortHandle<TexturePort> hInTex;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::SimplePortT<int>> m_hOut[Dimensions];
    Ulvo::VectorT<int, Dimensions> m_Size;
};
} // namespace DivededavGLFilterPack
