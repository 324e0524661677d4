// The staged program links no toolkit: neither wxWidgets nor GTK is among the libraries it loads.
#include "RenderTestSupport.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
using namespace RenderTest;

TEST(RenderProgramLibraries, NoToolkitLibraryIsLoaded)
{
    UlvoTest::TestFiles files("ulvo render libraries");
    const Outcome listed = RunProgram({"ldd", StagedProgram()}, files.Root());
    ASSERT_EQ(0, listed.status) << listed.err;
    // The program's own libraries are there: the list is the program's.
    EXPECT_NE(std::string::npos, listed.out.find("Platform.so")) << listed.out;
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);)
        for (const char* toolkit : {"libwx_", "libgtk-", "libgdk-"})
            EXPECT_EQ(std::string::npos, line.find(toolkit)) << line;
}
} // namespace
