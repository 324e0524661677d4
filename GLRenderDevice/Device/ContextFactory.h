// The factory through which the host obtains this library's contexts.
#pragma once

#include "DiveDedav/Dictionary.h"
#include "Engine/BaseContextFactory.h"
#include "GLRenderDevice/Device/Context.h"

#include <memory>
#include <string>

namespace Ulvo
{
namespace OpenGL
{
class ContextFactory : public GFX::BaseContextFactory
{
public:
    ContextFactory();
    ~ContextFactory() override;

    // A context without GL state, with this library's deleter. A shared context must be
    // one of this library's; the module name is not read.
    GFX::BaseContextPtr CreateContext(const std::string& name, const std::string& moduleName,
                                      GFX::BaseContext* sharedContext) override;

private:
    // Through EGL when the process makes its contexts so (Platform::GetEGLContextChoice), else
    // through GLX.
    std::unique_ptr<Context> CreateContextImpl(const std::string& name, Context* sharedContext);
    // Made and created at once from the settings' options; nothing calls it.
    std::unique_ptr<Context> CreateContextImpl(const std::string& name, const Dictionary& settings,
                                               Context* sharedContext);
};
} // namespace OpenGL
} // namespace Ulvo
