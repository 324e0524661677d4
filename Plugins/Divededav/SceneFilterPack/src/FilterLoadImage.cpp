// "Image.Load": loads one image file through the core's image loader and hands it on.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/File.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/ImageLoader.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/Serializer.h"

#include <memory>
#include <string>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Loads at the first run and at the first run after "File name" changed, never in between. A
// name that names no file, or a file no reader yields an image for, keeps the image held before.
// The output is flagged valid in a run that loaded a file, and only while an image is held; a
// name that is not empty and names no file is reported once per load, naming the path tried.
class FilterLoadImage : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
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
    void Execute(ScopeExecuter& executer) override
    {
        bool bLoaded = false;
        if (m_bReload)
        {
            bLoaded = LoadImage();
            m_bReload = false;
            if (!bLoaded && !FileName.empty())
                executer.LogError(Ulvo::MissingFileMessage(GetName(), Path()));
        }
        hImageOut->SetData(m_pImage.get(), bLoaded && m_pImage);
    }

    void SetDirty() { m_bReload = true; }

private:
    // The file the name means: a relative name below the blueprint's folder.
    std::wstring Path()
    {
        return Ulvo::DependentSingleton<Ulvo::BlueprintFolder>::GetInstance(GetCore()).Resolve(FileName);
    }

    // False when the name names no regular file.
    bool LoadImage()
    {
        const std::wstring path = Path();
        if (!Ulvo::IsRegularFile(path))
            return false;
        std::unique_ptr<Ulvo::GFX::ImageData> image =
            Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(GetCore()).Load(path);
        if (image)
            m_pImage = std::move(image);
        return true;
    }

    PortHandle<Ulvo::GFX::ImagePort> hImageOut;
    std::unique_ptr<Ulvo::GFX::ImageData> m_pImage;
    std::wstring FileName; // a relative name resolves against the blueprint's folder
    bool m_bReload = true;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Image.Load", "src\\FilterLoadImage", "For loading an image",
                                             "Image;Load;", MakeFilterFactory<FilterLoadImage>()));
} // namespace
} // namespace DivededavSceneFilterPack
