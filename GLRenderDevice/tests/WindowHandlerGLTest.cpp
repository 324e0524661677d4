// Tests of the OpenGL window handlers on the real driver: what they paint into a window, how
// their filters drive them, their settings, and that nothing dangles once a side goes.
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "GLRenderDevice/tests/WindowHandlerTestSupport.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/Serializer.h"
#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Device/Device.h"
#include "GLRenderDevice/WindowHandlers/FilterWindowHandlerColor.h"
#include "GLRenderDevice/WindowHandlers/FilterWindowHandlerDefault.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerColor.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerDefault.h"
#include "support/FlowGraphTestSupport.h"
#include "support/GLBuffers.h"
#include "support/RecordingInstrumenter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

using namespace UlvoTest;
using Ulvo::OpenGL::ContextDescription;
using Ulvo::OpenGL::WindowHandlerBase;

namespace
{
// Mesa gives every new object a fresh name unless asked to reuse freed names, as other
// drivers do; set before the first context is made.
const bool g_bReuseNames = ::setenv("force_gl_names_reuse", "true", 1) == 0;

constexpr int WindowSize = 32;

// The context the handlers paint with, counting its presentations.
class CountingContext : public Ulvo::OpenGL::ContextGLX
{
public:
    explicit CountingContext(const std::string& name) : ContextGLX(name, nullptr) {}
    void SwapBuffers(Ulvo::GFX::RenderWindow& window) override
    {
        ++m_iSwaps;
        ContextGLX::SwapBuffers(window);
    }
    int m_iSwaps = 0;
};

// A window on a mapped parent, so that what is drawn into it can be read back; it records
// the repaint requests it gets.
class TestWindow : public Ulvo::GFX::RenderWindow
{
public:
    explicit TestWindow(const std::wstring& name, int width = WindowSize, int height = WindowSize)
        : RenderWindow(Desc(name, width, height))
    {
        const int config = FirstWindowConfig();
        m_Parent = Ulvo::Platform::CreateHiddenWindow(config, width, height);
        Ulvo::Platform::ShowNativeWindow(m_Parent, true);
        m_hWnd = Ulvo::Platform::CreateChildWindow(m_Parent, config, 0, 0, width, height);
        m_iFrameBufferConfig = config;
        Ulvo::Platform::SyncDisplay();
    }
    ~TestWindow() override
    {
        Destroy();
        Ulvo::Platform::DestroyNativeWindow(m_hWnd);
        Ulvo::Platform::DestroyNativeWindow(m_Parent);
    }
    void Refresh() override { m_Calls.push_back("Refresh"); }
    void Redraw() override { m_Calls.push_back("Redraw"); }

