// A virtual X server (Xvfb) started and ended by the program itself.
#include "Platform/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace Ulvo
{
namespace Platform
{
namespace
{
std::runtime_error StartFailure(const std::string& why)
{
    return std::runtime_error("The virtual X server (Xvfb) could not be started: " + why);
}

void EndServer(pid_t server)
{
    ::kill(server, SIGTERM);
    int status = 0;
    while (::waitpid(server, &status, 0) < 0 && errno == EINTR)
    {
    }
}

// In the child: the server's display number goes to the pipe's write end, everything it prints
// nowhere, and the server ends when the program that started it does.
[[noreturn]] void RunServer(const char* const* arguments, int failurePipe, pid_t parent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent)
        ::_exit(127);
    const int nothing = ::open("/dev/null", O_RDWR);
    if (nothing >= 0)
    {
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
    }
    ::execvp(arguments[0], const_cast<char* const*>(arguments));
    // Only reached when the program could not be run: the parent reads why.
    const int error = errno;
    ssize_t written = ::write(failurePipe, &error, sizeof error);
    (void)written;
    ::_exit(127);
}
} // namespace

VirtualDisplay::VirtualDisplay(std::chrono::milliseconds deadline, const std::string& program)
{
    int number[2] = {-1, -1};
    int failure[2] = {-1, -1};
    if (::pipe2(number, O_CLOEXEC) != 0 || ::pipe2(failure, O_CLOEXEC) != 0)
        throw StartFailure(std::strerror(errno));
    // The server must inherit the number pipe's write end; everything else closes on exec.
    ::fcntl(number[1], F_SETFD, 0);
    const std::string fd = std::to_string(number[1]);
    const char* const arguments[] = {program.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                                     "-nolisten", "tcp", nullptr};
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0)
        RunServer(arguments, failure[1], parent);
    const int forkError = errno;
    ::close(number[1]);
    ::close(failure[1]);
    const auto closeReadEnds = [&] {
        ::close(number[0]);
        ::close(failure[0]);
    };
    if (child < 0)
    {
        closeReadEnds();
        throw StartFailure(std::strerror(forkError));
    }
    m_Server = child;

    // The server writes its number and a line end once it accepts connections; an exec that
    // failed writes its error on the other pipe, and a server that gave up closes both.
    std::string text;
    const auto until = std::chrono::steady_clock::now() + deadline;
    std::string why;
    bool failureOpen = true;
    while (why.empty() && text.find('\n') == std::string::npos)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
        {
            why = "it did not answer within " + (deadline.count() % 1000 == 0
                                                     ? std::to_string(deadline.count() / 1000) + " s"
                                                     : std::to_string(deadline.count()) + " ms");
            break;
        }
        // The failure pipe closes without a word once the exec has succeeded; then it is not asked.
        pollfd ends[2] = {{number[0], POLLIN, 0}, {failureOpen ? failure[0] : -1, POLLIN, 0}};
        const int ready = ::poll(ends, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            why = std::strerror(errno);
        else if (ends[1].revents & (POLLIN | POLLHUP))
        {
            int error = 0;
            if (::read(failure[0], &error, sizeof error) == static_cast<ssize_t>(sizeof error))
                why = program + ": " + std::strerror(error);
            failureOpen = false;
        }
        else if (ends[0].revents & (POLLIN | POLLHUP))
        {
            char buffer[32];
            const ssize_t got = ::read(number[0], buffer, sizeof buffer);
            if (got > 0)
                text.append(buffer, static_cast<size_t>(got));
            else if (got == 0)
                why = "it ended before it accepted connections";
        }
    }
    closeReadEnds();
    if (!why.empty())
    {
        EndServer(m_Server);
        throw StartFailure(why);
    }
    m_sName = ":" + text.substr(0, text.find('\n'));
    ::setenv("DISPLAY", m_sName.c_str(), 1);
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_Server > 0)
        EndServer(m_Server);
}
} // namespace Platform
} // namespace Ulvo
