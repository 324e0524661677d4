// The toolkit test environment: a modal dialog that no test answers fails the running test with
// its title and text and is cancelled at once (a living recorder answers instead), so does a toolkit
// assertion, and a run of suites that want the toolkit started with different engine roots stops
// before any test.
#include "GFXGraph/tests/TestApplication.h"

#include "support/ModalDialogRecorder.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>

namespace
{
::testing::Environment* const g_TestEnvironmentEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

class UnansweredModalDialogs : public ::testing::Test
{
protected:
    // The environment's own handling of assertions is under test here: nothing replaces it.
    void SetUp() override
    {
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Owner", wxPoint(0, 0), wxSize(200, 100));
        m_pFrame->Show();
    }
    void TearDown() override { m_pFrame->Destroy(); }

    wxFrame* m_pFrame = nullptr;
};

struct UnansweredDialogCase
{
    const char* what;
    std::function<int(wxWindow*)> show;
    int answer; // what the code that showed it gets back
    std::string failure; // what the test's failure says
};

TEST_F(UnansweredModalDialogs, EachKindFailsTheTestWithItsTextAndIsCancelledAtOnce)
{
    const UnansweredDialogCase cases[] = {
        {"a box with OK, as a failed graph run shows",
         [](wxWindow* owner) {
             return wxMessageBox("Graph execution stopped. See Log.", "Error", wxOK | wxICON_EXCLAMATION, owner);
         },
         wxCANCEL, "a modal box that nothing answers: \"Error\": \"Graph execution stopped. See Log.\""},
        {"a question whose cancel keeps everything",
         [](wxWindow* owner) {
             return wxMessageBox("Graph.xml has unsaved changes. Save them first?", "Flow Graph",
                                 wxYES_NO | wxCANCEL | wxICON_QUESTION, owner);
         },
         wxCANCEL,
         "a modal box that nothing answers: \"Flow Graph\": \"Graph.xml has unsaved changes. Save them first?\""},
        {"a file dialog",
         [](wxWindow* owner) {
             wxFileDialog dialog(owner, "Open a blueprint", "", "", "*.xml", wxFD_OPEN);
             return dialog.ShowModal();
         },
         wxID_CANCEL, "a modal file dialog that nothing answers: \"Open a blueprint\""},
        {"any other dialog",
         [](wxWindow* owner) {
             wxDialog dialog(owner, wxID_ANY, "Properties");
             return dialog.ShowModal();
         },
         wxID_CANCEL, "a modal dialog that nothing answers: \"Properties\""},
    };
    for (const UnansweredDialogCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        int answer = 0;
        EXPECT_NONFATAL_FAILURE(answer = c.show(m_pFrame), c.failure);
        EXPECT_EQ(c.answer, answer);
    }
}

// The toolkit's assertion dialog would wait for a user too.
TEST_F(UnansweredModalDialogs, AToolkitAssertionFailsTheTestWithItsMessage)
{
    EXPECT_NONFATAL_FAILURE(wxFAIL_MSG("a sizer flag that does not apply"),
                            "toolkit assertion \"Assert failure\" (a sizer flag that does not apply)");
}

// A test's recorder answers, also where it was registered before the environment's hook (a
// program that makes its recorder before it starts the toolkit), and nothing fails.
TEST_F(UnansweredModalDialogs, ALivingRecorderAnswersWhicheverHookComesFirst)
{
    UlvoTest::ModalDialogRecorder recorder([](wxDialog*) { return wxID_NO; });
    const UlvoTest::UnansweredDialogs registeredLater;
    EXPECT_EQ(wxNO, wxMessageBox("Save them first?", "Flow Graph", wxYES_NO | wxCANCEL, m_pFrame));
    ASSERT_EQ(1u, recorder.GetShown().size());
    EXPECT_EQ("Save them first?", recorder.GetShown().front().message);
}

// This program run again with this file's suites (no engine root) and the graph run's (the
// engine root): it names the suites under each root, says how to run them, and runs no test.
TEST(MixedEngineRoots, ARunOfSuitesThatWantTwoRootsStopsAtOnceAndSaysToRunOneSuitePerProcess)
{
    const std::string command = "timeout 60 '" + std::filesystem::read_symlink("/proc/self/exe").string() +
                                "' '--gtest_filter=UnansweredModalDialogs.*:GraphRun.*' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    std::string output;
    char buffer[4096];
    for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;)
        output.append(buffer, read);
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(1, WEXITSTATUS(status)) << output;
    for (const char* line :
         {"GFXGraph_GLTests: the tests chosen need the toolkit started with different engine roots, and it starts "
          "once per process:\n",
          "\n  no engine root: UnansweredModalDialogs\n", "\n  engine root \"../../../UlvoEngine\": GraphRun\n",
          "\nRun one suite per process (--gtest_filter=<Suite>.*), as ctest does.\n"})
        EXPECT_NE(std::string::npos, output.find(line)) << line << " is not in:\n"
                                                        << output;
    EXPECT_EQ(std::string::npos, output.find("[ RUN")) << output;
}
} // namespace
