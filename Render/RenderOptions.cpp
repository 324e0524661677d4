// Reading the command-line run's arguments.
#include "Render/RenderOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <system_error>
#include <utility>

namespace UlvoRender
{
namespace
{
// The most frames one run takes: far more than any run needs, and each frame index still fits
// a file name of ten digits.
constexpr unsigned long kMaxFrames = 1000000000ul;

// Reads a whole number in 1..largest, for the frame counts and, through ReadSize, for each side of
// a window. The text must be the digits alone: "12" gives 12, while "12x", "0x10", " 12" and "+12"
// are refused. Base 10 is fixed, so "010" is ten and not eight.
unsigned long ReadCount(const std::string& option, const std::string& text, unsigned long largest)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtoull sets errno on overflow but doesn't clear it on success, so a value left by an
    // earlier call would look like an overflow here.
    errno = 0;
    // strtoull itself skips leading spaces and takes a sign, turning "-1" into a huge positive
    // number. Such texts never reach it; end then stays null, which the test below refuses.
    const unsigned long long value = text.empty() || text[0] == '-' || text[0] == '+' || std::isspace(text[0])
                                         ? 0
                                         : std::strtoull(begin, &end, 10);
    // The null test comes first because it guards the read of *end. A character left over at *end
    // means that the number stopped early, as at the "x" of "12x".
    if (!end || *end != '\0' || errno == ERANGE || value < 1 || value > largest)
        throw OptionError(option + " takes a whole number from 1 to " + std::to_string(largest) + ", not \"" + text +
                          "\".");
    // Nothing is lost in the cast, since the value is at most largest, itself an unsigned long.
    return static_cast<unsigned long>(value);
}

// Reads the clock's step in seconds. Only a single number is understood, so "0.02" is taken but
// the fraction "1/60" is refused, as strtod stops at the slash.
double ReadTimeStep(const std::string& option, const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double value = text.empty() || std::isspace(text[0]) ? 0.0 : std::strtod(begin, &end);
    // strtod also reads "inf" and "nan", which isfinite turns away, and "1e400" overflows and sets
    // ERANGE. A negative number parses well and fails only at the last test.
    if (!end || *end != '\0' || errno == ERANGE || !std::isfinite(value) || !(value > 0.0))
        throw OptionError(option + " takes a number of seconds above 0, not \"" + text + "\".");
    return value;
}

// Splits at the commas and keeps each name exactly as written, in order: "Left, Right" gives
// "Left" and " Right" with its space. Repeated names stay in the list, and whether a window of
// that name exists isn't asked here.
std::vector<std::string> ReadNames(const std::string& option, const std::string& text)
{
    std::vector<std::string> names;
    std::string name;
    std::istringstream list(text);
    while (std::getline(list, name, ','))
    {
        // An empty name comes from a comma at the start or from two in a row, as in "a,,b".
        if (name.empty())
            throw OptionError(option + " takes window names separated by commas, not \"" + text + "\".");
        names.push_back(name);
    }
    // After "a,b," getline reports the end instead of a last empty name, so the trailing comma
    // needs its own test. An empty text leaves names empty, and testing that first keeps back()
    // off an empty string.
    if (names.empty() || text.back() == ',')
        throw OptionError(option + " takes window names separated by commas, not \"" + text + "\".");
    return names;
}

// The largest side of a window that --size takes: beyond what any GL here draws into at once.
constexpr int kMaxSide = 16384;

// Splits at the first comma and reads each side with ReadCount: "1280,720" gives 1280 and 720. In
// "1,2,3" the second part is "2,3", which ReadCount refuses at its comma.
Ulvo::VectorT<int, 2> ReadSize(const std::string& option, const std::string& text)
{
    // Built before any parsing so that every way to fail gives the same message, with the whole
    // text in it.
    const OptionError refusal(option + " takes a width and a height in pixels, each from 1 to " +
                              std::to_string(kMaxSide) + ", as W,H, not \"" + text + "\".");
    const size_t comma = text.find(',');
    if (comma == std::string::npos)
        throw refusal;
    try
    {
        return Ulvo::VectorT<int, 2>{{static_cast<int>(ReadCount(option, text.substr(0, comma), kMaxSide)),
                                      static_cast<int>(ReadCount(option, text.substr(comma + 1), kMaxSide))}};
    }
    catch (const OptionError&)
    {
        // ReadCount's own message would speak of one whole number and show only half of the text,
        // so it is replaced.
        throw refusal;
    }
}

// The names must match exactly, lower case included. A new platform needs its entry in the map,
// its name in the message below and a line in RenderHelpText.
Ulvo::Platform::EGLPlatformChoice ReadPlatform(const std::string& option, const std::string& text)
{
    using Ulvo::Platform::EGLPlatformChoice;
    const std::map<std::string, EGLPlatformChoice> choices = {
        {"auto", EGLPlatformChoice::Auto}, {"device", EGLPlatformChoice::Device}, {"surfaceless", EGLPlatformChoice::Surfaceless}};
    const auto choice = choices.find(text);
    if (choice == choices.end())
        throw OptionError(option + " takes auto, device or surfaceless, not \"" + text + "\".");
    return choice->second;
}

// Refuses an empty name, as from "--output=", because an empty path counts as not given:
// MakePathsAbsolute skips it. Whether the file exists isn't checked here.
std::string ReadFileName(const std::string& option, const std::string& text)
{
    if (text.empty())
        throw OptionError(option + " takes a file or folder name, not an empty one.");
    return text;
}
} // namespace

