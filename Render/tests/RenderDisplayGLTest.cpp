// DISPLAY makes no difference to the command: on this test's X server, a run with DISPLAY set ends
// as the same run without it, a graph that reads the pointer included, and writes the same bytes.
#include "RenderTestSupport.h"
#include "Render/RenderOptions.h"
#include "support/TestFiles.h"

#include "Platform/Utf8.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using namespace RenderTest;

TEST(RenderDisplay, ARunWithDisplayEndsAsWithoutItAndWritesTheSameBytes)
{
    ASSERT_NE(nullptr, std::getenv("DISPLAY"));
    UlvoTest::TestFiles files("ulvo render display");
    // The pointer's position: there is none to a run without a display.
    const std::string pointer = Ulvo::Platform::PathFromWide(
                                    files.Write("Pointer.xml", LoggedOutputGraph("Mouse.ScreenPos",
                                                                                 {{"PosX", "hOutX", "Ulvo::IntPort"},
                                                                                  {"PosY", "hOutY", "Ulvo::IntPort"}},
                                                                                 "PosX")))
                                    .string();
    const struct
    {
        const char* what;
        std::vector<std::string> arguments;
        int status;
    } cases[] = {
        {"the pointer", {pointer}, UlvoRender::ExitRunError},
        {"a sample", {Staged(L"ImageEffects.xml")}, UlvoRender::ExitSuccess},
    };
    for (const auto& c : cases)
    {
        Outcome outcomes[2];
        for (const bool withoutDisplay : {false, true})
        {
            const fs::path out = files.Root() / (withoutDisplay ? "without" : "with");
            std::vector<std::string> command = {StagedProgram()};
            command.insert(command.end(), c.arguments.begin(), c.arguments.end());
            command.insert(command.end(), {"--output", out.string()});
            outcomes[withoutDisplay] = RunProgram(command, files.Root(), withoutDisplay);
        }
        EXPECT_EQ(c.status, outcomes[0].status) << c.what << ":\n"
                                                << outcomes[0].err;
        EXPECT_EQ(outcomes[1].status, outcomes[0].status) << c.what;
        EXPECT_EQ(outcomes[1].err, outcomes[0].err) << c.what;
    }
    for (const char* name : {"Effects-0.png", "Difference-0.png"})
    {
        const std::string with = ReadBytes(files.Root() / "with" / name);
        EXPECT_FALSE(with.empty()) << name;
        EXPECT_TRUE(with == ReadBytes(files.Root() / "without" / name)) << name;
    }
}
} // namespace