    std::vector<std::string> m_Calls;

private:
    static Ulvo::GFX::RenderWindowDesc Desc(const std::wstring& name, int width, int height)
    {
        Ulvo::GFX::RenderWindowDesc desc;
        desc.Name = name;
        desc.Size = {{width, height}};
        return desc;
    }
    static int FirstWindowConfig()
    {
        for (const auto& config : Ulvo::Platform::GetFrameBufferConfigs())
            if (config.rgba && config.drawToWindow)
                return config.index;
        return -1;
    }
    Ulvo::Platform::NativeWindow m_Parent = 0;
};

// A device, contexts in the configuration, and handlers on test windows. Members are
// declared so that windows (with their handlers) go before the configuration.
class WindowHandlerTest : public ::testing::Test
{
protected:
    WindowHandlerTest()
        : m_Configuration(Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core)),
          m_Registry(Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(m_Core))
    {
        m_pDevice = new Ulvo::OpenGL::Device(m_Core, "Dev", Ulvo::Dictionary());
        m_Configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(),
                                  Ulvo::GFX::RenderDevicePtr(m_pDevice, [](Ulvo::GFX::RenderDevice* d) { delete d; }));
    }
    ~WindowHandlerTest() override
    {
        m_pBlueprint.reset();
        m_Windows.clear();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    CountingContext* AddContext(const std::string& name, bool doubleBuffered)
    {
        auto* context = new CountingContext(name);
        ContextDescription options;
        options.m_bIsDoubleBuffered = doubleBuffered;
        context->Create(&options);
        m_Configuration.AddContext("GLRenderDevice", std::make_unique<ContextDescription>(options),
                                   Ulvo::GFX::BaseContextPtr(context, [](Ulvo::GFX::BaseContext* c) { delete c; }));
        return context;
    }

    TestWindow* AddWindow(const std::wstring& name = L"Main", int width = WindowSize, int height = WindowSize)
    {
        m_Windows.push_back(std::make_unique<TestWindow>(name, width, height));
        return m_Windows.back().get();
    }

    // A handler of that creator on the window, set up as the configuration reader does.
    template <typename H>
    H* AddHandler(const std::string& creator, TestWindow* window, const std::string& context = "Ctx",
                  bool initialize = true)
    {
        std::unique_ptr<Ulvo::GFX::RenderWindowHandler> made = m_pDevice->GetWindowHandlerFactory()->Create(creator);
        auto* handler = dynamic_cast<H*>(made.get());
        EXPECT_NE(nullptr, handler);
        window->SetWindowHandler(std::move(made));
        handler->SetRenderWindow(window);
        ReadSettings(*handler, Settings("Dev", context));
        if (initialize)
            handler->Initialize();
        return handler;
    }

    // The window's pixel at (x, y) from its lower-left corner, as the X server shows it.
    Pixel ReadPixel(Ulvo::OpenGL::Context& context, TestWindow& window, int x, int y)
    {
        context.Activate(window);
        glFinish();
        unsigned long rgb = 0;
        EXPECT_TRUE(
            Ulvo::Platform::ReadWindowPixel(window.GetWindowHandle(), x, window.GetRenderWindowDesc().Size[1] - 1 - y, rgb));
        return {static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xff), static_cast<int>(rgb & 0xff)};
    }

    // The handler's filter fed by a texture source in a new blueprint.
    std::shared_ptr<TextureSource> ConnectSource(WindowHandlerBase& handler, bool withSampler)
    {
        m_pBlueprint = std::make_shared<Ulvo::DiveDedav::Blueprint>(&m_Registry, nullptr);
        m_pBlueprint->CreateGlobalScope();
        auto source = std::make_shared<TextureSource>(m_Core, withSampler);
        source->CreatePorts();
        m_pBlueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), source);
        std::shared_ptr<Ulvo::DiveDedav::Filter> filter = handler.GetFilter();
        m_pBlueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), filter);
        EXPECT_TRUE(m_pBlueprint->Connect(source->m_hTexture, Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>(
                                                                  filter.get(), 0)));
        if (withSampler)
        {
            EXPECT_TRUE(m_pBlueprint->Connect(source->m_hSampler, Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>(
                                                                      filter.get(), 1)));
        }
        return source;
    }

    // A window with its own context and default handler, whose port a source feeds with the
    // quadrant texture (made in that context).
    struct ShownTexture
    {
        CountingContext* context;
        TestWindow* window;
        Ulvo::OpenGL::WindowHandlerDefault* handler;
        std::shared_ptr<TextureSource> source;
    };
    ShownTexture ShowQuadrants(bool withSampler, const std::string& name = "Ctx", int width = WindowSize,
                               int height = WindowSize)
    {
        ShownTexture shown;
        shown.context = AddContext(name, true);
        shown.window = AddWindow(name == "Ctx" ? std::wstring(L"Main") : std::wstring(name.begin(), name.end()), width,
                                 height);
        shown.handler = AddHandler<Ulvo::OpenGL::WindowHandlerDefault>("Ulvo::OpenGL::WindowHandlerDefault",
                                                                       shown.window, name);
        shown.source = ConnectSource(*shown.handler, withSampler);
        shown.context->Activate();
        shown.source->m_Texture.m_uiID = MakeQuadrantTexture();
        return shown;
    }

    void Run()
    {
        ASSERT_TRUE(m_pBlueprint->Validate(nullptr));
        Ulvo::DiveDedav::DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
    }

    Ulvo::Core m_Core;
    Ulvo::GFX::DeviceConfiguration& m_Configuration;
    Ulvo::DiveDedav::FilterRegistry& m_Registry;
    Ulvo::OpenGL::Device* m_pDevice = nullptr;
    std::shared_ptr<Ulvo::DiveDedav::Blueprint> m_pBlueprint;
    std::vector<std::unique_ptr<TestWindow>> m_Windows;
};

std::string ThrownText(const std::function<void()>& action)
{
    return FlowGraphTest::ErrorText<std::exception>(action);
}
} // namespace

TEST_F(WindowHandlerTest, FactoryListsTheTwoCreatorsAndRefusesOthers)
{
    // The device offers its handlers' filter types from its creation, before any window or handler
    // is made: a file's window filter loads the same whatever was open before.
    EXPECT_NO_THROW(m_Registry.GetFilterDesc("Test.FilterWindowHandlerDefault"));
    EXPECT_NO_THROW(m_Registry.GetFilterDesc("Test.FilterWindowHandlerColor"));

    Ulvo::GFX::BaseWindowHandlerFactory* factory = m_pDevice->GetWindowHandlerFactory();
    EXPECT_EQ((std::vector<std::string>{"OpenGL.WindowHandlerColor", "Ulvo::OpenGL::WindowHandlerDefault"}),
              factory->GetAllCreators());
    EXPECT_EQ("Could not find matching creator for WindowHandler.", ThrownText([&] { factory->Create("x"); }));

    const auto defaultHandler = factory->Create("Ulvo::OpenGL::WindowHandlerDefault");
    const auto colorHandler = factory->Create("OpenGL.WindowHandlerColor");
    EXPECT_EQ("Ulvo::OpenGL::WindowHandlerDefault", defaultHandler->GetNameOfClass());
    EXPECT_EQ("Ulvo::OpenGL::WindowHandlerColor", colorHandler->GetNameOfClass());
    for (const auto* handler : {defaultHandler.get(), colorHandler.get()})
    {
        EXPECT_EQ("Ulvo::GFX::RenderWindowHandler", handler->GetNameOfBaseClass());
        EXPECT_TRUE(handler->IsClassDerivedFrom("Ulvo::GFX::RenderWindowHandler"));
        EXPECT_FALSE(handler->IsClassDerivedFrom("Ulvo::IClass"));
        EXPECT_EQ(m_pDevice, handler->GetRenderDevice()) << "the device that made it";
    }
}

