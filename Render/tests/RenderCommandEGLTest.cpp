// The command-line run on the staged samples, in the test's process and as the staged program,
// without DISPLAY and without any X server: the files it writes, the same bytes for the same
// arguments on either EGL platform, the run's clock as every filter that reads the time sees it,
// the windows' size, each frame's times and each exit status.
#include "Render/Pictures.h"
#include "Render/RenderCommand.h"
#include "Render/RenderOptions.h"
#include "DiveDedav/RunWatchdog.h"
#include "RenderTestSupport.h"
#include "support/FailingWrites.h"
#include "support/HoldsWithin.h"
#include "support/Sanitizers.h"
#include "support/TestFiles.h"

#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace UlvoRender;
using namespace RenderTest;

class RenderCommandRun : public ::testing::Test
{
protected:
    // The run in this process, its output into the test's folder unless the arguments name one.
    Outcome Render(std::vector<std::string> arguments)
    {
        bool hasOutput = false;
        for (const std::string& argument : arguments)
            hasOutput = hasOutput || argument.rfind("--output", 0) == 0;
        if (!hasOutput)
            arguments.insert(arguments.end(), {"--output", Out().string()});
        std::ostringstream out, err;
        Outcome outcome;
        outcome.status = RunRenderCommand(ParseRenderOptions(arguments), out, false, err);
        outcome.out = out.str();
        outcome.err = err.str();
        return outcome;
    }

    fs::path Out() const { return m_Files.Root() / "out"; }
    std::vector<std::string> Written() const { return UlvoTest::NamesIn(Out()); }

    // A staged sample copied into the test's folder, with each replacement made in its text once.
    std::string Copy(const std::wstring& sample, const std::string& name,
                     const std::vector<std::pair<std::string, std::string>>& replacements = {})
    {
        std::string text = ReadBytes(Staged(sample));
        for (const auto& replacement : replacements)
        {
            const size_t at = text.find(replacement.first);
            EXPECT_NE(std::string::npos, at) << replacement.first;
            if (at != std::string::npos)
                text.replace(at, replacement.first.size(), replacement.second);
        }
        return Ulvo::Platform::PathFromWide(m_Files.Write(name, text)).string();
    }

    UlvoTest::TestFiles m_Files{"ulvo render command"};
};

TEST_F(RenderCommandRun, OneFrameOfTheImageEffectsSampleWritesEachWindowsPicture)
{
    const Outcome outcome = Render({Staged(L"ImageEffects.xml")});
    ASSERT_EQ(ExitSuccess, outcome.status) << outcome.err;
    EXPECT_EQ((std::vector<std::string>{"Difference-0.png", "Effects-0.png"}), Written());
    EXPECT_EQ("Frame 1 of 1 (100%), ", outcome.out.substr(0, 21));
    EXPECT_NE(std::string::npos, outcome.out.find("Rendered 1 frame in ")) << outcome.out;
    EXPECT_NE(std::string::npos, outcome.out.find("wrote 2 pictures to " + Out().string())) << outcome.out;
    // "Effects" negates a picture without green: its green is full everywhere.
    const Decoded effects = DecodePng(Out() / "Effects-0.png");
    ASSERT_EQ(128, effects.width);
    ASSERT_EQ(128, effects.height);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            ASSERT_EQ(0xFFu, (effects.At(x, y) >> 8) & 0xFF) << x << ", " << y;
}

TEST_F(RenderCommandRun, EveryAndWindowsChooseTheFilesNamedByWindowAndFrame)
{
    const Outcome outcome = Render({Staged(L"ImageEffects.xml"), "--frames", "12", "--every", "5", "--windows",
                                    "Effects"});
    ASSERT_EQ(ExitSuccess, outcome.status) << outcome.err;
    EXPECT_EQ((std::vector<std::string>{"Effects-00.png", "Effects-05.png", "Effects-10.png"}), Written());
    EXPECT_EQ(ReadBytes(Out() / "Effects-00.png"), ReadBytes(Out() / "Effects-10.png")) << "nothing in it moves";

    // The last frame, 9, has one digit; a window named twice is written once.
    const Outcome both = Render({Staged(L"ImageEffects.xml"), "--frames", "10", "--every", "9", "--windows",
                                 "Effects,Difference,Effects", "--output", (m_Files.Root() / "both").string()});
    ASSERT_EQ(ExitSuccess, both.status) << both.err;
    EXPECT_EQ((std::vector<std::string>{"Difference-0.png", "Difference-9.png", "Effects-0.png", "Effects-9.png"}),
              UlvoTest::NamesIn(m_Files.Root() / "both"));
    EXPECT_NE(std::string::npos, both.out.find("Rendered 10 frames in ")) << both.out;
    EXPECT_NE(std::string::npos, both.out.find("wrote 4 pictures to ")) << both.out;
}

// The deferred-shading sample writes the frame rate over its picture: with the clock of the run it
// is the same text in every run, and another one after 30 frames.
TEST_F(RenderCommandRun, TheSameArgumentsGiveTheSameBytesAndTheRunsClockMovesThePicture)
{
    const std::vector<std::string> arguments = {Staged(L"DeferredShading.xml"), "--frames", "31", "--every", "30"};
    const Outcome first = Render(arguments);
    ASSERT_EQ(ExitSuccess, first.status) << first.err;
    ASSERT_EQ((std::vector<std::string>{"Deferred-00.png", "Deferred-30.png"}), Written());
    const std::string frame0 = ReadBytes(Out() / "Deferred-00.png");
    const std::string frame30 = ReadBytes(Out() / "Deferred-30.png");
    fs::remove_all(Out());

    const Outcome second = Render(arguments);
    ASSERT_EQ(ExitSuccess, second.status) << second.err;
    EXPECT_TRUE(frame0 == ReadBytes(Out() / "Deferred-00.png"));
    EXPECT_TRUE(frame30 == ReadBytes(Out() / "Deferred-30.png"));

    // Only the text in the top-left corner moves: the scene stays as it was.
    const Decoded a = DecodePng(Out() / "Deferred-00.png");
    const Decoded b = DecodePng(Out() / "Deferred-30.png");
    ASSERT_EQ(128, a.width);
    int changedInText = 0, changedElsewhere = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.At(x, y) != b.At(x, y))
                ++(y < 60 ? changedInText : changedElsewhere);
    EXPECT_GT(changedInText, 0);
    EXPECT_EQ(0, changedElsewhere);
}

