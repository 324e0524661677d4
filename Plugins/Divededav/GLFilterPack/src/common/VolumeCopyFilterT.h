// The compute filters that copy texels of a 3D texture: one layer into a 2D target, or every slice
// into a 3D target.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLuintPort.h"
#include "GLRenderDevice/FilterKit/ImageBinding.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <memory>
#include <string>

namespace DivededavGLFilterPack
{
// Inputs "Texture In" (3D) and "Target Texture", required; "Sampler State", then (with a layer)
// "Layer", then "LoD Level" (ints, 0 while they carry nothing) and "Offset" (two ints, (0, 0)
// likewise), optional; output "Copy" hands on the target, valid. Stored: "hTextureIn",
// "hTargetTexture", "hTextureOut", ("hLayerIndex"), "hLoDLevel", "hOffset", "hSamplerState".
//
// A run binds "Texture In" to texture unit 0 with the incoming sampler or the filter's own, sets
// the program's uniforms at locations 0 (layer or slice), 1 (level of detail) and 2 (offset), and
// dispatches 16 by 16 tiles over the target, binding it to image unit 1 in its own format where
// that is an image format (GL_RGBA8 otherwise). Kind::Copy does the dispatches. A run whose
// required inputs carry no texture does nothing. The filter owns its program and its sampler, which
// go on "Reset" and with the filter.
//
// Kind gives: Target (the target's holder), ShaderPath, HasLayer, and
// Copy(program, target name, layer) for the dispatches.
template <typename Kind>
class VolumeCopyFilterT : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    using TargetPort = Ulvo::DiveDedav::SimplePortT<typename Kind::Target>;

    VolumeCopyFilterT(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        // The input on unit 0 with its sampler, unit 1 made active for the target's image on image
        // unit 1: all put back.
        using Ulvo::OpenGL::GLState;
        DeclareState(GLState::Program | GLState::Textures | GLState::ImageUnits, GLState::None, 2, {1});
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hTextureIn", hTextureIn);
        serializer.Serialize("hTargetTexture", hTargetTexture);
        serializer.Serialize("hTextureOut", hTextureOut);
        if (Kind::HasLayer)
            serializer.Serialize("hLayerIndex", hLayerIndex);
        serializer.Serialize("hLoDLevel", hLoDLevel);
        serializer.Serialize("hOffset", hOffset);
        serializer.Serialize("hSamplerState", hSamplerState);
    }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::PortSettings;
        using Ulvo::DiveDedav::Receiving;
        AddPort(hTextureIn,
                std::make_unique<Ulvo::OpenGL::TexturePort3D>(PortSettings(Receiving, "Texture In", false)));
        AddPort(hTargetTexture, std::make_unique<TargetPort>(PortSettings(Receiving, "Target Texture", false)));
        AddPort(hSamplerState,
                std::make_unique<Ulvo::OpenGL::GLuintPort>(PortSettings(Receiving, "Sampler State", true)));
        if (Kind::HasLayer)
            AddPort(hLayerIndex, std::make_unique<Ulvo::IntPort>(PortSettings(Receiving, "Layer", true)));
        AddPort(hLoDLevel, std::make_unique<Ulvo::IntPort>(PortSettings(Receiving, "LoD Level", true)));
        AddPort(hOffset, std::make_unique<Ulvo::Vector2iPort>(PortSettings(Receiving, "Offset", true)));
        AddPort(hTextureOut, std::make_unique<TargetPort>(PortSettings(Ulvo::DiveDedav::Source, "Copy", false)));
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_GL = {};
        m_GL.program = Ulvo::OpenGL::OwnedProgram(
            Ulvo::OpenGL::BuildProgramFromFiles({{GL_COMPUTE_SHADER, Ulvo::OpenGL::ShaderPath(Kind::ShaderPath)}}));
        m_GL.ownSampler = Ulvo::OpenGL::OwnedSampler(Ulvo::OpenGL::CreateDefaultSamplerState());
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_GL = {}; }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (m_GL.program == 0 || !Ulvo::DiveDedav::HaveData(hTextureIn, hTargetTexture))
            return;
        typename Kind::Target* target = hTargetTexture->GetData();
        const GLuint input = hTextureIn->GetData()->m_uiID;
        if (input == 0 || target->m_uiID == 0)
            return;
        const GLuint* incoming = hSamplerState->GetData();
        const Ulvo::Vector2i offset = Ulvo::DiveDedav::ValueOr(hOffset, Ulvo::Vector2i{});

        glUseProgram(m_GL.program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_3D, input);
        glBindSampler(0, incoming ? *incoming : m_GL.ownSampler.Get());
        glProgramUniform1i(m_GL.program, 1, Ulvo::DiveDedav::ValueOr(hLoDLevel, 0));
        glProgramUniform2iv(m_GL.program, 2, 1, offset.GetData());
        Kind::Copy(m_GL.program, target->m_uiID, Kind::HasLayer ? Ulvo::DiveDedav::ValueOr(hLayerIndex, 0) : 0);
        hTextureOut->SetData(target, true);
    }

private:
    struct Resources
    {
        Ulvo::OpenGL::OwnedProgram program;
        Ulvo::OpenGL::OwnedSampler ownSampler;
    } m_GL;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort3D> hTextureIn;
    Ulvo::DiveDedav::PortHandle<TargetPort> hTargetTexture;
    Ulvo::DiveDedav::PortHandle<TargetPort> hTextureOut;
    Ulvo::DiveDedav::PortHandle<Ulvo::IntPort> hLayerIndex; // only with a layer
    Ulvo::DiveDedav::PortHandle<Ulvo::IntPort> hLoDLevel;
    Ulvo::DiveDedav::PortHandle<Ulvo::Vector2iPort> hOffset;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::GLuintPort> hSamplerState;
};
} // namespace DivededavGLFilterPack
