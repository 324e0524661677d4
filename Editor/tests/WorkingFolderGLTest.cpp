// Files that follow their blueprint: neither the graph pane's "Load" nor the configuration's
// "Load Configuration" changes the current folder; a graph's relative file names are taken from
// the folder of the blueprint it was loaded from, whatever folder a dialog visited since; a refused
// load keeps that folder; and a save writes the names as the file written needs them.
#include "SampleTestSupport.h"

#include "Editor/DeviceResourcesCtrl.h"
#include "support/TestFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_WorkingFolderEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace SampleTest;
namespace fs = std::filesystem;

std::string FileText(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class WorkingFolder : public SampleFixture
{
protected:
    void TearDown() override
    {
        if (m_pTree)
            m_pTree->Destroy();
        SampleFixture::TearDown();
    }

    fs::path Staged(const std::wstring& name) const
    {
        return fs::path(Ulvo::Platform::PathFromWide(SamplePath(name))).lexically_normal();
    }

    // The image-effects sample in a folder of its own, with its images; "effects.tga" from the
    // file given.
    fs::path SampleFolder(const std::string& folder, const std::wstring& tga)
    {
        const fs::path root = m_Files.Root() / folder;
        fs::create_directories(root);
        fs::copy_file(Staged(L"ImageEffects.xml"), root / "ImageEffects.xml");
        fs::copy_file(Staged(L"effects.dds"), root / "effects.dds");
        fs::copy_file(Staged(tga), root / "effects.tga");
        return root;
    }

    // Opens the blueprint with the "Load" tool, its dialog answered with the file, as a user picks
    // it; unsaved changes (a configuration loaded since) are dropped when the pane asks.
    void Open(const fs::path& file)
    {
        if (!m_pPanel)
            CreatePanel();
        const int errors = ErrorRows();
        {
            UlvoTest::FileDialogAnswers answers({wxString::FromUTF8(file.string())});
            answers.SetOtherAnswer(wxID_NO);
            ProcessTool(DivededavPanel::ID_LOAD);
            ASSERT_EQ(1u, answers.FileDialogs().size());
            ASSERT_EQ(0u, answers.Pending());
        }
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        ASSERT_EQ(errors, ErrorRows()) << ErrorRow(ErrorRows() - 1);
        ASSERT_EQ(file.string(), Panel().GetFileName().utf8_string());
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
            ASSERT_TRUE(UlvoTest::WaitUntilMapped(dynamic_cast<Ulvo::RenderWindowWx&>(*window).GetParent()));
    }

    // What the X server shows of both windows, once it is what the test waits for.
    std::vector<unsigned long> Pictures()
    {
        std::vector<unsigned long> all;
        for (const char* name : {"Effects", "Difference"})
        {
            int width = 0, height = 0;
            std::vector<unsigned long> pixels;
            EXPECT_TRUE(Ulvo::Platform::ReadWindowImage(Window(name).GetWindowHandle(), width, height, pixels));
            all.insert(all.end(), pixels.begin(), pixels.end());
        }
        return all;
    }
    bool WaitForPictures(const std::vector<unsigned long>& expected)
    {
        return UlvoTest::WaitFor([&] { return Pictures() == expected; });
    }

    // "Load Configuration" of the Configuration pane's tree, its dialog answered with the file.
    void LoadConfigurationThroughTree(const fs::path& file)
    {
        if (!m_pTree)
            m_pTree = new UlvoEditor::DeviceResourcesCtrl(m_pFrame, Core(), nullptr);
        UlvoTest::FileDialogAnswers answers({wxString::FromUTF8(file.string())});
        answers.SetOtherAnswer(wxID_NO);
        wxCommandEvent chosen(wxEVT_MENU, UlvoEditor::DeviceResourcesCtrl::LoadConfigurationCommand);
        chosen.SetEventObject(m_pTree);
        m_pTree->ProcessWindowEvent(chosen);
        EXPECT_EQ(1u, answers.FileDialogs().size());
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    }

    UlvoTest::TestFiles m_Files{"ulvo working folder"};
    UlvoEditor::DeviceResourcesCtrl* m_pTree = nullptr;
};

TEST_F(WorkingFolder, AGraphReadsItsFilesFromItsBlueprintsFolderWhateverTheDialogsVisited)
{
    const fs::path current = fs::current_path();
    // Folder "a" holds the sample with its images; "b" a configuration of the same names beside
    // another "effects.tga"; "d" the sample beside that other image; "e" a file that is no blueprint.
    const fs::path a = SampleFolder("a", L"effects.tga");
    const fs::path d = SampleFolder("d", L"cubecross.tga");
    const fs::path b = m_Files.Root() / "b";
    fs::create_directories(b);
    fs::copy_file(Staged(L"cubecross.tga"), b / "effects.tga");
    fs::copy_file(Staged(L"effects.dds"), b / "effects.dds");

    Open(a / "ImageEffects.xml");
    EXPECT_EQ(current, fs::current_path());
    const int rows = ErrorRows();
    Configuration().SaveToFile(Ulvo::Platform::WideFromPath(b / "Configuration.xml"));
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    const std::vector<unsigned long> fromA = Pictures();

    // The filters bind again to the configuration from "b" and read their images again: from "a".
    LoadConfigurationThroughTree(b / "Configuration.xml");
    EXPECT_EQ(current, fs::current_path());
    EXPECT_TRUE(WaitForPictures(fromA));
    EXPECT_EQ(rows, ErrorRows()) << ErrorRow(ErrorRows() - 1);

    // Save writes the names as they were; Save As into another folder writes them for that folder.
    UseFileTool(DivededavPanel::ID_SAVE, wxString());
    EXPECT_NE(std::string::npos, FileText(a / "ImageEffects.xml").find("<FileName value=\"effects.tga\" />"));
    EXPECT_NE(std::string::npos, FileText(a / "ImageEffects.xml").find("<FileName value=\"effects.dds\" />"));
    fs::create_directories(m_Files.Root() / "c");
    UseFileTool(DivededavPanel::ID_SAVE_AS, wxString::FromUTF8((m_Files.Root() / "c" / "Copy.xml").string()));
    EXPECT_NE(std::string::npos, FileText(m_Files.Root() / "c" / "Copy.xml").find("<FileName value=\"../a/effects.tga\" />"));

    // A refused load changes nothing, the folder the names are taken from included.
    const fs::path notBlueprint = m_Files.Root() / "e" / "Configuration.xml";
    fs::create_directories(notBlueprint.parent_path());
    fs::copy_file(b / "Configuration.xml", notBlueprint);
    {
        UlvoTest::FileDialogAnswers answers({wxString::FromUTF8(notBlueprint.string())});
        answers.SetOtherAnswer(wxID_OK);
        ProcessTool(DivededavPanel::ID_LOAD);
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_EQ(1u, answers.MessageBoxes().size());
    }
    LoadConfigurationThroughTree(b / "Configuration.xml");
    EXPECT_TRUE(WaitForPictures(fromA));
    EXPECT_EQ(current, fs::current_path());

    // The sample opened from "d" reads its own, other image.
    Open(d / "ImageEffects.xml");
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Pictures() != fromA; }));
    EXPECT_EQ(current, fs::current_path());
}
} // namespace
