// The per-core registry of image readers by file extension.
#pragma once

#include "DiveDedav/ImageData.h"
#include "DiveDedav/ReaderTableT.h"
#include "Singleton/DependentSingleton.h"

namespace Ulvo
{
namespace GFX
{
// Loader plug-ins register their readers here ("tga", "dds"); filters load images by path.
// A reader's code lives in its plug-in, which stays loaded until this loader is gone.
class ImageLoader : public DependentSingleton<ImageLoader>
{
public:
    using LoadFunction = ReaderTableT<ImageData>::LoadFunction;
    static const std::string ms_sSingletonName;

    explicit ImageLoader(Core& core);
    ~ImageLoader() override;

    void RegisterLoader(const std::wstring& extension, LoadFunction reader);
    // Throws ExceptionFileMissing for a missing file; a reader's exception passes on.
    std::unique_ptr<ImageData> Load(const std::wstring& path);
    std::unique_ptr<ImageData> LoadFromMemory(const std::wstring& extension, const char* data, unsigned int size,
                                              const std::filesystem::path& directory);
    std::wstring GetExtensionFilter() const;

private:
    ReaderTableT<ImageData> m_Readers;
};
} // namespace GFX
} // namespace Ulvo
