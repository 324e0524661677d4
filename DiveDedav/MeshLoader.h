// The per-core registry of mesh readers by lower-case file extension.
#pragma once

#include "DiveDedav/Mesh.h"
#include "Singleton/DependentSingleton.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Ulvo
{
namespace GFX
{
class MeshLoader : public DependentSingleton<MeshLoader>
{
public:
    using LoadFunction = std::function<std::unique_ptr<Mesh>(const char*, unsigned int, const std::filesystem::path&)>;
    static const std::string ms_sSingletonName;

    explicit MeshLoader(Core& core) : DependentSingleton<MeshLoader>(core) {}

    void RegisterLoader(std::wstring extension, LoadFunction function)
    {
        if (function)
            m_Loaders[extension] = std::move(function);
    }

    std::map<std::wstring, LoadFunction> m_Loaders;
};

inline const std::string MeshLoader::ms_sSingletonName = "Ulvo::GFX::MeshLoader";
} // namespace GFX
} // namespace Ulvo
