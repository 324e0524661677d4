// The device configuration's XML form, with the stub render-device library: round trips,
// shared-context order, refused module names and files, and what a failed load leaves.
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/StringConversion.h"
#include "Engine/RenderWindowManager.h"
#include "Engine/tests/StubRenderDeviceFixture.h"
#include "Engine/tests/stubdevice/StubRenderDeviceNames.h"
#include "Platform/Utf8.h"
#include "support/ErrorText.h"
#include "support/FailingWrites.h"
#include "support/FinishesWithin.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <regex>

#include <sys/stat.h>

using namespace Ulvo::GFX;
using UlvoTest::fs::path;

namespace
{
// A stub window that can be moved: it reports the position it was moved to.
class PlacedWindow : public UlvoTest::StubWindow
{
public:
    // Starts where the description puts it, so a window that no test moves reports the position it
    // was made with.
    PlacedWindow(UlvoTest::EventLog& log, const RenderWindowDesc& desc) : StubWindow(log, desc), m_Position(desc.Position) {}
    Ulvo::VectorT<int, 2> GetPosition() const override { return m_Position; }

    // Public so that a test can move the window by writing here, while the position in the
    // description stays as it was.
    Ulvo::VectorT<int, 2> m_Position;
};

// Gives one element in the form the configuration uses, such as <ID value="0" />. The value goes
// in unescaped: text with quotes, & or < would break the document around it.
std::string Value(const char* name, const std::string& value)
{
    return std::string("<") + name + " value=\"" + value + "\" />";
}

// A device with an empty settings map. The ID is what WindowXml's deviceId refers to; the module
// name can be replaced to try names the load must refuse.
std::string DeviceXml(unsigned int id, const std::string& name, const std::string& moduleName = "GLRenderDevice")
{
    return "<RenderDevice>" + Value("ID", std::to_string(id)) + Value("ModuleName", moduleName) +
           Value("ResourceName", name) + "<Settings><InternalMap /></Settings></RenderDevice>";
}

// sharedId < 0: the context shares with none.
std::string ContextXml(unsigned int id, const std::string& name, int sharedId = -1,
                       const std::string& moduleName = "GLRenderDevice", bool withOptions = true)
{
    // A negative sharedId leaves the SharedID element out altogether instead of writing -1.
    // Without options the whole ContextOptions element is missing, which is a different fault from
    // an empty one.
    return "<BaseContext>" + Value("ID", std::to_string(id)) + Value("ClassName", UlvoTest::g_sStubContextClass) +
           (sharedId >= 0 ? Value("SharedID", std::to_string(sharedId)) : "") + Value("ResourceName", name) +
           Value("ModuleName", moduleName) +
           (withOptions ? "<ContextOptions>" + Value("iSamples", "4") + "</ContextOptions>" : "") + "</BaseContext>";
}

// The name is given as UTF-8 bytes and passed on unchanged, so a test can put in bytes that are no
// valid UTF-8. The deviceId is a render device's ID in the same document and need not exist there;
// without settings the WindowHandlerSettings element is left out.
std::string WindowXml(unsigned int id, const std::string& utf8Name, unsigned int deviceId, bool withSettings = true)
{
    return "<RenderWindow>" + Value("ID", std::to_string(id)) + "<RenderWindowDescription>" +
           Value("AllowEmbedding", "0") + "<Size>" + Value("x", "32") + Value("y", "16") + "</Size><Position>" +
           Value("x", "3") + Value("y", "4") + "</Position>" + Value("Name", utf8Name) + Value("IsFullScreen", "0") +
           Value("Bpp", "32") + "</RenderWindowDescription>" + Value("DeviceID", std::to_string(deviceId)) +
           Value("WindowHandler", UlvoTest::g_sStubHandlerClass) +
           (withSettings ? "<WindowHandlerSettings>" + Value("iColour", "1") + "</WindowHandlerSettings>" : "") +
           "</RenderWindow>";
}

// Turns a node and all below it into text, so that whole trees can be compared as strings and a
// failure shows both.
std::string Print(const TiXmlNode& document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

class DeviceConfigurationFileTest : public UlvoTest::StubRenderDeviceTest
{
protected:
    DeviceConfigurationFileTest()
    {
        StartWith(TEST_FILE_StubRenderDevice);
        // Every window the manager makes in these tests is thus a PlacedWindow, the ones made by a
        // load included. The test keeps them in m_Windows and gives the manager a plain pointer,
        // which stays valid when the vector grows because the vector holds pointers to the
        // windows.
        Ulvo::DependentSingleton<RenderWindowManager>::GetInstance(m_Core).SetCreator(
            [this](const RenderWindowDesc& desc) {
                m_Windows.push_back(std::make_unique<PlacedWindow>(m_Log, desc));
                return m_Windows.back().get();
            });
    }

    // A document whose configuration holds the given elements.
    static std::unique_ptr<TiXmlDocument> Document(const std::string& configuration)
    {
        auto document = std::make_unique<TiXmlDocument>();
        document->Parse(("<root><Configuration>" + configuration + "</Configuration></root>").c_str());
        // Checked here because a slip in the test's own XML would otherwise make a load fail for
        // the wrong reason, and the tests that expect a failure could pass on it.
        EXPECT_FALSE(document->Error()) << document->ErrorDesc();
        return document;
    }

    // Makes a context in the steps its factory asks for: the context first, then its options from
    // the context, then Create with those options. After that the configuration owns context and
    // options. The shared context may be null.
    BaseContext* AddContext(const std::string& name, BaseContext* shared)
    {
        ContextFactoryPtr factory = LoadContextFactory(Modules(), "GLRenderDevice");
        BaseContextPtr context = factory->CreateContext(name, "GLRenderDevice", shared);
        // Taken before the context is moved into the configuration, since the local pointer is
        // empty afterwards. The result is valid as long as the configuration keeps the context.
        BaseContext* result = context.get();
        std::unique_ptr<ContextOptions> options = context->CreateOptions();
        context->Create(options.get());
        m_Configuration.AddContext("GLRenderDevice", std::move(options), std::move(context));
        return result;
    }

    // A window set up as the window wizard does it: made by the manager, with a handler of the device.
    PlacedWindow* AddWindow(const std::wstring& name, RenderDevice& device)
    {
        RenderWindow* window =
            Ulvo::DependentSingleton<RenderWindowManager>::GetInstance(m_Core).CreateRenderWindow(UlvoTest::MakeDesc(name));
        // The handler is set first, then told its window, then initialized, so that Initialize
        // finds the window in place.
        window->SetWindowHandler(device.GetWindowHandlerFactory()->Create(UlvoTest::g_sStubHandlerClass));
        window->GetWindowHandler()->SetRenderWindow(window);
        window->GetWindowHandler()->Initialize();
        // The cast holds because the creator set in the constructor makes PlacedWindow objects
        // only.
        return static_cast<PlacedWindow*>(window);
    }

    // The configuration as a document and as text.
    std::string Saved()
    {
        TiXmlDocument document;
        m_Configuration.Save(document);
        return Print(document);
    }

    // What a failed load or save must not change: the lists and the observers' record.
    void ExpectUnchanged(const std::string& savedBefore, size_t eventsBefore)
    {
        // The saved text covers devices, contexts and windows in one comparison. Both arguments
        // have to be taken after the test's own setup and before the failing call, or the setup
        // itself would count as a change.
        EXPECT_EQ(Saved(), savedBefore);
        EXPECT_EQ(m_Log.m_Events.size(), eventsBefore);
    }
};

TEST_F(DeviceConfigurationFileTest, EmptyConfigurationIsDeclarationRootAndEmptyConfiguration)
{
    // Compares the exact text, four-space indentation and final line break included, so a change
    // in how the file is written shows here first.
    EXPECT_EQ(Saved(), "<?xml version=\"1.0\" ?>\n<root>\n    <Configuration />\n</root>\n");

    // A saved empty configuration loads, and empties the one there.
    const std::string savedEmpty = Saved();
    // Puts a device in, so that loading the empty configuration has something to remove.
    CreateRenderDeviceFromModule(m_Core, "Device", "GLRenderDevice", Ulvo::Dictionary());
    TiXmlDocument empty;
    empty.Parse(savedEmpty.c_str());
    m_Configuration.Load(empty);
    EXPECT_TRUE(m_Configuration.GetRenderDevices().empty());
    // Exactly one addition, from the setup, and one removal, from the load: the observers hear of
    // the emptied configuration.
    EXPECT_EQ(m_Log.m_Events, (std::vector<std::string>{"device-added:Device", "device-removed:Device"}));
    // The number at the end is the count of settings, 0 here. One call in all shows that loading
    // the empty file made no device.
    EXPECT_EQ(CountCalls("CreateRenderDevice:Device:0"), 1u);
}

TEST_F(DeviceConfigurationFileTest, RoundTripRebuildsDevicesContextsAndWindows)
{
    Ulvo::Dictionary settings;
    // Entered as "b" before "a", so that the order checked in the saved file has to come from
    // sorting. The value is a letter outside ASCII, to follow wide text through UTF-8 and back.
    settings[L"b"] = L"2";
    settings[L"a"] = L"\u00e9";
    RenderDevice* device = CreateRenderDeviceFromModule(m_Core, "Device", "GLRenderDevice", settings);
    BaseContext* main = AddContext("Main", nullptr);
    AddContext("Follower", main);
    // Characters of two, three and four UTF-8 bytes, the last outside the 16-bit range, so that
    // every longer form of the encoding is passed through.
    const std::wstring windowName = L"Fen\u00eatre \u6f22\U0001F600";
    PlacedWindow* window = AddWindow(windowName, *device);
    // Kept to show that Save takes the position from the window itself and does not write it back
    // into the description.
    const Ulvo::VectorT<int, 2> madeAt = window->GetRenderWindowDesc().Position;
    window->m_Position = {{40, 50}}; // moved since it was made

    TiXmlDocument document;
    m_Configuration.Save(document);
    EXPECT_EQ(window->GetRenderWindowDesc().Position, madeAt) << "saving writes nothing into the window";
    TiXmlHandle configuration = TiXmlHandle(&document).FirstChildElement("root").FirstChildElement("Configuration");
    // A TiXmlHandle passes a missing element on as null down the chain, so a wrong structure ends
    // in the assertions below instead of a crash here.
    TiXmlHandle firstItem = configuration.FirstChildElement("RenderDevice")
                                .FirstChildElement("Settings")
                                .FirstChildElement("InternalMap")
                                .FirstChildElement("STL_Item");
    TiXmlElement* firstKey = firstItem.FirstChildElement("STL_Pair_First").FirstChildElement("STL_Key").ToElement();
    TiXmlElement* firstValue = firstItem.FirstChildElement("STL_Pair_Second").FirstChildElement("STL_Value").ToElement();
    ASSERT_NE(firstKey, nullptr);
    ASSERT_NE(firstValue, nullptr);
    EXPECT_STREQ(firstKey->Attribute("value"), "a") << "entries in key order";
    // U+00E9 in UTF-8: the upper bits 00011 go into 0xC3, the lower six, 101001, into 0xA9.
    EXPECT_STREQ(firstValue->Attribute("value"), "\xc3\xa9") << "wide text in UTF-8";
    EXPECT_EQ(Saved(), Print(document)) << "saving twice numbers the same way";

    // The options and handler settings in the file are the ones read back.
    for (TiXmlElement* context = configuration.FirstChildElement("BaseContext").ToElement(); context;
         context = context->NextSiblingElement("BaseContext"))
        context->FirstChildElement("ContextOptions")->FirstChildElement("iSamples")->SetAttribute("value", "8");
    // The live objects were made with other values. If 5 for the colour and 8 for the samples turn
    // up in the recorded calls, they can only have come from this document.
    configuration.FirstChildElement("RenderWindow")
        .FirstChildElement("WindowHandlerSettings")
        .FirstChildElement("iColour")
        .ToElement()
        ->SetAttribute("value", "5");

    // Drops the calls of the setup, so that the order and the counts below concern the load alone.
    UlvoTest::ClearRecordedCalls();
    m_Configuration.Load(document);
    const std::vector<std::string> calls = UlvoTest::GetRecordedCalls();
    // Gives the index of a call in the record, or the record's size when the call is not there, so
    // a missing call on the left of a comparison fails it.
    auto position = [&calls](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    EXPECT_LT(position("Handler.Deleted:1"), position("DeleteContext:Main")) << "the old window's handler goes first";
    EXPECT_LT(position("DeleteContext:Follower"), position("DestroyRenderDevice:Device"));
    // Dependencies decide the order: the device with its two settings comes before the contexts,
    // and a context before the one that shares with it. Taking down runs the other way, as the two
    // checks above show.
    EXPECT_LT(position("CreateRenderDevice:Device:2"), position("CreateContext:Main:GLRenderDevice:-"));
    EXPECT_LT(position("CreateContext:Main:GLRenderDevice:-"), position("CreateContext:Follower:GLRenderDevice:Main"));
    EXPECT_EQ(CountCalls("Context.Create:Main:8"), 1u);
    EXPECT_EQ(CountCalls("Context.Create:Follower:8"), 1u);
    EXPECT_EQ(CountCalls("Handler.Initialize:5"), 1u);
    // Two factories are made during the load and two deleted, so none is left over when it ends.
    EXPECT_EQ(CountCalls("CreateContextFactory"), 2u);
    EXPECT_EQ(CountCalls("DeleteContextFactory"), 2u);

    ASSERT_EQ(m_Configuration.GetRenderDevices().size(), 1u);
    EXPECT_EQ(m_Configuration.GetRenderDevices()[0]->GetName(), "Device");
    ASSERT_EQ(m_Configuration.GetContexts().size(), 2u);
    // The link has to point to the newly loaded "Main", not to the context of that name which the
    // load replaced.
    EXPECT_EQ(m_Configuration.FindContext("Follower")->GetSharedContext(), m_Configuration.FindContext("Main"));
    ASSERT_EQ(m_Configuration.GetRenderWindows().size(), 1u);
    RenderWindow* loaded = m_Configuration.GetRenderWindows()[0];
    // Loading replaces the window even though the file describes the same one; the old pointer
    // serves for this comparison only.
    EXPECT_NE(loaded, window);
    EXPECT_EQ(loaded->GetRenderWindowDesc().Name, windowName);
    // The position the window was moved to, not the one it was made with, has become the loaded
    // window's description.
    EXPECT_EQ(loaded->GetRenderWindowDesc().Position, (Ulvo::VectorT<int, 2>{{40, 50}}));
    ASSERT_NE(loaded->GetWindowHandler(), nullptr);
    EXPECT_EQ(loaded->GetWindowHandler()->GetNameOfClass(), UlvoTest::g_sStubHandlerClass);

    // The settings came back as they were: saving again gives the same settings text.
    TiXmlDocument again;
    m_Configuration.Save(again);
    EXPECT_EQ(Print(*TiXmlHandle(&again).FirstChildElement("root").FirstChildElement("Configuration").FirstChildElement("RenderDevice").FirstChildElement("Settings").ToElement()),
              Print(*configuration.FirstChildElement("RenderDevice").FirstChildElement("Settings").ToElement()));
}

TEST_F(DeviceConfigurationFileTest, ContextIsCreatedAfterTheContextItShares)
{
    // "First" stands first in the file but names ID 1, which comes later. The load therefore has
    // to order contexts by what they share and cannot simply follow the document.
    auto document = Document(DeviceXml(0, "Device") + ContextXml(0, "First", 1) + ContextXml(1, "Second"));
    m_Configuration.Load(*document);
    const std::vector<std::string> calls = UlvoTest::GetRecordedCalls();
    auto second = std::find(calls.begin(), calls.end(), "CreateContext:Second:GLRenderDevice:-");
    auto first = std::find(calls.begin(), calls.end(), "CreateContext:First:GLRenderDevice:Second");
    // Both calls must be present before their places are compared: the end iterator of a missing
    // call would otherwise take part as the latest position.
    ASSERT_NE(second, calls.end());
    ASSERT_NE(first, calls.end());
    EXPECT_LT(second, first);
    EXPECT_EQ(m_Configuration.FindContext("First")->GetSharedContext(), m_Configuration.FindContext("Second"));
}

TEST_F(DeviceConfigurationFileTest, SharedContextsThatCannotBeOrderedAreACycle)
{
    // A context sharing with itself, two sharing with each other, and one naming an ID that is not
    // there. In each case some context never finds its shared one ready, so all three end in the
    // same error.
    const std::string cases[] = {
        ContextXml(0, "Self", 0),
        ContextXml(0, "A", 1) + ContextXml(1, "B", 0),
        ContextXml(0, "Free") + ContextXml(1, "Orphan", 7), // names no context of the document
    };
    // A device and a window already in the configuration give the failing loads something they
    // could damage.
    RenderDevice* kept = CreateRenderDeviceFromModule(m_Core, "Kept", "GLRenderDevice", Ulvo::Dictionary());
    AddWindow(L"Kept", *kept);
    const std::string before = Saved();
    const size_t events = m_Log.m_Events.size();
    for (const std::string& contexts : cases)
    {
        // Removes the setup's and the previous case's calls, so that the count of context
        // factories below starts at zero.
        UlvoTest::ClearRecordedCalls();
        auto document = Document(DeviceXml(0, "Device") + contexts);
        try
        {
            m_Configuration.Load(*document);
            ADD_FAILURE() << contexts;
        }
        catch (const std::runtime_error& error)
        {
            EXPECT_STREQ(error.what(), "Cycle found in shared contexts");
        }
        // Refused before anything is cleared or made.
        ExpectUnchanged(before, events);
        EXPECT_EQ(CountCalls("CreateContextFactory"), 0u) << "no context is made";
    }
}

TEST_F(DeviceConfigurationFileTest, InvalidUtf8IsAParsingError)
{
    // Neither 0xFF nor 0xFE occurs in UTF-8, so the window's name cannot be converted to wide
    // text.
    auto document = Document(DeviceXml(0, "Device") + WindowXml(0, "\xff\xfe", 0));
    try
    {
        m_Configuration.Load(*document);
        ADD_FAILURE();
    }
    catch (const Ulvo::ExceptionParsing& error)
    {
        const std::string text = error.what();
        // rfind from position 0 finds the text only at the very start, so this checks the
        // beginning of the message and leaves the rest of it open.
        EXPECT_EQ(text.rfind("Could not convert from const char* (UTF8) to std::wstring.", 0), 0u) << text;
    }
    EXPECT_TRUE(m_Configuration.GetRenderWindows().empty());
    // The creator stores each window it makes here, so an empty list shows that the name was
    // refused before a window was made.
    EXPECT_TRUE(m_Windows.empty());
}

TEST_F(DeviceConfigurationFileTest, RefusedModuleNameChangesNothing)
{
    // A copy of the library lies where "../GLRenderDevice" would lead from the root's
    // architecture directory; it must never be loaded.
    UlvoTest::LayPlugin(TEST_FILE_StubRenderDevice, m_Tree.Path() / "root0" / "bin" / "GLRenderDevice.so");
    RenderDevice* device = CreateRenderDeviceFromModule(m_Core, "Kept", "GLRenderDevice", Ulvo::Dictionary());
    AddWindow(L"Kept", *device);
    const std::string before = Saved();
    const size_t events = m_Log.m_Events.size();
    // The whole record is kept and compared, not a count, so any call into the stub library during
    // a refused load is noticed.
    const std::vector<std::string> callsBefore = UlvoTest::GetRecordedCalls();

    // A way up out of the directory, an absolute path, a different name, and the right name in the
    // wrong case: only the exact module name is accepted.
    const std::string refused[] = {"../GLRenderDevice", "/tmp/GLRenderDevice", "StubRenderDevice", "glrenderdevice"};
    for (const std::string& moduleName : refused)
        for (bool inContext : {false, true})
        {
            // The bad name stands once in the device and once in the context, with the valid name
            // in the other, so both places have to check it. That makes eight loads, all refused.
            auto document = Document(DeviceXml(0, "Device", inContext ? "GLRenderDevice" : moduleName) +
                                     ContextXml(0, "Context", -1, inContext ? moduleName : "GLRenderDevice"));
            try
            {
                m_Configuration.Load(*document);
                ADD_FAILURE() << moduleName;
            }
            catch (const Ulvo::ExceptionFileMissing& error)
            {
                // The message is the refused name alone, as it stood in the file.
                EXPECT_EQ(error.what(), moduleName);
            }
            ExpectUnchanged(before, events);
            EXPECT_EQ(UlvoTest::GetRecordedCalls(), callsBefore) << moduleName;
        }
}

TEST_F(DeviceConfigurationFileTest, UnwritableFileIsAnErrorNamingThePathAndWhyAndKeepsTheFile)
{
    RenderDevice* device = CreateRenderDeviceFromModule(m_Core, "Kept", "GLRenderDevice", Ulvo::Dictionary());
    AddWindow(L"Kept", *device);
    const std::string before = Saved();
    const size_t events = m_Log.m_Events.size();
    const std::string earlierText = "<root><Configuration /></root>\n";
    const path earlier = m_Tree.Path() / "Earlier.xml";
    UlvoTest::WriteTextFile(earlier, earlierText);
    // The directory's contents before any attempt; compared at the end, they reveal a partly
    // written or temporary file left behind.
    const std::vector<std::string> names = UlvoTest::NamesIn(m_Tree.Path());

    // A folder that does not exist, a folder, a device that takes no bytes (the disk full), and
    // an earlier configuration whose replacement fails part-way (at a file-size limit).
    const struct
    {
        path target;
        const char* reason;
        // In bytes; 0 sets no limit. The saved device and window need more than 100 bytes, so that
        // write stops part-way.
        rlim_t sizeLimit;
    } cases[] = {
        {m_Tree.Path() / "missing" / "MyConfiguration.xml", "No such file or directory", 0},
        {m_Tree.Path(), "Is a directory", 0},
        {"/dev/full", "No space left on device", 0},
        {earlier, "File too large", 100},
    };
    for (const auto& c : cases)
    {
        // Empty unless the case asks for a limit, so the other cases run without one.
        std::optional<UlvoTest::FileSizeLimit> limit;
        if (c.sizeLimit)
            limit.emplace(c.sizeLimit);
        try
        {
            m_Configuration.SaveToFile(Ulvo::Platform::WideFromPath(c.target));
            ADD_FAILURE() << c.target;
        }
        catch (const Ulvo::ExceptionFileIO& error)
        {
            EXPECT_EQ(c.target.string() + ": " + c.reason, error.what());
        }
        // Lifted before the next steps, so that the limit affects nothing but the save under test.
        limit.reset();
        ExpectUnchanged(before, events);
    }
    std::ifstream earlierFile(earlier, std::ios::binary);
    // Read in binary and compared whole: after the failed replacement the earlier file has to hold
    // its old text to the last byte.
    EXPECT_EQ(earlierText, std::string(std::istreambuf_iterator<char>(earlierFile), std::istreambuf_iterator<char>()));
    EXPECT_EQ(names, UlvoTest::NamesIn(m_Tree.Path()));
}

TEST_F(DeviceConfigurationFileTest, FileRoundTripUnderANonAsciiName)
{
    RenderDevice* device = CreateRenderDeviceFromModule(m_Core, "Device", "GLRenderDevice", Ulvo::Dictionary());
    AddWindow(L"Window", *device);
    // An umlaut and a Han character in the file name, so the wide path has to be converted
    // correctly both for writing and for reading.
    const std::wstring file = Ulvo::Platform::WideFromPath(m_Tree.Path()) + L"/Konfiguration \u00e4\u6f22.xml";
    m_Configuration.SaveToFile(file);
    m_Configuration.LoadFromFile(file);
    // One window and one device, not two: the loaded file replaces what was there and does not add
    // to it.
    ASSERT_EQ(m_Configuration.GetRenderWindows().size(), 1u);
    EXPECT_EQ(m_Configuration.GetRenderWindows()[0]->GetName(), "Window");
    EXPECT_NE(m_Configuration.GetRenderWindows()[0]->GetWindowHandler(), nullptr);
    EXPECT_EQ(m_Configuration.GetRenderDevices().size(), 1u);
}

TEST_F(DeviceConfigurationFileTest, UnreadableFileChangesNothing)
{
    RenderDevice* device = CreateRenderDeviceFromModule(m_Core, "Kept", "GLRenderDevice", Ulvo::Dictionary());
    AddWindow(L"Kept", *device);
    const std::string before = Saved();
    const size_t events = m_Log.m_Events.size();

    UlvoTest::WriteTextFile(m_Tree.Path() / "Truncated.xml", "<root><Configuration><RenderDevice>");
    UlvoTest::WriteTextFile(m_Tree.Path() / "Empty.xml", "");
    // A file that ends inside a UTF-8 sequence, which TinyXML would read past.
    UlvoTest::WriteTextFile(m_Tree.Path() / "Cut.xml", "<?xml version=\"1.0\"?><a>\xF0");
    // A named pipe with no writer: opening it for reading in the ordinary way would block until
    // someone writes, so the load has to recognise it without waiting.
    ASSERT_EQ(::mkfifo((m_Tree.Path() / "Pipe.xml").c_str(), 0600), 0);
    const struct
    {
        const char* name;
        // The line the message is expected to name, 0 in each of these cases, including those
        // where the parser itself reports the error.
        int line;
        const char* description;
    } cases[] = {
        {"Missing.xml", 0, "Failed to open file"},
        {"Pipe.xml", 0, "Failed to open file"},
        {"Truncated.xml", 0, "Error reading Element value."},
        {"Empty.xml", 0, "Error document empty."},
        {"Cut.xml", 0, "Error reading Element value."},
    };
    for (const auto& c : cases)
    {
        const path file = m_Tree.Path() / c.name;
        // Runs the load with a limit of ten seconds, so that one which waits on the pipe fails the
        // test instead of hanging the whole run.
        const auto error = UlvoTest::FinishesWithin(std::chrono::seconds(10), [&] {
            return UlvoTest::ErrorText<Ulvo::ExceptionXML>([&] { m_Configuration.LoadFromFile(Ulvo::Platform::WideFromPath(file)); });
        });
        // No result means that the time ran out; the error text may be read only after this check.
        ASSERT_TRUE(error) << c.name << " is still being read";
        EXPECT_EQ(*error, "Error loading xml file. Error in document " + file.string() + " In line " +
                              std::to_string(c.line) + ". Description: \n" + c.description);
        ExpectUnchanged(before, events);
    }
}

// Files whose devices, contexts or windows lack what the load needs are refused before anything
// is cleared or made, with the reader's exception and a description of what the file lacks.
TEST_F(DeviceConfigurationFileTest, AFileLackingWhatTheLoadNeedsChangesNothingAndSaysWhat)
{
    RenderDevice* kept = CreateRenderDeviceFromModule(m_Core, "Kept", "GLRenderDevice", Ulvo::Dictionary());
    AddWindow(L"Kept", *kept);
    const std::string before = Saved();
    const size_t events = m_Log.m_Events.size();
    // Each case is checked twice: "error" against the exception's what(), "description" against
    // the longer text made for the user, which also names the element. In the cases with equal
    // names the IDs differ, so that the name is the only thing that collides.
    const struct
    {
        const char* what;
        std::string xml;
        std::string error;
        std::string description; // without its line
    } cases[] = {
        {"context without options", DeviceXml(0, "Device") + ContextXml(0, "Context", -1, "GLRenderDevice", false),
         "XML Element does not exist", "expected an element <ContextOptions> inside <BaseContext>; there is none."},
        {"window without handler settings", DeviceXml(0, "Device") + WindowXml(0, "Window", 0, false),
         "XML Element does not exist",
         "expected an element <WindowHandlerSettings> inside <RenderWindow>; there is none."},
        {"window of an unknown device", DeviceXml(0, "Device") + WindowXml(0, "Window", 3),
         "Render device 3 is not part of the configuration", "<DeviceID>: names no render device of the file."},
        {"device of an unknown module", DeviceXml(0, "Device", "../GLRenderDevice"), "../GLRenderDevice",
         "<ModuleName>: \"../GLRenderDevice\" is no render-device module; expected \"GLRenderDevice\"."},
        // Filters find their device, context and window by name: which of two would they take?
        {"two devices of one name", DeviceXml(0, "Device") + DeviceXml(1, "Device"),
         "Two render devices are named \"Device\"",
         "<ResourceName>: a second render device named \"Device\"; filters find their render "
         "device by name, so each name is given once."},
        {"two contexts of one name", DeviceXml(0, "Device") + ContextXml(0, "Context") + ContextXml(1, "Context", 0),
         "Two contexts are named \"Context\"",
         "<ResourceName>: a second context named \"Context\"; filters find their context by "
         "name, so each name is given once."},
        {"two windows of one name", DeviceXml(0, "Device") + WindowXml(0, "Fenêtre", 0) + WindowXml(1, "Fenêtre", 0),
         "Two render windows are named \"Fenêtre\"",
         "<Name>: a second render window named \"Fenêtre\"; filters find their render window "
         "by name, so each name is given once."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Drops the setup's calls: the check below wants an empty record, which means that the
        // stub library was not called at all, not even for the valid device in the file.
        UlvoTest::ClearRecordedCalls();
        auto document = Document(c.xml);
        try
        {
            m_Configuration.Load(*document);
            ADD_FAILURE();
        }
        catch (const std::exception& error)
        {
            EXPECT_STREQ(error.what(), c.error.c_str());
            // The text for the user begins with "Line" and a number. Cutting that off keeps the
            // table free of line numbers, which would depend on how the XML above is laid out.
            EXPECT_EQ(std::regex_replace(Ulvo::UserText(error), std::regex("^Line [0-9]+: "), ""), c.description);
        }
        const std::vector<std::string> calls = UlvoTest::GetRecordedCalls();
        EXPECT_TRUE(calls.empty()) << ::testing::PrintToString(calls);
        ExpectUnchanged(before, events);
    }
}

TEST_F(DeviceConfigurationFileTest, SaveRefusesWhatItCannotWrite)
{
    RenderDevice* device = CreateRenderDeviceFromModule(m_Core, "Device", "GLRenderDevice", Ulvo::Dictionary());
    // A window without a handler.
    Ulvo::DependentSingleton<RenderWindowManager>::GetInstance(m_Core).CreateRenderWindow(UlvoTest::MakeDesc(L"Bare"));
    TiXmlDocument document;
    // A window is written with its handler's class, settings and device; without a handler there
    // is nothing to fill these in from, so Save throws.
    EXPECT_THROW(m_Configuration.Save(document), std::runtime_error);
    (void)device;
}
// With two devices that both make the handler's class, a window is saved beside the device
// whose factory made its handler, and comes back with a handler of that device.
TEST_F(DeviceConfigurationFileTest, AWindowIsSavedBesideTheDeviceThatMadeItsHandler)
{
    // Both devices come from the same module, so the handler's class name is the same for both and
    // cannot tell which one a window belongs to.
    CreateRenderDeviceFromModule(m_Core, "First", "GLRenderDevice", Ulvo::Dictionary());
    CreateRenderDeviceFromModule(m_Core, "Second", "GLRenderDevice", Ulvo::Dictionary());
    for (RenderDevice* device : m_Configuration.GetRenderDevices())
        AddWindow(Ulvo::StringToWString(device->GetName()), *device);

    TiXmlDocument document;
    m_Configuration.Save(document);
    TiXmlElement* configuration = TiXmlHandle(&document).FirstChildElement("root").FirstChildElement("Configuration").ToElement();
    ASSERT_NE(configuration, nullptr);
    std::map<std::string, std::string> deviceNames; // ID to name
    for (TiXmlElement* device = configuration->FirstChildElement("RenderDevice"); device;
         device = device->NextSiblingElement("RenderDevice"))
        deviceNames[device->FirstChildElement("ID")->Attribute("value")] =
            device->FirstChildElement("ResourceName")->Attribute("value");
    // Counted so that the loop cannot pass by finding no window at all.
    size_t windows = 0;
    for (TiXmlElement* window = configuration->FirstChildElement("RenderWindow"); window;
         window = window->NextSiblingElement("RenderWindow"), ++windows)
    {
        // Each window is named after the device that made its handler.
        const std::string name =
            window->FirstChildElement("RenderWindowDescription")->FirstChildElement("Name")->Attribute("value");
        // From the window's DeviceID to the name of the device with that ID, which has to be the
        // window's own name. With the first matching device taken for both, the window "Second"
        // would come out beside "First".
        EXPECT_EQ(deviceNames[window->FirstChildElement("DeviceID")->Attribute("value")], name);
    }
    EXPECT_EQ(windows, 2u);

    m_Configuration.Load(document);
    ASSERT_EQ(m_Configuration.GetRenderWindows().size(), 2u);
    for (RenderWindow* window : m_Configuration.GetRenderWindows())
    {
        ASSERT_NE(window->GetWindowHandler(), nullptr);
        ASSERT_NE(window->GetWindowHandler()->GetRenderDevice(), nullptr);
        // The same rule after loading, followed through the live objects: window, handler, device,
        // name.
        EXPECT_EQ(Ulvo::StringToWString(window->GetWindowHandler()->GetRenderDevice()->GetName()),
                  window->GetRenderWindowDesc().Name);
    }
}

// A load that fails while it builds (a context's option after a device and a context were made, a
// handler's setting or an unknown handler class after a window was made too) leaves the
// configuration and its observers as they were, and what it made is gone again.
TEST_F(DeviceConfigurationFileTest, ALoadThatFailsWhileItBuildsChangesNothingAndFreesWhatItMade)
{
    RenderDevice* kept = CreateRenderDeviceFromModule(m_Core, "Kept", "GLRenderDevice", Ulvo::Dictionary());
    AddContext("KeptContext", nullptr);
    AddWindow(L"Kept", *kept);
    const std::string before = Saved();
    // A complete device, context and window. Every case adds a faulty element behind them, so the
    // load has already built something when it fails.
    const std::string made = DeviceXml(0, "Device") + ContextXml(0, "Context") + WindowXml(0, "Window", 0);
    const struct
    {
        const char* what;
        std::string xml;
        std::string error;
        // Tells whether the load gets as far as the windows: a faulty context stops it before, a
        // faulty handler only after both windows were made.
        bool windowsMade;
    } cases[] = {
        {"a context option missing",
         made + "<BaseContext>" + Value("ID", "1") + Value("ClassName", UlvoTest::g_sStubContextClass) +
             Value("ResourceName", "Second") + Value("ModuleName", "GLRenderDevice") +
             "<ContextOptions /></BaseContext>",
         "expected an element <iSamples> inside <ContextOptions>; there is none.", false},
        {"a handler setting missing", made + WindowXml(1, "Second", 0, false).replace(WindowXml(1, "Second", 0, false).find("</RenderWindow>"), 0, "<WindowHandlerSettings />"),
         "expected an element <iColour> inside <WindowHandlerSettings>; there is none.", true},
        {"an unknown handler class",
         made + std::regex_replace(WindowXml(1, "Second", 0), std::regex(UlvoTest::g_sStubHandlerClass), "No::Such"),
         "Could not find matching creator for WindowHandler.", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        UlvoTest::ClearRecordedCalls();
        // Taken anew for each case, because the windows a failed load destroys add entries to the
        // log.
        const size_t eventsBefore = m_Log.m_Events.size();
        auto document = Document(c.xml);
        try
        {
            m_Configuration.Load(*document);
            ADD_FAILURE();
        }
        catch (const std::exception& error)
        {
            // Looks for the expected part anywhere in the text, since the message may carry a line
            // number or other context around it.
            EXPECT_NE(std::string::npos, Ulvo::UserText(error).find(c.error)) << Ulvo::UserText(error);
        }
        EXPECT_EQ(Saved(), before);
        // The same object, not an equal one: the load must not replace the device and rebuild it
        // after the failure.
        EXPECT_EQ(kept, m_Configuration.FindRenderDevice("Kept"));
        // No observer heard of anything; the windows made aside were destroyed again, and so were the
        // device and the contexts, while the configuration's own stay.
        // (Windows are made after the contexts: a context that fails leaves none to destroy.)
        const std::vector<std::string> heard(m_Log.m_Events.begin() + eventsBefore, m_Log.m_Events.end());
        // "Second" is listed as well: its window exists before its handler is made, so it has to
        // be destroyed when the handler fails.
        const std::vector<std::string> destroyed{"window-destroyed:Window", "window-destroyed:Second"};
        EXPECT_EQ(heard, c.windowsMade ? destroyed : std::vector<std::string>{});
        const std::vector<std::string> calls = UlvoTest::GetRecordedCalls();
        // Exactly once: zero would mean that the device was left behind, two that it was freed
        // twice.
        EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "DestroyRenderDevice:Device")) << ::testing::PrintToString(calls);
        EXPECT_EQ(1, std::count(calls.begin(), calls.end(), "DeleteContext:Context")) << ::testing::PrintToString(calls);
        // The configuration's own device and context are still in use and must not be taken down
        // while the load cleans up after itself.
        EXPECT_EQ(0, std::count(calls.begin(), calls.end(), "DestroyRenderDevice:Kept"));
        EXPECT_EQ(0, std::count(calls.begin(), calls.end(), "DeleteContext:KeptContext"));
    }
}

// A document with no configuration is refused: reading it as an empty one would clear the one there.
TEST_F(DeviceConfigurationFileTest, ADocumentWithoutAConfigurationIsRefused)
{
    RenderDevice* kept = CreateRenderDeviceFromModule(m_Core, "Kept", "GLRenderDevice", Ulvo::Dictionary());
    AddWindow(L"Kept", *kept);
    const std::string before = Saved();
    const size_t events = m_Log.m_Events.size();
    // A root with some other element, a root with nothing in it, and a document with another root:
    // each is well-formed XML, so the refusal has to come from the load and not from the parser.
    for (const char* text : {"<root><DiveDedav /></root>", "<root />", "<other />"})
    {
        SCOPED_TRACE(text);
        TiXmlDocument document;
        document.Parse(text);
        try
        {
            m_Configuration.Load(document);
            ADD_FAILURE();
        }
        catch (const std::exception& error)
        {
            // The message has to name the element that is missing, so the user can tell a wrong
            // file from a damaged one.
            EXPECT_NE(std::string::npos, Ulvo::UserText(error).find("<Configuration>")) << Ulvo::UserText(error);
        }
        ExpectUnchanged(before, events);
    }
}
} // namespace
