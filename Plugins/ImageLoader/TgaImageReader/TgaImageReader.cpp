// The TgaImageReader plug-in: registers the TGA reader for "tga" with the image loader.
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/PluginDescription.h"
#include "Plugins/ImageLoader/TgaImageReader/TgaReader.h"

namespace
{
void Init(Ulvo::Core& core)
{
    Ulvo::GFX::ImageLoader& loader = Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(core);
    loader.RegisterLoader(L"tga", &Ulvo::GFX::ReadTgaImage);
}

Ulvo::PluginDescription g_Description{"TgaImageReader", 16, "Image loader for tga files", &Init, {}, {}, 0};
} // namespace

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &g_Description;
}
