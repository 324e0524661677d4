// The whole engine at work: the sample configuration and graph, loaded from their files in the
// staged tree, drive the editor's render window, which shows the graph's checkerboard.
#include "support/ErrorText.h"
#include "support/FlowGraphTestSupport.h"
#include "support/SamplePath.h"
#include "support/WxTestApp.h"

#include "WindowCellsSupport.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/SaveInfo.h"
#include "EditorKit/src_win/RenderWindowWx.h"
#include "Engine/ConfigurationSerializer.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/ModuleManager.h"
#include "Engine/RenderDeviceBinding.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <tinyxml.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// The engine root of the staged tree, as the editor program finds it.
::testing::Environment* const g_EndToEndEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace WindowCells;

using UlvoTest::SamplePath;

// Runs the sample configuration and graph inside the real editor and judges the result by what the
// render window shows. Each test first loads the configuration, which supplies the window and its
// handler, and most then load the graph into m_pBlueprint, execute it and compare the window with
// an expected picture. The configuration is reached through the editor's core rather than owned by
// the fixture, so every test has to leave it empty. Waiting for the window to be mapped, or for
// events to settle, separates a change to a window from the check that depends on it.
class EndToEndTest : public ::testing::Test
{
protected:
    Ulvo::Core& Core() { return UlvoTest::Editor().GetCore(); }
    Ulvo::GFX::DeviceConfiguration& Configuration()
    {
        return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(Core());
    }

    // The sample configuration, then the sample graph, as a user opens them.
    void LoadSample()
    {
        // The configuration goes first, so that the window and its handler exist by the time the
        // graph with the window's filter is loaded.
        Configuration().LoadFromFile(SamplePath(L"Configurations/CheckerboardConfiguration.xml"));
        LoadBlueprint(SamplePath(L"CheckerboardBlueprint.xml"));
    }

    void LoadBlueprint(const std::wstring& path)
    {
        TiXmlDocument document;
        ASSERT_TRUE(document.LoadFile(Ulvo::Platform::PathFromWide(path).c_str())) << document.ErrorDesc();
        // Assigning here drops the fixture's hold on any earlier graph. The blueprint receives the
        // address of m_Logger, which the check below reads for load errors.
        m_pBlueprint = std::make_shared<Ulvo::DiveDedav::Blueprint>(
            &Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(Core()), &m_Logger);
        m_pBlueprint->CreateGlobalScope();
        Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
        m_pBlueprint->Load(saveInfo, &document);
        // The message is evaluated only when the expectation fails, that is when the list has an
        // entry, so front() is not called on an empty list.
        EXPECT_TRUE(m_Logger.m_Errors.empty()) << m_Logger.m_Errors.front();
    }

    void Run()
    {
        // A graph that does not validate is not executed; the ASSERT leaves this helper, and the
        // test itself goes on.
        ASSERT_TRUE(m_pBlueprint->Validate(nullptr));
        Ulvo::DiveDedav::DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
    }

    // The one render window, once the X server shows it.
    Ulvo::RenderWindowWx* TheWindow()
    {
        // Gives null when there is not exactly one window or it is of another class. The
        // expectations only record the failure, so callers assert on the result before using it.
        const std::vector<Ulvo::GFX::RenderWindow*> windows = Configuration().GetRenderWindows();
        EXPECT_EQ(1u, windows.size());
        auto* window = windows.size() == 1 ? dynamic_cast<Ulvo::RenderWindowWx*>(windows.front()) : nullptr;
        EXPECT_TRUE(window && UlvoTest::WaitUntilMapped(window->GetParent()));
        return window;
    }

    // Finds the first filter with this type name, or null. GetFilterSets fills two maps, but only
    // the ordinary filters are searched, not the control flow ones.
    std::shared_ptr<Ulvo::DiveDedav::Filter> FilterOfType(const std::string& type)
    {
        Ulvo::DiveDedav::Blueprint::FilterMap filters;
        Ulvo::DiveDedav::Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
        for (const auto& entry : filters)
            if (entry.first->GetTypeName() == type)
                return entry.first;
        return nullptr;
    }

    void TearDown() override
    {
        // The graph is released before the windows it draws to, and the wait lets their closing
        // finish before the next test opens its own. This also runs after a failed ASSERT, and the
        // pointer may already be empty.
        m_pBlueprint.reset();
        Configuration().Clear();
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    }

