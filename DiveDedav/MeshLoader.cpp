// The per-core registry of mesh readers by file extension.
#include "DiveDedav/MeshLoader.h"

namespace Ulvo
{
namespace GFX
{
const std::string MeshLoader::ms_sSingletonName = "Ulvo::GFX::MeshLoader";

MeshLoader::MeshLoader(Core& core) : DependentSingleton<MeshLoader>(core) {}

MeshLoader::~MeshLoader() {}

void MeshLoader::RegisterLoader(const std::wstring& extension, LoadFunction reader)
{
    m_Readers.RegisterLoader(extension, std::move(reader));
}

std::unique_ptr<Mesh> MeshLoader::Load(const std::wstring& path)
{
    return m_Readers.Load(path);
}

std::wstring MeshLoader::GetExtensionFilter() const
{
    return m_Readers.GetExtensionFilter();
}
} // namespace GFX
} // namespace Ulvo