// The lines of the text that hold a number and nothing else, in order.
std::vector<std::string> NumberLines(const std::string& text)
{
    std::vector<std::string> numbers;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find_first_not_of("0123456789.-e+") == std::string::npos)
            numbers.push_back(line);
    return numbers;
}

// Frame k runs at k times the step, and so reads every filter that reads the time: the values
// below are worked out by hand for a step of 0.25 s, from 0 at the load and the first frame.
TEST_F(RenderCommandRun, EveryFilterThatReadsTheTimeReadsTheRunsClock)
{
    const std::vector<Output> systemTime = {{"System Time", "hOutputTime"}};
    const std::vector<Output> deltaTime = {{"Delta Time", "hDeltaTimeOut"}, {"Accumulated", "hAccumulationOut"}};
    const std::vector<Output> frameRate = {{"Delta Time", "hDeltaTimeOut"},
                                           {"Avg Delta Time", "hAccumulationOut"},
                                           {"String", "hStringOut", "Ulvo::StringPort"}};
    const struct
    {
        std::string type;
        const std::vector<Output>& outputs;
        std::string logged;
        std::vector<std::string> values;
    } cases[] = {
        {"Time.CurrentSystemTime", systemTime, "System Time", {"0", "0.25", "0.5", "0.75"}},
        {"Time.DeltaTime", deltaTime, "Delta Time", {"0", "0.25", "0.25", "0.25"}},
        {"Time.DeltaTime", deltaTime, "Accumulated", {"0", "0.25", "0.5", "0.75"}},
        {"Time.FPS", frameRate, "Delta Time", {"0", "0.25", "0.25", "0.25"}},
        // The average over the frames since the load: 0 / 1, 0.25 / 2, 0.5 / 3, 0.75 / 4.
        {"Time.FPS", frameRate, "Avg Delta Time", {"0", "0.125", "0.166667", "0.1875"}},
    };
    for (const auto& c : cases)
    {
        const std::wstring graph = m_Files.Write("Time.xml", LoggedOutputGraph(c.type, c.outputs, c.logged));
        const Outcome outcome =
            Render({Ulvo::Platform::PathFromWide(graph).string(), "--frames", "4", "--time-step", "0.25"});
        EXPECT_EQ(ExitSuccess, outcome.status) << c.type << ": " << outcome.err;
        EXPECT_EQ(c.values, NumberLines(outcome.err)) << c.type << " " << c.logged << ":\n"
                                                      << outcome.err;
    }

    // The timed scope of the control-flow sample: on the run's clock its loop takes no time.
    const Outcome timed = Render({Staged(L"ControlFlowBlueprint.xml"), "--frames", "3"});
    EXPECT_EQ(ExitSuccess, timed.status) << timed.err;
    std::vector<std::string> numbers = NumberLines(timed.err);
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ((std::vector<std::string>{"0", "0", "0", "10", "10", "10"}), numbers) << timed.err;
}

// The watchdog's limit for the runs of a test; the previous one comes back after it.
class ShortRunLimit
{
public:
    explicit ShortRunLimit(std::chrono::milliseconds limit)
        : m_Previous(Ulvo::DiveDedav::RunWatchdog::SetLimit(limit))
    {
    }
    ~ShortRunLimit() { Ulvo::DiveDedav::RunWatchdog::SetLimit(m_Previous); }

private:
    std::chrono::milliseconds m_Previous;
};

