// "Image.Load": loads one image file through the core's image loader and hands it on.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/File.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"

#include <memory>
#include <string>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Loads at the first run and at the first run after "File name" changed, never in between. A
// name that names no file, or a file no reader yields an image for, keeps the image held before.
// The output is flagged valid in a run that loaded, and only while an image is held.
class FilterLoadImage : public Filter
{
public:
    FilterLoadImage(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterLoadImage() override {}

    void CreatePorts() override
    {
        AddPort(hImageOut, std::make_unique<Ulvo::GFX::ImagePort>(PortSettings(Source, "Image")));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hImageOut", hImageOut);
        serializer.Serialize("FileName", FileName);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        const std::wstring filter =
            Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(GetCore()).GetExtensionFilter();
        instrumenter.AddFile("File name", &FileName, filter, [this] { SetDirty(); });
    }

    // A load that throws (an unreadable file, a reader's error) leaves the flag set, so the next
    // run tries again.
    void Execute(ScopeExecuter&) override
    {
        const bool bLoaded = m_bReload;
        if (m_bReload)
        {
            LoadImage();
            m_bReload = false;
        }
        hImageOut->SetData(m_pImage.get(), bLoaded && m_pImage);
    }

    void SetDirty() { m_bReload = true; }

private:
    void LoadImage()
    {
        if (!Ulvo::IsRegularFile(FileName))
            return;
        std::unique_ptr<Ulvo::GFX::ImageData> image =
            Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(GetCore()).Load(FileName);
        if (image)
            m_pImage = std::move(image);
    }

    PortHandle<Ulvo::GFX::ImagePort> hImageOut;
    std::unique_ptr<Ulvo::GFX::ImageData> m_pImage;
    std::wstring FileName; // used as it is
    bool m_bReload = true;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Image.Load", "src\\FilterLoadImage", "For loading an image",
                                             "Image;Load;", MakeFilterFactory<FilterLoadImage>()));
} // namespace
} // namespace DivededavSceneFilterPack
