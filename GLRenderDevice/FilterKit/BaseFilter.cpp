// The OpenGL filter base: device and context around the filter's GL work.
#include "GLRenderDevice/FilterKit/BaseFilter.h"

#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/DebugLogGL.h"
#include "GLRenderDevice/FilterKit/GLFilterSupport.h"

#include <algorithm>
#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
BaseFilter::BaseFilter(Core& core, const std::string& typeName, const std::string& name)
    : Filter(core, typeName, name), m_Binding(core, m_pDevice, m_pContext)
{
    Detail::PickDeviceAndContext(core, m_pDevice, m_pContext);
}

BaseFilter::~BaseFilter() {}

void BaseFilter::Initialize()
{
    if (!m_pDevice)
        throw std::runtime_error("Missing OpenGL Device.");
    if (!m_pContext)
        throw std::runtime_error("Missing OpenGL Context.");
    m_pContext->Activate();
    m_VertexArray.Reset();
    if (Has(m_Declared.changes, GLState::VertexArray))
        m_VertexArray = OwnedVertexArray::Make();
    InitResources(*m_pDevice, *m_pContext);
}

void BaseFilter::Execute(Ulvo::DiveDedav::ScopeExecuter& executer)
{
    if (!m_pDevice || !m_pContext)
        return;
    m_pContext->Activate();
    GLStateScope state(m_Declared.changes, m_Declared.textureUnits, m_Declared.imageUnits.data(),
                       m_Declared.imageCount);
    if (m_VertexArray != 0)
    {
        glBindVertexArray(m_VertexArray);
        state.EmptyAtEnd(m_VertexArray);
    }
    // Cleared before the scope ends, also when the run throws.
    struct RunStateSet
    {
        GLStateScope*& running;
        ~RunStateSet() { running = nullptr; }
    };
    m_pRunState = &state;
    const RunStateSet set{m_pRunState};
    ExecuteGL(executer);
    state.Keep(m_Declared.leaves);
}

void BaseFilter::DeclareState(GLState changes, GLState leaves, GLuint textureUnits,
                              std::initializer_list<GLuint> imageUnits)
{
    DeclareState(changes, leaves, textureUnits, imageUnits.begin(), imageUnits.size());
}

void BaseFilter::DeclareState(GLState changes, GLState leaves, GLuint textureUnits, const GLuint* imageUnits,
                              std::size_t imageCount)
{
    if (textureUnits > GLStateScope::MaxTextureUnits || imageCount > GLStateScope::MaxImageUnits)
        throw std::logic_error("DeclareState: too many units");
    m_Declared.changes = changes | leaves;
    m_Declared.leaves = leaves;
    m_Declared.textureUnits = textureUnits;
    m_Declared.imageCount = imageCount;
    std::copy(imageUnits, imageUnits + imageCount, m_Declared.imageUnits.begin());
}

GLStateScope& BaseFilter::RunState()
{
    if (!m_pRunState)
        throw std::logic_error("RunState: no run in progress");
    return *m_pRunState;
}

void BaseFilter::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    Detail::SerializeDeviceAndContext(GetCore(), serializer, m_pDevice, m_pContext);
}

void BaseFilter::Instrument(Instrumenter& instrumenter)
{
    Detail::InstrumentDeviceAndContext(
        GetCore(), instrumenter, m_pDevice, m_pContext,
        [this](Device& device, Context& context) {
            ReleaseResources(device, context);
            m_VertexArray.Reset();
        },
        [this] { Initialize(); });
}

void BaseFilter::InitResources(Device&, Context&) {}

void BaseFilter::ReleaseResources(Device&, Context&) {}

void BaseFilter::MakeCurrent()
{
    Detail::Activate(m_pContext);
}
} // namespace OpenGL
} // namespace Ulvo
