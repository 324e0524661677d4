// A virtual X server of the program's own: started on a free display that DISPLAY then names,
// ended with the object, and refused with the system's reason when it cannot start.
#include "Platform/VirtualDisplay.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{
// The environment's variables that a virtual display sets, put back when the object goes.
class SavedEnvironment
{
public:
    SavedEnvironment()
    {
        for (const char* name : kNames)
            if (const char* value = std::getenv(name))
                m_Values[name] = value;
    }
    ~SavedEnvironment()
    {
        for (const char* name : kNames)
        {
            const auto value = m_Values.find(name);
            if (value == m_Values.end())
                ::unsetenv(name);
            else
                ::setenv(name, value->second.c_str(), 1);
        }
    }
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;

private:
    static constexpr const char* kNames[] = {"DISPLAY", "LIBGL_ALWAYS_SOFTWARE", "GALLIUM_DRIVER"};
    std::map<std::string, std::string> m_Values;
};

// The server's socket, which it makes when it starts and removes when it ends.
std::filesystem::path SocketOf(const std::string& display)
{
    return "/tmp/.X11-unix/X" + display.substr(1);
}

std::string StartFailure(const std::string& program, std::chrono::milliseconds deadline)
{
    try
    {
        Ulvo::Platform::VirtualDisplay display(deadline, program);
        return "started as " + display.GetName();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
}

TEST(VirtualDisplay, StartsAServerThatDisplayNamesAndEndsItWithTheObject)
{
    const SavedEnvironment saved;
    std::string name;
    {
        Ulvo::Platform::VirtualDisplay display;
        name = display.GetName();
        ASSERT_EQ(':', name.at(0));
        EXPECT_EQ(name, std::getenv("DISPLAY"));
        EXPECT_STREQ("1", std::getenv("LIBGL_ALWAYS_SOFTWARE"));
        EXPECT_STREQ("llvmpipe", std::getenv("GALLIUM_DRIVER"));
        EXPECT_TRUE(std::filesystem::exists(SocketOf(name))) << "the server accepts connections";
    }
    // Ended and waited for: its socket is gone.
    EXPECT_FALSE(std::filesystem::exists(SocketOf(name)));
}

TEST(VirtualDisplay, AServerThatCannotStartIsRefusedWithWhy)
{
    const SavedEnvironment saved;
    UlvoTest::TestFiles files("ulvo virtual display");
    // One that never answers, and ignores what it is told.
    const std::filesystem::path silent = files.Root() / "silent-server";
    files.Write("silent-server", "#!/bin/sh\nexec sleep 60\n");
    ::chmod(silent.c_str(), 0755);

    EXPECT_EQ("The virtual X server (Xvfb) could not be started: no-such-x-server: No such file or directory",
              StartFailure("no-such-x-server", std::chrono::seconds(10)));
    EXPECT_EQ("The virtual X server (Xvfb) could not be started: it ended before it accepted connections",
              StartFailure("false", std::chrono::seconds(10)));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("The virtual X server (Xvfb) could not be started: it did not answer within 300 ms",
              StartFailure(silent.string(), std::chrono::milliseconds(300)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << "it was ended, not waited out";
    // Each one was ended and waited for: no child of this process is left.
    int status = 0;
    EXPECT_EQ(-1, ::waitpid(-1, &status, WNOHANG));
}
} // namespace
