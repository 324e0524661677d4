// The per-core registry of mesh readers by file extension.
#pragma once

#include "DiveDedav/Mesh.h"
#include "DiveDedav/ReaderTableT.h"
#include "Singleton/DependentSingleton.h"

namespace Ulvo
{
namespace GFX
{
// Loader plug-ins register their readers here ("obj"); filters load meshes by path. A reader
// gets the file's parent directory, against which it resolves material libraries and textures.
class MeshLoader : public DependentSingleton<MeshLoader>
{
public:
    using LoadFunction = ReaderTableT<Mesh>::LoadFunction;
    static const std::string ms_sSingletonName;

    explicit MeshLoader(Core& core);
    ~MeshLoader() override;

    void RegisterLoader(const std::wstring& extension, LoadFunction reader);
    // Throws ExceptionFileMissing for a missing file; a reader's exception passes on.
    std::unique_ptr<Mesh> Load(const std::wstring& path);
    std::wstring GetExtensionFilter() const;

private:
    ReaderTableT<Mesh> m_Readers;
};
} // namespace GFX
} // namespace Ulvo
