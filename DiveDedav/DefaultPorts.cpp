// Registering the built-in port types.
#include "DiveDedav/DefaultPorts.h"

#include "DiveDedav/FilterRegistry.h"

namespace Ulvo
{
namespace DiveDedav
{
namespace
{
template <typename P>
void Register(FilterRegistry& registry)
{
    registry.RegisterPort(P(PortSettings(PortType::Source, std::string())).GetNameOfClass(),
                          [](const PortSettings& settings) -> Port* { return new P(settings); });
}
} // namespace

void RegisterDefaultPorts(Core& core)
{
    FilterRegistry& registry = DependentSingleton<FilterRegistry>::GetInstance(core);
    Register<BoolPort>(registry);
    Register<IntPort>(registry);
    Register<UnsignedIntPort>(registry);
    Register<FloatPort>(registry);
    Register<DoublePort>(registry);
    Register<StringPort>(registry);
    Register<WStringPort>(registry);
    Register<Vector2fPort>(registry);
    Register<Vector2dPort>(registry);
    Register<Vector2iPort>(registry);
    Register<Vector3fPort>(registry);
    Register<Vector3dPort>(registry);
    Register<Vector3iPort>(registry);
    Register<Vector4fPort>(registry);
    Register<Vector4dPort>(registry);
    Register<Vector4iPort>(registry);
    Register<Matrix44fPort>(registry);
    Register<Matrix33fPort>(registry);
    Register<VecOfFloatPort>(registry);
    Register<VecOfDoublePort>(registry);
    Register<VecOfIntPort>(registry);
    Register<VecOfUIntPort>(registry);
    Register<VecOfVec2fPort>(registry);
    Register<VecOfVec3fPort>(registry);
    Register<VecOfVec4fPort>(registry);
    Register<GFX::ImagePort>(registry);
    Register<GFX::MeshPort>(registry);
    Register<GFX::LightSourcePort>(registry);
    Register<GFX::VecOfMeshPort>(registry);
    Register<GFX::ContainerPortVecOfLightSources>(registry);
}
} // namespace DiveDedav
} // namespace Ulvo