TEST_F(WindowHandlerTest, InitializeNeedsAContextAndADevice)
{
    TestWindow* window = AddWindow();
    auto made = m_pDevice->GetWindowHandlerFactory()->Create("Ulvo::OpenGL::WindowHandlerDefault");
    made->SetRenderWindow(window);
    EXPECT_EQ("Missing Context for WindowHandlerDefault", ThrownText([&] { made->Initialize(); }));
    auto color = m_pDevice->GetWindowHandlerFactory()->Create("OpenGL.WindowHandlerColor");
    EXPECT_EQ("Missing Context for WindowHandlerDefault", ThrownText([&] { color->Initialize(); }));
}

TEST_F(WindowHandlerTest, WithoutTextureTheWindowIsRedAndPresentedOnlyWhenDoubleBuffered)
{
    for (const bool doubleBuffered : {true, false})
    {
        SCOPED_TRACE(doubleBuffered ? "double buffered" : "single buffered");
        const std::string name = doubleBuffered ? "Double" : "Single";
        CountingContext* context = AddContext(name, doubleBuffered);
        TestWindow* window = AddWindow(std::wstring(name.begin(), name.end()));
        auto* handler = AddHandler<Ulvo::OpenGL::WindowHandlerDefault>("Ulvo::OpenGL::WindowHandlerDefault", window, name);
        // Initialising gave the window the context's configuration.
        EXPECT_EQ(context->GetPixelFormatIndex(), window->GetFrameBufferConfig());

        handler->Render();
        EXPECT_EQ(doubleBuffered ? 1 : 0, context->m_iSwaps);
        EXPECT_EQ(HandlerRed, ReadPixel(*context, *window, 3, 3));
        EXPECT_EQ(HandlerRed, ReadPixel(*context, *window, WindowSize - 2, WindowSize - 2));

        // A holder of no texture counts as none.
        handler->SetTexture(Ulvo::OpenGL::TextureObject2D(), 0, nullptr);
        handler->Render();
        EXPECT_EQ(HandlerRed, ReadPixel(*context, *window, 3, 3));
        EXPECT_EQ(GL_NO_ERROR, glGetError());
    }
}

