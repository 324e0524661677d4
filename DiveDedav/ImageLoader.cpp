// The per-core registry of image readers by file extension.
#include "DiveDedav/ImageLoader.h"

namespace Ulvo
{
namespace GFX
{
// Offers one table of image readers to the whole core: plug-ins add a reader under an extension,
// and the load calls and the filter text are answered from that same table. Each method only
// forwards to it.
const std::string ImageLoader::ms_sSingletonName = "Ulvo::GFX::ImageLoader";

ImageLoader::ImageLoader(Core& core) : DependentSingleton<ImageLoader>(core) {}

ImageLoader::~ImageLoader() {}

void ImageLoader::RegisterLoader(const std::wstring& extension, LoadFunction reader)
{
    // The reader arrives by value, so moving it on avoids a second copy of the callable's state.
    m_Readers.RegisterLoader(extension, std::move(reader));
}

std::unique_ptr<ImageData> ImageLoader::Load(const std::wstring& path)
{
    return m_Readers.Load(path);
}

std::unique_ptr<ImageData> ImageLoader::LoadFromMemory(const std::wstring& extension, const char* data,
                                                       unsigned int size, const std::filesystem::path& directory)
{
    return m_Readers.LoadFromMemory(extension, data, size, directory);
}

std::wstring ImageLoader::GetExtensionFilter() const
{
    return m_Readers.GetExtensionFilter();
}
} // namespace GFX
} // namespace Ulvo
