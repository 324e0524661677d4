// "Mesh.LoadMulti": numbered series written into a scratch directory and named absolutely, the
// stop number, replacing the list, flagging after pane changes and after a blueprint load.
#include "Plugins/Divededav/SceneFilterPack/tests/support/SceneFilterPackTestSupport.h"

#include <map>

namespace
{
using namespace SceneFilterPackTest;
using Ulvo::GFX::Mesh;

class LoadMultiMesh : public OneFilterTest<MeshesProbe>
{
protected:
    LoadMultiMesh() : OneFilterTest("Mesh.LoadMulti", "Meshes", "Meshes") {}

    // Writes each file as a triangle whose first corner's x is a number of its own, so a loaded
    // mesh tells which file it came from.
    void WriteFiles(const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
        {
            m_Ids[name] = ++m_iLastId;
            m_Scratch.Write(name, "v " + std::to_string(m_iLastId) + " 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\n");
        }
    }

    // The files the meshes came from, in list order.
    std::vector<std::string> Sources(const std::vector<Mesh>& meshes) const
    {
        std::vector<std::string> names;
        for (const Mesh& mesh : meshes)
            for (const auto& entry : m_Ids)
                if (!mesh.vPositions.empty() && mesh.vPositions[0][0] == float(entry.second))
                    names.push_back(entry.first);
        return names;
    }
    std::vector<std::string> LastSources() const { return Sources(Last().m_Value); }

    // The user sets the maximum, then picks the first file.
    void Pick(const std::string& first, int maximum)
    {
        m_pPane->Set<int>("Maximum #Meshes", maximum);
        m_pPane->Set<std::wstring>("File name", m_Scratch.Path(first));
    }

