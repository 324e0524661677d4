// A virtual X server of the program's own, for a program that draws without a display.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace Ulvo
{
namespace Platform
{
// Starts Xvfb as scripts/start-xvfb.sh does: on the first free display number (the server
// tells which on a pipe), a 1280 x 1024 screen of 24 bits, no TCP. Then DISPLAY names it and
// OpenGL on it is Mesa's software renderer (LIBGL_ALWAYS_SOFTWARE, GALLIUM_DRIVER=llvmpipe), so
// it must start before anything opens the display. The server ends with the object, or with the
// process should that end first. Throws std::runtime_error, with the system's reason, when the
// server cannot be started or does not answer within the deadline.
class VirtualDisplay
{
public:
    explicit VirtualDisplay(std::chrono::milliseconds deadline = std::chrono::seconds(20),
                            const std::string& program = "Xvfb");
    // Ends the server and waits for it. Nothing may use the display afterwards.
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // The display's name, such as ":1".
    const std::string& GetName() const { return m_sName; }

private:
    pid_t m_Server = -1;
    std::string m_sName;
};
} // namespace Platform
} // namespace Ulvo
