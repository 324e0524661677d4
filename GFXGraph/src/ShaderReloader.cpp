// Live shaders in the graph pane: the watch of the files and what a rebuild shows.
#include "GFXGraph/src/ShaderReloader.h"

#include "DiveDedav/Filter.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/StringConversion.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/EventHandlerGuard.h"
#include "Platform/Utf8.h"
#include "Singleton/DependentSingleton.h"

#include <wx/evtloop.h>

#include <algorithm>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
// What a watcher's event says of a file that may be read: it was written, made, or renamed into place.
constexpr int WatchedEvents = wxFSW_EVENT_CREATE | wxFSW_EVENT_MODIFY | wxFSW_EVENT_RENAME;
// How soon a watch that waits for the application's event loop looks again.
constexpr int WatchRetryMilliseconds = 20;

std::wstring FolderOf(const std::wstring& file)
{
    return Ulvo::Platform::WideFromPath(Ulvo::Platform::PathFromWide(file).parent_path());
}

wxFileName FolderName(const std::wstring& folder)
{
    wxFileName name;
    name.AssignDir(wxString(folder));
    return name;
}
} // namespace

ShaderReloader::ShaderReloader(Ulvo::Core& core, BlueprintController& controller, Ulvo::LoggerInterface* logger)
    : m_Registry(Ulvo::DependentSingleton<Ulvo::GFX::ShaderFileRegistry>::GetInstance(core)),
      m_Controller(controller),
      m_pLogger(logger)
{
    m_Registry.SetListener(this);
    Bind(wxEVT_FSWATCHER, &ShaderReloader::OnFileSystemEvent, this);
    m_WatchLater.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { UpdateWatches(); });
    UpdateWatches();
}

ShaderReloader::~ShaderReloader()
{
    if (m_Registry.GetListener() == this)
        m_Registry.SetListener(nullptr);
}

void ShaderReloader::ReloadAll()
{
    m_Registry.MarkAll();
    RebuildMarked();
}

void ShaderReloader::SetWatching(bool watching)
{
    m_bWatching = watching;
    UpdateWatches();
}

std::vector<std::wstring> ShaderReloader::GetWatchedFolders() const
{
    return std::vector<std::wstring>(m_Folders.begin(), m_Folders.end());
}

bool ShaderReloader::IsMarked(const Ulvo::DiveDedav::Filter& filter) const
{
    return m_Marked.count(&filter) != 0;
}

void ShaderReloader::OnShaderFilesChanged()
{
    UpdateWatches();
}

void ShaderReloader::UpdateWatches()
{
    std::set<std::wstring> folders;
    if (m_bWatching)
        for (const std::wstring& file : m_Registry.GetFiles())
            folders.insert(FolderOf(file));
    if (folders == m_Folders)
        return;
    if (folders.empty())
    {
        m_pWatcher.reset();
        m_Folders.clear();
        return;
    }
    if (!m_pWatcher)
    {
        // The watcher hangs its descriptor on the running event loop. Before the application's loop
        // runs (a graph opened at start-up) there is none: the timer, which the loop serves once it
        // runs, comes back then.
        if (!wxEventLoopBase::GetActive())
        {
            if (!m_WatchLater.IsRunning())
                m_WatchLater.StartOnce(WatchRetryMilliseconds);
            return;
        }
        m_pWatcher = std::make_unique<wxFileSystemWatcher>();
        m_pWatcher->SetOwner(this);
    }
    for (const std::wstring& folder : m_Folders)
        if (!folders.count(folder))
            m_pWatcher->Remove(FolderName(folder));
    // A folder that does not exist (a shader file that is missing) is not watched, and is tried
    // again with the next change of the files.
    std::set<std::wstring> watched;
    for (const std::wstring& folder : folders)
        if (m_Folders.count(folder) || m_pWatcher->Add(FolderName(folder), WatchedEvents))
            watched.insert(folder);
    m_Folders = std::move(watched);
    if (m_Folders.empty())
        m_pWatcher.reset();
}

