// Test support of the scene filter plug-in: the staged plug-in and the staged mesh and image
// readers loaded into a core, sources and probes of the plug-in's value types, the staged sample
// content, and scratch files a test writes.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/File.h"
#include "DiveDedav/ImageData.h"
#include "DiveDedav/Mesh.h"
#include "Platform/Utf8.h"
#include "support/FilterPluginTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace SceneFilterPackTest
{
using namespace PluginTest;

using MeshProbe = ProbeFilterT<Ulvo::GFX::Mesh>;
using MeshesProbe = ProbeFilterT<std::vector<Ulvo::GFX::Mesh>>;
using ImageProbe = ProbeFilterT<Ulvo::GFX::ImageData>;

// The staged sample content that "Mesh.Load" reads relative names from: Content/kestrune/ two
// levels above the test programs' directory.
inline std::wstring SampleContentDirectory()
{
    return Ulvo::GetExecutableDirectory() + L"../../Content/kestrune/";
}

// A directory of its own for the files a test writes, removed with the object. The name carries
// a character beyond Latin-1, so every path through it must stay wide.
class ScratchDirectory
{
public:
    ScratchDirectory()
        : m_Path(std::filesystem::temp_directory_path() /
                 ("ulvo-scene-\xE6\x96\x87-" + std::to_string(::getpid()) + "-" + std::to_string(++s_iCount)))
    {
        std::filesystem::create_directories(m_Path);
    }
    ~ScratchDirectory()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Path, error);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Writes the bytes under the name (folders in it are made) and returns the file's absolute
    // wide path.
    std::wstring Write(const std::string& name, const std::string& bytes) const
    {
        std::filesystem::create_directories((m_Path / name).parent_path());
        std::ofstream(m_Path / name, std::ios::binary | std::ios::trunc) << bytes;
        return Path(name);
    }
    std::wstring Path(const std::string& name) const { return Ulvo::Platform::WideFromPath(m_Path / name); }

private:
    static inline int s_iCount = 0;
    std::filesystem::path m_Path;
};

// A core that has loaded the staged scene plug-in and the staged OBJ, TGA and DDS readers, with a
// source and a probe of each value type the plug-in's filters exchange ("Test.Source.Mesh",
// "Test.Probe.Mesh" ...), and a blueprint to build graphs in. A new value type adds its line to
// SetUp.
class SceneFilterPackTest : public BlueprintTest
{
protected:
    void SetUp() override
    {
        Ulvo::DiveDedav::RegisterDefaultPorts(m_Core);
        for (const wchar_t* plugin : {L"SceneFilterPack", L"ObjMeshReader", L"TgaImageReader", L"DdsImageReader"})
            LoadStagedPlugin(plugin);
        RegisterSourceAndProbe<Ulvo::GFX::Mesh>("Mesh");
        RegisterSourceAndProbe<std::vector<Ulvo::GFX::Mesh>>("Meshes");
        RegisterSourceAndProbe<Ulvo::GFX::ImageData>("Image");
        m_pBlueprint = NewBlueprint();
    }

    // A probe "Test.Probe.<kind>" on the filter's output port. A new edge makes its input read
    // as new in the first run; that is forgotten, so the probe sees only what the filter flags.
    template <typename P>
    std::shared_ptr<P> ProbeOn(const Filter& filter, const std::string& output, const std::string& kind)
    {
        std::shared_ptr<P> probe = Add<P>("Test.Probe." + kind);
        Connect(filter, output, *probe, "In");
        FindPort(*probe, "In")->SetValid(false);
        return probe;
    }

    // The probe on the filter's output in a loaded blueprint, seeing only what the filter flags.
    template <typename P>
    std::shared_ptr<P> LoadedProbeOn(const Filter& filter, const std::string& output)
    {
        std::shared_ptr<P> probe = Neighbour<P>(filter, output);
        FindPort(*probe, "In")->SetValid(false);
        return probe;
    }

    // The filter's parameter pane, as a recording of its widgets.
    static std::unique_ptr<UlvoTest::RecordingInstrumenter> PaneOf(Filter& filter)
    {
        auto pane = std::make_unique<UlvoTest::RecordingInstrumenter>();
        pane->InstrumentObject(filter);
        return pane;
    }
};
} // namespace SceneFilterPackTest
