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
    // The two pointers are declared before the binding in the class, so they are already null when
    // it receives them and can be filled here.
    m_Binding.BindLast();
}

BaseControlFlowFilter::~BaseControlFlowFilter() {}

void BaseControlFlowFilter::Initialize()
{
    if (!m_pDevice || !m_pContext)
    {
        // Leaves the work to the first Execute that finds both pointers set.
        m_bInitializePending = true;
        return;
    }
    m_pContext->Activate();
    InitResources(*m_pDevice, *m_pContext);
    m_bInitializePending = false;
    // Uses up the rebound mark, so that the next Execute does not release and rebuild what was
    // just made.
    m_Binding.TakeRebound();
}

void BaseControlFlowFilter::Execute(Ulvo::DiveDedav::ScopeExecuter& executer)
{
    // One that names nothing to bind does nothing silently; one that waits for its names says so.
    if (!m_pDevice || !m_pContext)
    {
        // The device is looked at first; the context's name counts only when the device is there.
        const Detail::Reference& missing = m_pDevice ? m_Binding.GetContextReference() : m_Binding.GetDeviceReference();
        if (!missing.resourceName.empty())
            Detail::ReadyToRun(m_Binding, executer, GetName(), m_bUnboundReported);
        return;
    }
    // Lets a later loss of the device or context be reported once more.
    m_bUnboundReported = false;
    m_pContext->Activate();
    // The mark is taken even while initialization is pending, but then nothing has been made that
    // would need releasing.
    if (m_Binding.TakeRebound() && !m_bInitializePending)
    {
        ReleaseResources(*m_pDevice, *m_pContext);
        // Set before InitResources runs, so if that throws, the next run tries again without a
        // second release.
        m_bInitializePending = true;
    }
    if (m_bInitializePending)
    {
        InitResources(*m_pDevice, *m_pContext);
        m_bInitializePending = false;
    }
    ExecuteGL(executer);
}

void BaseControlFlowFilter::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    Detail::SerializeDeviceAndContext(GetCore(), serializer, m_Binding);
}

void BaseControlFlowFilter::Instrument(Instrumenter& instrumenter)
{
    Detail::InstrumentDeviceAndContext(
        GetCore(), instrumenter, m_Binding,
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
