// The command-line run's arguments, file names, pictures as PNG and progress lines.
#include "Render/Pictures.h"
#include "Render/Progress.h"
#include "Render/RenderOptions.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{
using namespace UlvoRender;

// Tests of a command-line run without starting one: argument parsing, the choice of kept frames,
// picture file names, PNG encoding and writing, and the progress text. Parsed and Refusal both
// feed an argument list, without the program's name, to ParseRenderOptions; one gives the options
// back, the other the text of an OptionError. Gradient makes the pictures that are encoded,
// decoded again and written. The progress tests hand Progress invented points in time and a string
// stream, so the expected rates and times left are exact and depend on no real clock.
RenderOptions Parsed(const std::vector<std::string>& arguments)
{
    return ParseRenderOptions(arguments);
}

// The text of the refusal, or "" when the arguments were taken.
std::string Refusal(const std::vector<std::string>& arguments)
{
    try
    {
        // The options are dropped, as just the throw matters. An exception that is no OptionError
        // passes through and fails the test.
        ParseRenderOptions(arguments);
    }
    catch (const OptionError& error)
    {
        return error.what();
    }
    return "";
}

TEST(RenderOptions, EachOptionTakesItsValueInEitherFormAndTheDefaultsHoldOtherwise)
{
    // With the blueprint alone, each field checked below must hold its default.
    const RenderOptions defaults = Parsed({"graph.xml"});
    EXPECT_EQ("graph.xml", defaults.m_sBlueprint);
    EXPECT_EQ("", defaults.m_sConfiguration);
    EXPECT_EQ(1u, defaults.m_ulFrames);
    EXPECT_EQ(".", defaults.m_sOutput);
    EXPECT_EQ(1u, defaults.m_ulEvery);
    EXPECT_DOUBLE_EQ(1.0 / 60.0, defaults.m_dTimeStep);
    EXPECT_TRUE(defaults.m_Windows.empty());
    EXPECT_TRUE(defaults.m_MemberSteps.empty());
    EXPECT_FALSE(defaults.m_bAllowPartial);
    EXPECT_FALSE(defaults.m_bList);
    EXPECT_FALSE(defaults.m_bVerbose);
    EXPECT_FALSE(defaults.m_bHelp);
    // No size given is told apart from a given one: the field tests false instead of holding 0 by
    // 0.
    EXPECT_FALSE(defaults.m_Size);
    EXPECT_EQ(Ulvo::Platform::EGLPlatformChoice::Auto, defaults.m_GLPlatform);
    EXPECT_EQ("", defaults.m_sTimings);

    // The blueprint comes last, right after the flag --verbose, so a flag that took the next
    // argument as its value would lose it.
    const RenderOptions spaced =
        Parsed({"--configuration", "c.xml", "--frames", "30", "--output", "out dir", "--every", "3", "--time-step",
                "0.25", "--windows", "Effects,Difference", "--set", "Gamma.Gamma=2.2", "--press", "Picking.Start",
                "--set", "7.x=1", "--size", "640,360", "--gl-platform", "surfaceless", "--timings", "t.csv",
                "--allow-partial", "--list", "--verbose", "graph.xml"});
    // In "--set=Gamma.Gamma=2.2" the first "=" ends the option's name; the second belongs to the
    // value.
    const RenderOptions joined =
        Parsed({"graph.xml", "--configuration=c.xml", "--frames=30", "--output=out dir", "--every=3",
                "--time-step=0.25", "--windows=Effects,Difference", "--set=Gamma.Gamma=2.2", "--press=Picking.Start",
                "--set=7.x=1", "--size=640,360", "--gl-platform=surfaceless", "--timings=t.csv", "--allow-partial",
                "--list", "--verbose"});
    for (const RenderOptions* options : {&spaced, &joined})
    {
        EXPECT_EQ("graph.xml", options->m_sBlueprint);
        EXPECT_EQ("c.xml", options->m_sConfiguration);
        EXPECT_EQ(30u, options->m_ulFrames);
        EXPECT_EQ("out dir", options->m_sOutput);
        EXPECT_EQ(3u, options->m_ulEvery);
        EXPECT_DOUBLE_EQ(0.25, options->m_dTimeStep);
        EXPECT_EQ((std::vector<std::string>{"Effects", "Difference"}), options->m_Windows);
        // --set and --press go into one list, because their order relative to each other counts:
        // here set, press, set.
        EXPECT_EQ((std::vector<MemberStep>{{MemberStep::Set, "Gamma.Gamma=2.2"},
                                           {MemberStep::Press, "Picking.Start"},
                                           {MemberStep::Set, "7.x=1"}}),
                  options->m_MemberSteps)
            << "in the order given";
        // Stops the test here when the size is missing, since the next lines dereference it.
        ASSERT_TRUE(options->m_Size);
        EXPECT_EQ(640, (*options->m_Size)[0]);
        EXPECT_EQ(360, (*options->m_Size)[1]);
        EXPECT_EQ(Ulvo::Platform::EGLPlatformChoice::Surfaceless, options->m_GLPlatform);
        EXPECT_EQ("t.csv", options->m_sTimings);
        EXPECT_TRUE(options->m_bAllowPartial);
        EXPECT_TRUE(options->m_bList);
        EXPECT_TRUE(options->m_bVerbose);
    }
    // After "--" a name that starts with "-" is the blueprint; "-" alone is a name, not an option.
    EXPECT_EQ("-odd.xml", Parsed({"--", "-odd.xml"}).m_sBlueprint);
    EXPECT_EQ("-", Parsed({"-", "--frames", "2"}).m_sBlueprint);
    EXPECT_EQ(Ulvo::Platform::EGLPlatformChoice::Device, Parsed({"g.xml", "--gl-platform", "device"}).m_GLPlatform);
    // An option given twice is no error; the later value holds, so device followed by auto ends as
    // Auto.
    EXPECT_EQ(Ulvo::Platform::EGLPlatformChoice::Auto,
              Parsed({"g.xml", "--gl-platform", "device", "--gl-platform", "auto"}).m_GLPlatform);
    // Asking for help lifts the need for a blueprint; without --help, a list that names none is
    // refused.
    EXPECT_TRUE(Parsed({"--help"}).m_bHelp);
    EXPECT_TRUE(Parsed({"-h", "graph.xml"}).m_bHelp);
}

