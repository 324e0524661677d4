// "OpenGL.ConstSamplerState": one GL sampler object made from the wrap, filter and level-of-detail
// settings, handed on by name.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/OwnedHolder.h"
#include "GLRenderDevice/Device/GLuintPort.h"
#include "common/NameTable.h"
#include "common/SamplerStateNames.h"

#include <GL/glew.h>

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// Output "SamplerState": the address of the sampler name, so consumers always read the current
// one. Stored: the device and context, "hOutSamplerState", "WrapS", "WrapT", "WrapR",
// "MinFilter", "MagFilter", "MinLod", "MaxLod" and "LODBias". The pane: the device and context,
// then an option per wrap and filter setting; the level-of-detail values come from files only.
//
// The rebuild flag is set at construction and by the pane. A run that finds it set makes the
// sampler anew (the old one deleted), clears it and flags the output valid; other runs hand the
// same name on, not flagged. The sampler that
// InitResources makes (after creation, a blueprint load or "Reset") is flagged valid in the next
// run too, so a consumer never misses it. A stored wrap or filter value outside its table is
// kept as stored and selects no option; the sampler gets the default in its place.
class FilterConstSamplerState : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterConstSamplerState(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name) {}

    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hOutSamplerState", hOutSamplerState);
        serializer.Serialize("WrapS", WrapS);
        serializer.Serialize("WrapT", WrapT);
        serializer.Serialize("WrapR", WrapR);
        serializer.Serialize("MinFilter", MinFilter);
        serializer.Serialize("MagFilter", MagFilter);
        serializer.Serialize("MinLod", MinLod);
        serializer.Serialize("MaxLod", MaxLod);
        serializer.Serialize("LODBias", LODBias);
    }

    void CreatePorts() override
    {
        AddPort(hOutSamplerState,
                std::make_unique<Ulvo::OpenGL::GLuintPort>(PortSettings(Source, "SamplerState", false)));
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        BaseFilter::Instrument(pane);
        AddOption(pane, "WrapS", WrapModeNames, WrapS);
        AddOption(pane, "WrapT", WrapModeNames, WrapT);
        AddOption(pane, "WrapR", WrapModeNames, WrapR);
        AddOption(pane, "Min Filter", MinificationFilterNames, MinFilter);
        AddOption(pane, "Mag Filter", MagnificationFilterNames, MagFilter);
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        CreateSamplerState();
        m_bMadeOutsideRun = true;
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_Sampler.Reset();
        m_bMadeOutsideRun = false;
    }

    void ExecuteGL(ScopeExecuter&) override
    {
        const bool bNew = m_bRebuild || m_bMadeOutsideRun;
        if (m_bRebuild)
        {
            CreateSamplerState();
            m_bRebuild = false;
        }
        m_bMadeOutsideRun = false;
        hOutSamplerState->SetData(&m_Sampler.Holder(), bNew);
    }

private:
    // Lists the table's names, selects the member's position in it (none when it is not there)
    // and stores the chosen entry's value.
    template <std::size_t N>
    void AddOption(Ulvo::Instrumenter& pane, const std::string& label, const SamplerStateName (&table)[N],
                   GLenum& member)
    {
        pane.AddOption(label, NameTableNames(table), NameTableIndex(table, member), [this, &table, &member](int i) {
            if (i < 0 || static_cast<std::size_t>(i) >= N)
                return;
            member = table[i].m_Value;
            m_bRebuild = true;
        });
    }

    // The new sampler is made before the old one is deleted, so that its name is a new one and a
    // consumer that compares names sees the change.
    void CreateSamplerState()
    {
        Ulvo::OpenGL::OwnedSampler sampler = Ulvo::OpenGL::OwnedSampler::Make();
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLint(NameTableValueOr(WrapModeNames, WrapS, DefaultWrap)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLint(NameTableValueOr(WrapModeNames, WrapT, DefaultWrap)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GLint(NameTableValueOr(WrapModeNames, WrapR, DefaultWrap)));
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                            GLint(NameTableValueOr(MinificationFilterNames, MinFilter, DefaultMinFilter)));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            GLint(NameTableValueOr(MagnificationFilterNames, MagFilter, DefaultMagFilter)));
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, MinLod);
        glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, MaxLod);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, LODBias);
        m_Sampler.Reset(std::move(sampler));
    }

    static constexpr GLenum DefaultWrap = GL_REPEAT;
    static constexpr GLenum DefaultMinFilter = GL_NEAREST_MIPMAP_LINEAR;
    static constexpr GLenum DefaultMagFilter = GL_LINEAR;

    PortHandle<Ulvo::OpenGL::GLuintPort> hOutSamplerState;
    // The output carries the address of the name.
    Ulvo::OpenGL::OwnedHolder<GLuint, Ulvo::OpenGL::GLObjectKind::Sampler> m_Sampler;
    GLenum WrapS = DefaultWrap;
    GLenum WrapT = DefaultWrap;
    GLenum WrapR = DefaultWrap;
    GLenum MinFilter = DefaultMinFilter;
    GLenum MagFilter = DefaultMagFilter;
    float MinLod = -1000.0f;
    float MaxLod = 1000.0f;
    float LODBias = 0.0f;
    bool m_bRebuild = true;
    // InitResources made a sampler that no run has handed on yet.
    bool m_bMadeOutsideRun = false;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.ConstSamplerState", "src\\FilterConstSamplerState.cpp",
                                             "An OpenGL Sampler State Object", "OpenGL;Texture;Sampler;SamplerState",
                                             MakeFilterFactory<FilterConstSamplerState>()));
} // namespace
} // namespace DivededavGLFilterPack
