// Registration of the render device's port types.
#include "GLRenderDevice/Device/DefaultPorts.h"

#include "DiveDedav/FilterRegistry.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "Singleton/DependentSingleton.h"

namespace Ulvo
{
namespace DiveDedav
{
// Instantiates the port template for the GL object and material types, then enters the port types
// in the filter registry of a given core. The instantiations stand in the template's own
// namespace, which C++ requires for the unqualified name.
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
void RegisterDefaultPorts(Core& core)
{
    // The registry is looked up through the core passed in, so the registrations go to that core's
    // registry.
    auto& registry = DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core);
    Ulvo::DiveDedav::RegisterPortType<TexturePort2D>(registry);
    Ulvo::DiveDedav::RegisterPortType<TexturePort3D>(registry);
    Ulvo::DiveDedav::RegisterPortType<TexturePortCube>(registry);
    Ulvo::DiveDedav::RegisterPortType<BufferPort>(registry);
    Ulvo::DiveDedav::RegisterPortType<VecOfMaterialGroupPort>(registry);
    Ulvo::DiveDedav::RegisterPortType<VecOfMaterials>(registry);
    Ulvo::DiveDedav::RegisterPortType<SimpleMaterialPort>(registry);
    // GLuintPort is registered like the others, though no instantiation above names it.
    Ulvo::DiveDedav::RegisterPortType<GLuintPort>(registry);
}
} // namespace OpenGL
} // namespace Ulvo
