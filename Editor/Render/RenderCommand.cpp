// The command-line run: the engine started as the editor starts it, the blueprint loaded through
// the model's load steps, its graph run frame by frame on the run's clock, and the render windows'
// pictures written.
#include "Editor/Render/RenderCommand.h"

#include "Editor/Render/FrameClock.h"
#include "Editor/Render/MemberSettings.h"
#include "Editor/Render/Pictures.h"
#include "Editor/Render/Progress.h"
#include "Editor/Render/WindowPictures.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/BlueprintRun.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/SaveInfo.h"
#include "EditorKit/EngineServices.h"
#include "EditorKit/src_win/NativeToolkit.h"
#include "Engine/BlueprintLoading.h"
#include "Engine/CoreDesc.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/LoadSummary.h"
#include "Platform/Process.h"
#include "Platform/System.h"
#include "Platform/Utf8.h"
#include "Singleton/DependentSingleton.h"

#include <tinyxml.h>
#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace UlvoRender
{
namespace
{
namespace fs = std::filesystem;
// Where the command's refusals and load summaries send the user: its own options.
const Ulvo::LoadWaysOut& CommandLoadWaysOut()
{
    static const Ulvo::LoadWaysOut waysOut{
        "give it with --configuration FILE beside its blueprint", "see the rows above",
        "Give its configuration with --configuration FILE, or run it without them with --allow-partial."};
    return waysOut;
}

// The editor's rows as lines on standard error, counted so that the run can tell whether a
// step logged an error. While rows are held (the load), they wait to be cut to what the user can
// act on.
class ConsoleLogger : public Ulvo::LoggerInterface
{
public:
    explicit ConsoleLogger(std::ostream& err) : m_Err(err) {}

    void HoldRows() { m_bHolding = true; }
    // Shows the held rows: all of them; none but a line that counts them, when they follow from
    // what the configuration lacks (the summary names it); or each text once and at most
    // kShownRows of them, with a line that says how many more --verbose shows.
    enum class Rows
    {
        All,
        Counted,
        Cut
    };
    void ReleaseRows(Rows rows)
    {
        m_bHolding = false;
        std::vector<std::string> shown;
        if (rows != Rows::Counted)
            for (const std::string& row : m_Held)
                if (rows == Rows::All || (shown.size() < kShownRows && std::find(shown.begin(), shown.end(), row) == shown.end()))
                    shown.push_back(row);
        for (const std::string& row : shown)
            m_Err << row << std::endl;
        if (rows == Rows::Counted && !m_Held.empty())
            m_Err << "(The load logged " << m_Held.size()
                  << " rows that follow from what the configuration lacks: --verbose shows them.)" << std::endl;
        else if (shown.size() < m_Held.size())
            m_Err << "(" << m_Held.size() - shown.size() << " more rows: --verbose shows them all.)" << std::endl;
        m_Held.clear();
    }

    void LogWarning(const std::string& message) override { Row("Warning", "", 0, message); }
    void LogWarningAt(const std::string& file, int line, const std::string& message) override
    {
        Row("Warning", file, line, message);
    }
    void LogError(const std::string& message) override
    {
        ++m_ulErrors;
        Row("Error", "", 0, message);
    }
    void LogErrorAt(const std::string& file, int line, const std::string& message) override
    {
        ++m_ulErrors;
        Row("Error", file, line, message);
    }
    void LogMessage(const std::string& message) override { m_Err << Trimmed(message) << std::endl; }

    unsigned long Errors() const { return m_ulErrors; }

private:
    static std::string Trimmed(std::string text)
    {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }
    void Row(const char* kind, const std::string& file, int line, const std::string& message)
    {
        std::string row = std::string(kind) + ": ";
        if (!file.empty())
            row += file + "(" + std::to_string(line) + "): ";
        row += Trimmed(message);
        if (m_bHolding)
            m_Held.push_back(std::move(row));
        else
            m_Err << row << std::endl;
    }

    static constexpr size_t kShownRows = 8;
    std::ostream& m_Err;
    unsigned long m_ulErrors = 0;
    bool m_bHolding = false;
    std::vector<std::string> m_Held;
};

// The debug channel (the log filters' lines, start-up failures, OpenGL error reports) goes to
// standard error as it does in the editor; an OpenGL error report is noted for the run.
class DebugChannel
{
public:
    explicit DebugChannel(std::ostream& err)
        : m_Previous(Ulvo::Platform::SetDebugOutputSink([this, &err](const std::wstring& piece) {
              const std::string text = Ulvo::Platform::EncodeUtf8(piece);
              if (text.rfind("OpenGL-Error: ", 0) == 0)
                  ++m_ulGLErrors;
              err << text << std::flush;
          }))
    {
    }
    ~DebugChannel() { Ulvo::Platform::SetDebugOutputSink(m_Previous); }
    DebugChannel(const DebugChannel&) = delete;
    DebugChannel& operator=(const DebugChannel&) = delete;

    unsigned long GLErrors() const { return m_ulGLErrors; }

private:
    unsigned long m_ulGLErrors = 0;
    Ulvo::Platform::DebugOutputSink m_Previous;
};

// The toolkit, started without its event loop unless the process runs it already: the run's
// render windows are its.
class Toolkit
{
public:
    Toolkit()
    {
        if (wxTheApp)
            return;
        // As the editor: the toolkit's settings stay in memory, without a session bus.
        setenv("GSETTINGS_BACKEND", "memory", 0);
        wxApp::SetInstance(new wxApp());
        UlvoEditor::ChooseX11Backend();
        int argc = 0;
        char* argv[] = {nullptr};
        m_bStarted = true;
        if (!wxEntryStart(argc, argv))
            throw std::runtime_error("The toolkit could not start on the display.");
    }
    ~Toolkit()
    {
        if (m_bStarted)
            wxEntryCleanup();
    }
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

private:
    bool m_bStarted = false;
};

// The engine core as the editor starts it, with the run's hidden windows; released (the graph
// and the configuration first) when it goes.
class Engine
{
public:
    explicit Engine(HiddenWindowMaker& windows)
    {
        Ulvo::System::Init();
        // The editor's directories: the engine root three levels above the program's folder.
        Ulvo::CoreDesc description;
        description.m_sWorkingDirectory = L"./";
        description.m_sEngineRootDirectory = L"../../../UlvoEngine";
        UlvoEditor::PrepareEngineCore(m_Core, description,
                                      [&windows](const Ulvo::GFX::RenderWindowDesc& desc) { return windows.Create(desc); });
    }
    ~Engine()
    {
        UlvoEditor::ClearDeviceConfiguration(m_Core);
        UlvoEditor::ReleaseEngineCore(m_Core);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Ulvo::Core& GetCore() { return m_Core; }
    Ulvo::GFX::DeviceConfiguration& Configuration()
    {
        return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core);
    }

private:
    Ulvo::Core m_Core;
};

// The graph the run loads and runs: a blueprint of the engine's filters, and its run.
class Graph
{
public:
    Graph(Ulvo::Core& core, Ulvo::LoggerInterface* logger)
        : m_pBlueprint(std::make_shared<Ulvo::DiveDedav::Blueprint>(
              &Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core), logger)),
          m_Run(logger)
    {
        m_pBlueprint->CreateGlobalScope();
    }
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    Ulvo::DiveDedav::Blueprint& Blueprint() { return *m_pBlueprint; }
    Ulvo::DiveDedav::BlueprintRun& Run() { return m_Run; }
    std::optional<Ulvo::DiveDedav::BlueprintRun::Failure> RunOnce() { return m_Run.RunOnce(m_pBlueprint); }

    // The filters and control-flow filters, in the file's order (their ids), which every run lists alike.
    std::vector<NamedFilter> Filters(const Ulvo::DiveDedav::Serialization::SaveInfo& numbers) const
    {
        Ulvo::DiveDedav::Blueprint::FilterMap filters;
        Ulvo::DiveDedav::Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
        std::vector<NamedFilter> named;
        for (const auto& entry : filters)
            named.push_back({entry.first, numbers.GetPortOwnerID(entry.first.get()), entry.first->GetTypeName()});
        for (const auto& entry : controlFlowFilters)
            named.push_back({entry.first, numbers.GetPortOwnerID(entry.first.get()), entry.first->GetTypeName()});
        std::sort(named.begin(), named.end(),
                  [](const NamedFilter& a, const NamedFilter& b) { return a.m_uiId < b.m_uiId; });
        return named;
    }

private:
    std::shared_ptr<Ulvo::DiveDedav::Blueprint> m_pBlueprint;
    Ulvo::DiveDedav::BlueprintRun m_Run;
};

fs::path Absolute(const std::string& path)
{
    return fs::absolute(fs::path(path)).lexically_normal();
}

std::string Quoted(const fs::path& path)
{
    return "\"" + path.string() + "\"";
}

std::string FrameText(unsigned long frame)
{
    return "The run stopped at frame " + std::to_string(frame) + ": ";
}

std::string NameList(const std::vector<Ulvo::GFX::RenderWindow*>& windows)
{
    std::string list;
    for (const Ulvo::GFX::RenderWindow* window : windows)
        list += (list.empty() ? "" : ", ") + ("\"" + window->GetName() + "\"");
    return list.empty() ? "none" : list;
}

} // namespace