    std::shared_ptr<Ulvo::DiveDedav::Blueprint> m_pBlueprint;
    // Errors collect over all loads of one test. Members are destroyed in reverse order, this
    // logger before the blueprint that was given its address, so TearDown releases the blueprint
    // earlier.
    FlowGraphTest::RecordingLogger m_Logger;
};
} // namespace

TEST_F(EndToEndTest, TheSampleGraphShowsItsCheckerboardInTheSampleWindow)
{
    LoadSample();
    Ulvo::RenderWindowWx* window = TheWindow();
    ASSERT_NE(nullptr, window);
    // The qualified call names the engine window's GetName explicitly, whatever else the class
    // inherits under that name.
    EXPECT_EQ("Checkerboard", window->Ulvo::GFX::RenderWindow::GetName());
    ASSERT_NE(nullptr, window->GetWindowHandler());
    EXPECT_EQ("Ulvo::OpenGL::WindowHandlerDefault", window->GetWindowHandler()->GetNameOfClass());

    std::shared_ptr<Ulvo::DiveDedav::Filter> windowFilter = FilterOfType("Test.FilterWindowHandlerDefault");
    ASSERT_NE(nullptr, windowFilter);
    EXPECT_EQ("Window: Checkerboard", windowFilter->GetName());
    ASSERT_NE(nullptr, FilterOfType("Test.Checkerboard"));

    Run();
    ExpectWindowShows(*window, "CheckerboardSample", Checkerboard);
}

TEST_F(EndToEndTest, SavingAndLoadingTheConfigurationKeepsTheWindowItsHandlerAndTheFiltersLink)
{
    LoadSample();
    const std::wstring configuration = L"EndToEndConfiguration.xml";
    const std::wstring blueprint = L"EndToEndBlueprint.xml";
    Configuration().SaveToFile(configuration);
    {
        TiXmlDocument document;
        Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        ASSERT_TRUE(document.SaveFile(Ulvo::Platform::PathFromWide(blueprint).c_str()));
    }
    // Graph and windows must be gone before loading again, otherwise the checks below could pass
    // on the old objects instead of those read from the files.
    m_pBlueprint.reset();
    Configuration().Clear();
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());

    Configuration().LoadFromFile(configuration);
    LoadBlueprint(blueprint);
    // Removed before the assertions that follow, so a failure there leaves no files behind.
    std::remove(Ulvo::Platform::PathFromWide(configuration).c_str());
    std::remove(Ulvo::Platform::PathFromWide(blueprint).c_str());

    Ulvo::RenderWindowWx* window = TheWindow();
    ASSERT_NE(nullptr, window);
    EXPECT_EQ("Checkerboard", window->Ulvo::GFX::RenderWindow::GetName());
    EXPECT_EQ(WindowSize, window->GetRenderWindowDesc().Size[0]);
    ASSERT_NE(nullptr, window->GetWindowHandler());
    EXPECT_EQ("Ulvo::OpenGL::WindowHandlerDefault", window->GetWindowHandler()->GetNameOfClass());
    std::shared_ptr<Ulvo::DiveDedav::Filter> windowFilter = FilterOfType("Test.FilterWindowHandlerDefault");
    ASSERT_NE(nullptr, windowFilter);
    EXPECT_EQ("Window: Checkerboard", windowFilter->GetName());
    Run();
    ExpectWindowShows(*window, "CheckerboardReloaded", Checkerboard);
}

TEST_F(EndToEndTest, DeletingTheProducerOrClosingTheWindowThenRunningAndPaintingIsSafe)
{
    LoadSample();
    Run();
    Ulvo::RenderWindowWx* window = TheWindow();
    ASSERT_NE(nullptr, window);
    ExpectWindowShows(*window, "CheckerboardBeforeDeletion", Checkerboard);

    // The producer is deleted as the editor deletes a filter: it takes its texture with it,
    // and the window, whose filter lost its edge, shows red (no texture).
    std::shared_ptr<Ulvo::DiveDedav::Filter> producer = FilterOfType("Test.Checkerboard");
    ASSERT_NE(nullptr, producer);
    // Every port is disconnected before the filter is removed, so no edge still refers to it.
    for (const Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>& port : producer->GetPortHandles())
        m_pBlueprint->DisconnectPort(port);
    m_pBlueprint->RemoveFilter(producer);
    // The weak pointer watches the filter without keeping it alive. The local strong reference
    // must be dropped too, or expired() would stay false however well the graph let go.
    std::weak_ptr<Ulvo::DiveDedav::Filter> gone = producer;
    producer.reset();
    Run();
    EXPECT_TRUE(gone.expired());
    window->Redraw();
    ExpectWindowShows(*window, "CheckerboardProducerDeleted", Red);

    // The window closes: its handler goes, the graph keeps the handler's filter and runs on.
    static_cast<Ulvo::GFX::RenderWindow*>(window)->Destroy();
    // From here on the window pointer must not be used again.
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());
    std::shared_ptr<Ulvo::DiveDedav::Filter> windowFilter = FilterOfType("Test.FilterWindowHandlerDefault");
    ASSERT_NE(nullptr, windowFilter);
    Run();
    // Initialize is called directly as well, so the filter meets its missing window outside a
    // graph run too.
    windowFilter->Initialize();
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
}

