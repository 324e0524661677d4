// The editor's application object: the engine's application and the toolkit's application at once.
#pragma once

#include "Engine/GameApplication.h"

#include <wx/app.h>
#include <wx/debug.h>

namespace UlvoEditor
{
class Logger;
class MainFrame;

class Editor : public Ulvo::GameApplication, public wxApp
{
public:
    // Installs the toolkit's assertion handler (OnToolkitAssertion).
    Editor();
    // Releases every per-core singleton (the plug-in manager last), then the logger; gives the
    // toolkit back the assertion handler it had.
    ~Editor() override;

    // Starts the core, then runs the toolkit's event loop; returns its exit code.
    int Run(const Ulvo::ApplicationDesc& description) override;
    Ulvo::LoggerInterface* GetLogger() override;
    // Builds the main frame, its panes (Info first: the others need the logger) and the logger.
    virtual void CreateMainWindow();

    bool OnInit() override;
    // The last line behind the handlers' own guards: an exception that still reaches the
    // toolkit's event loop is logged (the error list and the debug channel) and the editor
    // runs on.
    bool OnExceptionInMainLoop() override;
    void OnUnhandledException() override;

    Ulvo::Core& GetCore() { return m_Core; }

protected:
    // The steps of Run before the toolkit starts: the description, names and title, then
    // the engine core, the built-in port types and the render-window creator. A failure
    // of the core's start-up releases what it made (plug-ins in order) and passes on.
    void Prepare(const Ulvo::ApplicationDesc& description);

    // The toolkit's assertion handler while the editor exists: no failed assertion ends the
    // program. It is written to the debug log as the toolkit writes it ("file(line): assert
    // ..."), and logged as an error row with its file and line while the main frame is there;
    // the editor runs on. On another thread, or while an earlier one is being reported, it goes
    // to standard error only.
    static void OnToolkitAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                                   const wxString& message);

private:
    // Logs the exception being handled.
    void LogCurrentException();
    // The logger while the main frame, in whose "Info" pane it writes, is there and not going;
    // null before and after.
    Ulvo::LoggerInterface* LiveLogger() const;

    Ulvo::ApplicationDesc m_Description;
    Ulvo::Core m_Core;
    MainFrame* m_pMainFrame = nullptr; // null again once the frame goes
    Logger* m_pLogger = nullptr;
    wxAssertHandler_t m_PreviousAssertHandler = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The program's entry wrapper: a new application object runs the description. Any
// exception out of start-up gives exit code 1, its text on the debug channel.
int RunEditor(const Ulvo::ApplicationDesc& description);
} // namespace UlvoEditor