// Goes through the arguments once, left to right, and throws OptionError at the first one it can't
// take. Options and the blueprint may come in any order. A repeated option replaces its earlier
// value, except --set and --press, which add a step each time.
RenderOptions ParseRenderOptions(const std::vector<std::string>& arguments)
{
    RenderOptions options;
    using Read = std::function<void(const std::string& option, const std::string& value)>;
    // The options that take a value, each with the reader that checks and stores it. The readers
    // get the option's name for their messages and write into options by reference, so the table
    // must not outlive this call.
    const std::map<std::string, Read> valued = {
        {"--configuration",
         [&](const std::string& o, const std::string& v) { options.m_sConfiguration = ReadFileName(o, v); }},
        {"--frames", [&](const std::string& o, const std::string& v) { options.m_ulFrames = ReadCount(o, v, kMaxFrames); }},
        {"--output", [&](const std::string& o, const std::string& v) { options.m_sOutput = ReadFileName(o, v); }},
        {"--every", [&](const std::string& o, const std::string& v) { options.m_ulEvery = ReadCount(o, v, kMaxFrames); }},
        {"--time-step", [&](const std::string& o, const std::string& v) { options.m_dTimeStep = ReadTimeStep(o, v); }},
        {"--windows", [&](const std::string& o, const std::string& v) { options.m_Windows = ReadNames(o, v); }},
        {"--size", [&](const std::string& o, const std::string& v) { options.m_Size = ReadSize(o, v); }},
        {"--gl-platform", [&](const std::string& o, const std::string& v) { options.m_GLPlatform = ReadPlatform(o, v); }},
        {"--timings", [&](const std::string& o, const std::string& v) { options.m_sTimings = ReadFileName(o, v); }},
        {"--set",
         [&](const std::string& o, const std::string& v) {
             // Only the presence of both characters is checked; the text is kept whole, not split
             // into filter, member and value.
             if (v.find('=') == std::string::npos || v.find('.') == std::string::npos)
                 throw OptionError(o + " takes \"<filter title or id>.<member>=<value>\", not \"" + v + "\".");
             options.m_MemberSteps.push_back({MemberStep::Set, v});
         }},
        {"--press",
         [&](const std::string& o, const std::string& v) {
             if (v.find('.') == std::string::npos)
                 throw OptionError(o + " takes \"<filter title or id>.<action>\", not \"" + v + "\".");
             // Goes into the same list as the --set steps, which keeps the order in which the two
             // kinds were given.
             options.m_MemberSteps.push_back({MemberStep::Press, v});
         }},
    };
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        const std::string& argument = arguments[i];
        // An argument shorter than two characters, such as "-", counts as the blueprint. After
        // "--" everything does, which lets a file name begin with a dash.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-')
        {
            if (!options.m_sBlueprint.empty())
                throw OptionError("One blueprint file at a time: \"" + options.m_sBlueprint + "\" and \"" + argument +
                                  "\" were given.");
            options.m_sBlueprint = argument;
            continue;
        }
        if (argument == "--")
        {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h")
        {
            // Parsing goes on after --help, so a wrong argument later in the line is still
            // refused.
            options.m_bHelp = true;
            continue;
        }
        if (argument == "--allow-partial")
        {
            options.m_bAllowPartial = true;
            continue;
        }
        if (argument == "--list")
        {
            options.m_bList = true;
            continue;
        }
        if (argument == "--verbose")
        {
            options.m_bVerbose = true;
            continue;
        }
        const size_t equals = argument.find('=');
        // Cuts at the first "=" only, so "--set=Blur.Radius=5" gives the name "--set" and the
        // value "Blur.Radius=5". Without "=", equals is npos and substr returns the whole
        // argument.
        const std::string name = argument.substr(0, equals);
        const auto option = valued.find(name);
        if (option == valued.end())
            throw OptionError("Unknown option \"" + argument + "\".");
        if (equals != std::string::npos)
            option->second(name, argument.substr(equals + 1));
        else if (i + 1 < arguments.size())
            option->second(name, arguments[++i]);
        else
            throw OptionError(name + " needs a value.");
    }
    // Tested after the loop, since the blueprint or --help may be the last argument.
    if (!options.m_bHelp && options.m_sBlueprint.empty())
        throw OptionError("No blueprint file was given.");
    return options;
}

