// The command-line run's options: what the arguments ask for, and the help that lists them.
#pragma once

#include "DiveDedav/VectorT.h"
#include "Platform/EGL.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace UlvoRender
{
// The program's exit statuses.
enum ExitStatus : int
{
    // Every frame ran and every picture was written.
    ExitSuccess = 0,
    // The run failed: the watchdog, an error row, a GL error, or a picture that could not be
    // written.
    ExitRunError = 1,
    // Nothing ran: the arguments, the blueprint or the configuration were refused, or the load
    // was partial without --allow-partial.
    ExitRefused = 2
};

// An argument that cannot be taken; the text says which and why.
class OptionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A --set or a --press, kept in the order given: they are applied in that order.
struct MemberStep
{
    enum Kind
    {
        Set,
        Press
    };
    Kind m_Kind;
    std::string m_sText; // "<filter title or id>.<member>=<value>" or "<filter title or id>.<action>"

    bool operator==(const MemberStep& other) const { return m_Kind == other.m_Kind && m_sText == other.m_sText; }
};

struct RenderOptions
{
    std::string m_sBlueprint;
    std::string m_sConfiguration; // none when empty
    unsigned long m_ulFrames = 1;
    std::string m_sOutput = ".";
    unsigned long m_ulEvery = 1;
    double m_dTimeStep = 1.0 / 60.0;
    std::vector<std::string> m_Windows; // every window's picture when empty
    std::vector<MemberStep> m_MemberSteps;
    // Every render window at this size (width, height) in place of its own.
    std::optional<Ulvo::VectorT<int, 2>> m_Size;
    // Where the contexts are made: the device platform, the surfaceless one, or the first that works.
    Ulvo::Platform::EGLPlatformChoice m_GLPlatform = Ulvo::Platform::EGLPlatformChoice::Auto;
    std::string m_sTimings; // the CSV file of each frame's times; none when empty
    bool m_bAllowPartial = false;
    bool m_bList = false;
    bool m_bVerbose = false;
    bool m_bHelp = false;
};

// Reads the arguments after the program's name: one blueprint file and the options, each
// value either as the next argument or after "=" ("--frames 10", "--frames=10"). Throws
// OptionError for an unknown option, a missing or malformed value, or a missing blueprint;
// with --help nothing else is required.
RenderOptions ParseRenderOptions(const std::vector<std::string>& arguments);

// Makes the blueprint, configuration, output and timings paths absolute against the current folder, as they
// are before anything changes that folder. Throws OptionError with the system's reason when a path
// is relative and the current folder cannot be read (it was deleted, or may not be searched).
void MakePathsAbsolute(RenderOptions& options);

// The --help text: the usage line, every option with its default, one example and the exit
// statuses.
std::string RenderHelpText(const std::string& program);

// Whether the frame (counted from 0) keeps its pictures: every K-th frame, the first one included.
inline bool IsKeptFrame(const RenderOptions& options, unsigned long frame)
{
    return frame % options.m_ulEvery == 0;
}
} // namespace UlvoRender