// The engine, the graph and the windows of one run.
class RenderSession::Impl
{
public:
    Impl(const RenderOptions& options, std::ostream& err)
        : m_Options(options),
          m_Err(err),
          m_Blueprint(Absolute(options.m_sBlueprint)),
          m_Output(Absolute(options.m_sOutput)),
          m_Clock(options.m_dTimeStep),
          m_Debug(err),
          m_Logger(err)
    {
        if (!options.m_sConfiguration.empty())
            m_Configuration = Absolute(options.m_sConfiguration);
    }

    // False when the run ends here (--list): everything was listed.
    bool Prepare(std::ostream& out)
    {
        Start();
        Load();
        ApplyMemberSteps();
        if (m_Options.m_bList)
        {
            ListFilters(m_pGraph->Filters(m_Numbers), out);
            return false;
        }
        Validate();
        ChooseWindows();
        CheckPictureFiles();
        return true;
    }

    std::vector<WindowPicture> RenderFrame(unsigned long frame, bool capture)
    {
        m_Clock.SetFrame(frame);
        RunFrame(frame);
        std::vector<WindowPicture> pictures;
        if (!capture)
            return pictures;
        for (Ulvo::GFX::RenderWindow* window : m_Chosen)
            if (std::optional<Picture> picture = CapturePicture(*window, frame))
                pictures.push_back({window->GetName(), std::move(*picture)});
        return pictures;
    }

