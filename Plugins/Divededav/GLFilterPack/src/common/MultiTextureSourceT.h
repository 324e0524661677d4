// The multi-texture sources: a chosen number of empty 2D or 3D textures of one size, each in a
// format chosen from the format table, one output per texture.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "NumberedTextureOutputsT.h"
#include "TextureFormatNames.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace DivededavGLFilterPack
{
// Inputs "Width", "Height" (and "Depth" in 3D), required ints, then the outputs "0" to
// NumberOfTextures - 1. Stored: "NumberOfTextures", the size inputs under their port names,
// "TextureTypes" and "DynamicPorts" (the device and context are not stored, and the pane does not
// offer them).
//
// A run makes every texture anew when the rebuild flag is set or a size arrives valid, and only
// then flags the outputs valid; other runs hand on the same textures. The flag is set at
// construction, by creating the ports, by loading, by every pane change and by releasing the
// resources ("Reset"). Sizes below 1 become 1. Each texture gets immutable storage of one level
// (base and maximum level 0) in its format, contents undefined; the last one stays bound on unit 0.
// A run whose size inputs carry nothing does nothing and keeps a pending rebuild.
//
// A stored count above the pane's 16 is read as 16 (a stored 0 gives no outputs and no textures);
// a stored format outside the table is kept, makes a GL_RGBA8 texture and selects no option.
template <int Dimensions>
class MultiTextureSourceT : public Ulvo::OpenGL::BaseFilter
{
    static_assert(Dimensions == 2 || Dimensions == 3, "2D or 3D textures");

public:
    bool ChangesByItself() const override { return false; }
    using Texture =
        typename std::conditional<Dimensions == 2, Ulvo::OpenGL::TextureObject2D, Ulvo::OpenGL::TextureObject3D>::type;
    static constexpr unsigned int MaximumCount = 16;

    // The last texture made stays bound to unit 0 for the next filter.
    MultiTextureSourceT(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        DeclareState(Ulvo::OpenGL::GLState::None, Ulvo::OpenGL::GLState::Textures, 1);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        Ulvo::DiveDedav::SerializeAtMost(serializer, "NumberOfTextures", NumberOfTextures, MaximumCount);
        for (int d = 0; d < Dimensions; ++d)
            serializer.Serialize(SizeNames[d], m_hSize[d]);
        serializer.SerializeVector("TextureTypes", TextureTypes, "Item");
        serializer.SerializeVector("DynamicPorts", m_Outputs.Ports(), "Item");
        if (serializer.IsReader())
        {
            RecreateOutputs();
            m_bRebuild = true;
        }
    }

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        for (int d = 0; d < Dimensions; ++d)
            AddPort(m_hSize[d], std::make_unique<SimplePortT<int>>(PortSettings(Receiving, SizeNames[d], false)));
        RecreateOutputs();
        m_bRebuild = true;
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        pane.AddRangedValue("Number of Textures", &NumberOfTextures, 1u, MaximumCount, 1u, [this, &pane] {
            RecreateOutputs();
            m_bRebuild = true;
            AddFormatOptions(pane);
        });
        // A pane being built holds none of this filter's options yet, also when it happens to
        // sit where an earlier, destroyed pane was.
        m_OptionWidgets[&pane].clear();
        AddFormatOptions(pane);
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_Outputs.DeleteTextures();
        m_bRebuild = true;
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        for (const auto& size : m_hSize)
            if (!Ulvo::DiveDedav::HaveData(size))
                return;
        bool changed = m_bRebuild;
        for (const auto& size : m_hSize)
            changed = changed || size->IsValid();
        if (changed)
        {
            MakeTextures();
            m_bRebuild = false;
        }
        m_Outputs.HandOn(changed);
    }

private:
    static constexpr const char* SizeNames[3] = {"Width", "Height", "Depth"};

    // New outputs for the count; the formats fitted to it, new textures getting GL_RGBA8.
    void RecreateOutputs()
    {
        m_Outputs.Recreate(*this, NumberOfTextures);
        TextureTypes.resize(NumberOfTextures, TextureFormatNames[0].m_Value);
    }

    // The option "Texture i" per texture, in place of those this filter added to the pane before.
    void AddFormatOptions(Ulvo::Instrumenter& pane)
    {
        std::vector<Ulvo::Instrumenter::Handle>& widgets = m_OptionWidgets[&pane];
        for (Ulvo::Instrumenter::Handle widget : widgets)
            pane.RemoveInstrument(widget);
        widgets.clear();
        TextureTypes.resize(NumberOfTextures, TextureFormatNames[0].m_Value);
        const std::vector<std::string> names = NameTableNames(TextureFormatNames);
        for (std::size_t i = 0; i < TextureTypes.size(); ++i)
            widgets.push_back(pane.AddOption("Texture " + std::to_string(i), names,
                                             NameTableIndex(TextureFormatNames, TextureTypes[i]),
                                             [this, i](int k) { ChooseFormat(i, k); }));
    }

    // Another pane may still show the option of a texture that is gone: its choice changes nothing.
    void ChooseFormat(std::size_t texture, int k)
    {
        if (texture >= TextureTypes.size() || Ulvo::DiveDedav::TableIndexOr(k, std::size(TextureFormatNames), -1) < 0)
            return;
        TextureTypes[texture] = TextureFormatNames[k].m_Value;
        m_bRebuild = true;
    }

    void MakeTextures()
    {
        auto& entries = m_Outputs.Renew(NumberOfTextures);
        GLsizei size[3] = {1, 1, 1};
        for (int d = 0; d < Dimensions; ++d)
            size[d] = std::max(1, *m_hSize[d]->GetData());
        UnpackAlignmentOne alignment;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            const GLenum format = TextureFormatOrDefault(i < TextureTypes.size() ? TextureTypes[i] : GL_NONE);
            entries[i].m_Texture.Reset(Ulvo::OpenGL::OwnedTexture::Make());
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(Target, entries[i].m_Texture.Get());
            glTexParameteri(Target, GL_TEXTURE_BASE_LEVEL, 0);
            glTexParameteri(Target, GL_TEXTURE_MAX_LEVEL, 0);
            if constexpr (Dimensions == 2)
                glTexStorage2D(Target, 1, format, size[0], size[1]);
            else
                glTexStorage3D(Target, 1, format, size[0], size[1], size[2]);
            entries[i].m_Format = format;
        }
    }

    static constexpr GLenum Target = Dimensions == 2 ? GL_TEXTURE_2D : GL_TEXTURE_3D;

    unsigned int NumberOfTextures = 1;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::SimplePortT<int>> m_hSize[Dimensions];
    NumberedTextureOutputsT<Texture> m_Outputs;
    std::vector<unsigned int> TextureTypes;
    // The format options this filter added, per pane (the editor builds one pane per filter).
    std::map<Ulvo::Instrumenter*, std::vector<Ulvo::Instrumenter::Handle>> m_OptionWidgets;
    bool m_bRebuild = true;
};
} // namespace DivededavGLFilterPack
