// The ObjMeshReader plug-in: registers the OBJ reader for "obj" with the mesh loader.
#include "DiveDedav/MeshLoader.h"
#include "DiveDedav/PluginDescription.h"
#include "Plugins/MeshLoader/ObjMeshReader/ObjReader.h"

namespace
{
void Init(Ulvo::Core& core)
{
    Ulvo::GFX::MeshLoader& loader = Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(core);
    loader.RegisterLoader(L"obj", &Ulvo::GFX::ReadObjMesh);
}

void Shutdown() {}

Ulvo::PluginDescription g_Description{"ObjMeshReader", 16, "Mesh loader for obj files", &Init, {}, &Shutdown, 0};
} // namespace

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &g_Description;
}
