// The core's shader file registry: which users a saved file marks (a file reached through a link
// is the same file), the rebuild of the marked ones in the order they came with each outcome told,
// users that come and go during a rebuild, and a registry that goes before its users.
#include "Engine/ShaderFileRegistry.h"

#include "Platform/Utf8.h"
#include "support/ShaderFileUserDouble.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
using Ulvo::GFX::ShaderBuildMessage;
using Ulvo::GFX::ShaderFileRegistry;
using Ulvo::GFX::ShaderRebuild;

using FakeShaderUser = UlvoTest::ShaderFileUserDouble;

struct RecordingShaderListener : Ulvo::GFX::ShaderFileListener
{
    void OnShaderFilesChanged() override { ++m_iFileChanges; }
    void OnShaderProgramsRebuilt(Ulvo::GFX::ShaderFileUser& user, ShaderRebuild outcome,
                                 const std::vector<ShaderBuildMessage>& messages) override
    {
        m_Told.push_back(user.GetShaderFileFilter().GetName() + (outcome == ShaderRebuild::Built ? " built" : " failed") +
                         (messages.empty() ? "" : ": " + messages.front().m_sText));
    }
    void OnShaderFileUserRemoved(Ulvo::GFX::ShaderFileUser& user) override
    {
        m_Told.push_back(user.GetShaderFileFilter().GetName() + " removed");
    }
    int m_iFileChanges = 0;
    std::vector<std::string> m_Told;
};

class ShaderFileRegistryTest : public ::testing::Test
{
protected:
    ShaderFileRegistryTest()
    {
        m_pRegistry->SetListener(&m_Listener);
        m_sShared = m_Files.Write("Shader/Shared.glsl", "");
        m_sOwnA = m_Files.Write("Shader/A.frag", "");
        m_sOwnB = m_Files.Write("Shader/B.frag", "");
    }

    Ulvo::Core m_Core;
    UlvoTest::TestFiles m_Files{"ulvo-shader-registry"};
    // The registry goes before its users and its listener, as the core's shut-down has it go
    // before the filters that outlive it: it tells the users, which must still be there.
    FakeShaderUser m_A{m_Core, "A"}, m_B{m_Core, "B"}, m_C{m_Core, "C"};
    RecordingShaderListener m_Listener;
    std::unique_ptr<ShaderFileRegistry> m_pRegistry = std::make_unique<ShaderFileRegistry>(m_Core);
    std::wstring m_sShared, m_sOwnA, m_sOwnB;
};

TEST_F(ShaderFileRegistryTest, ASavedFileMarksItsReadersWhateverPathLeadsToIt)
{
    m_pRegistry->SetFiles(m_A, {m_sOwnA, m_sShared});
    m_pRegistry->SetFiles(m_B, {m_sOwnB, m_sShared, m_sShared});
    EXPECT_EQ(2, m_Listener.m_iFileChanges);
    EXPECT_EQ(3u, m_pRegistry->GetFiles().size());

    // Reached through a link in another folder and through "..": the same file.
    const std::filesystem::path link = m_Files.Root() / "Staged" / "A.frag";
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(Ulvo::Platform::PathFromWide(m_sOwnA), link);
    const struct
    {
        const char* name;
        std::wstring file;
        std::vector<std::string> rebuilt;
    } cases[] = {
        {"A's own file through a link", Ulvo::Platform::WideFromPath(link), {"A built"}},
        {"the shared file by another spelling", m_Files.Path("Shader/../Shader/Shared.glsl"), {"A built", "B built"}},
        {"a file nobody reads", m_Files.Write("Shader/Other.frag", ""), {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Listener.m_Told.clear();
        EXPECT_EQ(!c.rebuilt.empty(), m_pRegistry->MarkChanged(c.file));
        EXPECT_EQ(!c.rebuilt.empty(), m_pRegistry->HasMarked());
        m_pRegistry->RebuildMarked();
        EXPECT_EQ(c.rebuilt, m_Listener.m_Told);
        EXPECT_FALSE(m_pRegistry->HasMarked());
    }
}

TEST_F(ShaderFileRegistryTest, TheMarkedAreBuiltInTheOrderTheyCameAndEachOutcomeIsTold)
{
    m_pRegistry->SetFiles(m_B, {m_sShared});
    m_pRegistry->SetFiles(m_A, {m_sShared});
    m_pRegistry->SetFiles(m_C, {m_sOwnA});
    m_A.m_Outcome = ShaderRebuild::Failed;
    m_A.m_Messages = {{"Shared.glsl", 3, "error", std::string()}};
    m_C.m_Outcome = ShaderRebuild::Skipped;
    m_pRegistry->MarkAll();
    m_pRegistry->RebuildMarked();
    // A skipped user (no context) is built, but nothing is told of it.
    EXPECT_EQ(std::vector<std::string>({"B built", "A failed: error"}), m_Listener.m_Told);
    EXPECT_EQ(1, m_C.m_iRebuilds);

    // Files set again to the same set tell nothing; another set does; none removes the user.
    const int changes = m_Listener.m_iFileChanges;
    m_pRegistry->SetFiles(m_A, {m_sShared});
    EXPECT_EQ(changes, m_Listener.m_iFileChanges);
    m_pRegistry->AddFiles(m_A, {m_sOwnB});
    EXPECT_EQ(changes + 1, m_Listener.m_iFileChanges);
    EXPECT_TRUE(m_pRegistry->MarkChanged(m_sOwnB));
    m_pRegistry->SetFiles(m_A, {});
    EXPECT_FALSE(m_pRegistry->IsRegistered(m_A));
    EXPECT_FALSE(m_pRegistry->HasMarked());
    EXPECT_EQ("A removed", m_Listener.m_Told.back());
}

TEST_F(ShaderFileRegistryTest, UsersThatComeOrGoDuringARebuildAreHandledOnce)
{
    m_pRegistry->SetFiles(m_A, {m_sShared});
    m_pRegistry->SetFiles(m_B, {m_sShared});
    // A's rebuild removes B (its filter went meanwhile), registers C and marks A again.
    m_A.m_Rebuild = [&] {
        m_pRegistry->Remove(m_B);
        m_pRegistry->SetFiles(m_C, {m_sShared});
        m_pRegistry->MarkChanged(m_sShared);
    };
    m_pRegistry->MarkAll();
    m_pRegistry->RebuildMarked();
    EXPECT_EQ(1, m_A.m_iRebuilds);
    EXPECT_EQ(0, m_B.m_iRebuilds);
    EXPECT_EQ(0, m_C.m_iRebuilds);
    // What was marked during the rebuild waits for the next one.
    EXPECT_TRUE(m_pRegistry->HasMarked());
    m_A.m_Rebuild = nullptr;
    m_pRegistry->RebuildMarked();
    EXPECT_EQ(2, m_A.m_iRebuilds);
    EXPECT_EQ(1, m_C.m_iRebuilds);
}

TEST_F(ShaderFileRegistryTest, ARegistryThatGoesFirstTellsItsUsers)
{
    m_pRegistry->SetFiles(m_A, {m_sShared});
    m_pRegistry->SetFiles(m_B, {m_sShared});
    m_pRegistry->Remove(m_B);
    m_pRegistry.reset();
    EXPECT_TRUE(m_A.m_bRegistryGone);
    EXPECT_FALSE(m_B.m_bRegistryGone);
}
} // namespace
