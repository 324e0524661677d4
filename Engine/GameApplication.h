// The engine's application base: what a program built on the engine provides to it.
#pragma once

#include "Engine/CoreDesc.h"

#include <string>

namespace Ulvo
{
class LoggerInterface;

class GameApplication
{
public:
    virtual ~GameApplication() {}
    // Starts the core and runs the program; the result is the process exit code.
    virtual int Run(const ApplicationDesc& description) = 0;
    // Throws std::runtime_error "Logger not available" while the program has none.
    virtual LoggerInterface* GetLogger() = 0;
    // Kept so that derived programs share one table layout; nothing overrides or calls it.
    virtual void Reserved() {}

protected:
    std::wstring m_sApplicationName;
};
} // namespace Ulvo
