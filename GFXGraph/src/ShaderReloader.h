// Live shaders in the graph pane: a saved shader file, or "Reload Shaders" (F5), builds the
// programs of the filters that read it again while the graph runs.
#pragma once

#include "Engine/ShaderFileRegistry.h"

#include <wx/event.h>
#include <wx/fswatcher.h>
#include <wx/timer.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
class Core;
class LoggerInterface;
} // namespace Ulvo

namespace UlvoEditor
{
class FaultRowsLogger;

namespace DiveDedavEditor
{
class BlueprintController;

// The listener of the core's shader file registry. It watches, with the toolkit's file-system
// watcher (inotify), the folders of the files that loaded programs read, and hears only of those
// files: a folder is watched, not each file, because many editors save by writing a new file and
// renaming it over the old one, which a watch of the file would lose. The watch is dropped with the
// last program that reads a file there, and nothing is looked at from run to run.
//
// A change marks the filters that read the file, and their programs are built again once the
// events that came with it are handled: on the GUI thread, between two runs of the graph, each with
// its context current inside its declared state (BaseFilter::RebuildShaderPrograms). A build that
// fails leaves the old programs running and marks the filter's box on the canvas; the error list
// shows one row per failing file (the file and line its first error names there, an included
// file's too), however many filters read it. When no filter fails on it any more the row turns past;
// when a filter builds again its mark goes.
class ShaderReloader : public wxEvtHandler, public Ulvo::GFX::ShaderFileListener
{
public:
    ShaderReloader(Ulvo::Core& core, BlueprintController& controller, Ulvo::LoggerInterface* logger);
    // Leaves the registry and drops the watch.
    ~ShaderReloader() override;
    ShaderReloader(const ShaderReloader&) = delete;
    ShaderReloader& operator=(const ShaderReloader&) = delete;

    // Builds every program that was built from files again, now, whether a file changed or not.
    void ReloadAll();

    // Watching on (as it starts) or off; off drops every watch, and a saved file changes nothing
    // until it is on again (or F5).
    void SetWatching(bool watching);
    bool IsWatching() const { return m_bWatching; }
    // The folders watched now, canonical and sorted.
    std::vector<std::wstring> GetWatchedFolders() const;
    // Whether the toolkit's watcher exists (it is made for the first file once an event loop runs,
    // dropped after the last).
    bool HasWatcher() const { return m_pWatcher != nullptr; }
    // How many events of the watcher named a file that a program reads.
    unsigned long GetFileEvents() const { return m_ulFileEvents; }
    // Whether the filter's box is marked for shaders that failed to build.
    bool IsMarked(const Ulvo::DiveDedav::Filter& filter) const;

    void OnShaderFilesChanged() override;
    void OnShaderProgramsRebuilt(Ulvo::GFX::ShaderFileUser& user, Ulvo::GFX::ShaderRebuild outcome,
                                 const std::vector<Ulvo::GFX::ShaderBuildMessage>& messages) override;
    void OnShaderFileUserRemoved(Ulvo::GFX::ShaderFileUser& user) override;

private:
    void UpdateWatches();
    void OnFileSystemEvent(wxFileSystemWatcherEvent& event);
    // One rebuild for all the events handled before it.
    void RebuildSoon();
    void RebuildMarked();
    void Mark(const Ulvo::DiveDedav::Filter& filter, bool marked);
    // The rows of every standing failure, to the logger as the rows of one fault (this reloader).
    void ReportFailures();

    Ulvo::GFX::ShaderFileRegistry& m_Registry;
    BlueprintController& m_Controller;
    Ulvo::LoggerInterface* m_pLogger;
    std::unique_ptr<wxFileSystemWatcher> m_pWatcher;
    // Brings UpdateWatches back once an event loop runs, when a watch was wanted before one did.
    wxTimer m_WatchLater;
    std::set<std::wstring> m_Folders;
    std::set<const Ulvo::DiveDedav::Filter*> m_Marked;
    // The filters whose last build failed, in the order they failed, with what they failed on.
    using Failure = std::pair<const Ulvo::DiveDedav::Filter*, std::vector<Ulvo::GFX::ShaderBuildMessage>>;
    std::vector<Failure> m_Failures;
    bool m_bWatching = true;
    bool m_bRebuildAsked = false;
    unsigned long m_ulFileEvents = 0;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
