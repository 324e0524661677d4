// Class names and initial values of the stub render-device library, shared with the tests.
#pragma once

namespace UlvoTest
{
inline const char* const g_sStubContextClass = "UlvoTest::StubLibraryContext";
inline const char* const g_sStubHandlerClass = "UlvoTest::StubLibraryHandler";
// The options' "iSamples" and the handler's "iColour" before anything is read over them.
inline const int g_iStubDefaultSamples = 4;
inline const int g_iStubDefaultColour = 1;
} // namespace UlvoTest
