// Where the model, the connection checks, the shader compiler and the GL checks report to.
#pragma once

#include <string>

namespace Ulvo
{
// Callers hold a possibly null pointer and never own it; messages pass unchanged.
class LoggerInterface
{
public:
    virtual ~LoggerInterface() {}
    virtual void LogWarning(const std::string& /*message*/) {}
    virtual void LogWarningAt(const std::string& /*file*/, int /*line*/, const std::string& /*message*/) {}
    virtual void LogError(const std::string& /*message*/) {}
    virtual void LogErrorAt(const std::string& /*file*/, int /*line*/, const std::string& /*message*/) {}
    virtual void LogMessage(const std::string& /*message*/) {}
};
} // namespace Ulvo
