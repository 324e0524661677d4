// "Mesh.LoadMulti": loads a numbered series of mesh files (tree0.obj, tree1.obj ...) into a list.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/File.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/MeshLoader.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/Serializer.h"

#include <climits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// "File name" is the first file of the series, used as it is: the digits just before its
// extension give the start number. Each number n is looked up as n with 0 to 3 leading zeros,
// the first existing form is loaded, and the series goes on with n + 1 until a number has no
// file, a file yields no mesh, or n reaches "Maximum #Meshes" (-1: no limit).
// The series loads when the filter is initialised (so a loaded blueprint has it at once) and at
// the first run after a pane change; the run after a load flags the output valid. A load whose
// first file exists replaces the list, even when the series turns out empty; a name that names
// no file keeps it, leaves the output not flagged valid and, when not empty, is reported once per
// load at the next run, naming the path tried.
class FilterLoadMultiMesh : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterLoadMultiMesh(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterLoadMultiMesh() override {}

    void CreatePorts() override
    {
        AddPort(Out0, std::make_unique<Ulvo::GFX::VecOfMeshPort>(PortSettings(Source, "Meshes")));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("Out0", Out0);
        serializer.Serialize("Filename", Filename);
        serializer.Serialize("iMaxMeshNumber", iMaxMeshNumber);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        const std::wstring filter =
            Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(GetCore()).GetExtensionFilter();
        instrumenter.AddFile("File name", &Filename, filter, [this] { SetDirty(); });
        instrumenter.AddValue("Maximum #Meshes", &iMaxMeshNumber, [this] { SetDirty(); });
    }

    void Initialize() override
    {
        m_bPublish = LoadMeshes();
        m_bReload = false;
    }

    // A load that throws (an unreadable file, a reader's error) keeps the list and the flag.
    void Execute(ScopeExecuter& executer) override
    {
        if (m_bReload)
        {
            m_bPublish = LoadMeshes();
            m_bReload = false;
        }
        if (!m_sMissingFile.empty())
        {
            executer.LogError(Ulvo::MissingFileMessage(GetName(), m_sMissingFile));
            m_sMissingFile.clear();
        }
        Out0->SetData(&m_vMeshes, m_bPublish);
        m_bPublish = false;
    }

    void SetDirty() { m_bReload = true; }

private:
    static bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

    // False when the first file names no regular file (or has no extension): nothing changed.
    bool LoadMeshes()
    {
        m_sMissingFile.clear();
        // A relative name resolves against the blueprint's folder.
        const std::wstring first =
            Ulvo::DependentSingleton<Ulvo::BlueprintFolder>::GetInstance(GetCore()).Resolve(Filename);
        if (!Ulvo::IsRegularFile(first))
        {
            m_sMissingFile = first;
            return false;
        }
        const std::size_t dot = first.rfind(L'.');
        if (dot == std::wstring::npos)
            return false;
        std::size_t digits = dot;
        while (digits > 0 && IsDigit(first[digits - 1]))
            --digits;
        const std::wstring prefix = first.substr(0, digits);
        const std::wstring extension = first.substr(dot);
        int number = 0;
        std::wistringstream(first.substr(digits, dot - digits)) >> number; // too many digits: INT_MAX

        Ulvo::GFX::MeshLoader& loader = Ulvo::DependentSingleton<Ulvo::GFX::MeshLoader>::GetInstance(GetCore());
        std::vector<Ulvo::GFX::Mesh> meshes;
        for (; number != iMaxMeshNumber; ++number)
        {
            std::wstring path;
            for (std::size_t zeros = 0; zeros < 4 && path.empty(); ++zeros)
            {
                const std::wstring candidate = prefix + std::wstring(zeros, L'0') + std::to_wstring(number) + extension;
                if (Ulvo::IsRegularFile(candidate))
                    path = candidate;
            }
            if (path.empty())
                break;
            std::unique_ptr<Ulvo::GFX::Mesh> mesh = loader.Load(path);
            if (!mesh)
                break;
            meshes.push_back(std::move(*mesh));
            if (number == INT_MAX)
                break;
        }
        m_vMeshes = std::move(meshes);
        return true;
    }

    PortHandle<Ulvo::GFX::VecOfMeshPort> Out0;
    bool m_bReload = true;
    bool m_bPublish = false; // the last load has not been flagged yet
    std::wstring Filename;
    int iMaxMeshNumber = -1;
    std::vector<Ulvo::GFX::Mesh> m_vMeshes;
    std::wstring m_sMissingFile; // the name of the last load that found no file, until a run reports it
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Mesh.LoadMulti", "src\\FilterLoadMultiMesh",
                                             "For loading multiple meshes into main memory", "Mesh;Load;Multiple",
                                             MakeFilterFactory<FilterLoadMultiMesh>()));
} // namespace
} // namespace DivededavSceneFilterPack
