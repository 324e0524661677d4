// Registering the built-in port types.
#include "DiveDedav/DefaultPorts.h"

#include "DiveDedav/FilterRegistry.h"

namespace Ulvo
{
namespace DiveDedav
{
// Fetches the filter registry that belongs to the given core and registers the built-in port
// classes with it one after another. The calls differ only in the class they name; the aliases and
// their name strings stand in the header. Because the registry is looked up by core, a second core
// needs a call of its own.
void RegisterDefaultPorts(Core& core)
{
    FilterRegistry& registry = DependentSingleton<FilterRegistry>::GetInstance(core);
    RegisterPortType<BoolPort>(registry);
    RegisterPortType<IntPort>(registry);
    RegisterPortType<UnsignedIntPort>(registry);
    RegisterPortType<FloatPort>(registry);
    RegisterPortType<DoublePort>(registry);
    RegisterPortType<StringPort>(registry);
    RegisterPortType<WStringPort>(registry);
    RegisterPortType<Vector2fPort>(registry);
    RegisterPortType<Vector2dPort>(registry);
    RegisterPortType<Vector2iPort>(registry);
    RegisterPortType<Vector3fPort>(registry);
    RegisterPortType<Vector3dPort>(registry);
    RegisterPortType<Vector3iPort>(registry);
    RegisterPortType<Vector4fPort>(registry);
    RegisterPortType<Vector4dPort>(registry);
    RegisterPortType<Vector4iPort>(registry);
    RegisterPortType<Matrix44fPort>(registry);
    RegisterPortType<Matrix33fPort>(registry);
    RegisterPortType<VecOfFloatPort>(registry);
    RegisterPortType<VecOfDoublePort>(registry);
    RegisterPortType<VecOfIntPort>(registry);
    RegisterPortType<VecOfUIntPort>(registry);
    RegisterPortType<VecOfVec2fPort>(registry);
    RegisterPortType<VecOfVec3fPort>(registry);
    RegisterPortType<VecOfVec4fPort>(registry);
    RegisterPortType<GFX::ImagePort>(registry);
    RegisterPortType<GFX::MeshPort>(registry);
    RegisterPortType<GFX::LightSourcePort>(registry);
    RegisterPortType<GFX::VecOfMeshPort>(registry);
    // The only container port in the list: its element type and its container are named apart in
    // ContainerPortTypeNames, while the ports above have one ULVO_PORT_TYPE_NAMES entry each.
    RegisterPortType<GFX::ContainerPortVecOfLightSources>(registry);
}
} // namespace DiveDedav
} // namespace Ulvo
