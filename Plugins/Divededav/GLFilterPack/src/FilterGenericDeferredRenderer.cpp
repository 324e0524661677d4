// "OpenGL.GenericDeferred": a deferred geometry pass whose G-buffer the user lays out as a list of
// named attributes in the parameter pane. The filter writes its GLSL program for the list itself
// (DeferredAttribute.h) and writes it again whenever the list changes.
#include "common/DeferredAttribute.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/NormalMatrix.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/FilterKit/DrawingRun.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/HookedProgram.h"

#include <GL/glew.h>

#include <tinyxml.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace DivededavGLFilterPack
{
template <typename S>
void SerializeContent(S& serializer, DeferredAttribute& attribute)
{
    serializer.Serialize("strAttributeName", attribute.strAttributeName);
    serializer.Serialize("eAttributeType", attribute.eAttributeType);
    serializer.Serialize("eAttributeInterpolation", attribute.eAttributeInterpolation);
    serializer.Serialize("eAttributeModifier", attribute.eAttributeModifier);
}

using namespace Ulvo::DiveDedav;
using Ulvo::Matrix33f;
using Ulvo::Matrix44f;

// Ports: the seven fixed ones, then those of the generated program: the buffer "Positions", a
// buffer per attribute named after it, and per attribute the target "<name>-Target" (colour
// attachment i) handed on as "<name>". Uniforms at locations 0 to 7 as DeferredAttribute.h lists
// them; an unconnected world or view matrix is the identity, an unconnected "Deformation" 1.0.
//
// An empty list draws depth only. Nothing is cleared; after a run the depth test stays enabled
// and the viewport at the depth target's size for the next filter, framebuffer 0 is bound and no
// program is in use, also after a run that throws. An index buffer named 0 (an empty mesh) draws
// nothing but the targets are still attached, tested, detached and handed on.
//
// The render device binds at most eight surfaces, so the list holds at most eight attributes: the
// pane adds no more and a stored list keeps its first eight.
class FilterGenericDeferredRenderer : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    static constexpr size_t MaxAttributes = 8;

    FilterGenericDeferredRenderer(Ulvo::Core& core, const std::string& name)
        : BaseFilter(core, name, name), m_ShaderHelper(*this)
    {
        // The depth state and the viewport are handed on to the next filter.
        using Ulvo::OpenGL::GLState;
        DeclareState(Ulvo::OpenGL::DrawingRunState, GLState::Depth | GLState::Viewport);
    }

    // Read back into a filter that exists (an undone or redone pane action, after the blueprint put
    // its stored ports back), the stored form replaces the current one as a load makes it: the
    // hooks read are the only ones, and a filter with its GL objects builds the program of the
    // list read at once, which takes them back with their ports and edges.
    void Serialize(Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        if (serializer.IsReader())
            m_ShaderHelper.Clear();
        Ulvo::Serialization::Serialize(serializer, "ShaderHelper", m_ShaderHelper);
        serializer.Serialize("hMatWorld", hMatWorld);
        serializer.Serialize("hMatView", hMatView);
        serializer.Serialize("hMatProjection", hMatProjection);
        serializer.Serialize("hIndicesIn", hIndicesIn);
        serializer.Serialize("hDeformation", hDeformation);
        serializer.Serialize("hTextureTargetDepthIn", hTextureTargetDepthIn);
        serializer.Serialize("hTextureOutDepth", hTextureOutDepth);
        if (serializer.IsWriter())
            WriteAttributes(serializer);
        else
            ReadAttributes(serializer);
        if (serializer.IsReader() && m_GL.frameBuffer != 0 && m_pContext)
        {
            MakeCurrent();
            RebuildProgram();
        }
    }

    void CreatePorts() override
    {
        using Ulvo::Matrix44fPort;
        using Ulvo::OpenGL::TexturePort2D;
        AddPort(hMatWorld, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "World-Matrix", true)));
        AddPort(hMatView, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "View-Matrix", true)));
        AddPort(hMatProjection, std::make_unique<Matrix44fPort>(PortSettings(Receiving, "Projection-Matrix", false)));
        AddPort(hIndicesIn, std::make_unique<Ulvo::OpenGL::BufferPort>(PortSettings(Receiving, "Index-Buffer", false)));
        AddPort(hTextureTargetDepthIn, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Depth Target", false)));
        AddPort(hDeformation, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "Deformation", true)));
        AddPort(hTextureOutDepth, std::make_unique<TexturePort2D>(PortSettings(Source, "Depth")));
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_GL.frameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
        RebuildProgram();
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_GL = {}; }

    void ExecuteGL(ScopeExecuter&) override
    {
        // Without a program (its last rebuild failed) nothing may draw.
        if (m_GL.program == 0 || !RequiredInputsHaveData(*this))
            return;
        const GLuint program = m_GL.program;
        const GLuint frameBuffer = m_GL.frameBuffer;
        m_ShaderHelper.UpdateUniformVariables(program, 0);

        // The inverses come first, so that a singular matrix throws before anything is bound.
        const Matrix44f& projection = *hMatProjection->GetData();
        const Matrix44f world = ValueOr(hMatWorld, Matrix44f::Identity());
        const Matrix44f view = ValueOr(hMatView, Matrix44f::Identity());
        const float deformation = ValueOr(hDeformation, 1.0f);
        const Matrix44f modelView = view * world;
        const Matrix44f modelViewProjection = projection * modelView;
        const Matrix33f normalWorld = Ulvo::NormalMatrixOf(world);
        const Matrix33f normalView = Ulvo::NormalMatrixOf(modelView);

        glProgramUniformMatrix4fv(program, 0, 1, GL_FALSE, world.GetData());
        glProgramUniformMatrix4fv(program, 1, 1, GL_FALSE, view.GetData());
        glProgramUniformMatrix4fv(program, 4, 1, GL_FALSE, modelViewProjection.GetData());
        glProgramUniformMatrix4fv(program, 3, 1, GL_FALSE, modelView.GetData());
        glProgramUniformMatrix4fv(program, 2, 1, GL_FALSE, projection.GetData());
        glProgramUniformMatrix3fv(program, 5, 1, GL_FALSE, normalWorld.GetData());
        glProgramUniformMatrix3fv(program, 6, 1, GL_FALSE, normalView.GetData());
        glProgramUniform1f(program, 7, deformation);

        // A run that throws leaves nothing attached.
        RunState().DetachOnThrow(frameBuffer);
        Ulvo::OpenGL::BeginHookedDrawing(m_ShaderHelper, program, frameBuffer,
                                         hTextureTargetDepthIn->GetData()->m_uiID);
        if (m_vAttributes.empty())
            glDrawBuffer(GL_NONE);
        Ulvo::OpenGL::RequireCompleteFrameBuffer(frameBuffer);

        glUseProgram(program);
        m_ShaderHelper.BindAttributes(program);
        const GLuint indexBuffer = hIndicesIn->GetData()->m_uiID;
        // Without an index buffer a draw would read indices from client memory at address 0.
        if (indexBuffer != 0)
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
            GLint size = 0;
            glGetBufferParameteriv(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
            glDrawElements(GL_TRIANGLES, size / 4, GL_UNSIGNED_INT, nullptr);
        }
        Ulvo::OpenGL::EndHookedDrawing(m_ShaderHelper, program, frameBuffer);

        hTextureOutDepth->SetData(hTextureTargetDepthIn->GetData(), true);
        m_ShaderHelper.SetOutputs();
    }

    // Only the attributes: no device or context entries.
    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        auto newName = std::make_unique<Ulvo::TemporaryInstrumentDataT<std::string>>();
        std::string* name = &newName->m_Value;
        instrumenter.AddString("New Attribute Name", name, {});
        instrumenter.AddCallback("Add Attribute", [this, name, &instrumenter] {
            if (m_vAttributes.size() >= MaxAttributes)
                return;
            auto attribute = std::make_unique<DeferredAttribute>();
            attribute->strAttributeName = *name;
            InstrumentAttribute(instrumenter, *attribute);
            m_vAttributes.push_back(std::move(attribute));
            MakeCurrent();
            RebuildProgram();
        });
        instrumenter.m_TemporaryData.push_back(std::move(newName));
        for (const auto& attribute : m_vAttributes)
            InstrumentAttribute(instrumenter, *attribute);
    }