TEST_F(WindowHandlerTest, ARunShowsTheTexelsInTheQuadrantsWithTheWindowSamplerOrTheDeliveredOne)
{
    auto [context, window, handler, source] = ShowQuadrants(true);

    Run();
    EXPECT_EQ((std::vector<std::string>{"Refresh"}), window->m_Calls);
    EXPECT_EQ(source->m_Texture.m_uiID, handler->GetTexture().m_uiID);
    EXPECT_EQ(0u, handler->GetSampler());
    handler->Render();
    // Nearest sampling puts each texel in its own quadrant, texel (0, 0) lower left.
    const int low = WindowSize / 4;
    const int high = WindowSize * 3 / 4;
    EXPECT_EQ((Pixel{0, 0, 255}), ReadPixel(*context, *window, low, low));
    EXPECT_EQ((Pixel{0, 255, 0}), ReadPixel(*context, *window, high, low));
    EXPECT_EQ((Pixel{255, 255, 0}), ReadPixel(*context, *window, low, high));
    EXPECT_EQ((Pixel{255, 0, 255}), ReadPixel(*context, *window, high, high));
    // The window sampler stays bound on unit 0.
    GLint boundSampler = 0;
    glGetIntegerv(GL_SAMPLER_BINDING, &boundSampler);
    EXPECT_EQ(handler->GetWindowSampler(), static_cast<GLuint>(boundSampler));

    // A delivered sampler that blends replaces the window sampler: the centre mixes all four.
    glGenSamplers(1, &source->m_uiSampler);
    glSamplerParameteri(source->m_uiSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(source->m_uiSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(source->m_uiSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(source->m_uiSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    Run();
    EXPECT_EQ(source->m_uiSampler, handler->GetSampler());
    handler->Render();
    const Pixel centre = ReadPixel(*context, *window, WindowSize / 2, WindowSize / 2);
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_GT(centre[channel], 60) << channel;
        EXPECT_LT(centre[channel], 200) << channel;
    }
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

// A wide and a tall window: the texture fills the whole window, each texel a quadrant of it.
TEST_F(WindowHandlerTest, TheTextureFillsAWideAndATallWindow)
{
    for (const std::array<int, 2>& size : {std::array<int, 2>{48, 24}, {24, 48}})
    {
        const std::string name = "Ctx" + std::to_string(size[0]);
        SCOPED_TRACE(name);
        auto [context, window, handler, source] = ShowQuadrants(false, name, size[0], size[1]);
        Run();
        handler->Render();
        // Near each corner and just inside each quadrant's inner edges.
        const int right = size[0] - 1, top = size[1] - 1, midX = size[0] / 2, midY = size[1] / 2;
        const struct
        {
            int x, y;
            Pixel expected;
        } probes[] = {
            {0, 0, {0, 0, 255}},
            {midX - 1, midY - 1, {0, 0, 255}},
            {right, 0, {0, 255, 0}},
            {midX, midY - 1, {0, 255, 0}},
            {0, top, {255, 255, 0}},
            {midX - 1, midY, {255, 255, 0}},
            {right, top, {255, 0, 255}},
            {midX, midY, {255, 0, 255}},
        };
        for (const auto& probe : probes)
            EXPECT_EQ(probe.expected, ReadPixel(*context, *window, probe.x, probe.y)) << probe.x << ", " << probe.y;
    }
}

TEST_F(WindowHandlerTest, ColourHandlerPaintsBlackThenTheColourItsFilterReceived)
{
    CountingContext* context = AddContext("Ctx", false);
    TestWindow* window = AddWindow();
    auto* handler = AddHandler<Ulvo::OpenGL::WindowHandlerColor>("OpenGL.WindowHandlerColor", window);
    handler->Render();
    EXPECT_EQ((Pixel{0, 0, 0}), ReadPixel(*context, *window, 5, 5));
    // The colour handler presents whatever the buffering.
    EXPECT_EQ(1, context->m_iSwaps);

    m_pBlueprint = std::make_shared<Ulvo::DiveDedav::Blueprint>(&m_Registry, nullptr);
    m_pBlueprint->CreateGlobalScope();
    auto source = std::make_shared<ColorSource>(m_Core);
    source->CreatePorts();
    m_pBlueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), source);
    std::shared_ptr<Ulvo::DiveDedav::Filter> filter = handler->GetFilter();
    EXPECT_EQ(filter, handler->GetFilter());
    m_pBlueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), filter);
    ASSERT_TRUE(m_pBlueprint->Connect(source->m_hColor,
                                      Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>(filter.get(), 0)));
    Run();
    EXPECT_EQ((std::vector<std::string>{"Refresh", "Redraw"}), window->m_Calls);
    handler->Render();
    EXPECT_EQ((Pixel{0, 255, 0}), ReadPixel(*context, *window, 5, 5));
}

TEST_F(WindowHandlerTest, FiltersHaveTheirPortsAndTheDefaultOneIsNamedAfterTheWindow)
{
    AddContext("Ctx", true);
    TestWindow* window = AddWindow(L"Vorschau \u00e4");
    auto* handler = AddHandler<Ulvo::OpenGL::WindowHandlerDefault>("Ulvo::OpenGL::WindowHandlerDefault", window);
    std::shared_ptr<Ulvo::DiveDedav::Filter> filter = handler->GetFilter();
    EXPECT_EQ("Test.FilterWindowHandlerDefault", filter->GetTypeName());
    // Created before it knew its handler, so still named after its type.
    EXPECT_EQ("Test.FilterWindowHandlerDefault", filter->GetName());
    filter->Initialize();
    EXPECT_EQ("Window: Vorschau \xC3\xA4", filter->GetName());

    ASSERT_EQ(2u, filter->GetPortHandles().size());
    const Ulvo::DiveDedav::Port* texture = filter->GetPort(0);
    const Ulvo::DiveDedav::Port* sampler = filter->GetPort(1);
    EXPECT_EQ("Texture", texture->GetName());
    EXPECT_EQ("Ulvo::OpenGL::TexturePort2D", texture->GetNameOfClass());
    EXPECT_FALSE(texture->IsOptional());
    EXPECT_EQ("SamplerObject", sampler->GetName());
    EXPECT_EQ("Ulvo::OpenGL::GLuintPort", sampler->GetNameOfClass());
    EXPECT_TRUE(sampler->IsOptional());

    auto color = m_pDevice->GetWindowHandlerFactory()->Create("OpenGL.WindowHandlerColor");
    std::shared_ptr<Ulvo::DiveDedav::Filter> colorFilter = color->GetFilter();
    ASSERT_EQ(1u, colorFilter->GetPortHandles().size());
    EXPECT_EQ("InputColor", colorFilter->GetPort(0)->GetName());
    EXPECT_EQ("Ulvo::Vector3fPort", colorFilter->GetPort(0)->GetNameOfClass());
    EXPECT_FALSE(colorFilter->GetPort(0)->IsOptional());
    colorFilter->Initialize();
    EXPECT_EQ("Test.FilterWindowHandlerColor", colorFilter->GetName());
}

