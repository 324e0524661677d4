// The record of calls that the test plug-ins make, shared with the test programs.
#pragma once

#include <string>
#include <vector>

#define ULVO_TEST_RECORDER_API __attribute__((visibility("default")))

namespace UlvoTest
{
ULVO_TEST_RECORDER_API void RecordCall(const std::string& call);
ULVO_TEST_RECORDER_API std::vector<std::string> GetRecordedCalls();
ULVO_TEST_RECORDER_API void ClearRecordedCalls();
} // namespace UlvoTest
