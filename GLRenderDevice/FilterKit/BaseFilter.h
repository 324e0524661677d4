// The base of every filter that renders with OpenGL.
#pragma once

#include "DiveDedav/Filter.h"
#include "GLRenderDevice/Device/DeviceContextBinding.h"

#include <string>

namespace Ulvo
{
namespace OpenGL
{
class Context;
class Device;

// Works with one OpenGL device and context of the core's device configuration, chosen at
// construction (the last of each there), read from a blueprint or picked in the parameter
// pane. Neither is owned: both belong to the configuration, and both pointers become
// null when the configuration removes their object. The context is made current
// before InitResources and ExecuteGL. A filter keeps the GL objects it makes in owned names
// (GLName.h), which delete them in their context when replaced and when the filter goes;
// ReleaseResources ("Reset") resets them.
class BaseFilter : public Ulvo::DiveDedav::Filter
{
public:
    BaseFilter(Core& core, const std::string& typeName, const std::string& name);
    ~BaseFilter() override;

    // Throws std::runtime_error "Missing OpenGL Device." or "Missing OpenGL Context."
    // without them; otherwise makes the context current and calls InitResources.
    void Initialize() override;
    // With device and context, makes the context current and calls ExecuteGL; otherwise
    // does nothing.
    void Execute(Ulvo::DiveDedav::ScopeExecuter& executer) override;
    // The device and context by class and resource name; derived filters call it first.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    // "Main Device", "Main Context" and "Reset"; derived filters call it first.
    void Instrument(Instrumenter& instrumenter) override;

    virtual void InitResources(Device& device, Context& context);
    // Called by "Reset" with the pair being left, whose context is then current.
    virtual void ReleaseResources(Device& device, Context& context);
    virtual void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer) = 0;

    // For GL work outside InitResources and ExecuteGL; std::runtime_error
    // "No context to activate" without a context.
    void MakeCurrent();

protected:
    Device* m_pDevice = nullptr;
    Context* m_pContext = nullptr;

private:
    // Clears the two pointers when the configuration removes the device or the context,
    // so a filter never renders with a freed one.
    DeviceContextBinding m_Binding;
};
} // namespace OpenGL
} // namespace Ulvo
