// The platform-independent OpenGL context: name, shared context and the live options.
#pragma once

#include "Engine/BaseContext.h"
#include "GLRenderDevice/Device/ContextDescription.h"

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
    ~Context() override {}

    GFX::BaseContext* GetSharedContext() const override { return m_pSharedContext; }
    GFX::BaseContext* GetSharedContext() override { return m_pSharedContext; }

    std::string GetNameOfClass() const override { return "Ulvo::OpenGL::Context"; }
    std::string GetNameOfBaseClass() const override { return "Ulvo::GFX::BaseContext"; }
    bool IsClassDerivedFrom(const std::string& name) const override { return name == "Ulvo::GFX::BaseContext"; }

    // The options of the live context; the defaults until Create succeeds.
    const ContextDescription& GetContextDescription() const { return m_Description; }

protected:
    Context* m_pSharedContext;
    ContextDescription m_Description;
};
} // namespace OpenGL
} // namespace Ulvo