private:
    // Deletes the program, then builds and links the one of the current list and hooks its ports;
    // a program that fails throws the compiler's text and leaves the filter without a program and
    // with its ports as they were.
    void RebuildProgram()
    {
        m_GL.program.Reset();
        std::vector<Ulvo::OpenGL::ShaderText> shaders = {
            {GL_VERTEX_SHADER, GenerateDeferredVertexSource(m_vAttributes)}};
        // An empty list has no fragment stage and writes depth only.
        if (!m_vAttributes.empty())
            shaders.push_back({GL_FRAGMENT_SHADER, GenerateDeferredFragmentSource(m_vAttributes)});
        m_GL.program = Ulvo::OpenGL::BuildHookedProgramFromMemory(m_ShaderHelper, shaders);
    }

    // After a change in the pane: the program of the new list, then the ports it no longer takes.
    void RebuildAndDropOldPorts()
    {
        MakeCurrent();
        RebuildProgram();
        m_ShaderHelper.RemoveTemporaryPorts();
    }

    // Removes the attribute at the index and rebuilds. The ports of the generated variables follow
    // list positions, so the attributes after it would take over the ports of the ones before them,
    // names and edges included, and be fed the others' data. They are therefore first dropped
    // with their ports (a rebuild for the attributes before the index) and then come back with
    // ports of their own names.
    void RemoveAndRebuild(size_t index)
    {
        const auto removed = m_vAttributes.begin() + static_cast<std::ptrdiff_t>(index);
        DeferredAttributeList later(std::make_move_iterator(removed + 1), std::make_move_iterator(m_vAttributes.end()));
        m_vAttributes.erase(removed, m_vAttributes.end());
        if (!later.empty())
        {
            try
            {
                RebuildAndDropOldPorts();
            }
            catch (...)
            {
                std::move(later.begin(), later.end(), std::back_inserter(m_vAttributes));
                throw;
            }
        }
        std::move(later.begin(), later.end(), std::back_inserter(m_vAttributes));
        RebuildAndDropOldPorts();
    }

    // The attribute's place in the list; the list's length once it has left it.
    size_t IndexOf(const DeferredAttribute* attribute) const
    {
        return static_cast<size_t>(
            std::find_if(m_vAttributes.begin(), m_vAttributes.end(),
                         [attribute](const std::unique_ptr<DeferredAttribute>& entry) { return entry.get() == attribute; }) -
            m_vAttributes.begin());
    }

    // The attribute's four widgets. Their callbacks hold the attribute itself, so later edits of it
    // (or of the list) do not detach them; an attribute that has left the list is not touched.
    void InstrumentAttribute(Ulvo::Instrumenter& instrumenter, DeferredAttribute& attribute)
    {
        using Handles = std::vector<Ulvo::Instrumenter::Handle>;
        auto group = std::make_unique<Ulvo::TemporaryInstrumentDataT<Handles>>();
        Handles* handles = &group->m_Value;
        DeferredAttribute* target = &attribute;

        std::vector<std::string> typeNames;
        for (const DeferredAttributeTypeRow& row : DeferredAttributeTypes())
            typeNames.push_back(row.m_sGLSLName);
        std::vector<std::string> modifierLabels;
        for (const DeferredAttributeModifierEntry& entry : DeferredAttributeModifiers())
            modifierLabels.push_back(entry.m_sLabel);

        handles->push_back(instrumenter.AddLabel("AttributeName", attribute.strAttributeName));
        handles->push_back(instrumenter.AddOption(
            "Attribute Type", typeNames, static_cast<int>(DeferredAttributeTypeRowOf(attribute.eAttributeType)),
            [this, target](int index) {
                if (IndexOf(target) == m_vAttributes.size() || index < 0 ||
                    static_cast<size_t>(index) >= DeferredAttributeTypes().size())
                    return;
                target->eAttributeType = DeferredAttributeTypes()[static_cast<size_t>(index)].m_Value;
                RebuildAndDropOldPorts();
            }));
        handles->push_back(instrumenter.AddOption(
            "Attribute Modifier", modifierLabels,
            static_cast<int>(DeferredAttributeModifierIndexOf(attribute.eAttributeModifier)),
            [this, target](int index) {
                if (IndexOf(target) == m_vAttributes.size() || index < 0 ||
                    static_cast<size_t>(index) >= DeferredAttributeModifiers().size())
                    return;
                target->eAttributeModifier = DeferredAttributeModifiers()[static_cast<size_t>(index)].m_iValue;
                RebuildAndDropOldPorts();
            }));
        handles->push_back(
            instrumenter.AddCallback("Remove Attribute " + attribute.strAttributeName, [this, target, handles,
                                                                                        &instrumenter] {
                const size_t index = IndexOf(target);
                if (index == m_vAttributes.size())
                    return;
                // The widgets go last (this callback belongs to one of them), also when the
                // program of the shorter list fails, since their attribute is gone either way.
                auto removeWidgets = [handles, &instrumenter] {
                    const Handles widgets = *handles;
                    for (Ulvo::Instrumenter::Handle widget : widgets)
                        instrumenter.RemoveInstrument(widget);
                    instrumenter.Refresh();
                };
                try
                {
                    RemoveAndRebuild(index);
                }
                catch (...)
                {
                    removeWidgets();
                    throw;
                }
                removeWidgets();
            }));
        instrumenter.m_TemporaryData.push_back(std::move(group));
    }

    // One "DeferredAttribute" element per attribute, each holding "AttributeData".
    void WriteAttributes(Serialization::Serializer& serializer)
    {
        for (const auto& attribute : m_vAttributes)
        {
            Ulvo::Serialization::CurrentNodeGuard<Serialization::Serializer> guard(serializer);
            serializer.SetCurrentNode(serializer.GetCurrentNode()->LinkEndChild(new TiXmlElement("DeferredAttribute")));
            Ulvo::Serialization::Serialize(serializer, "AttributeData", *attribute);
        }
    }

    // Replaces the list with the stored one, its first eight attributes; a malformed element
    // throws and leaves the list as it was.
    void ReadAttributes(Serialization::Serializer& serializer)
    {
        DeferredAttributeList attributes;
        for (TiXmlElement* element = serializer.GetCurrentNode()->FirstChildElement("DeferredAttribute");
             element && attributes.size() < MaxAttributes; element = element->NextSiblingElement("DeferredAttribute"))
        {
            Ulvo::Serialization::CurrentNodeGuard<Serialization::Serializer> guard(serializer);
            serializer.SetCurrentNode(element);
            auto attribute = std::make_unique<DeferredAttribute>();
            Ulvo::Serialization::Serialize(serializer, "AttributeData", *attribute);
            attributes.push_back(std::move(attribute));
        }
        m_vAttributes = std::move(attributes);
    }

    PortHandle<Ulvo::Matrix44fPort> hMatWorld;
    PortHandle<Ulvo::Matrix44fPort> hMatView;
    PortHandle<Ulvo::Matrix44fPort> hMatProjection;
    PortHandle<Ulvo::FloatPort> hDeformation;
    PortHandle<Ulvo::OpenGL::BufferPort> hIndicesIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureTargetDepthIn;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOutDepth;
    DeferredAttributeList m_vAttributes;
    Ulvo::OpenGL::GLSLShaderPortHooker m_ShaderHelper;
    struct Resources
    {
        Ulvo::OpenGL::HookedProgram program;
        Ulvo::OpenGL::OwnedFrameBuffer frameBuffer;
    } m_GL;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.GenericDeferred", "src\\FilterGenericDeferredRenderer.cpp",
                                             "Generic Deferred Rendering of a mesh", "OpenGL;Mesh;Deferred;",
                                             MakeFilterFactory<FilterGenericDeferredRenderer>()));
} // namespace
} // namespace DivededavGLFilterPack
