// Test helper: the toolkit started under the X server with an application object that holds the
// engine core the tests use (the toolkit helpers are in WxToolkit.h). The editor's tests start the
// editor's own application object (WxTestApp.h); the graph editor's tests start a smaller one of
// their own, since the graph editor does not link the editor.
#pragma once

#include "EditorKit/src_win/NativeToolkit.h"
#include "Engine/CoreDesc.h"
#include "Platform/Utf8.h"
#include "Singleton/Core.h"
#include "support/WxToolkit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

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
    // The engine root each test file's environment wants, in the order they were made.
    struct Wanted
    {
        std::string file;
        std::wstring engineRoot;
    };

    // Stops the program before anything starts when the tests chosen to run need the toolkit
    // started with more than one engine root: it starts once per process, and a test that ran
    // under the other root would fail for that alone.
    static void RefuseMixedEngineRoots()
    {
        std::map<std::wstring, std::set<std::string>> suitesByRoot;
        for (const Wanted& wanted : ms_Wanted)
            for (const std::string& suite : SuitesRunningFrom(wanted.file))
                suitesByRoot[wanted.engineRoot].insert(suite);
        if (suitesByRoot.size() < 2)
            return;
        std::string text = std::string(program_invocation_short_name) +
                           ": the tests chosen need the toolkit started with different engine roots, and it starts "
                           "once per process:\n";
        for (const auto& entry : suitesByRoot)
        {
            text += entry.first.empty() ? std::string("  no engine root:")
                                        : "  engine root \"" + Ulvo::Platform::EncodeUtf8(entry.first) + "\":";
            for (const std::string& suite : entry.second)
                text += " " + suite;
            text += "\n";
        }
        text += "Run one suite per process (--gtest_filter=<Suite>.*), as ctest does.\n";
        std::fputs(text.c_str(), stderr);
        std::exit(1);
    }

    static inline Ulvo::Core* ms_pCore = nullptr;
    static inline std::vector<Wanted> ms_Wanted;
};

// Starts the toolkit once for the test program with a new Application (a wxApp with
// Prepare(const Ulvo::ApplicationDesc&) and GetCore()) as its application object. Without an
// engine root no plug-in or module is found. Each test file registers one, and a program holds
// many files: an environment starts the toolkit only when tests of its own file run, and the
// files whose tests run must want the same engine root; otherwise the program stops at once and
// says so (ctest runs one suite per process, so only a run of the whole program mixes them).
template <typename Application>
class WxEnvironmentOf : public ::testing::Environment, private StartedApplication
{
public:
    explicit WxEnvironmentOf(std::wstring engineRoot = std::wstring(), const char* file = __builtin_FILE())
        : m_sEngineRoot(std::move(engineRoot)), m_sFile(file)
    {
        ms_Wanted.push_back({m_sFile, m_sEngineRoot});
    }

    void SetUp() override
    {
        if (!RunsATestOf(m_sFile) || ms_pApplication)
            return;
        RefuseMixedEngineRoots();
        Start();
    }
    void TearDown() override { m_Toolkit.CleanUp(); }

    // Starts the toolkit whatever runs (programs without tests: benchmarks, fuzz drivers).
    void Start()
    {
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
        ASSERT_TRUE(m_Toolkit.Start(ms_pApplication));
    }
    static inline Application* ms_pApplication = nullptr;

private:
    std::wstring m_sEngineRoot;
    std::string m_sFile;
    ToolkitRun m_Toolkit;
};
} // namespace UlvoTest
