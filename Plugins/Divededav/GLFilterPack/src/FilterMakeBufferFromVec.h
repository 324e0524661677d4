// "OpenGL.Buffer.FromVec3f" and "OpenGL.Buffer.FromVec4f": a list of float vectors copied into a GL
// array buffer.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"

#include <GL/glew.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace DivededavGLFilterPack
{
// Input "Vec" (required), output "Buffer". Stored after the device and context: "hVecIn",
// "hBufferOut". A run whose input arrives valid, or the first after the resources were released
// ("Reset"), copies the vectors as they are (tightly packed floats, GL_STATIC_DRAW; an empty list
// gives a buffer of size 0) into a new buffer, deletes the old one and flags the output valid;
// other runs hand on the same buffer. The new buffer stays bound to GL_ARRAY_BUFFER. A run whose
// input carries nothing does nothing.
template <typename V>
class FilterMakeBufferFromVec : public Ulvo::OpenGL::BaseFilter
{
    static_assert(sizeof(V) == sizeof(float) * V::Size(), "the vectors are packed floats");

public:
    bool ChangesByItself() const override { return false; }
    using VecPort = Ulvo::DiveDedav::SimplePortT<std::vector<V>>;

    // The buffer stays bound to GL_ARRAY_BUFFER for the next filter.
    FilterMakeBufferFromVec(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        DeclareState(Ulvo::OpenGL::GLState::None, Ulvo::OpenGL::GLState::ArrayBuffer);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        serializer.Serialize("hVecIn", hVecIn);
        serializer.Serialize("hBufferOut", hBufferOut);
    }

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(hVecIn, std::make_unique<VecPort>(PortSettings(Receiving, "Vec", false)));
        AddPort(hBufferOut, std::make_unique<Ulvo::OpenGL::BufferPort>(PortSettings(Source, "Buffer")));
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_Buffer.Reset();
        m_Output.m_uiID = 0;
        m_bRemake = true;
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(hVecIn))
            return;
        const bool remake = m_bRemake || hVecIn->IsValid();
        if (remake)
        {
            const std::vector<V>& vectors = *hVecIn->GetData();
            Ulvo::OpenGL::OwnedBuffer buffer = Ulvo::OpenGL::OwnedBuffer::Make();
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vectors.size() * sizeof(V)), vectors.data(),
                         GL_STATIC_DRAW);
            m_Buffer = std::move(buffer);
            m_Output.m_uiID = m_Buffer;
            m_bRemake = false;
        }
        hBufferOut->SetData(&m_Output, remake);
    }

private:
    Ulvo::DiveDedav::PortHandle<VecPort> hVecIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::BufferPort> hBufferOut;
    Ulvo::OpenGL::OwnedBuffer m_Buffer;
    // What "Buffer" hands on: the name of m_Buffer.
    Ulvo::OpenGL::BufferObject m_Output;
    bool m_bRemake = true;
};
} // namespace DivededavGLFilterPack