// Rewrites the relative paths in place against the current folder: from /home/u, "walk" becomes
// /home/u/walk. A second call changes nothing while the paths stay absolute. A new path option
// must be added to the table here.
void MakePathsAbsolute(RenderOptions& options)
{
    const std::pair<std::string*, const char*> paths[] = {
        {&options.m_sBlueprint, "the blueprint"},
        {&options.m_sConfiguration, "--configuration"},
        {&options.m_sOutput, "--output"},
        {&options.m_sTimings, "--timings"},
    };
    for (const auto& path : paths)
    {
        // Absolute paths are passed over before the current folder is asked for, so a run given
        // only those works even where that folder can't be read.
        if (path.first->empty() || std::filesystem::path(*path.first).is_absolute())
            continue;
        // With an error code the failure comes back as a value and can be thrown as an OptionError
        // that names the option, instead of a filesystem_error.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(*path.first, error);
        if (error)
            throw OptionError("The relative path \"" + *path.first + "\" of " + path.second +
                              " leads nowhere: the current folder cannot be read: " + error.message());
        *path.first = absolute.string();
    }
}

// The text is written by hand beside the parser's table, so a changed option or default must be
// changed here too. It is two raw strings with the program's name put in before each; a closing
// parenthesis followed directly by a double quote would end one early.
std::string RenderHelpText(const std::string& program)
{
    return "Usage: " + program + R"( BLUEPRINT [options]

Loads the blueprint as the editor does (the same plug-ins, loaders and checks), runs its graph
frame after frame on a clock that advances by a fixed step per frame, and writes each render
window's picture after each kept frame as OUTPUT/<window>-<frame>.png. The same arguments give
the same files, byte for byte. It needs no display: its OpenGL contexts are made through EGL
and each window is drawn into a framebuffer of its own; DISPLAY makes no difference.

Options:
  --configuration FILE  load this device configuration first, as the "Configuration" pane does
                        (a blueprint that holds a configuration replaces it, as in the editor)
  --frames N            run the graph N times (default 1); frames count from 0
  --output DIR          write the pictures into DIR, made when missing (default: the current folder)
  --every K             keep the pictures of every K-th frame: 0, K, 2K, ... (default 1)
  --time-step S         seconds the clock advances per frame (default 1/60); frame k runs at k * S
  --windows NAME,...    write only these windows' pictures (default: every window)
  --size W,H            render every window at W x H pixels (default: each window's own size)
  --gl-platform P       where the OpenGL contexts come from: device (EGL's device platform, a GPU
                        before a software renderer), surfaceless (Mesa's surfaceless platform) or
                        auto, the first of the two that makes the contexts (default auto)
  --timings FILE        write each frame's times into FILE as CSV: frame, clock time, CPU time,
                        GPU time, picture reading and writing time
  --set "FILTER.MEMBER=VALUE"
                        before the run, set a member of the filter (its title or its id) as its
                        parameter pane would; may be repeated
  --press "FILTER.ACTION"
                        before the run, press a button of the filter's parameter pane (its
                        caption, e.g. "Picking.Start"); may be repeated, and goes in order with
                        --set. As in the editor, a button acts on a graph that has run: before the
                        first press the graph runs once at frame 0's time
  --list                list every filter (id, title, type), its members (caption, kind, value,
                        range or options) and its actions, after the --set and --press, and end
                        without running
  --verbose             show every row the load logged, not only those to act on
  --allow-partial       run a blueprint that loaded only in part (refused otherwise)
  -h, --help            show this text

Frame numbers in file names have as many digits as the last frame's, with leading zeros.

Example:
  )" + program +
           R"( WalkBlueprint.xml --configuration Configurations/WalkConfiguration.xml \
      --frames 120 --every 2 --output walk

Exit status: 0 when every frame ran and every picture was written; 1 when the run failed
(the watchdog, an error row, an OpenGL error, or a picture that could not be written);
2 when nothing ran (the arguments, the blueprint or the configuration were refused, no EGL
platform could make a context the configuration asks for, or the load was partial without
--allow-partial).
)";
}
} // namespace UlvoRender