// The program's render window and the render device's contexts share one X connection and one
// record of X errors, so a refused context still says why once the editor has used X.
TEST_F(EndToEndTest, AContextRefusedWhileARenderWindowIsOpenReportsTheXError)
{
    LoadSample();
    Ulvo::RenderWindowWx* window = TheWindow();
    ASSERT_NE(nullptr, window);
    // A non-zero handle shows that the native X window really exists before the context is
    // requested.
    ASSERT_NE(0ul, window->GetWindowHandle());

    Ulvo::GFX::ContextFactoryPtr factory = Ulvo::GFX::LoadContextFactory(
        Ulvo::DependentSingleton<Ulvo::ModuleManager>::GetInstance(Core()), Ulvo::GFX::g_sGLRenderDeviceModule);
    Ulvo::GFX::BaseContextPtr context =
        factory->CreateContext("TooNew", Ulvo::GFX::g_sGLRenderDeviceModule, nullptr);
    ASSERT_NE(nullptr, context);
    std::unique_ptr<Ulvo::GFX::ContextOptions> options = context->CreateOptions();
    ASSERT_NE(nullptr, options);
    TiXmlDocument document;
    // No OpenGL 9.9 exists, so the request must be refused whatever the driver; the other values
    // describe an ordinary framebuffer.
    document.Parse("<ContextOptions><MajorVersion value='9' /><MinoVersion value='9' />"
                   "<IsDoubleBuffered value='1' /><FrameBufferBits value='32' /><DepthBufferBits value='24' />"
                   "<StencilBufferBits value='8' /><IsHardwareAccelerated value='1' /><IsStereo value='0' />"
                   "<ContextAttributes /></ContextOptions>");
    Ulvo::GFX::ConfigurationSerializer serializer(false, &document, document.RootElement());
    options->Serialize(serializer);

    // The whole text is compared, including the line break and the X error's name, so losing the X
    // error record would fail here.
    EXPECT_EQ("Context creation failed: Invalid OpenGL Version.\n X11 Error: GLXBadFBConfig",
              UlvoTest::ErrorText<Ulvo::ExceptionRenderer>([&] { context->Create(options.get()); }));
}

TEST_F(EndToEndTest, AColourHandlerWindowIsLoadedAndSavedAgain)
{
    // The sample configuration with the colour handler in the window: the file names the
    // handler's class, while its creator is named "OpenGL.WindowHandlerColor".
    std::string text;
    {
        std::ifstream sample(Ulvo::Platform::PathFromWide(SamplePath(L"Configurations/CheckerboardConfiguration.xml")));
        text.assign(std::istreambuf_iterator<char>(sample), std::istreambuf_iterator<char>());
    }
    const std::string defaultClass = "Ulvo::OpenGL::WindowHandlerDefault";
    const size_t at = text.find(defaultClass);
    // Without this check a missing class name would pass npos to replace(), which throws.
    ASSERT_NE(std::string::npos, at);
    text.replace(at, defaultClass.size(), "Ulvo::OpenGL::WindowHandlerColor");
    const std::wstring configuration = L"ColourHandlerConfiguration.xml";
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is loaded.
    std::ofstream(Ulvo::Platform::PathFromWide(configuration)) << text;

    for (int round = 0; round < 2; ++round) // as written above, then as saved by the configuration
    {
        Configuration().LoadFromFile(configuration);
        Ulvo::RenderWindowWx* window = TheWindow();
        ASSERT_NE(nullptr, window);
        ASSERT_NE(nullptr, window->GetWindowHandler());
        EXPECT_EQ("Ulvo::OpenGL::WindowHandlerColor", window->GetWindowHandler()->GetNameOfClass());
        // Saved before Clear, while the window is still there to be written; the second round then
        // reads this file in place of the edited sample.
        Configuration().SaveToFile(configuration);
        Configuration().Clear();
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    }
    std::remove(Ulvo::Platform::PathFromWide(configuration).c_str());
}