    const fs::path& GetOutput() const { return m_Output; }

private:
    void Start()
    {
        try
        {
            m_pToolkit = std::make_unique<Toolkit>();
            m_pEngine = std::make_unique<Engine>(m_Windows);
            m_pGraph = std::make_unique<Graph>(m_pEngine->GetCore(), &m_Logger);
        }
        catch (const std::exception& error)
        {
            throw RenderStop{ExitRunError, std::string("The engine could not start: ") + Ulvo::UserText(error)};
        }
    }

    void Load()
    {
        if (!m_Configuration.empty())
        {
            try
            {
                Ulvo::LoadConfigurationFile(m_pEngine->Configuration(), Ulvo::Platform::WideFromPath(m_Configuration));
            }
            catch (const std::exception& error)
            {
                throw RenderStop{ExitRefused, error.what()};
            }
        }
        const unsigned long errorsBefore = m_Logger.Errors();
        std::string problems;
        bool lacking = false;
        const ConsoleLogger::Rows cut = m_Options.m_bVerbose ? ConsoleLogger::Rows::All : ConsoleLogger::Rows::Cut;
        m_Logger.HoldRows();
        try
        {
            problems = LoadBlueprint(lacking);
        }
        catch (const std::exception& error)
        {
            m_Logger.ReleaseRows(cut);
            throw RenderStop{ExitRefused, Ulvo::UserText(error)};
        }
        m_Logger.ReleaseRows(lacking && !m_Options.m_bVerbose ? ConsoleLogger::Rows::Counted : cut);
        if (problems.empty() && m_Logger.Errors() > errorsBefore)
            problems = Quoted(m_Blueprint) + " did not load whole: see the rows above.";
        if (problems.empty())
            return;
        // A listing shows what did load.
        if (m_Options.m_bList)
            m_Err << problems << std::endl;
        else if (!m_Options.m_bAllowPartial)
            throw RenderStop{ExitRefused, problems + "\nA blueprint that loads only in part runs only with --allow-partial."};
    }

