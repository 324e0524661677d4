// The per-core registry of image readers by lower-case file extension.
#pragma once

#include "DiveDedav/ImageData.h"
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
class ImageLoader : public DependentSingleton<ImageLoader>
{
public:
    using LoadFunction = std::function<std::unique_ptr<ImageData>(const char*, unsigned int, const std::filesystem::path&)>;
    static const std::string ms_sSingletonName;

    explicit ImageLoader(Core& core) : DependentSingleton<ImageLoader>(core) {}

    void RegisterLoader(std::wstring extension, LoadFunction function)
    {
        if (function)
            m_Loaders[extension] = std::move(function);
    }

    std::unique_ptr<ImageData> LoadFromMemory(const std::wstring& extension, const char* bytes, unsigned int size,
                                              const std::filesystem::path& directory)
    {
        auto it = m_Loaders.find(extension);
        if (!bytes || size == 0 || it == m_Loaders.end())
            return nullptr;
        return it->second(bytes, size, directory);
    }

    std::map<std::wstring, LoadFunction> m_Loaders;
};

inline const std::string ImageLoader::ms_sSingletonName = "Ulvo::GFX::ImageLoader";
} // namespace GFX
} // namespace Ulvo
