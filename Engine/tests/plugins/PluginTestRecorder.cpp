// The record of calls that the test plug-ins make, shared with the test programs.
#include "Engine/tests/plugins/PluginTestRecorder.h"

namespace UlvoTest
{
namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}
} // namespace

void RecordCall(const std::string& call)
{
    Calls().push_back(call);
}

std::vector<std::string> GetRecordedCalls()
{
    return Calls();
}

void ClearRecordedCalls()
{
    Calls().clear();
}
} // namespace UlvoTest