TEST_F(WindowHandlerTest, SettingsAreWrittenByNameAndReadBackWithTheirChecks)
{
    AddContext("Ctx", true);
    AddContext("Other", true);
    TestWindow* window = AddWindow();
    auto* handler = AddHandler<Ulvo::OpenGL::WindowHandlerDefault>("Ulvo::OpenGL::WindowHandlerDefault", window,
                                                                   "Other", false);
    TiXmlDocument document;
    auto* root = static_cast<TiXmlElement*>(document.LinkEndChild(new TiXmlElement("WindowHandlerSettings")));
    Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
    Ulvo::DiveDedav::Serialization::Serializer writer(true, &document, root, &saveInfo);
    handler->Serialize(writer);
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    document.Accept(&printer);
    EXPECT_EQ(Settings("Dev", "Other"), printer.Str());

    // A context the configuration does not hold leaves the current one.
    ReadSettings(*handler, Settings("Dev", "Missing"));
    EXPECT_EQ("Other", handler->GetMainContext()->GetName());

    // With no current context to fall back to, the device is stored, then the context refused.
    auto fresh = m_pDevice->GetWindowHandlerFactory()->Create("OpenGL.WindowHandlerColor");
    auto* freshHandler = dynamic_cast<WindowHandlerBase*>(fresh.get());
    EXPECT_EQ("Wrong Context", ThrownText([&] { ReadSettings(*fresh, Settings("Dev", "Missing")); }));
    EXPECT_EQ(m_pDevice, freshHandler->GetMainDevice());
    EXPECT_EQ(nullptr, freshHandler->GetMainContext());

    // A configuration object of another class than the one named is not taken.
    std::string wrongClass = Settings("Dev", "Ctx");
    wrongClass.replace(wrongClass.find("Ulvo::OpenGL::Context"), 21, "Ulvo::OpenGL::Device!");
    ReadSettings(*handler, wrongClass);
    EXPECT_EQ("Other", handler->GetMainContext()->GetName());

    EXPECT_EQ("Could not find matching xml node: ResourceName\n",
              ThrownText([&] {
                  ReadSettings(*handler, "<WindowHandlerSettings><MainDevice><ClassName value=\"x\" /></MainDevice>"
                                         "</WindowHandlerSettings>");
              }));
}

TEST_F(WindowHandlerTest, ThePaneTakesTheFirstSuitableEntriesAtOnceAndEachChoice)
{
    CountingContext* first = AddContext("Ctx", true);
    CountingContext* second = AddContext("Other", true);
    auto made = m_pDevice->GetWindowHandlerFactory()->Create("Ulvo::OpenGL::WindowHandlerDefault");
    auto* handler = dynamic_cast<WindowHandlerBase*>(made.get());
    UlvoTest::RecordingInstrumenter pane;
    handler->Instrument(pane);
    EXPECT_EQ((std::vector<std::string>{"Device:", "Context"}), pane.Labels());
    EXPECT_EQ((std::vector<std::string>{"Ulvo::OpenGL::Device - Dev"}), pane.Row("Device:").m_Options);
    ASSERT_EQ(2u, pane.Row("Context").m_Options.size());
    const std::vector<Ulvo::GFX::BaseContext*> contexts = m_Configuration.GetContexts();
    EXPECT_EQ(contexts.front(), handler->GetMainContext());
    CountingContext* later = contexts.front() == first ? second : first;
    pane.Choose("Context", 1);
    EXPECT_EQ(later, handler->GetMainContext());
    // The pane may outlive the handler: a choice then changes nothing.
    made.reset();
    pane.Choose("Context", 0);

    Ulvo::GFX::DeviceConfiguration& configuration = m_Configuration;
    configuration.Clear();
    auto device = new Ulvo::OpenGL::Device(m_Core, "Dev", Ulvo::Dictionary());
    configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(),
                            Ulvo::GFX::RenderDevicePtr(device, [](Ulvo::GFX::RenderDevice* d) { delete d; }));
    auto lonely = device->GetWindowHandlerFactory()->Create("OpenGL.WindowHandlerColor");
    UlvoTest::RecordingInstrumenter empty;
    EXPECT_EQ("No suitable context found. Please add a suitable context and retry.",
              ThrownText([&] { lonely->Instrument(empty); }));
    m_pDevice = device;
}