TEST_F(RenderCommandRun, EachRefusalAndFailureEndsWithItsStatusAndTheEditorsMessage)
{
    const ShortRunLimit limit(std::chrono::milliseconds(300));
    const std::string controlFlow = ReadBytes(Staged(L"ControlFlowBlueprint.xml"));
    const std::string missing = (m_Files.Root() / "Missing.xml").string();
    const std::string text = Ulvo::Platform::PathFromWide(m_Files.Write("Text.xml", "no XML at all")).string();
    const std::string configuration = Staged(L"Configurations/CheckerboardConfiguration.xml");
    const std::string truncated = Ulvo::Platform::PathFromWide(
                                      m_Files.Write("Truncated.xml", ReadBytes(configuration).substr(0, 200)))
                                      .string();
    // One filter of a type that no plug-in registers: the load skips it and its edge.
    const std::string partial = Copy(L"ControlFlowBlueprint.xml", "Partial.xml", {{"\"Float.Log\"", "\"No.Such.Log\""}});
    // The loop's step 0: it never ends.
    const std::string endless =
        Copy(L"ControlFlowBlueprint.xml", "Endless.xml", {{"<CurrentValue value=\"1\" />", "<CurrentValue value=\"0\" />"}});
    // Away from its folder the sample's images are missing: the loaders log an error row.
    const std::string moved = Copy(L"ImageEffects.xml", "Moved.xml");
    // A window without its number: the configuration the blueprint holds cannot be built.
    const std::string brokenWindow = Copy(L"ImageEffects.xml", "BrokenWindow.xml",
                                          {{"<ID value=\"0\" />\n            <RenderWindowDescription>",
                                            "<RenderWindowDescription>"}});
    const std::string aFile = Ulvo::Platform::PathFromWide(m_Files.Write("AFile", "x")).string();
    const std::string deferred = Staged(L"DeferredShading.xml");

    const struct
    {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } cases[] = {
        {"a missing file", {missing}, ExitRefused, "Could not load \"" + missing + "\": the file cannot be opened. The graph and the configuration are unchanged."},
        {"a file that is no XML", {text}, ExitRefused, "Could not load \"" + text + "\": the file is not an XML file: it holds no XML element."},
        {"a configuration in place of a blueprint", {configuration}, ExitRefused, configuration + " holds a device configuration; give it with --configuration FILE beside its blueprint."},
        {"a configuration that cannot be read", {Staged(L"CheckerboardBlueprint.xml"), "--configuration", truncated}, ExitRefused, "Failed to load Configuration because \"" + truncated + "\": "},
        {"a blueprint whose configuration cannot be built", {brokenWindow}, ExitRefused, "Could not load the device configuration of \"" + brokenWindow + "\": Line "},
        {"a partial load", {partial}, ExitRefused, "A blueprint that loads only in part runs only with --allow-partial."},
        {"a partial load allowed", {partial, "--allow-partial"}, ExitSuccess, ""},
        {"a loop that never ends", {endless}, ExitRunError, "The run did not return within 300 ms and was interrupted in the loop \"While-Loop\"."},
        {"a loader's error row", {moved}, ExitRunError, "The run stopped at frame 0: a filter logged an error (see the row above)."},
        {"an output folder that is a file", {Staged(L"ImageEffects.xml"), "--output", aFile}, ExitRunError, "Could not make the folder " + aFile + ": "},
        {"a window the configuration lacks", {Staged(L"ImageEffects.xml"), "--windows", "Effects,Nowhere"}, ExitRefused, "No render window \"Nowhere\"; the configuration has \"Difference\", \"Effects\"."},
        {"a setting of a filter the graph lacks", {Staged(L"ImageEffects.xml"), "--set", "Gamma.Value=2"}, ExitRefused, "--set \"Gamma.Value=2\" names no filter of the graph; it has \"OpenGL.Texture.LoadFromFile\" (1), \"OpenGL.Texture.LoadFromFile\" (2), \"OpenGL.GammaCorrection\" (3), \"Window: Difference\" (4), \"OpenGL.Texture.MultiSource2D\" (5), \"Window: Effects\" (6), \"OpenGL.Texture.ChannelSelection\" (7), \"OpenGL.Texture.Size\" (8), \"OpenGL.NegativeImage\" (9), \"OpenGL.NegativeImage\" (10), \"OpenGL.Texture.AbsDifference\" (11)."},
        {"a setting of a member the filter lacks", {deferred, "--set", "OpenGL.SSAO.Radius=2"}, ExitRefused, "\"OpenGL.SSAO\" (2) has no member \"Radius\"; its pane has \"Main Device\" = 0, \"Main Context\" = 0, \"Bypass\" = 0, \"Max occlusion distance\" = 3.5, \"Number of samples\" = 64."},
        {"a setting of a value that does not read", {deferred, "--set", "OpenGL.SSAO.Bypass=yes"}, ExitRefused, "The member \"Bypass\" of \"OpenGL.SSAO\" (2) cannot take \"yes\": it holds \"0\". It takes 0 or 1."},
        {"a setting outside the member's range", {deferred, "--set", "OpenGL.SSAO.Number of samples=100000"}, ExitRefused, "The member \"Number of samples\" of \"OpenGL.SSAO\" (2) cannot take \"100000\": it holds \"64\". It takes a whole number from "},
        {"a press of a filter the graph lacks", {deferred, "--press", "Nothing.Start"}, ExitRefused, "--press \"Nothing.Start\" names no filter of the graph; it has \"Matrix44f.Translation\" (1), \"OpenGL.SSAO\" (2), "},
        {"a press of an action the filter lacks", {deferred, "--press", "OpenGL.SSAO.Start"}, ExitRefused, "\"OpenGL.SSAO\" (2) has no action \"Start\"; its pane has \"Reset\"."},
        {"a setting of too few parts", {deferred, "--set", "21.Output Value=1,2"}, ExitRefused, "The member \"Output Value\" of \"Vec3f.Const\" (21) cannot take \"1,2\": it holds \"-4,10,18\", 3 parts separated by commas."},
        {"a setting of a title that several filters have", {deferred, "--set", "Vec3f.Const.Output Value=1,2,3"}, ExitRefused, "\"Vec3f.Const\" is the title of 3 filters; name one by its id: 21, 22, 27."},
    };
    for (const auto& c : cases)
    {
        fs::remove_all(Out());
        const Outcome outcome = Render(c.arguments);
        EXPECT_EQ(c.status, outcome.status) << c.what << ":\n"
                                            << outcome.err;
        EXPECT_NE(std::string::npos, outcome.err.find(c.message)) << c.what << ":\n"
                                                                  << outcome.err;
        EXPECT_EQ(std::string::npos, outcome.err.find("pathArchitecture")) << c.what << ": the start-up's folders";
        EXPECT_EQ(std::string::npos, outcome.err.find("Configuration pane")) << c.what << ": the editor's way out";
        EXPECT_EQ(std::string::npos, outcome.err.find("Error List")) << c.what << ": the editor's way out";
        if (c.status == ExitRefused)
        {
            EXPECT_FALSE(fs::exists(Out())) << c.what << ": nothing ran, so no folder was made";
        }
    }
    EXPECT_NE(controlFlow, ReadBytes(endless));
}