    // Each --set and --press in the order given, as the filter's pane would take it.
    // A button acts on a graph that runs, as in the editor, where the graph has run before a user
    // can press one ("Start" reads the time its filter was given): before the first press the graph
    // runs once, at frame 0's time, unless it is only listed.
    void ApplyMemberSteps()
    {
        const std::vector<NamedFilter> filters = m_pGraph->Filters(m_Numbers);
        bool ran = false;
        for (const MemberStep& step : m_Options.m_MemberSteps)
        {
            const bool set = step.m_Kind == MemberStep::Set;
            const unsigned long errors = m_Logger.Errors();
            try
            {
                if (set)
                    SetMember(filters, step.m_sText);
                else
                {
                    // A press of nothing is refused before anything runs.
                    CheckPress(filters, step.m_sText);
                    if (!ran && !m_Options.m_bList)
                    {
                        Validate();
                        m_Clock.SetFrame(0);
                        RunFrame(0);
                        ran = true;
                    }
                    PressAction(filters, step.m_sText);
                }
            }
            catch (const std::exception& error)
            {
                throw RenderStop{ExitRefused, Ulvo::UserText(error)};
            }
            if (m_Logger.Errors() > errors)
                throw RenderStop{ExitRefused, std::string(set ? "--set" : "--press") + " \"" + step.m_sText +
                                                  "\" was not taken (see the row above)."};
        }
    }

    void Validate()
    {
        const unsigned long validationErrors = m_Logger.Errors();
        if (!m_pGraph->Run().ValidateForRun(m_pGraph->Blueprint()))
            throw RenderStop{ExitRunError, "The graph cannot run."};
        if (m_Logger.Errors() > validationErrors && !m_Options.m_bAllowPartial)
            throw RenderStop{ExitRunError, "The graph cannot run whole: see the rows above."};
    }

    // The blueprint file into the graph, and its configuration when it holds one, through the
    // model's load steps; the problems the load's summary names (empty when there are none), and
    // whether the filters name what the configuration lacks.
    std::string LoadBlueprint(bool& lacking)
    {
        const std::wstring path = Ulvo::Platform::WideFromPath(m_Blueprint);
        TiXmlDocument document;
        Ulvo::ReadBlueprintFile(document, path, CommandLoadWaysOut());
        Ulvo::LoadBlueprintConfiguration(document, path, m_pEngine->Configuration());
        Ulvo::TakeFileNamesFrom(m_pEngine->GetCore(), path);
        Ulvo::LoadGraph(m_pGraph->Blueprint(), &document, m_Numbers);
        lacking = !Ulvo::MissingResources(document, m_pEngine->Configuration()).empty();
        return Ulvo::DescribeLoadProblems(Ulvo::Platform::EncodeUtf8(path), document,
                                          Ulvo::CountLoadedItems(m_pGraph->Blueprint()), m_pEngine->Configuration(),
                                          CommandLoadWaysOut());
    }

    void ChooseWindows()
    {
        const std::vector<Ulvo::GFX::RenderWindow*> all = m_pEngine->Configuration().GetRenderWindows();
        if (m_Options.m_Windows.empty())
        {
            for (Ulvo::GFX::RenderWindow* window : all)
                if (window->GetWindowHandler())
                    m_Chosen.push_back(window);
                else
                    m_Err << "The render window \"" << window->GetName() << "\" has no window handler: it is left out."
                          << std::endl;
            return;
        }
        for (const std::string& name : m_Options.m_Windows)
        {
            Ulvo::GFX::RenderWindow* window = m_pEngine->Configuration().FindRenderWindow(name);
            if (!window)
                throw RenderStop{ExitRefused, "No render window \"" + name + "\"; the configuration has " + NameList(all) + "."};
            if (!window->GetWindowHandler())
                throw RenderStop{ExitRefused, "The render window \"" + name + "\" has no window handler."};
            if (std::find(m_Chosen.begin(), m_Chosen.end(), window) == m_Chosen.end())
                m_Chosen.push_back(window);
        }
    }

    // Two chosen windows must not write into the same files.
    void CheckPictureFiles()
    {
        std::vector<std::string> names;
        for (const Ulvo::GFX::RenderWindow* window : m_Chosen)
            names.push_back(window->GetName());
        const std::string clash = DescribePictureFileClash(names);
        if (!clash.empty())
            throw RenderStop{ExitRefused, clash};
    }

    void RunFrame(unsigned long frame)
    {
        const unsigned long errors = m_Logger.Errors();
        const unsigned long glErrors = m_Debug.GLErrors();
        const std::optional<Ulvo::DiveDedav::BlueprintRun::Failure> failure = m_pGraph->RunOnce();
        if (failure)
            throw RenderStop{ExitRunError, FrameText(frame) + "the graph's run stopped (see the row above)."};
        if (m_Logger.Errors() > errors)
            throw RenderStop{ExitRunError, FrameText(frame) + "a filter logged an error (see the row above)."};
        if (m_Debug.GLErrors() > glErrors)
            throw RenderStop{ExitRunError, FrameText(frame) + "OpenGL reported an error (see above)."};
    }

