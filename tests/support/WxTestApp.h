// Test helper: the editor's application object started under the X server (the toolkit helpers
// are in WxToolkit.h).
#pragma once

#include "Editor/Editor.h"
#include "support/WxToolkit.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdlib>
#include <string>

namespace UlvoTest
{
// The editor's application object with the steps of its start-up that tests drive.
class TestEditor : public UlvoEditor::Editor
{
public:
    using UlvoEditor::Editor::Prepare;
};

// Starts the toolkit once for the test program with a TestEditor as its application;
// a test gets it from Editor(). Without an engine root no plug-in or module is found.
// Each test file registers one, and a program holds many files: an environment starts the
// toolkit only when tests of its own file run, and files that run together must want the same
// engine root (ctest runs one suite per process, so only a run of the whole program mixes them).
class WxEnvironment : public ::testing::Environment
{
public:
    explicit WxEnvironment(std::wstring engineRoot = std::wstring(), const char* file = __builtin_FILE())
        : m_sEngineRoot(std::move(engineRoot)), m_sFile(file)
    {
    }

    void SetUp() override
    {
        if (!RunsATestOf(m_sFile))
            return;
        if (ms_pEditor)
        {
            ASSERT_EQ(ms_sStartedRoot, m_sEngineRoot)
                << m_sFile << " needs the toolkit started with another engine root than " << ms_sStartedBy
                << ": run its suites apart (--gtest_filter)";
            return;
        }
        Start();
    }
    void TearDown() override
    {
        if (m_bStarted)
            wxEntryCleanup();
    }

    // Starts the toolkit whatever runs (programs without tests: benchmarks, fuzz drivers).
    void Start()
    {
        // Toolkit settings (the file dialog keeps some) stay in memory: tests write no user settings.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        ms_pEditor = new TestEditor();
        Ulvo::ApplicationDesc description;
        description.m_sApplicationName = L"SampleApp01";
        if (!m_sEngineRoot.empty())
        {
            description.m_sEngineRootDirectory = m_sEngineRoot;
            description.m_sWorkingDirectory = L"./";
        }
        description.m_InitCallback = [](Ulvo::GameApplication&, Ulvo::Core&) { return true; };
        ms_pEditor->Prepare(description);
        wxApp::SetInstance(ms_pEditor);
        UlvoEditor::ChooseX11Backend();
        int argc = 0;
        char* argv[] = {nullptr};
        m_bStarted = true;
        ms_sStartedRoot = m_sEngineRoot;
        ms_sStartedBy = m_sFile;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxInitAllImageHandlers();
    }
    static TestEditor* ms_pEditor;

private:
    std::wstring m_sEngineRoot;
    std::string m_sFile;
    bool m_bStarted = false;
    static inline std::wstring ms_sStartedRoot;
    static inline std::string ms_sStartedBy;
};
inline TestEditor* WxEnvironment::ms_pEditor = nullptr;

inline TestEditor& Editor()
{
    return *WxEnvironment::ms_pEditor;
}

} // namespace UlvoTest
