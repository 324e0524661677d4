// The DdsImageReader plug-in: registers the DDS reader for "dds" with the image loader.
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/PluginDescription.h"
#include "Plugins/ImageLoader/DdsImageReader/DdsReader.h"

namespace
{
void Init(Ulvo::Core& core)
{
    Ulvo::GFX::ImageLoader& loader = Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(core);
    loader.RegisterLoader(L"dds", &Ulvo::GFX::ReadDdsImage);
}

void Shutdown() {}

Ulvo::PluginDescription g_Description{"DdsImageReader", 16, "Image loader for dds files", &Init, {}, &Shutdown, 0};
} // namespace

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &g_Description;
}