void ShaderReloader::OnFileSystemEvent(wxFileSystemWatcherEvent& event)
{
    if (!m_bWatching || (event.GetChangeType() & WatchedEvents) == 0)
        return;
    // A rename names the file it made under its new name.
    const wxFileName& file = event.GetChangeType() == wxFSW_EVENT_RENAME ? event.GetNewPath() : event.GetPath();
    if (!m_Registry.MarkChanged(file.GetFullPath().ToStdWstring()))
        return;
    ++m_ulFileEvents;
    RebuildSoon();
}

void ShaderReloader::RebuildSoon()
{
    if (m_bRebuildAsked)
        return;
    m_bRebuildAsked = true;
    CallAfter([this] {
        m_bRebuildAsked = false;
        RebuildMarked();
    });
}

void ShaderReloader::RebuildMarked()
{
    GuardEventHandler(m_Controller.GetCanvas(), m_pLogger, [this] { m_Registry.RebuildMarked(); });
}

void ShaderReloader::OnShaderProgramsRebuilt(Ulvo::GFX::ShaderFileUser& user, Ulvo::GFX::ShaderRebuild outcome,
                                             const std::vector<Ulvo::GFX::ShaderBuildMessage>& messages)
{
    const Ulvo::DiveDedav::Filter& filter = user.GetShaderFileFilter();
    const bool failed = outcome == Ulvo::GFX::ShaderRebuild::Failed;
    const auto standing =
        std::find_if(m_Failures.begin(), m_Failures.end(), [&filter](const Failure& f) { return f.first == &filter; });
    if (standing != m_Failures.end())
        m_Failures.erase(standing);
    if (failed)
        m_Failures.emplace_back(&filter, messages);
    ReportFailures();
    Mark(filter, failed);
    // The filter draws with the programs built now.
    m_Controller.MarkRunDue();
}

void ShaderReloader::OnShaderFileUserRemoved(Ulvo::GFX::ShaderFileUser& user)
{
    // The filter is going: what it failed on stands for nothing any more.
    const Ulvo::DiveDedav::Filter& filter = user.GetShaderFileFilter();
    m_Marked.erase(&filter);
    const auto standing =
        std::find_if(m_Failures.begin(), m_Failures.end(), [&filter](const Failure& f) { return f.first == &filter; });
    if (standing == m_Failures.end())
        return;
    m_Failures.erase(standing);
    ReportFailures();
}

void ShaderReloader::ReportFailures()
{
    // One row per failing file and error, however many filters read the file. A row names the file
    // itself, not a link to it (the staged tree links every shader to the repository's file, which
    // is the one the user edits).
    std::vector<FaultRowsLogger::Row> rows;
    for (const Failure& failure : m_Failures)
        for (const Ulvo::GFX::ShaderBuildMessage& message : failure.second)
        {
            const std::string file =
                message.m_sFile.empty()
                    ? std::string()
                    : Ulvo::Platform::EncodeUtf8(Ulvo::Platform::CanonicalPath(Ulvo::StringToWString(message.m_sFile)));
            const FaultRowsLogger::Row row{file, message.m_iLine, message.m_sText, message.m_sDetail};
            if (std::none_of(rows.begin(), rows.end(), [&row](const FaultRowsLogger::Row& other) {
                    return other.m_sFile == row.m_sFile && other.m_iLine == row.m_iLine &&
                           other.m_sMessage == row.m_sMessage;
                }))
                rows.push_back(row);
        }
    if (auto* faultRows = dynamic_cast<FaultRowsLogger*>(m_pLogger))
        faultRows->ReportFaultRows(this, rows);
    else if (m_pLogger)
        for (const FaultRowsLogger::Row& row : rows)
            m_pLogger->LogErrorAt(row.m_sFile, row.m_iLine, row.m_sMessage);
}

void ShaderReloader::Mark(const Ulvo::DiveDedav::Filter& filter, bool marked)
{
    if (marked)
        m_Marked.insert(&filter);
    else
        m_Marked.erase(&filter);
    for (const auto& entry : m_Controller.GetFilterMap())
        if (entry.first.get() == &filter && entry.second.first)
            entry.second.first->SetMarked(marked);
    if (BlueprintView* canvas = m_Controller.GetCanvas())
        canvas->Refresh();
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
