// The platform-independent OpenGL context: name, shared context and the live options.
#pragma once

#include "Engine/BaseContext.h"
#include "GLRenderDevice/Device/ContextDescription.h"

#include <cstdint>
#include <string>

namespace Ulvo
{
namespace OpenGL
{
// Every context of this library answers "Ulvo::OpenGL::Context" as its class name; the
// context factory's shared-context check and the GL filters' choice rely on it.
class Context : public GFX::BaseContext
{
public:
    // sharedContext may be null; it is not owned.
    Context(const std::string& name, Context* sharedContext);
    ~Context() override;

    GFX::BaseContext* GetSharedContext() const override { return m_pSharedContext; }
    GFX::BaseContext* GetSharedContext() override { return m_pSharedContext; }

    std::string GetNameOfClass() const override { return "Ulvo::OpenGL::Context"; }
    std::string GetNameOfBaseClass() const override { return "Ulvo::GFX::BaseContext"; }
    bool IsClassDerivedFrom(const std::string& name) const override { return name == "Ulvo::GFX::BaseContext"; }

    // The options of the live context; the defaults until Create succeeds.
    const ContextDescription& GetContextDescription() const { return m_Description; }

    // Whether this context is current on the calling thread.
    virtual bool IsCurrent() const { return false; }
    // A number no other context of the process has had or will have: owned GL names keep it to
    // find their context again, or to learn that it is gone.
    std::uint64_t GetSerial() const { return m_uSerial; }
    // The serial of the first context of the share group: the shared context's group, or this
    // context's own serial when it shares with none. GL keeps a shared object while any context of
    // its group lives, so the group outlives the context an object was made in.
    std::uint64_t GetShareGroup() const { return m_uShareGroup; }
    // The live context with that serial; null when it is gone.
    static Context* FindBySerial(std::uint64_t serial);
    // A live context of the share group, the current one when it belongs to the group; null when
    // every context of the group is gone.
    static Context* FindInShareGroup(std::uint64_t shareGroup);
    // The live context current on the calling thread; null when none is.
    static Context* FindCurrent() noexcept;

protected:
    Context* m_pSharedContext;
    ContextDescription m_Description;

private:
    std::uint64_t m_uSerial;
    std::uint64_t m_uShareGroup;
};
} // namespace OpenGL
} // namespace Ulvo
