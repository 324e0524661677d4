// The OpenGL control-flow filter base: device and context around the filter's GL work.
#include "GLRenderDevice/FilterKit/BaseControlFlowFilter.h"

#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/FilterKit/GLFilterSupport.h"


namespace Ulvo
{
namespace OpenGL
{
BaseControlFlowFilter::BaseControlFlowFilter(Core& core, const std::string& typeName, const std::string& name)
    : ControlFlowFilter(core, typeName, name), m_Binding(core, m_pDevice, m_pContext)
{
    Detail::PickDeviceAndContext(core, m_pDevice, m_pContext);
}

BaseControlFlowFilter::~BaseControlFlowFilter() {}

void BaseControlFlowFilter::Initialize()
{
    if (!m_pDevice || !m_pContext)
        return;
    m_pContext->Activate();
    InitResources(*m_pDevice, *m_pContext);
}

void BaseControlFlowFilter::Execute(Ulvo::DiveDedav::ScopeExecuter& executer)
{
    if (!m_pDevice || !m_pContext)
        return;
    m_pContext->Activate();
    ExecuteGL(executer);
}

void BaseControlFlowFilter::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    Detail::SerializeDeviceAndContext(GetCore(), serializer, m_pDevice, m_pContext);
}

void BaseControlFlowFilter::Instrument(Instrumenter& instrumenter)
{
    Detail::InstrumentDeviceAndContext(
        GetCore(), instrumenter, m_pDevice, m_pContext,
        [this](Device& device, Context& context) { ReleaseResources(device, context); }, [this] { Initialize(); });
}

void BaseControlFlowFilter::InitResources(Device&, Context&) {}

void BaseControlFlowFilter::ReleaseResources(Device&, Context&) {}

void BaseControlFlowFilter::MakeCurrent()
{
    Detail::Activate(m_pContext);
}
} // namespace OpenGL
} // namespace Ulvo
