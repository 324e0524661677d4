// The factory of this library's contexts.
#include "GLRenderDevice/Device/ContextFactory.h"

#include "GLRenderDevice/Device/ContextDescription.h"
#include "GLRenderDevice/Device/ContextEGL.h"
#include "GLRenderDevice/Device/ContextGLX.h"
#include "GLRenderDevice/Device/EntryPoints.h"
#include "Platform/EGL.h"

#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
ContextFactory::ContextFactory() {}

ContextFactory::~ContextFactory() {}

GFX::BaseContextPtr ContextFactory::CreateContext(const std::string& name, const std::string& /*moduleName*/,
                                                  GFX::BaseContext* sharedContext)
{
    // The name check is the contract; the cast keeps an object of another library that
    // merely answers the name from being used as one of ours.
    Context* shared = dynamic_cast<Context*>(sharedContext);
    if (sharedContext && (!sharedContext->IsClassDerivedFromOrSame("Ulvo::OpenGL::Context") || !shared))
        throw std::runtime_error("pSharedContext->IsClassDerivedFromOrSame( \"Ulvo::OpenGL::Context\" )");
    std::unique_ptr<Context> context = CreateContextImpl(name, shared);
    void (*deleter)(GFX::BaseContext*) = &DeleteLibraryObject;
    return GFX::BaseContextPtr(context.release(), deleter);
}

std::unique_ptr<Context> ContextFactory::CreateContextImpl(const std::string& name, Context* sharedContext)
{
    if (Platform::GetEGLContextChoice())
        return std::make_unique<ContextEGL>(name, sharedContext);
    return std::make_unique<ContextGLX>(name, sharedContext);
}

std::unique_ptr<Context> ContextFactory::CreateContextImpl(const std::string& name, const Dictionary& settings,
                                                           Context* sharedContext)
{
    const ContextDescription options(settings);
    std::unique_ptr<Context> context = CreateContextImpl(name, sharedContext);
    context->Create(&options);
    return context;
}
} // namespace OpenGL
} // namespace Ulvo