// Each case is compared with the whole message, so a reworded refusal in the parser needs its row
// here changed too.
TEST(RenderOptions, MalformedArgumentsAreRefusedWithWhatIsWrong)
{
    const struct
    {
        // The numeric rows sit at the edges: 0 and 1000000001 lie one step outside the range of
        // --frames, 16385 one above the largest side of --size. The 23-digit number overflows 64
        // bits and "1e999" overflows a double; both must be refused, not clamped. " 3", "+3" and
        // "3x" show that the whole text must be digits.
        std::vector<std::string> arguments;
        std::string refusal;
    } cases[] = {
        {{}, "No blueprint file was given."},
        {{"--frames", "3"}, "No blueprint file was given."},
        {{"a.xml", "b.xml"}, "One blueprint file at a time: \"a.xml\" and \"b.xml\" were given."},
        {{"a.xml", "--frame", "3"}, "Unknown option \"--frame\"."},
        {{"a.xml", "--frames"}, "--frames needs a value."},
        {{"a.xml", "--frames", "0"}, "--frames takes a whole number from 1 to 1000000000, not \"0\"."},
        {{"a.xml", "--frames", "-3"}, "--frames takes a whole number from 1 to 1000000000, not \"-3\"."},
        {{"a.xml", "--frames", "3x"}, "--frames takes a whole number from 1 to 1000000000, not \"3x\"."},
        {{"a.xml", "--frames", " 3"}, "--frames takes a whole number from 1 to 1000000000, not \" 3\"."},
        {{"a.xml", "--frames", "+3"}, "--frames takes a whole number from 1 to 1000000000, not \"+3\"."},
        {{"a.xml", "--frames", "1000000001"},
         "--frames takes a whole number from 1 to 1000000000, not \"1000000001\"."},
        {{"a.xml", "--frames", "99999999999999999999999"},
         "--frames takes a whole number from 1 to 1000000000, not \"99999999999999999999999\"."},
        {{"a.xml", "--every=0"}, "--every takes a whole number from 1 to 1000000000, not \"0\"."},
        {{"a.xml", "--time-step", "0"}, "--time-step takes a number of seconds above 0, not \"0\"."},
        {{"a.xml", "--time-step", "-0.1"}, "--time-step takes a number of seconds above 0, not \"-0.1\"."},
        {{"a.xml", "--time-step", "nan"}, "--time-step takes a number of seconds above 0, not \"nan\"."},
        {{"a.xml", "--time-step", "inf"}, "--time-step takes a number of seconds above 0, not \"inf\"."},
        {{"a.xml", "--time-step", "1e999"}, "--time-step takes a number of seconds above 0, not \"1e999\"."},
        {{"a.xml", "--time-step", "1/60"}, "--time-step takes a number of seconds above 0, not \"1/60\"."},
        {{"a.xml", "--windows", ""}, "--windows takes window names separated by commas, not \"\"."},
        {{"a.xml", "--windows", "A,,B"}, "--windows takes window names separated by commas, not \"A,,B\"."},
        {{"a.xml", "--windows", "A,"}, "--windows takes window names separated by commas, not \"A,\"."},
        {{"a.xml", "--output="}, "--output takes a file or folder name, not an empty one."},
        {{"a.xml", "--configuration", ""}, "--configuration takes a file or folder name, not an empty one."},
        {{"a.xml", "--set", "Gamma=2"},
         "--set takes \"<filter title or id>.<member>=<value>\", not \"Gamma=2\"."},
        {{"a.xml", "--set", "Gamma.Value"},
         "--set takes \"<filter title or id>.<member>=<value>\", not \"Gamma.Value\"."},
        {{"a.xml", "--press", "Start"}, "--press takes \"<filter title or id>.<action>\", not \"Start\"."},
        {{"a.xml", "--press"}, "--press needs a value."},
        {{"a.xml", "--size", "640"}, "--size takes a width and a height in pixels, each from 1 to 16384, as W,H, not \"640\"."},
        {{"a.xml", "--size", "640,0"}, "--size takes a width and a height in pixels, each from 1 to 16384, as W,H, not \"640,0\"."},
        {{"a.xml", "--size", "16385,8"}, "--size takes a width and a height in pixels, each from 1 to 16384, as W,H, not \"16385,8\"."},
        {{"a.xml", "--size", "8,-8"}, "--size takes a width and a height in pixels, each from 1 to 16384, as W,H, not \"8,-8\"."},
        {{"a.xml", "--size", "8,8,8"}, "--size takes a width and a height in pixels, each from 1 to 16384, as W,H, not \"8,8,8\"."},
        {{"a.xml", "--size", "8x8"}, "--size takes a width and a height in pixels, each from 1 to 16384, as W,H, not \"8x8\"."},
        {{"a.xml", "--gl-platform", "glx"}, "--gl-platform takes auto, device or surfaceless, not \"glx\"."},
        {{"a.xml", "--gl-platform", "Device"}, "--gl-platform takes auto, device or surfaceless, not \"Device\"."},
        {{"a.xml", "--timings="}, "--timings takes a file or folder name, not an empty one."},
    };
    for (const auto& c : cases)
    {
        // Brackets around each argument make an empty one or a leading space visible in a failure,
        // as in " [a.xml] [--frames] [ 3]".
        std::string arguments;
        for (const std::string& argument : c.arguments)
            arguments += " [" + argument + "]";
        // Arguments that are wrongly taken give "", which equals none of the expected texts, so
        // they fail here as well.
        EXPECT_EQ(c.refusal, Refusal(c.arguments)) << arguments;
    }
}

