// Every sample through a change of its device configuration as a user makes it: opened, its
// configuration cleared and its own configuration loaded again, saved, and opened again in a fresh
// pane. The file comes back whole: every filter with its settings, its device and context and every
// edge, the same configuration, and the first run draws the same pixels as before.
#include "StudySampleFixture.h"

#include "DiveDedav/XMLDocumentFile.h"

#include <tinyxml.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_ConfigurationRoundTripEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;

// The staged samples folder holds exactly the graphs of EverySample(): a new sample needs a row there.
TEST(ConfigurationRoundTripSamples, TheTableListsEverySample)
{
    std::vector<std::wstring> staged;
    for (const auto& entry : std::filesystem::directory_iterator(Ulvo::Platform::PathFromWide(UlvoTest::SamplePath(L""))))
        if (entry.is_regular_file() && entry.path().extension() == ".xml")
            staged.push_back(entry.path().filename().wstring());
    std::vector<std::wstring> listed;
    for (const SampleFiles& sample : EverySample())
        listed.push_back(sample.blueprint);
    std::sort(staged.begin(), staged.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(staged, listed);
}

// The text of the element and everything below it.
std::string TextOf(const TiXmlNode& node)
{
    TiXmlPrinter printer;
    node.Accept(&printer);
    return printer.CStr();
}

// The graph and the configuration as Save writes them, in a form that does not depend on the order
// in which the graph holds its items: the configuration as written, then each item and each edge
// as text, sorted, with every port number replaced by "<item's type>@<x>,<y>.<port's name>" and
// every scope number by "<item's type>@<x>,<y>/<scope's name>", the item numbers dropped, and
// without the driver's program names (new for every instance).
std::string SavedText(UlvoEditor::DiveDedavEditor::BlueprintController& controller,
                      Ulvo::GFX::DeviceConfiguration& configuration)
{
    TiXmlDocument document;
    configuration.Save(document);
    controller.Save(&document);
    TiXmlElement* root = document.FirstChildElement("root");
    TiXmlElement* diveDedav = root ? root->FirstChildElement("DiveDedav") : nullptr;
    if (!diveDedav)
        return TextOf(document);
    const auto value = [](const TiXmlElement* element, const char* child) {
        const TiXmlElement* found = element ? element->FirstChildElement(child) : nullptr;
        const char* text = found ? found->Attribute("value") : nullptr;
        return std::string(text ? text : "");
    };
    // Every element below the node, depth first.
    const std::function<void(TiXmlElement&, const std::function<void(TiXmlElement&)>&)> forEach =
        [&](TiXmlElement& node, const std::function<void(TiXmlElement&)>& visit) {
            for (TiXmlElement* child = node.FirstChildElement(); child; child = child->NextSiblingElement())
            {
                visit(*child);
                forEach(*child, visit);
            }
        };
    std::map<std::string, std::string> portNames;
    std::map<std::string, std::string> scopeNames;
    for (TiXmlElement* item = diveDedav->FirstChildElement(); item; item = item->NextSiblingElement())
    {
        const TiXmlElement* gui = item->FirstChildElement("GUI");
        const std::string key = value(item, "Type") + "@" + value(gui, "x") + "," + value(gui, "y");
        forEach(*item, [&](TiXmlElement& element) {
            if (element.ValueStr() == "Port" && element.FirstChildElement("ID"))
                portNames[value(&element, "ID")] = key + "." + value(&element, "Name");
            if (element.ValueStr() == "Scope" && element.FirstChildElement("ScopeID"))
                scopeNames[value(&element, "ScopeID")] = key + "/" + value(&element, "Name");
        });
    }
    const auto named = [](std::map<std::string, std::string>& names, const char* number) {
        return names.count(number) ? names[number] : std::string(number);
    };
    std::vector<std::string> items;
    for (TiXmlElement* item = diveDedav->FirstChildElement(); item; item = item->NextSiblingElement())
    {
        std::vector<TiXmlNode*> dropped;
        forEach(*item, [&](TiXmlElement& element) {
            if (element.ValueStr() == "GLSLProgramID" || element.ValueStr() == "PortOwnerID" ||
                (element.ValueStr() == "ID" && element.Parent()->ValueStr() == "Port"))
                dropped.push_back(&element);
            if (const char* id = element.Attribute("PortID"))
                element.SetAttribute("PortID", named(portNames, id));
            if (const char* id = element.Attribute("ScopeID"))
                element.SetAttribute("ScopeID", named(scopeNames, id));
            if (element.ValueStr() == "ScopeID" && element.Attribute("value"))
                element.SetAttribute("value", named(scopeNames, element.Attribute("value")));
        });
        for (TiXmlNode* node : dropped)
            node->Parent()->RemoveChild(node);
        items.push_back(TextOf(*item));
    }
    std::sort(items.begin(), items.end());
    root->RemoveChild(diveDedav);
    std::string text = TextOf(document);
    for (const std::string& item : items)
        text += item;
    return text;
}

class ConfigurationRoundTrip : public StudySampleFixture
{
protected:
    // The first run at a fixed time, then a picture of each window (16 by 16 pixels, every fourth).
    std::map<std::string, std::vector<Rgb>> FirstRunPictures()
    {
        SteppedClock clock(1.0);
        Controller().PrepareAndRunOnce();
        std::map<std::string, std::vector<Rgb>> pictures;
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        {
            auto& shown = dynamic_cast<Ulvo::RenderWindowWx&>(*window);
            // Painted now with what the run handed it, not at the toolkit's next round: a look before
            // that paint would see the window's earlier picture.
            shown.Redraw();
            std::vector<Rgb> picture;
            // The window shows what the run drew once the X server has it.
            UlvoTest::WaitFor([&] {
                std::vector<Rgb> now = PictureOf(shown, 16, 4);
                const bool same = now == picture;
                picture = now;
                return same;
            },
                              2000);
            pictures[window->GetName()] = picture;
        }
        return pictures;
    }

    void OpenFresh(const SampleFiles& sample)
    {
        CloseGraphAndConfiguration();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        if (!sample.configuration.empty())
            Configuration().LoadFromFile(InSamples(sample.configuration));
        Panel().LoadBlueprintFile(InSamples(sample.blueprint));
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    }

    // The test's own copy of the samples' folder, in which it opens the samples and saves them.
    std::wstring InSamples(const std::wstring& name) const { return Ulvo::Platform::WideFromPath(m_Samples / name); }
    const std::filesystem::path m_Samples = UlvoTest::CopyOfSamples(m_Files.Root());
};

TEST_F(ConfigurationRoundTrip, EverySampleComesBackWholeAfterItsConfigurationWasClearedAndLoadedAgainAndSaved)
{
    CreatePanel();
    Controller().SetExecutionStopped(true);
    const wxString previousDirectory = wxGetCwd();
    wxSetWorkingDirectory(wxString(InSamples(L"")));
    for (const SampleFiles& sample : EverySample())
    {
        SCOPED_TRACE(Ulvo::Platform::PathFromWide(sample.blueprint).string());
        // What the first run of the sample shows; then the sample opened again, unrun (a run changes
        // what some filters save: a recorder's values, a walking camera).
        OpenFresh(sample);
        const std::map<std::string, std::vector<Rgb>> picturesBefore = FirstRunPictures();
        OpenFresh(sample);
        const int rows = ErrorRows();
        const std::string before = SavedText(Controller(), Configuration());

        // "Clear Configuration", then "Load Configuration" of the sample's own.
        Configuration().Clear();
        Configuration().CompactObservers();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        Configuration().LoadFromFile(InSamples(sample.configuration.empty() ? sample.blueprint : sample.configuration));
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_TRUE(Controller().IsModified()) << "the configuration changed what Save writes";
        EXPECT_EQ(before, SavedText(Controller(), Configuration())) << "what Save would write now";

        // Saved beside the sample, so that its relative names stay valid, and opened in a fresh pane.
        const std::wstring copy = InSamples(L"RoundTripCopy.xml");
        UseFileTool(DivededavPanel::ID_SAVE_AS, wxString(copy));
        // The filters bound again by name: the graph's first run draws what it drew before.
        EXPECT_EQ(picturesBefore, FirstRunPictures()) << "the first run after the configuration was loaded again";
        CloseGraphAndConfiguration();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        Panel().LoadBlueprintFile(copy);
        std::filesystem::remove(Ulvo::Platform::PathFromWide(copy));
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_FALSE(Panel().IsPartialLoad());
        EXPECT_EQ(before, SavedText(Controller(), Configuration()));
        EXPECT_EQ(picturesBefore, FirstRunPictures());
        EXPECT_EQ(rows, ErrorRows()) << ::testing::PrintToString(ErrorRowsFrom(rows));
    }
    ProcessTool(DivededavPanel::ID_NEW);
    wxSetWorkingDirectory(previousDirectory);
}
} // namespace