TEST_F(WindowHandlerTest, FiltersAreSavedWithTheirWindowAndRelinkedByItsName)
{
    AddContext("Ctx", true);
    TestWindow* window = AddWindow(L"Main");
    m_Configuration.AddRenderWindow(window);
    auto* handler = AddHandler<Ulvo::OpenGL::WindowHandlerDefault>("Ulvo::OpenGL::WindowHandlerDefault", window);
    std::shared_ptr<Ulvo::DiveDedav::Filter> filter = handler->GetFilter();

    TiXmlDocument document;
    auto* userData = static_cast<TiXmlElement*>(document.LinkEndChild(new TiXmlElement("UserData")));
    Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
    Ulvo::DiveDedav::Serialization::Serializer writer(true, &document, userData, &saveInfo);
    filter->Serialize(writer);
    ASSERT_NE(nullptr, userData->FirstChildElement("WindowHandler"));
    const TiXmlElement* reference =
        userData->FirstChildElement("WindowHandler")->FirstChildElement("RenderWindow")->FirstChildElement("ResourceName");
    ASSERT_NE(nullptr, reference);
    EXPECT_STREQ("Main", reference->Attribute("value"));
    EXPECT_NE(nullptr, userData->FirstChildElement("InTexture"));
    EXPECT_NE(nullptr, userData->FirstChildElement("InSampler"));

    // A filter made from a file finds the handler through the window's name.
    std::shared_ptr<Ulvo::DiveDedav::Filter> loaded = m_Registry.CreateFilter("Test.FilterWindowHandlerDefault", 0);
    Ulvo::DiveDedav::Serialization::Serializer reader(false, &document, userData, &saveInfo);
    loaded->Serialize(reader);
    EXPECT_EQ(handler, dynamic_cast<Ulvo::OpenGL::WindowHandlerFilter&>(*loaded).GetHandler());
    loaded->Initialize();
    EXPECT_EQ("Window: Main", loaded->GetName());

    // A filter made for no window neither writes nor reads a file that names none; one that names a
    // window that is not there loads unlinked and keeps the name.
    std::shared_ptr<Ulvo::DiveDedav::Filter> orphan = m_Registry.CreateFilter("Test.FilterWindowHandlerDefault", 0);
    TiXmlDocument other;
    auto* otherData = static_cast<TiXmlElement*>(other.LinkEndChild(new TiXmlElement("UserData")));
    Ulvo::DiveDedav::Serialization::Serializer otherWriter(true, &other, otherData, &saveInfo);
    EXPECT_EQ("No window handler available.", ThrownText([&] { orphan->Serialize(otherWriter); }));
    TiXmlElement* storedName =
        userData->FirstChildElement("WindowHandler")->FirstChildElement("RenderWindow")->FirstChildElement("ResourceName");
    storedName->SetAttribute("value", "");
    EXPECT_EQ("No window handler available.", ThrownText([&] { orphan->Serialize(reader); }));
    storedName->SetAttribute("value", "Gone");
    EXPECT_NO_THROW(orphan->Serialize(reader));
    EXPECT_EQ(nullptr, dynamic_cast<Ulvo::OpenGL::WindowHandlerFilter&>(*orphan).GetHandler());
    EXPECT_EQ("Gone", dynamic_cast<Ulvo::OpenGL::WindowHandlerFilter&>(*orphan).GetWindowName());

    // A colour handler's window does not link a default filter.
    TestWindow* colorWindow = AddWindow(L"Colour");
    m_Configuration.AddRenderWindow(colorWindow);
    AddHandler<Ulvo::OpenGL::WindowHandlerColor>("OpenGL.WindowHandlerColor", colorWindow);
    userData->FirstChildElement("WindowHandler")
        ->FirstChildElement("RenderWindow")
        ->FirstChildElement("ResourceName")
        ->SetAttribute("value", "Colour");
    EXPECT_NO_THROW(orphan->Serialize(reader));
    EXPECT_EQ(nullptr, dynamic_cast<Ulvo::OpenGL::WindowHandlerFilter&>(*orphan).GetHandler());
}

