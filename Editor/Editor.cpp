// The editor's application object and its entry wrapper.
#include "Editor/Editor.h"

#include "Editor/MainFrame.h"
#include "DiveDedav/Exceptions.h"
#include "EditorKit/EngineServices.h"
#include "EditorKit/RenderWindowFrame.h"
#include "EditorKit/src_win/NativeToolkit.h"
#include "Engine/EngineDebugLog.h"
#include "Engine/EngineStart.h"
#include "GFXGraph/src/Logger.h"
#include "Platform/Process.h"
#include "Platform/System.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/thread.h>

#include <cstdio>
#include <exception>
#include <sstream>
#include <string>
#include <stdexcept>

namespace UlvoEditor
{
namespace
{
const char* const kVersion = "0.4.3";

void LogInitializationFailure(const char* what)
{
    Ulvo::DebugLog& log = Ulvo::GetEngineDebugLog();
    log << "Exception during Initialization: "
        << "\n"
        << what;
}
} // namespace

wxBEGIN_EVENT_TABLE(Editor, wxApp)
wxEND_EVENT_TABLE()

Editor::Editor() : m_PreviousAssertHandler(wxSetAssertHandler(&Editor::OnToolkitAssertion))
{
    Ulvo::System::Init();
}

Editor::~Editor()
{
    Ulvo::ReleaseEngineCore(m_Core);
    delete m_pLogger;
    m_pLogger = nullptr;
    // The settings, unless the application's exit deleted them.
    delete wxConfigBase::Set(nullptr);
    // Only its own: a handler installed after it (a test's) stays.
    if (wxTheAssertHandler == &Editor::OnToolkitAssertion)
        wxSetAssertHandler(m_PreviousAssertHandler);
}

void Editor::Prepare(const Ulvo::ApplicationDesc& description)
{
    m_Description = description;
    m_sApplicationName = description.m_sApplicationName;
    SetVendorName("UlvoEngine (R)");

    std::wostringstream title;
    title << m_Description.m_sApplicationName << L" - UlvoEditor - Powered by UlvoEngine (R) ";
    for (const char* c = kVersion; *c; ++c)
        title << static_cast<wchar_t>(*c);
    SetAppName(wxString(title.str()));
    // The editor's settings ("Run every frame") in one file of the user's, whatever the title says.
    delete wxConfigBase::Set(new wxFileConfig("UlvoEditor"));

    // A failure releases what was made: the application object is not deleted after a failed
    // start-up, and the plug-ins must go before the process's static clean-up.
    PrepareEngineCore(m_Core, m_Description);
}

int Editor::Run(const Ulvo::ApplicationDesc& description)
{
    Prepare(description);
    wxApp::SetInstance(this);
    ChooseX11Backend();
    // The process's command line is not handed to the toolkit.
    int argc = 0;
    char* argv[] = {nullptr};
    return wxEntry(argc, argv);
}

Ulvo::LoggerInterface* Editor::GetLogger()
{
    if (!m_pLogger)
        throw std::runtime_error("Logger not available");
    return m_pLogger;
}

void Editor::CreateMainWindow()
{
    m_pMainFrame = new MainFrame(this, GetAppName(), wxSize(1024, 768));
    // Its destroy event comes before its panes go: from then on nothing logs into them.
    m_pMainFrame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == m_pMainFrame)
            m_pMainFrame = nullptr;
        event.Skip();
    });
    wxCommandEvent event;
    m_pMainFrame->OnViewInfo(event);
    if (ErrorOutputNotebook* notebook = m_pMainFrame->GetErrorOutputNotebook())
        m_pLogger = new Logger(notebook);
    m_pMainFrame->OnViewConfiguration(event);
    m_pMainFrame->OnViewFlowGraph(event);
    m_pMainFrame->Show(true);
    SetTopWindow(m_pMainFrame);
    // The start-up file's render windows were made before the main frame was shown, which now
    // covers them: once it is on the screen they move clear of its tool bars and come back on top.
    CallAfter([] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* frame = dynamic_cast<RenderWindowFrame*>(window))
            {
                MoveToFreePosition(*frame);
                frame->Raise();
            }
    });
}

bool Editor::OnInit()
{
    try
    {
        if (!wxApp::OnInit())
            throw Ulvo::ExceptionApplication("Failed to initialize wxWidgets Application!");
        // A save past a file-size limit then fails with its reason instead of ending the editor.
        Ulvo::Platform::IgnoreFileSizeLimitSignal();
        // The toolkit's debug-level messages (the result of a drag from the "Configuration" tree,
        // say) are written but not shown: the terminal is for what a user reads.
        wxLog::SetLogLevel(wxLOG_Info);
        CreateMainWindow();
        return m_Description.m_InitCallback(*this, m_Core);
    }
    catch (const std::exception& e)
    {
        LogInitializationFailure(e.what());
    }
    catch (...)
    {
        Ulvo::GetEngineDebugLog() << "Unhandled exception during Initialization."
                                  << "\n";
    }
    return false;
}

bool Editor::OnExceptionInMainLoop()
{
    LogCurrentException();
    return true;
}

void Editor::OnUnhandledException()
{
    LogCurrentException();
}

void Editor::LogCurrentException()
{
    std::string text;
    try
    {
        throw;
    }
    catch (const std::exception& e)
    {
        text = e.what();
    }
    catch (...)
    {
        text = "Unknown exception.";
    }
    Ulvo::GetEngineDebugLog() << "Unhandled exception: " << text << "\n";
    if (Ulvo::LoggerInterface* logger = LiveLogger())
        logger->LogError(text);
}

Ulvo::LoggerInterface* Editor::LiveLogger() const
{
    return m_pMainFrame ? m_pLogger : nullptr;
}

void Editor::OnToolkitAssertion(const wxString& file, int line, const wxString& function, const wxString& condition,
                                const wxString& message)
{
    std::string text = "assert \"" + condition.utf8_string() + "\" failed";
    if (!function.empty())
        text += " in " + function.utf8_string() + "()";
    if (!message.empty())
        text += ": " + message.utf8_string();
    text += "\n";
    const std::string where = file.utf8_string() + "(" + std::to_string(line) + "): ";
    // Reporting uses the toolkit as well, and the debug log and the logger belong to the GUI
    // thread.
    static bool s_bReporting = false;
    if (s_bReporting || !wxIsMainThread())
    {
        std::fputs((where + text).c_str(), stderr);
        return;
    }
    // Cleared however the report ends, also when logging throws.
    struct Reporting
    {
        Reporting() { s_bReporting = true; }
        ~Reporting() { s_bReporting = false; }
    } reporting;
    Ulvo::GetEngineDebugLog() << where + text;
    const auto* editor = dynamic_cast<const Editor*>(wxApp::GetInstance());
    if (Ulvo::LoggerInterface* logger = editor ? editor->LiveLogger() : nullptr)
        logger->LogErrorAt(file.utf8_string(), line, text);
}

int RunEditor(const Ulvo::ApplicationDesc& description)
{
    try
    {
        // Not deleted here: after a normal run the toolkit's clean-up has deleted it.
        Editor* editor = new Editor();
        return editor->Run(description);
    }
    catch (const std::exception& e)
    {
        LogInitializationFailure(e.what());
    }
    catch (...)
    {
        Ulvo::GetEngineDebugLog() << "Unhandled exception during Initialization."
                                  << "\n";
    }
    return 1;
}
} // namespace UlvoEditor