class RenderProgram : public RenderCommandRun
{
protected:
    Outcome Run(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> command = {StagedProgram()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunProgram(command, m_Files.Root());
    }
};

TEST_F(RenderProgram, TheHelpAndMalformedArgumentsAnswerBeforeAnythingStarts)
{
    const Outcome help = Run({"--help"});
    EXPECT_EQ(ExitSuccess, help.status);
    EXPECT_EQ(RenderHelpText("ResearchRender"), help.out);

    const Outcome unknown = Run({Staged(L"ImageEffects.xml"), "--frame", "3"});
    EXPECT_EQ(ExitRefused, unknown.status);
    EXPECT_EQ("Unknown option \"--frame\".\nSee ResearchRender --help.\n", unknown.err);
    EXPECT_EQ("", unknown.out);
}

// The names of this process's children that still run; the ended ones are reaped.
std::vector<std::string> RunningChildren()
{
    for (int status = 0; ::waitpid(-1, &status, WNOHANG) > 0;)
    {
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("/proc"))
    {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        // "<pid> (<name>) <state> <parent> ...": the name may hold spaces, not ") ".
        const std::string stat = ReadBytes(entry.path() / "stat");
        const size_t close = stat.rfind(") ");
        if (close == std::string::npos)
            continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (parent == long(::getpid()) && state != 'Z')
            names.push_back(stat.substr(stat.find('(') + 1, close - stat.find('(') - 1));
    }
    return names;
}

// The program starts no other process (no X server) and leaves none behind: this process takes in
// whatever the program leaves. Its pictures are those of a run in this process.
TEST_F(RenderProgram, WithoutADisplayItRunsAloneAndLeavesNoProcessBehind)
{
    ASSERT_EQ(nullptr, std::getenv("DISPLAY"));
    ASSERT_EQ(0, ::prctl(PR_SET_CHILD_SUBREAPER, 1));
    const Outcome outcome = Run({Staged(L"ImageEffects.xml"), "--frames", "2", "--output", Out().string()});
    // A helper that ends with the program may outlive it for a moment (a sanitized build's
    // symbolizer ends when its pipe closes); what still runs after the deadline was left behind.
    std::vector<std::string> left;
    UlvoTest::HoldsWithin(std::chrono::seconds(5 * UlvoTest::DeadlineFactor), [&] {
        left = RunningChildren();
        return left.empty();
    });
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    EXPECT_EQ(ExitSuccess, outcome.status) << outcome.err;
    EXPECT_EQ(std::vector<std::string>(), left) << "processes of the program were left behind";
    EXPECT_EQ((std::vector<std::string>{"Difference-0.png", "Difference-1.png", "Effects-0.png", "Effects-1.png"}),
              Written());
    // Not a terminal: a line for each tenth of the two frames, then the summary.
    EXPECT_EQ(0u, outcome.out.find("Frame 1 of 2 (50%), ")) << outcome.out;
    EXPECT_NE(std::string::npos, outcome.out.find("\nFrame 2 of 2 (100%), ")) << outcome.out;
    EXPECT_NE(std::string::npos, outcome.out.find("\nRendered 2 frames in ")) << outcome.out;
    const Outcome here = Render({Staged(L"ImageEffects.xml"), "--output", (m_Files.Root() / "here").string()});
    ASSERT_EQ(ExitSuccess, here.status) << here.err;
    EXPECT_TRUE(ReadBytes(m_Files.Root() / "here" / "Effects-0.png") == ReadBytes(Out() / "Effects-0.png"));
}

// Runs the program with its output folder on a file system of its own in a mount namespace of its
// own (a tmpfs mounted with the options, its root the output folder), then copies what the folder
// holds to "copy"; nothing when the system allows no such mount here.
std::optional<Outcome> RunOnOwnFileSystem(const std::vector<std::string>& arguments, const fs::path& root,
                                          const std::string& mountOptions)
{
    const fs::path folder = root / "mounted";
    const fs::path copy = root / "copy";
    fs::create_directories(folder);
    fs::create_directories(copy);
    std::string command = "\"" + StagedProgram() + "\"";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    const std::string script = "mount -t tmpfs -o " + mountOptions + " tmpfs '" + folder.string() +
                               "' || exit 200; " + command + " --output '" + folder.string() +
                               "'; status=$?; cp -a '" + folder.string() + "/.' '" + copy.string() +
                               "/' 2>/dev/null; exit $status";
    const Outcome outcome =
        RunProgram({"unshare", "--mount", "--propagation", "private", "sh", "-c", script}, root);
    if (outcome.status == 200 || outcome.status == -1 || outcome.err.find("unshare:") == 0)
        return std::nullopt;
    return outcome;
}

// A full file system stops the run with the system's reason; every picture already written is
// whole, and no half-written file is left.
TEST_F(RenderProgram, AFullFileSystemStopsTheRunAndLeavesEveryWrittenFileWhole)
{
    const std::optional<Outcome> full =
        RunOnOwnFileSystem({Staged(L"ImageEffects.xml"), "--frames", "60"}, m_Files.Root(), "size=48k");
    if (!full)
        GTEST_SKIP() << "this system lets the test mount no file system";
    EXPECT_EQ(ExitRunError, full->status) << full->err;
    EXPECT_NE(std::string::npos, full->err.find(": No space left on device")) << full->err;
    const fs::path out = m_Files.Root() / "copy";
    const std::vector<std::string> names = UlvoTest::NamesIn(out);
    ASSERT_FALSE(names.empty());
    EXPECT_LT(names.size(), 120u);
    for (const std::string& name : names)
    {
        EXPECT_EQ(".png", fs::path(name).extension().string()) << name;
        EXPECT_EQ(128, DecodePng(out / name).width) << name << " is not whole";
    }
}

TEST_F(RenderProgram, AReadOnlyOutputFolderStopsTheRunWithTheSystemsReason)
{
    const std::optional<Outcome> readOnly =
        RunOnOwnFileSystem({Staged(L"ImageEffects.xml")}, m_Files.Root(), "ro,size=48k");
    if (!readOnly)
        GTEST_SKIP() << "this system lets the test mount no file system";
    EXPECT_EQ(ExitRunError, readOnly->status) << readOnly->err;
    EXPECT_NE(std::string::npos,
              readOnly->err.find("Could not write " + (m_Files.Root() / "mounted" / "Difference-0.png").string() +
                                 ": Read-only file system"))
        << readOnly->err;
}

// A file-size limit below a picture's size stops the run with the system's reason, as the editor's
// saves do, and leaves no temporary file.
TEST_F(RenderProgram, AFileSizeLimitStopsTheRunWithTheSystemsReason)
{
    const Outcome limited = RunProgram({"sh", "-c", "ulimit -f 1 && exec \"$0\" \"$@\"", StagedProgram(),
                                        Staged(L"ImageEffects.xml"), "--output", Out().string()},
                                       m_Files.Root());
    EXPECT_EQ(ExitRunError, limited.status) << limited.err;
    EXPECT_NE(std::string::npos,
              limited.err.find("Could not write " + (Out() / "Difference-0.png").string() + ": File too large"))
        << limited.err;
    EXPECT_EQ(std::vector<std::string>(), Written());
}

// Run in a current folder that is gone (the shell enters it and removes it before the program
// starts), a relative path is refused with the system's reason, and absolute ones run.
TEST_F(RenderProgram, InADeletedCurrentFolderRelativePathsAreRefusedWithTheReason)
{
    const fs::path gone = m_Files.Root() / "gone";
    const auto runInGone = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> command = {"sh", "-c", "mkdir \"$0\" && cd \"$0\" && rmdir \"$0\" && exec \"$@\"",
                                            gone.string(), StagedProgram()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunProgram(command, m_Files.Root());
    };
    const std::string blueprint = Staged(L"ImageEffects.xml");
    const std::string reason = " leads nowhere: the current folder cannot be read: No such file or directory\n";
    const struct
    {
        const char* what;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"a relative blueprint", {"ImageEffects.xml", "--output", Out().string()}, "The relative path \"ImageEffects.xml\" of the blueprint" + reason},
        {"the default output folder", {blueprint}, "The relative path \".\" of --output" + reason},
        {"a relative configuration",
         {blueprint, "--configuration", "Configurations/x.xml", "--output", Out().string()},
         "The relative path \"Configurations/x.xml\" of --configuration" + reason},
    };
    for (const auto& c : cases)
    {
        const Outcome refused = runInGone(c.arguments);
        EXPECT_EQ(ExitRefused, refused.status) << c.what << ":\n"
                                               << refused.err;
        EXPECT_EQ(c.message, refused.err) << c.what;
        EXPECT_FALSE(fs::exists(Out())) << c.what;
    }
    const Outcome absolute = runInGone({blueprint, "--output", Out().string()});
    EXPECT_EQ(ExitSuccess, absolute.status) << absolute.err;
    EXPECT_EQ((std::vector<std::string>{"Difference-0.png", "Effects-0.png"}), Written());
}