    std::map<std::string, int> m_Ids;
    int m_iLastId = 0;
};

const std::vector<std::string> Parts = {"part1.obj", "part2.obj", "part3.obj", "part4.obj", "part5.obj"};

TEST_F(LoadMultiMesh, LoadsTheNumberedSeriesFromItsFirstFile)
{
    const struct
    {
        const char* folder;
        std::vector<std::string> files;
        std::vector<std::string> emptyFiles;
        std::string first;
        int maximum;
        std::vector<std::string> loaded;
        bool found = true; // the first file exists: the run after the load flags the output
    } cases[] = {
        {"unlimited", Parts, {}, "part1.obj", -1, Parts},
        {"maximum", Parts, {}, "part1.obj", 3, {"part1.obj", "part2.obj"}},
        {"maximum-is-start", Parts, {}, "part1.obj", 1, {}},
        // Without digits the series starts at 0 and the file itself is not part of it.
        {"no-digits", {"tree.obj", "tree0.obj", "tree1.obj"}, {}, "tree.obj", -1, {"tree0.obj", "tree1.obj"}},
        // Each number takes the first existing of its forms with 0 to 3 leading zeros.
        {"zeros", {"tree07.obj", "tree7.obj", "tree08.obj"}, {}, "tree07.obj", -1, {"tree7.obj", "tree08.obj"}},
        {"four-zeros", {"tree00007.obj"}, {}, "tree00007.obj", -1, {}},
        {"three-zeros", {"z000.obj", "z001.obj", "z0002.obj", "z00003.obj"}, {}, "z000.obj", -1, {"z000.obj", "z001.obj", "z0002.obj"}},
        // A numbered file that yields no mesh ends the series; nothing stands in for it.
        {"empty-file", {"e0.obj", "e2.obj"}, {"e1.obj"}, "e0.obj", -1, {"e0.obj"}},
        {"no-reader", {"x0.ply", "x1.ply"}, {}, "x0.ply", -1, {}},
        {"missing-first", {"other0.obj"}, {}, "none0.obj", -1, {}, false},
        {"huge-number", {"big99999999999.obj"}, {}, "big99999999999.obj", -1, {}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.folder);
        const std::string folder = std::string(each.folder) + "/";
        std::vector<std::string> files;
        for (const std::string& name : each.files)
            files.push_back(folder + name);
        WriteFiles(files);
        for (const std::string& name : each.emptyFiles)
            m_Scratch.Write(folder + name, "");
        std::vector<std::string> expected;
        for (const std::string& name : each.loaded)
            expected.push_back(folder + name);

        NewFilter();
        Pick(folder + each.first, each.maximum);
        Run();
        ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
        EXPECT_EQ(each.found, m_pProbe->m_vSeen[0].m_bValid);
        EXPECT_EQ(expected, LastSources());
    }
}

TEST_F(LoadMultiMesh, ASecondNameReplacesTheListAndANameOfNoFileKeepsIt)
{
    WriteFiles(Parts);
    WriteFiles({"tree0.obj", "tree1.obj"});
    Pick("part1.obj", -1);
    Run();
    EXPECT_EQ(Parts, LastSources());

    // Editing the pane again loads the series again instead of appending it once more.
    m_pPane->Press("File name");
    Run();
    EXPECT_EQ(Parts, LastSources());

    Pick("tree0.obj", -1);
    Run();
    EXPECT_EQ((std::vector<std::string>{"tree0.obj", "tree1.obj"}), LastSources());

    Pick("missing0.obj", -1);
    Run();
    EXPECT_EQ((std::vector<std::string>{"tree0.obj", "tree1.obj"}), LastSources());

    // An existing first file whose series stops at once gives an empty list.
    Pick("tree0.obj", 0);
    Run();
    EXPECT_TRUE(m_pProbe->m_vSeen.back().m_Value.empty());
}

TEST_F(LoadMultiMesh, AReaderErrorKeepsTheListAndTheNextRunTriesAgain)
{
    WriteFiles(Parts);
    Pick("part1.obj", -1);
    Run();
    m_Scratch.Write("bad0.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    m_Scratch.Write("bad1.obj", "v 0 0 0\nf 1 x 2\n");
    Pick("bad0.obj", -1);
    EXPECT_THROW(Run(), std::exception);
    const std::vector<Mesh>* held = DataAt<std::vector<Mesh>>(*m_pFilter, "Meshes");
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(Parts, Sources(*held));

    m_Scratch.Write("bad1.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    Run();
    EXPECT_TRUE(m_pProbe->m_vSeen.back().m_bValid);
    EXPECT_EQ(2u, m_pProbe->m_vSeen.back().m_Value.size());
}

TEST_F(LoadMultiMesh, TheOutputIsFlaggedInTheRunAfterALoadOnly)
{
    WriteFiles(Parts);
    Run();
    Run();
    Pick("part1.obj", -1);
    Run();
    Run();
    m_pPane->Press("Maximum #Meshes");
    Run();
    ASSERT_EQ(5u, m_pProbe->m_vSeen.size());
    // A new filter has no file: nothing loaded, nothing flagged.
    const bool flagged[] = {false, false, true, false, true};
    for (size_t run = 0; run < 5; ++run)
        EXPECT_EQ(flagged[run], m_pProbe->m_vSeen[run].m_bValid) << "run " << run;
    EXPECT_TRUE(m_pProbe->m_vSeen[0].m_Value.empty()) << "a new filter has no series yet";
    EXPECT_EQ(5u, m_pProbe->m_vSeen[4].m_Value.size());
}

TEST_F(LoadMultiMesh, ABlueprintLoadedSeriesIsLoadedWithTheGraphAndFlaggedInItsFirstRun)
{
    WriteFiles(Parts);
    Pick("part2.obj", 5);
    Run();
    TiXmlDocument document;
    SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"Out0", "Filename", "iMaxMeshNumber"}), SavedKeys(document, "Mesh.LoadMulti"));

    std::shared_ptr<Filter> loaded = FilterOfType("Mesh.LoadMulti");
    auto pane = PaneOf(*loaded);
    EXPECT_EQ(m_Scratch.Path("part2.obj"), pane->Bound<std::wstring>("File name"));
    EXPECT_EQ(5, pane->Bound<int>("Maximum #Meshes"));

    // The series was read with the blueprint: files gone since then do not matter.
    for (const std::string& part : Parts)
        std::filesystem::remove(Ulvo::Platform::PathFromWide(m_Scratch.Path(part)));
    const MeshesProbe::Seen* seen = RunTwiceNewOnlyInTheFirst(*LoadedProbeOn<MeshesProbe>(*loaded, "Meshes"));
    ASSERT_NE(nullptr, seen);
    EXPECT_EQ((std::vector<std::string>{"part2.obj", "part3.obj", "part4.obj"}), Sources(seen->m_Value));
}

TEST_F(LoadMultiMesh, ThePaneHasTheFilePickerOfTheMeshReadersAndTheMaximum)
{
    EXPECT_EQ((std::vector<std::string>{"File name", "Maximum #Meshes"}), m_pPane->Labels());
    EXPECT_EQ("AddFile", m_pPane->Row("File name").m_sKind);
    EXPECT_EQ(L"*.obj", m_pPane->Row("File name").m_sWideText);
    EXPECT_EQ("AddValue", m_pPane->Row("Maximum #Meshes").m_sKind);
    EXPECT_EQ(-1, m_pPane->Bound<int>("Maximum #Meshes"));
}
} // namespace