TEST(RenderOptions, TheHelpNamesEveryOptionAndGivesAnExample)
{
    const std::string help = RenderHelpText("ResearchRender");
    // Position 0, not merely found: the help has to begin with the usage line, under the program
    // name passed in.
    EXPECT_EQ(0u, help.find("Usage: ResearchRender BLUEPRINT [options]"));
    // Each option is looked up with its placeholder, so renaming FILE or N in the help breaks this
    // too.
    for (const char* option : {"--configuration FILE", "--frames N", "--output DIR", "--every K", "--time-step S",
                               "--windows NAME,...", "--set \"FILTER.MEMBER=VALUE\"", "--press \"FILTER.ACTION\"",
                               "--list", "--verbose", "--size W,H", "--gl-platform P", "--timings FILE",
                               "--allow-partial", "--help"})
        EXPECT_NE(std::string::npos, help.find(option)) << option;
    EXPECT_NE(std::string::npos, help.find("Example:\n  ResearchRender "));
    EXPECT_NE(std::string::npos, help.find("Exit status: 0"));
}

TEST(RenderOptions, EveryKthFrameIsKeptTheFirstIncluded)
{
    RenderOptions options;
    // Set directly on the default options, without the parser.
    options.m_ulEvery = 3;
    std::vector<unsigned long> kept;
    for (unsigned long frame = 0; frame < 10; ++frame)
        if (IsKeptFrame(options, frame))
            kept.push_back(frame);
    // Frames count from 0, so a step of 3 keeps the multiples of 3. Frame 9 is here as a multiple,
    // not for being the last.
    EXPECT_EQ((std::vector<unsigned long>{0, 3, 6, 9}), kept);
}