// A filter whose window closed with its handler still saves the window's name and its port
// handles, and a filter read from that finds a new window of that name. While no such window
// exists, both filters load unlinked, keep the name for their next save and link at the first run
// after such a window came.
TEST_F(WindowHandlerTest, AFilterWhoseWindowClosedSavesTheWindowsNameAndFindsItAgain)
{
    AddContext("Ctx", true);
    const struct
    {
        const char* creator;
        const char* filterType;
        const char* handle;
    } kinds[] = {
        {"Ulvo::OpenGL::WindowHandlerDefault", "Test.FilterWindowHandlerDefault", "InTexture"},
        {"OpenGL.WindowHandlerColor", "Test.FilterWindowHandlerColor", "In0"},
    };
    Ulvo::DiveDedav::Serialization::SaveInfo saveInfo;
    // The filter written into a new "UserData"; the window name it wrote.
    const auto write = [&](Ulvo::DiveDedav::Filter& filter, TiXmlDocument& document) {
        auto* userData = static_cast<TiXmlElement*>(document.LinkEndChild(new TiXmlElement("UserData")));
        Ulvo::DiveDedav::Serialization::Serializer writer(true, &document, userData, &saveInfo);
        filter.Serialize(writer);
        const TiXmlElement* name = userData->FirstChildElement("WindowHandler")
                                       ->FirstChildElement("RenderWindow")
                                       ->FirstChildElement("ResourceName");
        return std::string(name->Attribute("value"));
    };
    // What reading the "UserData" threw; empty when it read.
    const auto read = [&](Ulvo::DiveDedav::Filter& filter, TiXmlDocument& document) {
        Ulvo::DiveDedav::Serialization::Serializer reader(false, &document, document.RootElement(), &saveInfo);
        try
        {
            filter.Serialize(reader);
        }
        catch (const std::exception& error)
        {
            return std::string(error.what());
        }
        return std::string();
    };
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.creator);
        TestWindow* window = AddWindow(L"Main");
        m_Configuration.AddRenderWindow(window);
        std::shared_ptr<Ulvo::DiveDedav::Filter> filter =
            AddHandler<WindowHandlerBase>(kind.creator, window)->GetFilter();
        window->Destroy();
        auto& closed = dynamic_cast<Ulvo::OpenGL::WindowHandlerFilter&>(*filter);
        ASSERT_EQ(nullptr, closed.GetHandler());
        TiXmlDocument saved;
        EXPECT_EQ("Main", write(*filter, saved));
        EXPECT_NE(nullptr, saved.RootElement()->FirstChildElement(kind.handle));

        std::shared_ptr<Ulvo::DiveDedav::Filter> unlinked = m_Registry.CreateFilter(kind.filterType, 0);
        EXPECT_EQ("", read(*unlinked, saved));
        TiXmlDocument again;
        EXPECT_EQ("Main", write(*unlinked, again));

        TestWindow* reopened = AddWindow(L"Main");
        m_Configuration.AddRenderWindow(reopened);
        auto* handler = AddHandler<WindowHandlerBase>(kind.creator, reopened);
        std::shared_ptr<Ulvo::DiveDedav::Filter> loaded = m_Registry.CreateFilter(kind.filterType, 0);
        EXPECT_EQ("", read(*loaded, saved));
        EXPECT_EQ(handler, dynamic_cast<Ulvo::OpenGL::WindowHandlerFilter&>(*loaded).GetHandler());
        // The filter read while no window was there links at its next run: the window was made
        // again as the wizard makes it, its handler set after the configuration added it.
        auto& waiting = dynamic_cast<Ulvo::OpenGL::WindowHandlerFilter&>(*unlinked);
        ASSERT_EQ(nullptr, waiting.GetHandler());
        EXPECT_EQ(handler, waiting.HandlerForRun());
        EXPECT_EQ(handler, waiting.GetHandler());
        reopened->Destroy();
    }
}

TEST_F(WindowHandlerTest, RemovingTheProducerOrClosingTheWindowLeavesNothingDangling)
{
    auto [context, window, handler, source] = ShowQuadrants(false);
    Run();

    handler->Render();
    EXPECT_EQ((Pixel{0, 0, 255}), ReadPixel(*context, *window, 2, 2));

    // The producer is deleted as the editor deletes it: the handler kept no pointer to the
    // producer's holder, and the window turns red.
    std::weak_ptr<TextureSource> gone = source;
    m_pBlueprint->DisconnectPort(source->m_hTexture);
    m_pBlueprint->RemoveFilter(source);
    source.reset();
    m_pBlueprint->Validate(nullptr);
    ASSERT_TRUE(gone.expired());
    Run();
    handler->Render();
    EXPECT_EQ(HandlerRed, ReadPixel(*context, *window, 2, 2));

    // The window goes with its handler; the filter, kept by the graph, runs without it.
    std::shared_ptr<Ulvo::DiveDedav::Filter> filter = handler->GetFilter();
    auto feeder = std::make_shared<TextureSource>(m_Core, false);
    feeder->CreatePorts();
    m_pBlueprint->AddFilter(Ulvo::DiveDedav::ScopeHandle(), feeder);
    ASSERT_TRUE(m_pBlueprint->Connect(feeder->m_hTexture,
                                      Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>(filter.get(), 0)));
    window->Destroy();
    EXPECT_EQ(nullptr, window->GetWindowHandler());
    EXPECT_EQ(nullptr, dynamic_cast<Ulvo::OpenGL::WindowHandlerFilter&>(*filter).GetHandler());
    Run();
    filter->Initialize();
    EXPECT_EQ("Test.FilterWindowHandlerDefault", filter->GetName());
    m_Windows.clear();
    Run();
}