// Whether the process catches the signal, as /proc says ("SigCgt", a mask in hexadecimal).
bool Catches(pid_t process, int signal)
{
    std::istringstream status(ReadBytes("/proc/" + std::to_string(process) + "/status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// Ended by SIGTERM or SIGINT while it writes its pictures, the program ends by that signal and
// leaves no new file beside them: it catches both and removes the file of a write in progress.
TEST_F(RenderProgram, AnEndingSignalLeavesNoHalfWrittenPictureBehind)
{
    for (const int signal : {SIGTERM, SIGINT})
    {
        fs::remove_all(Out());
        const pid_t child =
            StartProgram({StagedProgram(), Staged(L"ImageEffects.xml"), "--frames", "100000", "--output", Out().string()},
                         m_Files.Root());
        ASSERT_GT(child, 0);
        const auto pictures = [&] {
            std::error_code error;
            return fs::exists(Out(), error) && UlvoTest::NamesIn(Out()).size() >= 4;
        };
        EXPECT_TRUE(UlvoTest::HoldsWithin(std::chrono::seconds(60 * UlvoTest::DeadlineFactor), pictures))
            << ReadBytes(m_Files.Root() / "stderr.txt");
        EXPECT_TRUE(Catches(child, signal)) << ::strsignal(signal);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        for (const std::string& name : UlvoTest::NamesIn(Out()))
        {
            EXPECT_EQ(".png", fs::path(name).extension().string()) << name;
            EXPECT_NE('.', name.front()) << name;
        }
    }
}

// Windows whose names give one file name would write over each other's pictures: such a run is
// refused, and the message names them; a name that starts with "." gives no hidden file.
TEST_F(RenderCommandRun, WindowsWhoseNamesGiveOneFileAreRefusedAndNoNameHidesItsFiles)
{
    // The sample's windows renamed (in the configuration and in the filters that name them), its
    // images read from the staged sample's folder.
    const auto renamed = [&](const std::string& file, const std::string& difference, const std::string& effects) {
        return Copy(L"ImageEffects.xml", file,
                    {{"<Name value=\"Difference\" />", "<Name value=\"" + difference + "\" />"},
                     {"<Name value=\"Effects\" />", "<Name value=\"" + effects + "\" />"},
                     {"<ResourceName value=\"Difference\" />", "<ResourceName value=\"" + difference + "\" />"},
                     {"<ResourceName value=\"Effects\" />", "<ResourceName value=\"" + effects + "\" />"},
                     {"\"effects.dds\"", "\"" + Staged(L"effects.dds") + "\""},
                     {"\"effects.tga\"", "\"" + Staged(L"effects.tga") + "\""}});
    };
    const struct
    {
        const char* what;
        std::string difference, effects;
        std::vector<std::string> windows;
        int status;
        std::string message;
        std::vector<std::string> files;
    } cases[] = {
        {"a/b beside a_b", "a/b", "a_b", {}, ExitRefused, "The render windows \"a/b\" and \"a_b\" would write their pictures into the same files (a_b-<frame>.png): "
                                                          "rename one of them, or choose one with --windows.",
         {}},
        {"one of them chosen", "a/b", "a_b", {"--windows", "a/b"}, ExitSuccess, "", {"a_b-0.png"}},
        {".a beside _a", ".a", "_a", {}, ExitRefused, "The render windows \".a\" and \"_a\" would write", {}},
        {"one name twice", "Twice", "Twice", {}, ExitRefused, "\"Twice\"", {}},
        {"a name that starts with a dot", ".hidden", "Effects", {}, ExitSuccess, "", {"Effects-0.png", "_hidden-0.png"}},
    };
    int file = 0;
    for (const auto& c : cases)
    {
        fs::remove_all(Out());
        std::vector<std::string> arguments = {renamed("Renamed" + std::to_string(file++) + ".xml", c.difference, c.effects)};
        arguments.insert(arguments.end(), c.windows.begin(), c.windows.end());
        const Outcome outcome = Render(arguments);
        EXPECT_EQ(c.status, outcome.status) << c.what << ":\n"
                                            << outcome.err;
        EXPECT_NE(std::string::npos, outcome.err.find(c.message)) << c.what << ":\n"
                                                                  << outcome.err;
        if (c.status == ExitRefused)
        {
            EXPECT_FALSE(fs::exists(Out())) << c.what;
        }
        else
        {
            EXPECT_EQ(c.files, Written()) << c.what;
        }
    }
}

// A setting goes through the filter's pane before the run, by the filter's title or its id: its
// widget's callback runs as an edit's does, and what it does to the graph counts.
TEST_F(RenderCommandRun, SettingsGoThroughTheFiltersPanesBeforeTheRun)
{
    const std::string deferred = Staged(L"DeferredShading.xml");
    const auto picture = [&](const std::vector<std::string>& settings) {
        fs::remove_all(Out());
        std::vector<std::string> arguments = {deferred, "--windows", "Deferred"};
        for (const std::string& setting : settings)
            arguments.insert(arguments.end(), {"--set", setting});
        const Outcome outcome = Render(arguments);
        EXPECT_EQ(ExitSuccess, outcome.status) << outcome.err;
        return ReadBytes(Out() / "Deferred-0.png");
    };
    const std::string shipped = picture({});
    const std::string bypassed = picture({"OpenGL.SSAO.Bypass=1"});
    EXPECT_NE(shipped, bypassed);
    EXPECT_EQ(bypassed, picture({"2.Bypass=1"})) << "the id names the same filter";
    EXPECT_EQ(shipped, picture({"2.Bypass=1", "OpenGL.SSAO.Bypass=0"})) << "the settings go in order";
    EXPECT_NE(shipped, picture({"OpenGL.SSAO.Max occlusion distance=1"}));
    // A camera moved by a vector of three parts.
    EXPECT_NE(shipped, picture({"21.Output Value=-4,10,30"}));

    // Fewer additional ports: the filter makes its ports anew, as it does for its pane's widget,
    // and the edges to the log filters go with the old ones.
    const std::vector<std::string> tutorials = {Staged(L"TutorialsBlueprint.xml"), "--configuration",
                                                Staged(L"Configurations/TutorialsConfiguration.xml"), "--set",
                                                "Tutorial.DynamicPortChange.Number of Additional Ports=2"};
    const Outcome fewer = Render(tutorials);
    EXPECT_EQ(ExitRunError, fewer.status);
    const std::string row = "Error: Float.Log: Port \"In\" requires a connection to run.\n";
    size_t rows = 0;
    for (size_t at = fewer.err.find(row); at != std::string::npos; at = fewer.err.find(row, at + 1))
        ++rows;
    EXPECT_EQ(3u, rows) << fewer.err;
    std::vector<std::string> allowed = tutorials;
    allowed.push_back("--allow-partial");
    const Outcome partial = Render(allowed);
    EXPECT_EQ(ExitSuccess, partial.status) << partial.err;
    EXPECT_EQ(std::vector<std::string>(), NumberLines(partial.err)) << "the log filters lost their inputs";
    const Outcome shippedTutorials = Render({tutorials[0], tutorials[1], tutorials[2]});
    EXPECT_EQ(ExitSuccess, shippedTutorials.status) << shippedTutorials.err;
    EXPECT_EQ(3u, NumberLines(shippedTutorials.err).size()) << shippedTutorials.err;
}
// The perspective-study samples draw their stimuli once the "Picking" pane's "Start" is pressed;
// the started state is not saved, so without --press every window stays black.
TEST_F(RenderCommandRun, PressingStartMakesEachPerspectiveStudySampleDrawItsStimuli)
{
    const std::string configuration = Staged(L"Configurations/PerspectiveStudyConfiguration.xml");
    for (const wchar_t* sample : {L"PerspectiveStudyRegularBlueprint.xml", L"PerspectiveStudyInverseBlueprint.xml",
                                  L"PerspectiveStudyInceptionBlueprint.xml"})
    {
        SCOPED_TRACE(Ulvo::Platform::EncodeUtf8(sample));
        // The pixels that are not black, over every window's picture.
        const auto drawn = [&](const std::vector<std::string>& presses) {
            fs::remove_all(Out());
            std::vector<std::string> arguments = {Staged(sample), "--configuration", configuration};
            for (const std::string& press : presses)
                arguments.insert(arguments.end(), {"--press", press});
            const Outcome outcome = Render(arguments);
            EXPECT_EQ(ExitSuccess, outcome.status) << outcome.err;
            EXPECT_FALSE(Written().empty());
            size_t pixels = 0;
            for (const std::string& name : Written())
            {
                const Decoded picture = DecodePng(Out() / name);
                for (int y = 0; y < picture.height; ++y)
                    for (int x = 0; x < picture.width; ++x)
                        pixels += picture.At(x, y) != 0 ? 1 : 0;
            }
            return pixels;
        };
        EXPECT_EQ(0u, drawn({}));
        EXPECT_GT(drawn({"Picking.Start"}), 0u);
    }
}

// A blueprint whose configuration is a file of its own, given alone: its filters name what the
// configuration lacks. The refusal names the command's ways out, the rows before it, which all
// follow from the missing configuration, are only counted (--verbose shows them), and the same
// blueprint with its configuration runs.
TEST_F(RenderCommandRun, ATwoFileBlueprintGivenAloneIsRefusedNamingConfiguration)
{
    const std::string blueprint = Staged(L"TutorialsBlueprint.xml");
    const Outcome alone = Render({blueprint});
    EXPECT_EQ(ExitRefused, alone.status);
    EXPECT_NE(std::string::npos, alone.err.find("Give its configuration with --configuration FILE, or run it without "
                                                "them with --allow-partial."))
        << alone.err;
    EXPECT_NE(std::string::npos, alone.err.find("A blueprint that loads only in part runs only with --allow-partial."));
    EXPECT_EQ(std::string::npos, alone.err.find("Configuration pane")) << alone.err;
    EXPECT_EQ(std::string::npos, alone.err.find("Error List")) << alone.err;
    const auto rows = [](const std::string& err) {
        size_t count = 0;
        std::istringstream lines(err);
        for (std::string line; std::getline(lines, line);)
            count += line.rfind("Error: ", 0) == 0 || line.rfind("Warning: ", 0) == 0 ? 1 : 0;
        return count;
    };
    // The rows follow from the configuration it lacks: they are counted, and --verbose shows them.
    const Outcome verbose = Render({blueprint, "--verbose"});
    EXPECT_EQ(ExitRefused, verbose.status);
    EXPECT_EQ(0u, rows(alone.err)) << alone.err;
    EXPECT_NE(std::string::npos, alone.err.find("rows that follow from what the configuration lacks: --verbose shows them.")) << alone.err;
    EXPECT_GT(rows(verbose.err), 10u) << verbose.err;
    EXPECT_NE(std::string::npos, verbose.err.find("Give its configuration with --configuration FILE"));

    const Outcome paired =
        Render({blueprint, "--configuration", Staged(L"Configurations/TutorialsConfiguration.xml")});
    EXPECT_EQ(ExitSuccess, paired.status) << paired.err;
}
// The graph's files are taken from its blueprint's folder: a copy of the sample with its images in a
// folder of its own renders as the shipped one, wherever the run starts, and the current folder
// stays as it was.
TEST_F(RenderCommandRun, ABlueprintsFilesAreTakenFromItsFolderAndTheCurrentFolderStays)
{
    const fs::path folder = m_Files.Root() / "copy";
    fs::create_directories(folder);
    for (const wchar_t* name : {L"ImageEffects.xml", L"effects.dds", L"effects.tga"})
        fs::copy_file(Staged(name), folder / Ulvo::Platform::PathFromWide(name));
    const fs::path current = fs::current_path();
    const fs::path shipped = m_Files.Root() / "shipped";
    const fs::path copied = m_Files.Root() / "copied";
    const Outcome fromStage = Render({Staged(L"ImageEffects.xml"), "--output", shipped.string()});
    ASSERT_EQ(ExitSuccess, fromStage.status) << fromStage.err;
    const Outcome fromCopy = Render({(folder / "ImageEffects.xml").string(), "--output", copied.string()});
    ASSERT_EQ(ExitSuccess, fromCopy.status) << fromCopy.err;
    EXPECT_EQ(current, fs::current_path());
    for (const char* picture : {"Effects-0.png", "Difference-0.png"})
        EXPECT_EQ(ReadBytes(shipped / picture), ReadBytes(copied / picture)) << picture;
}

// Each platform choice makes the contexts where it says, the summary names the renderer it used,
// and the pictures are the same bytes on both platforms (Mesa's software renderer on each here).
TEST_F(RenderCommandRun, EachGLPlatformRendersTheSameBytesAndTheSummaryNamesTheRenderer)
{
    const struct
    {
        const char* choice;
        std::string platform;
    } cases[] = {
        {"device", "device platform, device 0 (software)"},
        {"surfaceless", "surfaceless platform"},
        {"auto", "device platform, device 0 (software)"},
    };
    std::string first;
    for (const auto& c : cases)
    {
        const fs::path out = m_Files.Root() / c.choice;
        const Outcome outcome = Render({Staged(L"ImageEffects.xml"), "--gl-platform", c.choice, "--output", out.string()});
        ASSERT_EQ(ExitSuccess, outcome.status) << c.choice << ": " << outcome.err;
        const size_t summary = outcome.out.find("\nOpenGL: llvmpipe");
        EXPECT_NE(std::string::npos, summary) << c.choice << ": " << outcome.out;
        EXPECT_NE(std::string::npos, outcome.out.find(" Mesa ", summary)) << outcome.out;
        EXPECT_NE(std::string::npos, outcome.out.find(" (EGL: " + c.platform + ").\n", summary)) << outcome.out;
        const std::string bytes = ReadBytes(out / "Effects-0.png");
        ASSERT_FALSE(bytes.empty()) << c.choice;
        if (first.empty())
            first = bytes;
        EXPECT_TRUE(first == bytes) << c.choice;
    }
}

// A context that no platform can make (OpenGL 9.9) is refused before anything runs, naming each
// platform tried and why it failed.
TEST_F(RenderCommandRun, AContextThatNoPlatformCanMakeIsRefusedNamingEachPlatformTried)
{
    const std::string tooNew = Copy(L"ImageEffects.xml", "TooNew.xml",
                                    {{"<MajorVersion value=\"-1\" />\n                <MinoVersion value=\"-1\" />",
                                      "<MajorVersion value=\"9\" />\n                <MinoVersion value=\"9\" />"}});
    const struct
    {
        const char* choice;
        std::vector<std::string> platforms;
    } cases[] = {
        {"auto", {"device platform, device 0 (software)", "surfaceless platform"}},
        {"surfaceless", {"surfaceless platform"}},
    };
    for (const auto& c : cases)
    {
        fs::remove_all(Out());
        const Outcome outcome = Render({tooNew, "--gl-platform", c.choice});
        EXPECT_EQ(ExitRefused, outcome.status) << c.choice << ":\n"
                                               << outcome.err;
        std::string named = "No EGL platform could make the OpenGL context ";
        const size_t at = outcome.err.find(named);
        ASSERT_NE(std::string::npos, at) << c.choice << ":\n"
                                         << outcome.err;
        for (const std::string& platform : c.platforms)
            EXPECT_NE(std::string::npos, outcome.err.find("\n  " + platform + ": OpenGL 9.9 compatibility profile cannot be made (", at))
                << c.choice << ":\n"
                << outcome.err;
        if (c.platforms.size() == 1)
        {
            EXPECT_EQ(std::string::npos, outcome.err.find("device platform", at)) << outcome.err;
        }
        EXPECT_FALSE(fs::exists(Out())) << c.choice << ": nothing ran";
    }
}

// --size renders every window at that size in place of its own; what the windows show scales with
// it: "Effects" still has full green everywhere.
TEST_F(RenderCommandRun, SizeRendersEveryWindowAtThatSize)
{
    const Outcome outcome = Render({Staged(L"ImageEffects.xml"), "--size", "40,24"});
    ASSERT_EQ(ExitSuccess, outcome.status) << outcome.err;
    for (const char* name : {"Effects-0.png", "Difference-0.png"})
    {
        const Decoded picture = DecodePng(Out() / name);
        EXPECT_EQ(40, picture.width) << name;
        EXPECT_EQ(24, picture.height) << name;
    }
    const Decoded effects = DecodePng(Out() / "Effects-0.png");
    for (int y = 0; y < effects.height; ++y)
        for (int x = 0; x < effects.width; ++x)
            ASSERT_EQ(0xFFu, (effects.At(x, y) >> 8) & 0xFF) << x << ", " << y;
}

// --timings writes a row per frame: its number, its time on the run's clock, and the times measured
// around it; a file that cannot be written fails the run with the system's reason.
TEST_F(RenderCommandRun, TimingsGiveARowPerFrameWithItsClockAndItsTimes)
{
    const fs::path timings = m_Files.Root() / "times.csv";
    const Outcome outcome =
        Render({Staged(L"DeferredShading.xml"), "--frames", "4", "--every", "2", "--time-step", "0.25", "--timings", timings.string()});
    ASSERT_EQ(ExitSuccess, outcome.status) << outcome.err;
    std::istringstream csv(ReadBytes(timings));
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    EXPECT_EQ("frame,clock_s,wall_ms,cpu_ms,gpu_ms,read_ms,write_ms", line);
    for (int frame = 0; frame < 4; ++frame)
    {
        ASSERT_TRUE(std::getline(csv, line)) << frame;
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, ',');)
            fields.push_back(field);
        ASSERT_EQ(7u, fields.size()) << line;
        EXPECT_EQ(std::to_string(frame), fields[0]);
        EXPECT_DOUBLE_EQ(0.25 * frame, std::stod(fields[1])) << line;
        for (size_t measured = 2; measured <= 4; ++measured)
            EXPECT_GT(std::stod(fields[measured]), 0.0) << line;
        // Only the kept frames read and write pictures.
        if (frame % 2 == 0)
        {
            EXPECT_GT(std::stod(fields[5]), 0.0) << line;
            EXPECT_GT(std::stod(fields[6]), 0.0) << line;
        }
        else
        {
            EXPECT_EQ(0.0, std::stod(fields[5])) << line;
            EXPECT_EQ(0.0, std::stod(fields[6])) << line;
        }
    }
    EXPECT_FALSE(std::getline(csv, line)) << line;
    // The summary splits the start-up's CPU time into its parts.
    EXPECT_NE(std::string::npos, outcome.out.find("\nStart-up (CPU time): plug-ins ")) << outcome.out;
    EXPECT_NE(std::string::npos, outcome.out.find(" ms, configuration ")) << outcome.out;
    EXPECT_NE(std::string::npos, outcome.out.find(" ms, load ")) << outcome.out;

    const std::string nowhere = (m_Files.Root() / "missing" / "times.csv").string();
    const Outcome failed = Render({Staged(L"ImageEffects.xml"), "--timings", nowhere});
    EXPECT_EQ(ExitRunError, failed.status) << failed.err;
    EXPECT_NE(std::string::npos, failed.err.find("Could not write " + nowhere + ": No such file or directory")) << failed.err;
}
} // namespace
