// The command-line run: the engine started as the editor starts it, its contexts made through EGL,
// the blueprint loaded through the model's load steps, its graph run frame by frame on the run's
// clock, and the render windows' pictures read from their framebuffers and written.
#include "Render/RenderCommand.h"

#include "Render/FrameClock.h"
#include "Render/MemberSettings.h"
#include "Render/Pictures.h"
#include "Render/Progress.h"
#include "Render/Timings.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/BlueprintRun.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/StringConversion.h"
#include "Engine/BaseContext.h"
#include "Engine/BlueprintLoading.h"
#include "Engine/CoreDesc.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/EngineStart.h"
#include "Engine/FramebufferRenderWindow.h"
#include "Engine/LoadSummary.h"
#include "Platform/EGL.h"
#include "Platform/Process.h"
#include "Platform/System.h"
#include "Platform/Utf8.h"
#include "Singleton/DependentSingleton.h"

#include <tinyxml.h>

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

// The run's render windows: framebuffer windows, each of its own size or all of the size given,
// kept until the maker goes, which must be after the device configuration let go of them.
class FramebufferWindowMaker
{
public:
    explicit FramebufferWindowMaker(const std::optional<Ulvo::VectorT<int, 2>>& size) : m_Size(size) {}

    Ulvo::GFX::RenderWindow* Create(const Ulvo::GFX::RenderWindowDesc& desc)
    {
        m_Windows.push_back(m_Size ? std::make_unique<Ulvo::GFX::FramebufferRenderWindow>(desc, *m_Size)
                                   : std::make_unique<Ulvo::GFX::FramebufferRenderWindow>(desc));
        return m_Windows.back().get();
    }

private:
    std::optional<Ulvo::VectorT<int, 2>> m_Size;
    std::vector<std::unique_ptr<Ulvo::GFX::FramebufferRenderWindow>> m_Windows;
};