// GL hands a freed name to the next texture made, so a window that kept the name of a texture
// whose producer went would show an unrelated texture. The window forgets the name once its
// port loses its edge or its data, however that happens.
TEST_F(WindowHandlerTest, AWindowShowsNoTextureOnceItsPortLostItsEdgeOrDataThoughGLReusesTheName)
{
    const struct
    {
        const char* what;
        std::function<void(std::shared_ptr<TextureSource>&)> loseTheTexture;
    } cases[] = {
        {"the edge is removed",
         [this](std::shared_ptr<TextureSource>& source) { m_pBlueprint->DisconnectPort(source->m_hTexture); }},
        {"the producer is deleted",
         [this](std::shared_ptr<TextureSource>& source) {
             m_pBlueprint->DisconnectPort(source->m_hTexture);
             m_pBlueprint->RemoveFilter(source);
         }},
        {"the graph goes", [this](std::shared_ptr<TextureSource>&) { m_pBlueprint.reset(); }},
        {"a run brings no texture",
         [this](std::shared_ptr<TextureSource>& source) {
             source->m_bDeliver = false;
             Run();
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("Ctx ") + c.what;
        auto [context, window, handler, source] = ShowQuadrants(false, name);
        Run();
        handler->Render();
        ASSERT_EQ((Pixel{0, 0, 255}), ReadPixel(*context, *window, 2, 2));

        c.loseTheTexture(source);
        // The producer's texture goes, and the next texture made gets its name.
        context->Activate();
        const GLuint freed = source->m_Texture.m_uiID;
        source->m_Texture.Release();
        source.reset();
        const GLubyte white[4] = {255, 255, 255, 255};
        GLuint reused = 0;
        glGenTextures(1, &reused);
        ASSERT_TRUE(g_bReuseNames);
        ASSERT_EQ(freed, reused);
        glBindTexture(GL_TEXTURE_2D, reused);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glBindTexture(GL_TEXTURE_2D, 0);

        handler->Render();
        EXPECT_EQ(HandlerRed, ReadPixel(*context, *window, 2, 2));
        context->Activate();
        glDeleteTextures(1, &reused);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        m_pBlueprint.reset();
    }
}

// The handler switches the depth test off for its draw and leaves it as it found it.
TEST_F(WindowHandlerTest, DrawingTheTextureLeavesTheDepthTestAsItWas)
{
    auto [context, window, handler, source] = ShowQuadrants(false);
    Run();
    for (const bool enabled : {false, true, false})
    {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        context->Activate(*window);
        if (enabled)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        handler->Render();
        EXPECT_EQ((Pixel{0, 0, 255}), ReadPixel(*context, *window, 2, 2));
        EXPECT_EQ(enabled, glIsEnabled(GL_DEPTH_TEST) == GL_TRUE);
    }
}

// The default handler's program, strip buffer and window sampler are the only objects of those
// kinds in its context: each Initialize replaces them, and they go with the handler when its
// window closes.
TEST_F(WindowHandlerTest, EachInitializeReplacesTheDefaultHandlersObjectsAndTheyGoWithTheHandler)
{
    auto [context, window, handler, source] = ShowQuadrants(false);
    const auto living = [painting = context] {
        painting->Activate();
        return std::array<size_t, 3>{LivingNames(glIsProgram).size(), LivingNames(glIsBuffer).size(),
                                     LivingNames(glIsSampler).size()};
    };
    const std::array<size_t, 3> one = {1, 1, 1};
    ASSERT_EQ(one, living());
    for (int again = 0; again < 2; ++again)
    {
        handler->Initialize();
        EXPECT_EQ(one, living()) << "after initialising again";
        EXPECT_TRUE(glIsProgram(handler->GetProgram()) && glIsBuffer(handler->GetVertexBuffer()) &&
                    glIsSampler(handler->GetWindowSampler()));
    }
    Run();
    handler->Render();
    EXPECT_EQ((Pixel{0, 0, 255}), ReadPixel(*context, *window, 2, 2)) << "the new objects paint the texture";

    window->Destroy();
    ASSERT_EQ(nullptr, window->GetWindowHandler());
    EXPECT_EQ((std::array<size_t, 3>{0, 0, 0}), living()) << "after the handler went";
}

TEST_F(WindowHandlerTest, RemovedContextsAreNotPaintedWith)
{
    AddContext("Ctx", true);
    TestWindow* window = AddWindow();
    auto* handler = AddHandler<Ulvo::OpenGL::WindowHandlerColor>("OpenGL.WindowHandlerColor", window);
    m_Configuration.Clear();
    EXPECT_EQ(nullptr, handler->GetMainContext());
    EXPECT_EQ(nullptr, handler->GetMainDevice());
    handler->Render();
    EXPECT_EQ("Missing Context for WindowHandlerDefault", ThrownText([&] { handler->Initialize(); }));
}
