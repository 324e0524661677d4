// Fuzz target: a blueprint file (graph, layout and device configuration) loaded through the
// graph pane, in the editor's core with the staged plug-ins on an X server. A file may fail
// to load; it must never crash the editor.
#include "support/ModalDialogRecorder.h"
#include "support/TestFiles.h"

#include "DiveDedav/LoggerInterface.h"
#include "Engine/DeviceConfiguration.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/DivededavPanel.h"
#include "GFXGraph/tests/TestApplication.h"

#include <wx/filedlg.h>
#include <wx/frame.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace
{
struct Pane
{
    Pane()
    {
        environment.Start();
        frame = new wxFrame(nullptr, wxID_ANY, "Blueprint file fuzz", wxPoint(0, 0), wxSize(800, 600));
        panel = new UlvoEditor::DiveDedavEditor::DivededavPanel(frame, nullptr, UlvoTest::StartedApplication::Core(), &logger);
        frame->Show();
    }
    // The graph and the configuration go before the core releases its singletons and the
    // plug-ins whose code they run.
    ~Pane()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(UlvoTest::StartedApplication::Core()).Clear();
        wxTheApp->ProcessIdle();
        environment.TearDown();
    }

    UlvoTest::WxEnvironment environment{L"../../../UlvoEngine"};
    // Answers every dialog at once: the start-up file dialog is cancelled, the message boxes of
    // failed loads and failed graph runs are confirmed.
    UlvoTest::ModalDialogRecorder dialogs{
        [](wxDialog* dialog) { return dynamic_cast<wxFileDialog*>(dialog) ? wxID_CANCEL : wxID_OK; }};
    Ulvo::LoggerInterface logger; // rows would only pile up
    UlvoTest::TestFiles files{"ulvo-blueprint-fuzz"};
    wxFrame* frame = nullptr;
    UlvoEditor::DiveDedavEditor::DivededavPanel* panel = nullptr;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Pane pane;
    const std::wstring path =
        pane.files.Write("Blueprint.xml", std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        pane.panel->LoadBlueprintFile(path);
    }
    catch (const std::exception&)
    {
        // Reported to the user by the tool that loads; here only a crash counts.
    }
    // The graph runs at the idle event, as in the editor, also after an earlier run failed;
    // windows of a configuration read before are deleted now, not at the end.
    pane.panel->GetController()->SetExecutionStopped(false);
    wxTheApp->ProcessIdle();
    return 0;
}