// The engine core as the editor starts it, with the run's framebuffer windows; released (the graph
// and the configuration first) when it goes.
class Engine
{
public:
    explicit Engine(FramebufferWindowMaker& windows)
    {
        Ulvo::System::Init();
        // The editor's directories: the engine root three levels above the program's folder.
        Ulvo::CoreDesc description;
        description.m_sWorkingDirectory = L"./";
        description.m_sEngineRootDirectory = L"../../../UlvoEngine";
        Ulvo::PrepareEngineCore(m_Core, description,
                                [&windows](const Ulvo::GFX::RenderWindowDesc& desc) { return windows.Create(desc); });
    }
    ~Engine()
    {
        Ulvo::ClearDeviceConfiguration(m_Core);
        Ulvo::ReleaseEngineCore(m_Core);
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

double Milliseconds(Progress::Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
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
          m_Logger(err),
          m_Windows(options.m_Size)
    {
        if (!options.m_sConfiguration.empty())
            m_Configuration = Absolute(options.m_sConfiguration);
    }

    // False when the run ends here (--list): everything was listed.
    bool Prepare(std::ostream& out)
    {
        m_dPhaseStart = ProcessCpuMs();
        Start();
        EndPhase("plug-ins");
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
        DescribeRenderers();
        EndPhase("load");
        return true;
    }

    std::vector<WindowPicture> RenderFrame(unsigned long frame, bool capture)
    {
        const bool timed = !m_Options.m_sTimings.empty();
        m_Times = FrameTimes();
        m_Times.m_ulFrame = frame;
        m_Clock.SetFrame(frame);
        m_Times.m_dClock = m_Clock.Now();
        GpuFrameTimer gpu;
        const double cpuStart = timed ? ProcessCpuMs() : 0.0;
        const auto wallStart = Progress::Clock::now();
        if (timed)
            gpu.Begin();
        RunFrame(frame);
        std::vector<Ulvo::GFX::FramebufferRenderWindow*> painted;
        if (capture)
            for (Ulvo::GFX::RenderWindow* window : m_Chosen)
                if (PaintWindow(*window, frame))
                    painted.push_back(static_cast<Ulvo::GFX::FramebufferRenderWindow*>(window));
        if (timed)
        {
            gpu.End();
            m_Times.m_dCpuMs = ProcessCpuMs() - cpuStart;
            m_Times.m_dWallMs = Milliseconds(Progress::Clock::now() - wallStart);
        }
        const auto readStart = Progress::Clock::now();
        std::vector<WindowPicture> pictures;
        for (Ulvo::GFX::FramebufferRenderWindow* window : painted)
            pictures.push_back({window->GetName(), ReadPicture(*window, frame)});
        if (timed)
        {
            m_Times.m_dReadMs = painted.empty() ? 0.0 : Milliseconds(Progress::Clock::now() - readStart);
            m_Times.m_GpuMs = gpu.Read();
        }
        return pictures;
    }

    const FrameTimes& GetFrameTimes() const { return m_Times; }
    const std::vector<StartupPhase>& GetStartupPhases() const { return m_Phases; }
    const std::vector<std::string>& GetRenderers() const { return m_Renderers; }
    const fs::path& GetOutput() const { return m_Output; }

private:
    void Start()
    {
        try
        {
            Ulvo::Platform::MakeContextsThroughEGL(m_Options.m_GLPlatform);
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
        EndPhase("configuration");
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

    // Paints the window through its handler into its framebuffer; false when the handler drew
    // nothing (no context gave the window a framebuffer).
    bool PaintWindow(Ulvo::GFX::RenderWindow& window, unsigned long frame)
    {
        OnWindow(frame, "the window \"" + window.GetName() + "\"", "painted", [&window] { window.Redraw(); });
        return static_cast<Ulvo::GFX::FramebufferRenderWindow&>(window).GetTarget() != nullptr;
    }

    Picture ReadPicture(Ulvo::GFX::FramebufferRenderWindow& window, unsigned long frame)
    {
        Picture picture;
        OnWindow(frame, "the picture of the window \"" + window.GetName() + "\"", "read",
                 [&] { picture = window.ReadPicture(); });
        return picture;
    }

    // Does the step; what it throws, or an OpenGL error reported during it, stops the run saying
    // that the subject could not be painted or read ("could not be <done>").
    template <typename Step>
    void OnWindow(unsigned long frame, const std::string& subject, const char* done, Step step)
    {
        const unsigned long glErrors = m_Debug.GLErrors();
        try
        {
            step();
        }
        catch (const std::exception& error)
        {
            throw RenderStop{ExitRunError, FrameText(frame) + subject + " could not be " + done + ": " + Ulvo::UserText(error)};
        }
        if (m_Debug.GLErrors() > glErrors)
            throw RenderStop{ExitRunError, FrameText(frame) + "OpenGL reported an error while " + subject + " was " + done +
                                               " (see above)."};
    }

    // The CPU time since the previous phase ended, as the phase's.
    void EndPhase(const char* name)
    {
        const double now = ProcessCpuMs();
        m_Phases.push_back({name, now - m_dPhaseStart});
        m_dPhaseStart = now;
    }

    // What renders: each context's GL renderer, version and EGL platform, once for contexts alike.
    void DescribeRenderers()
    {
        for (Ulvo::GFX::BaseContext* context : m_pEngine->Configuration().GetContexts())
        {
            std::vector<std::pair<std::wstring, std::wstring>> rows;
            try
            {
                rows = context->GetDescription();
            }
            catch (const std::exception&)
            {
                // A context that was never made renders nothing.
                continue;
            }
            const auto row = [&rows](const wchar_t* name) {
                for (const auto& entry : rows)
                    if (entry.first == name)
                        return Ulvo::WStringToString(entry.second);
                return std::string("?");
            };
            const std::string line =
                "OpenGL: " + row(L"GL_RENDERER") + ", " + row(L"GL_VERSION") + " (EGL: " + row(L"EGL Platform") + ").";
            if (std::find(m_Renderers.begin(), m_Renderers.end(), line) == m_Renderers.end())
                m_Renderers.push_back(line);
        }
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
    FramebufferWindowMaker m_Windows;
    std::unique_ptr<Engine> m_pEngine;
    std::unique_ptr<Graph> m_pGraph;
    std::vector<Ulvo::GFX::RenderWindow*> m_Chosen;
    // The numbers the blueprint file gives its items, by which a setting may name a filter.
    Ulvo::DiveDedav::Serialization::SaveInfo m_Numbers;
    FrameTimes m_Times;
    std::vector<std::string> m_Renderers;
    double m_dPhaseStart = 0.0;
    std::vector<StartupPhase> m_Phases;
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

const FrameTimes& RenderSession::GetFrameTimes() const
{
    return m_pImpl->GetFrameTimes();
}

const std::vector<std::string>& RenderSession::GetRenderers() const
{
    return m_pImpl->GetRenderers();
}

const std::vector<StartupPhase>& RenderSession::GetStartupPhases() const
{
    return m_pImpl->GetStartupPhases();
}

namespace
{
// The summary and the timings file of a run that ended, whole or stopped; a timings file that cannot
// be written stops a run that would have succeeded.
int EndRun(const RenderOptions& options, const RenderSession& session, std::optional<Progress>& progress,
           unsigned long done, unsigned long files, Progress::Clock::duration writing,
           const std::vector<FrameTimes>& times, std::ostream& out, std::ostream& err, int status)
{
    if (progress)
    {
        progress->Finish(done, files, session.GetOutput().string(), writing);
        for (const std::string& renderer : session.GetRenderers())
            out << renderer << std::endl;
        if (!options.m_sTimings.empty())
            out << StartupLine(session.GetStartupPhases()) << std::endl;
    }
    if (progress && !options.m_sTimings.empty())
    {
        try
        {
            WriteTimings(options.m_sTimings, times);
        }
        catch (const std::exception& error)
        {
            err << Ulvo::UserText(error) << std::endl;
            return status == ExitSuccess ? ExitRunError : status;
        }
    }
    return status;
}
} // namespace

int RunRenderCommand(const RenderOptions& options, std::ostream& out, bool outIsTerminal, std::ostream& err)
{
    RenderSession session(options, err);
    unsigned long done = 0;
    unsigned long files = 0;
    Progress::Clock::duration writing{};
    std::optional<Progress> progress;
    std::vector<FrameTimes> times;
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
            const std::vector<WindowPicture> pictures = session.RenderFrame(frame, IsKeptFrame(options, frame));
            const auto written = Progress::Clock::now();
            for (const WindowPicture& picture : pictures)
            {
                const fs::path path = output / PictureFileName(picture.m_sWindow, frame, options.m_ulFrames - 1);
                try
                {
                    WritePicture(path, picture.m_Picture);
                }
                catch (const std::exception& error)
                {
                    throw RenderStop{ExitRunError, FrameText(frame) + Ulvo::UserText(error)};
                }
                ++files;
            }
            writing += Progress::Clock::now() - written;
            if (!options.m_sTimings.empty())
            {
                times.push_back(session.GetFrameTimes());
                times.back().m_dWriteMs = pictures.empty() ? 0.0 : Milliseconds(Progress::Clock::now() - written);
            }
            progress->FramesDone(++done);
        }
        return EndRun(options, session, progress, done, files, writing, times, out, err, ExitSuccess);
    }
    catch (const RenderStop& stop)
    {
        const int status = EndRun(options, session, progress, done, files, writing, times, out, err, stop.m_iStatus);
        if (!stop.m_sMessage.empty())
            err << stop.m_sMessage << std::endl;
        return status;
    }
}
} // namespace UlvoRender
