// Test helper: the toolkit started under the X server with an application object that holds the
// engine core the tests use (the toolkit helpers are in WxToolkit.h). The editor's tests start the
// editor's own application object (WxTestApp.h); the graph editor's tests start a smaller one of
// their own, since the graph editor does not link the editor.
#pragma once

#include "Editor/src_win/NativeToolkit.h"
#include "Engine/CoreDesc.h"
#include "Singleton/Core.h"
#include "support/WxToolkit.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace UlvoTest
{
// What the started application object holds, for helpers that serve any of them.
class StartedApplication
{
public:
    // The core of the application object the toolkit was started with.
    static Ulvo::Core& Core()
    {
        if (!ms_pCore)
            throw std::logic_error("the toolkit was not started by a test environment");
        return *ms_pCore;
    }

protected:
    static inline Ulvo::Core* ms_pCore = nullptr;
    static inline std::wstring ms_sStartedRoot;
    static inline std::string ms_sStartedBy;
};

// Starts the toolkit once for the test program with a new Application (a wxApp with
// Prepare(const Ulvo::ApplicationDesc&) and GetCore()) as its application object. Without an
// engine root no plug-in or module is found. Each test file registers one, and a program holds
// many files: an environment starts the toolkit only when tests of its own file run, and files
// that run together must want the same engine root (ctest runs one suite per process, so only a
// run of the whole program mixes them).
template <typename Application>
class WxEnvironmentOf : public ::testing::Environment, private StartedApplication
{
public:
    explicit WxEnvironmentOf(std::wstring engineRoot = std::wstring(), const char* file = __builtin_FILE())
        : m_sEngineRoot(std::move(engineRoot)), m_sFile(file)
    {
    }

    void SetUp() override
    {
        if (!RunsATestOf(m_sFile))
            return;
        if (ms_pApplication)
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
        ms_pApplication = new Application();
        Ulvo::ApplicationDesc description;
        description.m_sApplicationName = L"SampleApp01";
        if (!m_sEngineRoot.empty())
        {
            description.m_sEngineRootDirectory = m_sEngineRoot;
            description.m_sWorkingDirectory = L"./";
        }
        description.m_InitCallback = [](Ulvo::GameApplication&, Ulvo::Core&) { return true; };
        ms_pApplication->Prepare(description);
        ms_pCore = &ms_pApplication->GetCore();
        wxApp::SetInstance(ms_pApplication);
        UlvoEditor::ChooseX11Backend();
        int argc = 0;
        char* argv[] = {nullptr};
        m_bStarted = true;
        ms_sStartedRoot = m_sEngineRoot;
        ms_sStartedBy = m_sFile;
        ASSERT_TRUE(wxEntryStart(argc, argv));
        wxInitAllImageHandlers();
    }
    static inline Application* ms_pApplication = nullptr;

private:
    std::wstring m_sEngineRoot;
    std::string m_sFile;
    bool m_bStarted = false;
};
} // namespace UlvoTest
