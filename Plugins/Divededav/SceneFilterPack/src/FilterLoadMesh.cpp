// "Mesh.Load": loads one mesh file through the core's mesh loader and hands it on.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/File.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/MeshLoader.h"
#include "DiveDedav/Serializer.h"
#include "Platform/Utf8.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Loads at the first run and at the first run after "File name" changed, and flags its output
// valid only in those runs. A relative name is taken from the sample content directory, as
// stored blueprints name their meshes; an absolute name (what the pane's file picker gives) is
// used as it is.
class FilterLoadMesh : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterLoadMesh(Ulvo::Core& core, const std::string& name)
        : Filter(core, name, name), m_sBaseDirectory(Ulvo::GetExecutableDirectory() + L"../../Content/kestrune/")
    {
    }
    ~FilterLoadMesh() override {}

    void CreatePorts() override
    {
        AddPort(Out0, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Source, "Mesh")));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("Out0", Out0);
        serializer.Serialize("Filename", Filename);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        const std::wstring filter =
            Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(GetCore()).GetExtensionFilter();
        instrumenter.AddFile("File name", &Filename, filter, [this] { SetDirty(); });
    }

    // A name that names no file throws "Mesh file does not exist." and keeps the flag set, so
    // every later run tries again. A file that yields no mesh leaves the filter without one.
    void Execute(ScopeExecuter&) override
    {
        const bool bLoaded = m_bReload;
        if (m_bReload)
        {
            LoadMesh();
            m_bReload = false;
        }
        if (!m_pMesh)
            throw std::runtime_error("No mesh loaded");
        Out0->SetData(m_pMesh.get(), bLoaded);
    }

    void SetDirty() { m_bReload = true; }

private:
    void LoadMesh()
    {
        const std::wstring path =
            Ulvo::Platform::PathFromWide(Filename).is_absolute() ? Filename : m_sBaseDirectory + Filename;
        if (!Ulvo::IsRegularFile(path))
            throw std::runtime_error("Mesh file does not exist.");
        m_pMesh = Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(GetCore()).Load(path);
    }

    PortHandle<Ulvo::GFX::MeshPort> Out0;
    bool m_bReload = true;
    std::wstring Filename;
    const std::wstring m_sBaseDirectory; // ends in "/"
    std::unique_ptr<Ulvo::GFX::Mesh> m_pMesh = std::make_unique<Ulvo::GFX::Mesh>();
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Mesh.Load", "src\\FilterLoadMesh", "For loading a mesh into main memory",
                                             "Mesh;Load;", MakeFilterFactory<FilterLoadMesh>()));
} // namespace
} // namespace DivededavSceneFilterPack