    std::optional<Picture> CapturePicture(Ulvo::GFX::RenderWindow& window, unsigned long frame)
    {
        const unsigned long glErrors = m_Debug.GLErrors();
        std::optional<Picture> picture;
        try
        {
            picture = m_Capture.Capture(window);
        }
        catch (const std::exception& error)
        {
            throw RenderStop{ExitRunError, FrameText(frame) + "the window \"" + window.GetName() +
                                               "\" could not be painted: " + Ulvo::UserText(error)};
        }
        if (m_Debug.GLErrors() > glErrors)
            throw RenderStop{ExitRunError, FrameText(frame) + "OpenGL reported an error while the window \"" +
                                               window.GetName() + "\" was painted (see above)."};
        return picture;
    }


    const RenderOptions& m_Options;
    std::ostream& m_Err;
    fs::path m_Blueprint;
    fs::path m_Configuration;
    fs::path m_Output;
    // Made before the engine starts, so that loading reads the first frame's time; the rest go in
    // the opposite order: the graph, the engine (configuration, then plug-ins), the windows.
    FrameClock m_Clock;
    DebugChannel m_Debug;
    ConsoleLogger m_Logger;
    std::unique_ptr<Toolkit> m_pToolkit;
    HiddenWindowMaker m_Windows;
    std::unique_ptr<Engine> m_pEngine;
    std::unique_ptr<Graph> m_pGraph;
    std::vector<Ulvo::GFX::RenderWindow*> m_Chosen;
    // The numbers the blueprint file gives its items, by which a setting may name a filter.
    Ulvo::DiveDedav::Serialization::SaveInfo m_Numbers;
    // Made last: it watches the swaps while the windows live.
    PictureCapture m_Capture;
};

RenderSession::RenderSession(const RenderOptions& options, std::ostream& err)
    : m_pImpl(std::make_unique<Impl>(options, err))
{
}

RenderSession::~RenderSession() = default;

bool RenderSession::Prepare(std::ostream& out)
{
    return m_pImpl->Prepare(out);
}

std::vector<WindowPicture> RenderSession::RenderFrame(unsigned long frame, bool capture)
{
    return m_pImpl->RenderFrame(frame, capture);
}

const std::filesystem::path& RenderSession::GetOutput() const
{
    return m_pImpl->GetOutput();
}

int RunRenderCommand(const RenderOptions& options, std::ostream& out, bool outIsTerminal, std::ostream& err)
{
    RenderSession session(options, err);
    unsigned long done = 0;
    unsigned long files = 0;
    Progress::Clock::duration writing{};
    std::optional<Progress> progress;
    try
    {
        if (!session.Prepare(out))
            return ExitSuccess;
        const fs::path& output = session.GetOutput();
        std::error_code made;
        fs::create_directories(output, made);
        if (made)
            throw RenderStop{ExitRunError, "Could not make the folder " + output.string() + ": " + made.message()};
        progress.emplace(out, outIsTerminal, options.m_ulFrames);
        for (unsigned long frame = 0; frame < options.m_ulFrames; ++frame)
        {
            for (const WindowPicture& picture : session.RenderFrame(frame, IsKeptFrame(options, frame)))
            {
                const fs::path path = output / PictureFileName(picture.m_sWindow, frame, options.m_ulFrames - 1);
                const auto start = Progress::Clock::now();
                try
                {
                    WritePicture(path, picture.m_Picture);
                }
                catch (const std::exception& error)
                {
                    throw RenderStop{ExitRunError, FrameText(frame) + Ulvo::UserText(error)};
                }
                writing += Progress::Clock::now() - start;
                ++files;
            }
            progress->FramesDone(++done);
        }
        progress->Finish(done, files, output.string(), writing);
        return ExitSuccess;
    }
    catch (const RenderStop& stop)
    {
        if (progress)
            progress->Finish(done, files, session.GetOutput().string(), writing);
        if (!stop.m_sMessage.empty())
            err << stop.m_sMessage << std::endl;
        return stop.m_iStatus;
    }
}
} // namespace UlvoRender
