// Registration of the render device's port types.
#include "GLRenderDevice/DefaultPorts.h"

#include "DiveDedav/FilterRegistry.h"
#include "GLRenderDevice/GLPortTypes.h"
#include "Singleton/DependentSingleton.h"

namespace Ulvo
{
namespace DiveDedav
{
template class SimplePortT<Ulvo::OpenGL::TextureObject2D>;
template class SimplePortT<Ulvo::OpenGL::TextureObject3D>;
template class SimplePortT<Ulvo::OpenGL::TextureObjectCube>;
template class SimplePortT<Ulvo::OpenGL::BufferObject>;
template class SimplePortT<std::vector<Ulvo::OpenGL::SimpleMaterialGroup>>;
template class SimplePortT<std::vector<Ulvo::OpenGL::SimpleMaterial>>;
template class SimplePortT<Ulvo::OpenGL::SimpleMaterial>;
} // namespace DiveDedav

namespace OpenGL
{
namespace
{
template <typename P>
void RegisterPort(Ulvo::DiveDedav::FilterRegistry& registry, const std::string& className)
{
    registry.RegisterPort(className, [](const Ulvo::DiveDedav::PortSettings& settings) -> Ulvo::DiveDedav::Port* {
        return new P(settings);
    });
}
} // namespace

void RegisterDefaultPorts(Core& core)
{
    auto& registry = DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core);
    RegisterPort<TexturePort2D>(registry, "Ulvo::OpenGL::TexturePort2D");
    RegisterPort<TexturePort3D>(registry, "Ulvo::OpenGL::TexturePort3D");
    RegisterPort<TexturePortCube>(registry, "Ulvo::OpenGL::TexturePortCube");
    RegisterPort<BufferPort>(registry, "Ulvo::OpenGL::BufferPort");
    RegisterPort<VecOfMaterialGroupPort>(registry, "Ulvo::OpenGL::VecOfMaterialGroupPort");
    RegisterPort<VecOfMaterials>(registry, "Ulvo::OpenGL::VecOfMaterials");
    RegisterPort<SimpleMaterialPort>(registry, "Ulvo::OpenGL::SimpleMaterialPort");
    RegisterPort<GLuintPort>(registry, "Ulvo::OpenGL::GLuintPort");
}
} // namespace OpenGL
} // namespace Ulvo
