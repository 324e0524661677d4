// The command-line run: a blueprint loaded as the editor loads it, run frame by frame on a
// fixed-step clock, each kept frame's window pictures written as PNG files.
#pragma once

#include "Render/Pictures.h"
#include "Render/RenderOptions.h"
#include "Render/Timings.h"

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace UlvoRender
{
// What ends a run early: the exit status and the message that says why.
struct RenderStop
{
    int m_iStatus;
    std::string m_sMessage;
};

// A window's picture of a frame.
struct WindowPicture
{
    std::string m_sWindow;
    Picture m_Picture;
};

// The steps of a run one by one, which RunRenderCommand takes in turn (and a benchmark times
// frame by frame). While it lives, the process's clock is the run's; the graph's relative file
// names are taken from the blueprint's folder, and the current folder stays as it is. Every step
// throws RenderStop; the messages of the rows it logs and of the debug channel go to err as they
// come.
class RenderSession
{
public:
    RenderSession(const RenderOptions& options, std::ostream& err);
    // The graph goes, then the engine (its configuration, then its plug-ins), then the windows.
    ~RenderSession();
    RenderSession(const RenderSession&) = delete;
    RenderSession& operator=(const RenderSession&) = delete;

    // Starts the engine as the editor starts it, loads the configuration and the blueprint through
    // the model's load steps, applies the --set and --press steps, checks that the graph runs and
    // chooses the windows. With --list it lists the filters to out instead of checking the run,
    // and returns false: nothing is to run.
    bool Prepare(std::ostream& out);
    // Runs the graph once at the frame's time on the run's clock; with capture, each chosen window
    // is painted into its framebuffer and its picture read from there. A failed run, an error row or
    // an OpenGL error stops it.
    std::vector<WindowPicture> RenderFrame(unsigned long frame, bool capture);
    // The times of the last frame (with --timings; the writing time is the caller's).
    const FrameTimes& GetFrameTimes() const;
    // What renders, one line for each kind of context of the configuration, as Prepare found it:
    // "OpenGL: <renderer>, <version> (EGL: <platform>)."
    const std::vector<std::string>& GetRenderers() const;
    // The process's CPU time of Prepare's parts: "plug-ins" (the engine's start), "configuration"
    // (the device configuration loaded, its contexts made), "load" (the graph loaded and checked).
    const std::vector<StartupPhase>& GetStartupPhases() const;
    // The output folder, made absolute.
    const std::filesystem::path& GetOutput() const;

private:
    class Impl;
    std::unique_ptr<Impl> m_pImpl;
};

// Runs the options (which ParseRenderOptions made), writing the progress and the summary to out
// (redrawn in place when it is a terminal) and every message to err; returns the exit status. The
// process makes its contexts through EGL on the options' platform from then on. The graph's
// relative file names are taken from the blueprint's folder, as in the editor.
int RunRenderCommand(const RenderOptions& options, std::ostream& out, bool outIsTerminal, std::ostream& err);
} // namespace UlvoRender