TEST(RenderPictureFiles, NamesCarryTheWindowAndTheFrameWithAsManyDigitsAsTheLastFrame)
{
    const struct
    {
        std::string window;
        // The last frame's number, not the count of frames, sets the width: a last frame 9 gives
        // one digit, 10 gives two ("07"), 119 gives three ("030").
        unsigned long frame, last;
        // A slash and a leading dot each become "_", which keeps the name inside the output folder
        // and unhidden; other dots and spaces stay. So "../up" turns into "_._up": first dot
        // replaced, second kept, slash replaced.
        std::string name;
    } cases[] = {
        {"Effects", 0, 0, "Effects-0.png"},
        {"Effects", 7, 9, "Effects-7.png"},
        {"Effects", 7, 10, "Effects-07.png"},
        {"Deferred", 30, 119, "Deferred-030.png"},
        {"Deferred", 119, 119, "Deferred-119.png"},
        {"a/b", 1, 1, "a_b-1.png"},
        {"../up", 2, 2, "_._up-2.png"},
        {".hidden", 0, 0, "_hidden-0.png"},
        {"a.b.", 0, 0, "a.b.-0.png"},
        {"Two words", 0, 1000, "Two words-0000.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.name, PictureFileName(c.window, c.frame, c.last));
}

// A picture whose every pixel differs: x in red, y in green, both in blue.
Picture Gradient(int width, int height)
{
    Picture picture{width, height, {}};
    // Rows go in from the top, three bytes a pixel, so pixel (x, y) starts at 3 * (y * width + x).
    // At 19 by 7 the largest products are 18 * 7 = 126 and 6 * 11 = 66, within a byte; from x = 37
    // on (259) red would wrap.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.m_Rgb.insert(picture.m_Rgb.end(), {std::uint8_t(x * 7), std::uint8_t(y * 11), std::uint8_t(x ^ y)});
    return picture;
}

TEST(RenderPictureFiles, APngDecodesToThePictureRowsFromTheTopAndTheSamePictureGivesTheSameBytes)
{
    // Unequal sides, and rows of 57 bytes that are no multiple of 4, would expose swapped
    // dimensions or row padding.
    const Picture picture = Gradient(19, 7);
    const std::string png = EncodePng(picture);
    EXPECT_EQ(png, EncodePng(Gradient(19, 7)));
    int width = 0, height = 0, channels = 0;
    // The final 3 asks for RGB output, while channels receives the count stored in the file. The
    // check for 3 below therefore proves that the PNG itself has no alpha channel.
    stbi_uc* decoded = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(png.data()), int(png.size()), &width,
                                             &height, &channels, 3);
    ASSERT_NE(nullptr, decoded);
    EXPECT_EQ(19, width);
    EXPECT_EQ(7, height);
    EXPECT_EQ(3, channels);
    // Copied before the decoder's buffer is freed: 19 * 7 * 3 = 399 bytes.
    const std::vector<std::uint8_t> pixels(decoded, decoded + 19 * 7 * 3);
    stbi_image_free(decoded);
    EXPECT_EQ(picture.m_Rgb, pixels);

    // One byte short, 398 for a 19 by 7 picture: a buffer that doesn't match its dimensions must
    // throw, not be encoded.
    Picture wrong = picture;
    wrong.m_Rgb.pop_back();
    EXPECT_THROW(EncodePng(wrong), std::runtime_error);
}

TEST(RenderPictureFiles, AFileThatCannotBeWrittenIsReportedAndAnOldOneKeepsItsBytes)
{
    UlvoTest::TestFiles files("ulvo render pictures");
    files.Write("Kept-0.png", "old bytes");
    // A folder in the way of the file's name: the rename over it fails.
    std::filesystem::create_directories(files.Root() / "Taken-0.png" / "inside");
    // A file already under that name is replaced: afterwards it holds exactly the new picture's
    // encoding and nothing of "old bytes".
    WritePicture(files.Root() / "Kept-0.png", Gradient(4, 4));
    std::ifstream written(files.Root() / "Kept-0.png", std::ios::binary);
    EXPECT_EQ(EncodePng(Gradient(4, 4)), std::string(std::istreambuf_iterator<char>(written), {}));
    try
    {
        WritePicture(files.Root() / "Taken-0.png", Gradient(4, 4));
        // Reached only when no exception came; without it a silent success would pass the test.
        ADD_FAILURE() << "the write over a folder was taken";
    }
    catch (const std::runtime_error& error)
    {
        // The message carries the full path and the system's own text for the error.
        EXPECT_EQ("Could not write " + (files.Root() / "Taken-0.png").string() + ": Is a directory", error.what());
    }
}

TEST(RenderProgress, ATerminalGetsOneLineRedrawnInPlaceAndAFileOneLinePerTenthThenTheSummary)
{
    using Clock = Progress::Clock;
    const Clock::time_point start{};
    // Turns fractional seconds into the clock's ticks; the cast is needed because a floating-point
    // duration doesn't convert to whole ticks implicitly.
    const auto at = [&](double seconds) {
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };

    std::ostringstream terminal;
    Progress onTerminal(terminal, true, 4, start);
    // One frame each half second: after the first, 1 / 0.5 s = 2.0 frames/s, and the 3 frames to
    // go take 1.5 s.
    for (unsigned long done = 1; done <= 4; ++done)
        onTerminal.FramesDone(done, at(0.5 * double(done)));
    onTerminal.Finish(4, 8, "/out", std::chrono::milliseconds(250), at(2.0));
    // "\r" goes back to the line's start and "\033[K" clears what a longer earlier text left
    // behind. Only the last frame's line ends in a newline, so the summary starts on a line of its
    // own.
    EXPECT_EQ("\rFrame 1 of 4 (25%), 2.0 frames/s, 1.5 s left\033[K"
              "\rFrame 2 of 4 (50%), 2.0 frames/s, 1.0 s left\033[K"
              "\rFrame 3 of 4 (75%), 2.0 frames/s, 0.5 s left\033[K"
              "\rFrame 4 of 4 (100%), 2.0 frames/s\033[K\n"
              "Rendered 4 frames in 2.00 s (2.0 frames/s); wrote 8 pictures to /out (PNG writing 0.25 s).\n",
              terminal.str());

    // 25 frames: a line whenever the done count passes another tenth.
    std::ostringstream file;
    Progress inFile(file, false, 25, start);
    // A line is due when done * 10 / 25, rounded down, grows: at 3, 5, 8, 10, 13, 15, 18, 20, 23
    // and 25.
    for (unsigned long done = 1; done <= 25; ++done)
        inFile.FramesDone(done, at(0.1 * double(done)));
    inFile.Finish(25, 1, "/out", {}, at(2.5));
    std::vector<std::string> lines;
    std::istringstream text(file.str());
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    // Ten progress lines and the summary; asserted first because the lines are indexed below.
    ASSERT_EQ(11u, lines.size()) << file.str();
    EXPECT_EQ("Frame 3 of 25 (12%), 10.0 frames/s, 2.2 s left", lines[0]);
    EXPECT_EQ("Frame 5 of 25 (20%), 10.0 frames/s, 2.0 s left", lines[1]);
    EXPECT_EQ("Frame 25 of 25 (100%), 10.0 frames/s", lines[9]);
    EXPECT_EQ("Rendered 25 frames in 2.50 s (10.0 frames/s); wrote 1 picture to /out (PNG writing 0.00 s).", lines[10]);
    EXPECT_EQ(std::string::npos, file.str().find('\r'));
}

// The first frame builds the shaders: once a second frame is done, frames per second count the
// frames after it over the time since it ended, and the time left follows from that rate.
TEST(RenderProgress, FramesPerSecondLeaveTheFirstFrameOut)
{
    using Clock = Progress::Clock;
    const Clock::time_point start{};
    const auto at = [&](double seconds) {
        return start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    };
    std::ostringstream out;
    Progress progress(out, true, 5, start);
    // The first frame takes 2 s, each later one 0.25 s.
    for (unsigned long done = 1; done <= 5; ++done)
        progress.FramesDone(done, at(2.0 + 0.25 * double(done - 1)));
    progress.Finish(5, 5, "/out", {}, at(3.0));
    // After frame 1 the rate is 1 / 2 s = 0.5, with 4 / 0.5 = 8.0 s left. After frame 2 it is 1 /
    // 0.25 s = 4.0. The times left of 0.75 and 0.25 s are exact ties, printed as 0.8 and 0.2. The
    // summary gives 4 frames in 1 s, not 5 in 3 s.
    EXPECT_EQ("\rFrame 1 of 5 (20%), 0.5 frames/s, 8.0 s left\033[K"
              "\rFrame 2 of 5 (40%), 4.0 frames/s, 0.8 s left\033[K"
              "\rFrame 3 of 5 (60%), 4.0 frames/s, 0.5 s left\033[K"
              "\rFrame 4 of 5 (80%), 4.0 frames/s, 0.2 s left\033[K"
              "\rFrame 5 of 5 (100%), 4.0 frames/s\033[K\n"
              "Rendered 5 frames in 3.00 s (4.0 frames/s); wrote 5 pictures to /out (PNG writing 0.00 s).\n",
              out.str());
}

TEST(RenderProgress, TheSummaryCountsFramesAndPicturesInTheirNumber)
{
    const struct
    {
        unsigned long frames, pictures;
        // The text up to the noun; " to /out" must follow at once, so a wrong plural can't match.
        std::string counts;
    } cases[] = {
        {0, 0, "Rendered 0 frames in 1.00 s (0.0 frames/s); wrote 0 pictures"},
        {1, 1, "Rendered 1 frame in 1.00 s (1.0 frames/s); wrote 1 picture"},
        {1, 2, "Rendered 1 frame in 1.00 s (1.0 frames/s); wrote 2 pictures"},
        {2, 1, "Rendered 2 frames in 1.00 s (2.0 frames/s); wrote 1 picture"},
    };
    const Progress::Clock::time_point start{};
    for (const auto& c : cases)
    {
        std::ostringstream out;
        // No FramesDone comes before, so the rate is simply frames over the whole second. The
        // counts are those given to Finish, not the 3 planned.
        Progress(out, false, 3, start).Finish(c.frames, c.pictures, "/out", {}, start + std::chrono::seconds(1));
        EXPECT_EQ(c.counts + " to /out (PNG writing 0.00 s).\n", out.str());
    }
}
} // namespace
