// The base of every control-flow filter that works with OpenGL.
#pragma once

#include "DiveDedav/ControlFlowFilter.h"
#include "GLRenderDevice/Device/DeviceContextBinding.h"

#include <string>

namespace Ulvo
{
namespace OpenGL
{
class Context;
class Device;

// Chooses, keeps by name, saves and offers its device and context as the OpenGL filter base does,
// but a missing device or context is never an error: the filter then does nothing (a run says once
// which names it waits for, when it keeps any). GL objects are kept
// in owned names, as for the OpenGL filter base.
class BaseControlFlowFilter : public Ulvo::DiveDedav::ControlFlowFilter
{
public:
    BaseControlFlowFilter(Core& core, const std::string& typeName, const std::string& name);
    ~BaseControlFlowFilter() override;

    // With device and context, makes the context current and calls InitResources.
    void Initialize() override;
    // With device and context, makes the context current and calls ExecuteGL.
    void Execute(Ulvo::DiveDedav::ScopeExecuter& executer) override;
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void Instrument(Instrumenter& instrumenter) override;

    virtual void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer) = 0;
    virtual void InitResources(Device& device, Context& context);
    // Called by "Reset" with the pair being left, whose context is then current.
    virtual void ReleaseResources(Device& device, Context& context);

    // std::runtime_error "No context to activate" without a context.
    void MakeCurrent();

protected:
    Device* m_pDevice = nullptr;
    Context* m_pContext = nullptr;

private:
    // Clears the two pointers when the configuration removes the device or the context,
    // so a filter never renders with a freed one, and binds again by name.
    DeviceContextBinding m_Binding;
    bool m_bInitializePending = false;
    bool m_bUnboundReported = false;
};
} // namespace OpenGL
} // namespace Ulvo
