// Test helper: the editor's application object started under the X server (the toolkit helpers
// are in WxToolkit.h).
#pragma once

#include "Editor/Editor.h"
#include "support/WxTestEnvironment.h"

namespace UlvoTest
{
// The editor's application object with the steps of its start-up that tests drive. A failed
// toolkit assertion fails the running test; a test of the editor's own handling (the program's:
// logged, and the editor runs on) installs OnToolkitAssertion for its time.
class TestEditor : public UlvoEditor::Editor
{
public:
    TestEditor() { FailOnToolkitAsserts(); }
    using UlvoEditor::Editor::OnToolkitAssertion;
    using UlvoEditor::Editor::Prepare;
};

// Starts the toolkit once for the test program with a TestEditor as its application;
// a test gets it from Editor().
using WxEnvironment = WxEnvironmentOf<TestEditor>;

inline TestEditor& Editor()
{
    return *WxEnvironment::ms_pApplication;
}

} // namespace UlvoTest
