// Blueprint files through the graph pane's tools: the layout round trip, the current file
// name, the device configuration option, layout errors, hostile values and failed writes.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/FilterRegistry.h"
#include "Engine/RenderWindowManager.h"
#include "GFXGraph/src/BaseCommand.h"
#include "GFXGraph/src/Commands.h"
#include "support/EditCommandDouble.h"
#include "support/FailingWrites.h"

#include <wx/checkbox.h>
#include <wx/uiaction.h>

#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <utility>

namespace
{
::testing::Environment* const g_BlueprintFileEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace PanelTest;
using Shown = UlvoTest::ModalDialogRecorder::Shown;

class DoNothingCommand : public BaseCommand
{
public:
    void Execute() override {}
    void Undo() override {}
    bool ChangesGraph() const override { return false; }
};

// The line (from 1) of the first occurrence of the text in the file's text, counted here.
int LineOf(const std::string& text, const std::string& element)
{
    const size_t at = text.find(element);
    EXPECT_NE(std::string::npos, at) << element;
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + std::min(at, text.size()), '\n'));
}

class BlueprintFiles : public PaneFixture
{
protected:
    // Two filters joined by an edge, at zoom 0.84 and offset (-30, 250).
    void BuildGraph()
    {
        auto first = std::dynamic_pointer_cast<CanvasTest::PortFilter>(AddFilter(wxPoint(40, 60)));
        auto second = std::dynamic_pointer_cast<CanvasTest::PortFilter>(AddFilter(wxPoint(300, 200)));
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(Controller().ConnectIfPossible(first->m_Source[0], second->m_Receiving[0]));
        Style().m_fZoom = 0.84f;
        Style().m_iOffsetX = -30;
        Style().m_iOffsetY = 250;
    }

    // The graph written into a document by the controller.
    void SaveGraph(TiXmlDocument& document) { Controller().Save(&document); }

    std::wstring WriteDocument(const std::string& name, const TiXmlDocument& document)
    {
        TiXmlPrinter printer;
        document.Accept(&printer);
        return m_Files.Write(name, printer.CStr());
    }

    static TiXmlElement* DiveDedavOf(TiXmlDocument& document)
    {
        return document.FirstChildElement("root")->FirstChildElement("DiveDedav");
    }

    static std::vector<Shown> Boxes(const std::vector<Shown>& shown)
    {
        std::vector<Shown> boxes;
        for (const Shown& dialog : shown)
            if (dialog.isMessageBox)
                boxes.push_back(dialog);
        return boxes;
    }
};

TEST_F(BlueprintFiles, RoundTripKeepsPositionsOffsetZoomAndTheEdge)
{
    CreatePanel();
    BuildGraph();
    const std::vector<wxPoint> saved = Positions();

    // "Save" on a graph without a file asks, with "NewBlueprint.xml" offered.
    const std::wstring path = m_Files.Path("RoundTrip.xml");
    UlvoTest::FileDialogAnswers answers({path});
    ClickTool(DivededavPanel::ID_SAVE);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return Panel().GetFileName() == path; }));
    ASSERT_EQ(1u, answers.FileDialogs().size());
    EXPECT_EQ("Save Blueprint", answers.FileDialogs().front().message);
    EXPECT_EQ("NewBlueprint.xml", answers.FileDialogs().front().fileName);
    EXPECT_EQ("XML Files (*.xml)|*.xml|All files (*.*)|*.*", answers.FileDialogs().front().wildcard);
    EXPECT_TRUE(answers.FileDialogs().front().style & wxFD_SAVE);
    EXPECT_TRUE(answers.FileDialogs().front().style & wxFD_OVERWRITE_PROMPT);
    const std::string text = ReadFile(path);
    EXPECT_NE(std::string::npos, text.find("<Zoomfactor value=\"0.84\" />")) << text;
    EXPECT_NE(std::string::npos, text.find("<ViewOffsetX value=\"-30\" />")) << text;
    EXPECT_NE(std::string::npos, text.find("<ViewOffsetY value=\"250\" />")) << text;

    // With a file name "Save" writes without asking.
    Controller().GetFilterMap().begin()->second.first->SetPosition(wxPoint(57, 69));
    const std::vector<wxPoint> moved = Positions();
    ClickTool(DivededavPanel::ID_SAVE);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return ReadFile(path).find("<x value=\"57\" />") != std::string::npos; }));
    EXPECT_EQ(1u, answers.FileDialogs().size());

    Controller().GetUndoStack().push_back(std::make_unique<DoNothingCommand>());
    ClickTool(DivededavPanel::ID_NEW);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetFilterMap().empty(); }));
    EXPECT_EQ(1.0f, Style().m_fZoom);
    EXPECT_EQ(wxPoint(0, 0), wxPoint(Style().m_iOffsetX, Style().m_iOffsetY));
    EXPECT_EQ("", Panel().GetFileName().utf8_string());
    EXPECT_TRUE(Controller().GetUndoStack().empty());

    Controller().GetRedoStack().push_back(std::make_unique<DoNothingCommand>());
    answers.Queue(path);
    ClickTool(DivededavPanel::ID_LOAD);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetFilterMap().size() == 2; }));
    EXPECT_NE(saved, moved);
    EXPECT_EQ(moved, Positions());
    EXPECT_EQ(1u, Controller().GetEdgeMap().size());
    EXPECT_EQ(0.84f, Style().m_fZoom);
    EXPECT_EQ(wxPoint(-30, 250), wxPoint(Style().m_iOffsetX, Style().m_iOffsetY));
    EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());
    EXPECT_TRUE(Controller().GetRedoStack().empty());
    EXPECT_EQ(0, ErrorRows());

    // A cancelled "Load" changes nothing.
    const auto filters = Filters();
    const std::vector<Shown> shown = UseFileTool(DivededavPanel::ID_LOAD, wxString());
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("Load Blueprint", shown.front().message);
    EXPECT_EQ(filters, Filters());
    EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());
    EXPECT_EQ(0.84f, Style().m_fZoom);
    EXPECT_EQ(0, ErrorRows());
}

TEST_F(BlueprintFiles, TheLayoutIsWrittenUnderBlueprintAndReadFromThereOrFromDiveDedav)
{
    CreatePanel();
    BuildGraph();
    TiXmlDocument document;
    SaveGraph(document);
    TiXmlElement* diveDedav = DiveDedavOf(document);
    TiXmlElement* layout = diveDedav->FirstChildElement("Blueprint")->FirstChildElement("GUI");
    ASSERT_NE(nullptr, layout);
    EXPECT_EQ(nullptr, diveDedav->FirstChildElement("GUI"));
    // Each filter's "GUI" is its element's last child.
    for (TiXmlElement* filter = diveDedav->FirstChildElement("Filter"); filter;
         filter = filter->NextSiblingElement("Filter"))
        EXPECT_EQ(std::string("GUI"), filter->LastChild()->Value());

    // The view's layout moved below "DiveDedav".
    TiXmlElement moved(*layout);
    diveDedav->FirstChildElement("Blueprint")->RemoveChild(layout);
    diveDedav->InsertEndChild(moved);
    const std::wstring path = WriteDocument("UnderDiveDedav.xml", document);

    ProcessTool(DivededavPanel::ID_NEW);
    UseFileTool(DivededavPanel::ID_LOAD, path);
    EXPECT_EQ(0.84f, Style().m_fZoom);
    EXPECT_EQ(wxPoint(-30, 250), wxPoint(Style().m_iOffsetX, Style().m_iOffsetY));
    EXPECT_EQ(2u, Controller().GetFilterMap().size());
    EXPECT_EQ(0, ErrorRows());

    // Neither place: the view stays as it is, silently.
    diveDedav->RemoveChild(diveDedav->FirstChildElement("GUI"));
    const std::wstring without = WriteDocument("WithoutViewLayout.xml", document);
    Style().m_fZoom = 1.4f;
    Style().m_iOffsetX = 11;
    UseFileTool(DivededavPanel::ID_LOAD, without);
    EXPECT_EQ(1.4f, Style().m_fZoom);
    EXPECT_EQ(11, Style().m_iOffsetX);
    EXPECT_EQ(2u, Controller().GetFilterMap().size());
    EXPECT_EQ(0, ErrorRows());
}

TEST_F(BlueprintFiles, AFilterWithoutLayoutGetsOneErrorRowAndItsDefaultPosition)
{
    CreatePanel();
    BuildGraph();
    TiXmlDocument document;
    SaveGraph(document);
    // The blueprint writes its filters in an order of its own: the one that loses its layout
    // is told by the position it had.
    TiXmlElement* firstFilter = DiveDedavOf(document)->FirstChildElement("Filter");
    TiXmlElement* layout = firstFilter->FirstChildElement("GUI");
    ASSERT_NE(nullptr, layout);
    wxPoint kept(40, 60);
    int strippedX = 0;
    ASSERT_EQ(TIXML_SUCCESS, layout->FirstChildElement("x")->QueryIntAttribute("value", &strippedX));
    if (strippedX == kept.x)
        kept = wxPoint(300, 200);
    firstFilter->RemoveChild(layout);
    const std::wstring path = WriteDocument("FilterWithoutLayout.xml", document);

    ProcessTool(DivededavPanel::ID_NEW);
    const std::vector<Shown> shown = UseFileTool(DivededavPanel::ID_LOAD, path);
    EXPECT_TRUE(Boxes(shown).empty());
    ASSERT_EQ(1, ErrorRows());
    EXPECT_EQ("Failed to load auxiliary data for filter because: Line " + std::to_string(LineOf(ReadFile(path), "<Filter>")) +
                  ": expected an element <GUI> inside <Filter>; there is none.",
              ErrorRow(0));
    const std::vector<wxPoint> positions = Positions();
    ASSERT_EQ(2u, positions.size());
    EXPECT_EQ(wxPoint(0, 0), positions.front());
    EXPECT_EQ(kept, positions.back());
    EXPECT_EQ(1u, Controller().GetEdgeMap().size());
    EXPECT_EQ(0.84f, Style().m_fZoom);
    EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());
}

// A position read from a file lies within 2^20 units of the origin along either axis (drawing
// adds sizes to it and scales it by the zoom); one farther out is refused with an error row and
// the view keeps its default position, the rest of the file loads.
TEST_F(BlueprintFiles, APositionTooFarOutIsRefusedAndTheRestLoads)
{
    struct Case
    {
        const char* x;
        const char* y;
        const char* error; // none: the position is taken
    };
    const Case cases[] = {
        {"1048576", "-1048576", nullptr},
        {"2000000000", "10", "Refused position 2000000000, 10"},
        {"10", "-2147483648", "Refused position 10, -2147483648"},
        {"-1048577", "0", "Refused position -1048577, 0"},
    };
    CreatePanel();
    BuildGraph();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.x) + ", " + c.y);
        TiXmlDocument document;
        SaveGraph(document);
        TiXmlElement* layout = DiveDedavOf(document)->FirstChildElement("Filter")->FirstChildElement("GUI");
        ASSERT_NE(nullptr, layout);
        layout->FirstChildElement("x")->SetAttribute("value", c.x);
        layout->FirstChildElement("y")->SetAttribute("value", c.y);
        const std::wstring path = WriteDocument("FarPosition.xml", document);

        ProcessTool(DivededavPanel::ID_NEW);
        const int rows = ErrorRows();
        UseFileTool(DivededavPanel::ID_LOAD, path);
        const std::vector<wxPoint> positions = Positions();
        ASSERT_EQ(2u, positions.size());
        EXPECT_EQ(1u, Controller().GetEdgeMap().size());
        if (!c.error)
        {
            EXPECT_EQ(rows, ErrorRows());
            EXPECT_NE(positions.end(), std::find(positions.begin(), positions.end(),
                                                 wxPoint(std::stoi(c.x), std::stoi(c.y))));
            continue;
        }
        ASSERT_EQ(rows + 1, ErrorRows());
        EXPECT_EQ(std::string("Failed to load auxiliary data for filter because: ") + c.error +
                      ": a view lies at most 1048576 units from the origin along either axis; the view keeps its "
                      "position.",
                  ErrorRow(rows));
        EXPECT_NE(positions.end(), std::find(positions.begin(), positions.end(), wxPoint(0, 0)));
    }
}

// Files the load would stop at: each is refused before anything is replaced, with one row and one
// box that name the file, the line and what the file lacks there; the graph stays as it was.
struct RefusedFile
{
    const char* name;
    std::function<void(TiXmlElement& diveDedav)> breakIt;
    const char* lineOf; // the text of the element the message names, found in the written file
    const char* what; // the message after "Line <n>: "
};

TiXmlElement& FirstFilter(TiXmlElement& diveDedav) { return *diveDedav.FirstChildElement("Filter"); }

void RemoveChild(TiXmlElement& parent, const char* name) { parent.RemoveChild(parent.FirstChildElement(name)); }

TEST_F(BlueprintFiles, FilesTheLoadWouldStopAtAreRefusedNamingFileLineAndWhatIsMissingAndTheGraphStays)
{
    const RefusedFile cases[] = {
        {"NoBlueprint", [](TiXmlElement& diveDedav) { RemoveChild(diveDedav, "Blueprint"); }, "<DiveDedav>",
         "expected an element <Blueprint> inside <DiveDedav>; there is none."},
        {"VersionWithoutMajor",
         [](TiXmlElement& diveDedav) { RemoveChild(*diveDedav.FirstChildElement("Blueprint"), "VersionMajor"); },
         "<Blueprint>", "expected an element <VersionMajor> inside <Blueprint>; there is none."},
        {"FilterWithoutPortOwnerID", [](TiXmlElement& diveDedav) { RemoveChild(FirstFilter(diveDedav), "PortOwnerID"); },
         "<Filter>", "expected an element <PortOwnerID> inside <Filter>; there is none."},
        {"PortOwnerIDWithoutValue",
         [](TiXmlElement& diveDedav) {
             FirstFilter(diveDedav).FirstChildElement("PortOwnerID")->RemoveAttribute("value");
         },
         "<PortOwnerID />", "expected the attribute value=\"...\" on <PortOwnerID>; there is none."},
        {"FilterWithoutType", [](TiXmlElement& diveDedav) { RemoveChild(FirstFilter(diveDedav), "Type"); }, "<Filter>",
         "expected an element <Type> inside <Filter>; there is none."},
        {"EmptyType",
         [](TiXmlElement& diveDedav) { FirstFilter(diveDedav).FirstChildElement("Type")->SetAttribute("value", ""); },
         "<Type value=\"\" />", "<Type>: the filter's type name is empty."},
        {"FilterWithoutInScope", [](TiXmlElement& diveDedav) { RemoveChild(FirstFilter(diveDedav), "InScope"); },
         "<Filter>", "expected an element <InScope> inside <Filter>; there is none."},
        {"InScopeWithoutScopeID",
         [](TiXmlElement& diveDedav) { FirstFilter(diveDedav).FirstChildElement("InScope")->RemoveAttribute("ScopeID"); },
         "<InScope />", "expected the attribute ScopeID=\"...\" on <InScope>; there is none."},
    };
    CreatePanel();
    for (const RefusedFile& refused : cases)
    {
        SCOPED_TRACE(refused.name);
        ProcessTool(DivededavPanel::ID_NEW);
        BuildGraph();
        const std::vector<wxPoint> positions = Positions();
        TiXmlDocument document;
        SaveGraph(document);
        refused.breakIt(*DiveDedavOf(document));
        const std::wstring path = WriteDocument(std::string(refused.name) + ".xml", document);
        const std::string text = ReadFile(path);

        const int rows = ErrorRows();
        const std::vector<Shown> boxes = Boxes(UseFileTool(DivededavPanel::ID_LOAD, path));
        const std::string expected = "Could not load \"" + wxString(path).utf8_string() + "\": Line " +
                                     std::to_string(LineOf(text, refused.lineOf)) + ": " + refused.what +
                                     " The graph and the configuration are unchanged.";
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Error", boxes.front().title);
        EXPECT_EQ(expected, boxes.front().message);
        ASSERT_EQ(rows + 1, ErrorRows());
        EXPECT_EQ(expected, ErrorRow(rows));
        EXPECT_EQ(positions, Positions());
        EXPECT_EQ(1u, Controller().GetEdgeMap().size());
        EXPECT_FLOAT_EQ(0.84f, Style().m_fZoom);
        EXPECT_EQ("", Panel().GetFileName().utf8_string());
    }
}

// Files that hold no blueprint at all are refused by name, and the graph stays whole.
TEST_F(BlueprintFiles, FilesWithoutABlueprintAreRefusedAndTheGraphStays)
{
    const std::pair<const char*, std::function<void(TiXmlDocument&)>> cases[] = {
        {"NoDiveDedav",
         [](TiXmlDocument& document) { document.FirstChildElement("root")->RemoveChild(DiveDedavOf(document)); }},
        {"NoRoot", [](TiXmlDocument& document) { document.RemoveChild(document.FirstChildElement("root")); }},
    };
    CreatePanel();
    for (const auto& broken : cases)
    {
        SCOPED_TRACE(broken.first);
        ProcessTool(DivededavPanel::ID_NEW);
        BuildGraph();
        TiXmlDocument document;
        SaveGraph(document);
        broken.second(document);
        const std::wstring path = WriteDocument(std::string(broken.first) + ".xml", document);

        const int rows = ErrorRows();
        const std::vector<Shown> boxes = Boxes(UseFileTool(DivededavPanel::ID_LOAD, path));
        const std::string error = wxString(path).utf8_string() + " holds no blueprint.";
        EXPECT_EQ(2u, Controller().GetFilterMap().size());
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(error, boxes.front().message);
        ASSERT_EQ(rows + 1, ErrorRows());
        EXPECT_EQ(error, ErrorRow(rows));
        EXPECT_EQ("", Panel().GetFileName().utf8_string());
    }
}

TEST_F(BlueprintFiles, ARefusedConfigurationPartChangesNothingTheFileNameAndTheModifiedFlagIncluded)
{
    CreatePanel();
    BuildGraph();
    const std::wstring good = m_Files.Path("Good.xml");
    UseFileTool(DivededavPanel::ID_SAVE_AS, good);
    ASSERT_EQ(good, Panel().GetFileName().ToStdWstring());
    const std::string goodText = ReadFile(good);
    const auto savedConfiguration = [] {
        TiXmlDocument document;
        Configuration().Save(document);
        TiXmlPrinter printer;
        document.Accept(&printer);
        return std::string(printer.CStr());
    };
    const std::string configurationText = savedConfiguration();

    // A device configuration the load refuses: the graph, the configuration, the name and the
    // flag stay, so Save still writes the good file without asking.
    const std::wstring broken = m_Files.Write(
        "BrokenConfiguration.xml",
        "<?xml version=\"1.0\" ?>\n<root>\n<Configuration>\n<RenderDevice />\n</Configuration>\n"
        "<DiveDedav><Blueprint><Architecture value=\"32\" /><VersionMajor value=\"0\" /><VersionMinor value=\"4\" />"
        "<VersionPatch value=\"3\" /></Blueprint></DiveDedav></root>");
    for (const bool modified : {false, true})
    {
        SCOPED_TRACE(modified ? "modified" : "saved");
        if (modified)
            UlvoTest::MarkEdited(Controller());
        else
            Controller().MarkSaved();
        const int rows = ErrorRows();
        {
            // Unsaved changes are kept or dropped first (No: dropped); then the refusal's box.
            UlvoTest::FileDialogAnswers answers({broken});
            answers.SetOtherAnswer(wxID_NO);
            ProcessTool(DivededavPanel::ID_LOAD);
            EXPECT_EQ(modified ? 2u : 1u, answers.MessageBoxes().size());
        }
        EXPECT_EQ(good, Panel().GetFileName().ToStdWstring());
        EXPECT_EQ(modified, Controller().IsModified());
        EXPECT_EQ("Could not load the device configuration of \"" + wxString(broken).utf8_string() +
                      "\": Line 4: expected an element <ID> inside <RenderDevice>; there is none. The graph and the "
                      "configuration are unchanged.",
                  ErrorRow(rows));
        EXPECT_EQ(2u, Controller().GetFilterMap().size());
        EXPECT_EQ(configurationText, savedConfiguration());
    }

    const std::vector<Shown> shown = UseFileTool(DivededavPanel::ID_SAVE, wxString());
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(Controller().IsModified());
    EXPECT_EQ(2u, Controller().GetFilterMap().size());

    // A file that does not parse changes nothing, the name included.
    UseFileTool(DivededavPanel::ID_LOAD, good);
    // The box says what is wrong in the file: no XML at all (text, an image renamed), or the line
    // where the parser stopped (a line of a saved graph taken out).
    std::string cut = goodText;
    const size_t end = cut.find("</Filter>");
    ASSERT_NE(std::string::npos, end);
    const size_t endLine = std::count(cut.begin(), cut.begin() + long(end), '\n') + 1;
    cut.erase(end, cut.find('\n', end) - end + 1);
    const struct
    {
        const char* name;
        std::string bytes;
        std::string problem;
    } files[] = {
        {"Garbage.xml", "not xml at all <", "the file is not an XML file: it holds no XML element."},
        {"Image.xml", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         "the file is not an XML file: it holds no XML element."},
        {"Cut.xml", cut, "expected the end tag of an element; it is missing or names another element."},
    };
    for (const auto& file : files)
    {
        SCOPED_TRACE(file.name);
        const std::wstring path = m_Files.Write(file.name, file.bytes);
        const std::vector<Shown> boxes = Boxes(UseFileTool(DivededavPanel::ID_LOAD, path));
        ASSERT_EQ(1u, boxes.size());
        const std::string message = boxes.front().message;
        const std::string start = "Could not load \"" + wxString(path).utf8_string() + "\": ";
        EXPECT_EQ(0u, message.find(start)) << message;
        EXPECT_NE(std::string::npos, message.find(file.problem + " The graph and the configuration are unchanged."))
            << message;
        if (std::string(file.name) == "Cut.xml")
        {
            // The parser stops at the next end tag, which names another element: at or after the
            // line taken out.
            const size_t at = message.find("Line ");
            ASSERT_NE(std::string::npos, at) << message;
            EXPECT_GE(std::stoul(message.substr(at + 5)), endLine) << message;
        }
        EXPECT_EQ(good, Panel().GetFileName().ToStdWstring());
        EXPECT_EQ(2u, Controller().GetFilterMap().size());
    }
}

struct ZoomCase
{
    const char* text;
    bool accepted;
};

TEST_F(BlueprintFiles, AZoomThatIsNotPositiveAndFiniteIsRefusedAndTheZoomKept)
{
    const ZoomCase cases[] = {{"nan", false}, {"0", false}, {"-0.5", false}, {"inf", false}, {"-inf", false}, {"12.5", true}, {"0.05", true}};
    CreatePanel();
    BuildGraph();
    TiXmlDocument document;
    SaveGraph(document);
    TiXmlElement* zoom = DiveDedavOf(document)->FirstChildElement("Blueprint")->FirstChildElement("GUI")->FirstChildElement("Zoomfactor");
    // A hidden canvas keeps the view as read: shown, it would bring a graph that these zooms put
    // outside it into view.
    Canvas().Hide();
    for (const ZoomCase& zoomCase : cases)
    {
        SCOPED_TRACE(zoomCase.text);
        zoom->SetAttribute("value", zoomCase.text);
        const std::wstring path = WriteDocument("Zoom.xml", document);
        Style().m_fZoom = 1.7f;
        Style().m_iOffsetX = 0;
        const int rows = ErrorRows();
        const std::vector<Shown> boxes = Boxes(UseFileTool(DivededavPanel::ID_LOAD, path));
        EXPECT_TRUE(boxes.empty());
        EXPECT_EQ(2u, Controller().GetFilterMap().size());
        // The offset is read either way.
        EXPECT_EQ(-30, Style().m_iOffsetX);
        if (zoomCase.accepted)
        {
            EXPECT_EQ(std::stof(zoomCase.text), Style().m_fZoom);
            EXPECT_EQ(rows, ErrorRows());
            continue;
        }
        EXPECT_EQ(1.7f, Style().m_fZoom);
        ASSERT_EQ(rows + 1, ErrorRows());
        EXPECT_NE(std::string::npos, ErrorRow(rows).find(std::string("Zoomfactor ") + zoomCase.text))
            << ErrorRow(rows);
        // The canvas converts as before.
        EXPECT_EQ(wxPoint(17, 10), Style().ToWorld(wxPoint(-1, 267)));
    }
}

// The configuration option with files with and without a device configuration.
struct ConfigurationCase
{
    bool option;
    bool fileHasConfiguration;
    const char* windowAfter; // the configuration's window after the load
    bool read; // the configuration was cleared and read from the file
};

// Counts the configuration's removals, which only clearing it makes here.
class RemovalCounter : public Ulvo::GFX::ConfigurationObserver
{
public:
    void OnRenderWindowRemoved(Ulvo::GFX::RenderWindow*) override { ++m_iRemoved; }
    void OnRenderDeviceRemoved(Ulvo::GFX::RenderDevice*) override { ++m_iRemoved; }
    void OnContextRemoved(Ulvo::GFX::BaseContext*) override { ++m_iRemoved; }
    int m_iRemoved = 0;
};

class BlueprintConfigurationFiles : public BlueprintFiles
{
protected:
    // The sample configuration with its window renamed, as a file.
    std::wstring ConfigurationNamed(const std::string& windowName)
    {
        std::string text = ReadFile(SamplePath(L"Configurations/CheckerboardConfiguration.xml"));
        const std::string name = "<Name value=\"Checkerboard\" />";
        text.replace(text.find(name), name.size(), "<Name value=\"" + windowName + "\" />");
        return m_Files.Write(windowName + "Configuration.xml", text);
    }

    std::vector<std::string> WindowNames()
    {
        std::vector<std::string> names;
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
            names.push_back(window->GetName());
        return names;
    }
};

// A file with a device configuration and a graph the load would stop at is refused before either
// is read: the windows open before stay the same windows.
TEST_F(BlueprintConfigurationFiles, AGraphTheLoadWouldStopAtKeepsTheConfigurationToo)
{
    CreatePanel();
    BuildGraph();
    Configuration().LoadFromFile(ConfigurationNamed("Before"));
    const std::vector<Ulvo::GFX::RenderWindow*> windows = Configuration().GetRenderWindows();
    ASSERT_EQ(1u, windows.size());
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(Ulvo::Platform::PathFromWide(ConfigurationNamed("InTheFile")).c_str()));
    SaveGraph(document);
    RemoveChild(FirstFilter(*DiveDedavOf(document)), "Type");
    const std::wstring path = WriteDocument("BrokenGraphWithConfiguration.xml", document);

    const int rows = ErrorRows();
    {
        // The configuration loaded changed what the graph's save writes: the load asks first (No).
        UlvoTest::FileDialogAnswers answers({path});
        answers.SetOtherAnswer(wxID_NO);
        ProcessTool(DivededavPanel::ID_LOAD);
    }
    ASSERT_EQ(rows + 1, ErrorRows());
    EXPECT_EQ(0u, ErrorRow(rows).find("Could not load \"" + wxString(path).utf8_string() + "\": Line ")) << ErrorRow(rows);
    EXPECT_EQ(windows, Configuration().GetRenderWindows());
    EXPECT_EQ(std::vector<std::string>{"Before"}, WindowNames());
    EXPECT_EQ(2u, Controller().GetFilterMap().size());
}

TEST_F(BlueprintConfigurationFiles, TheOptionReadsAConfigurationOnlyWhenTheFileHasOne)
{
    const ConfigurationCase cases[] = {
        {true, true, "Checkerboard", true},
        {true, false, "Before", false},
        {false, true, "Before", false},
        {false, false, "Before", false},
    };
    CreatePanel();
    BuildGraph();
    // A file with the graph and the checkerboard configuration, and one with the graph alone.
    TiXmlDocument withConfiguration;
    ASSERT_TRUE(withConfiguration.LoadFile(Ulvo::Platform::PathFromWide(SamplePath(L"Configurations/CheckerboardConfiguration.xml")).c_str()));
    SaveGraph(withConfiguration);
    const std::wstring withPath = WriteDocument("WithConfiguration.xml", withConfiguration);
    TiXmlDocument graphOnly;
    SaveGraph(graphOnly);
    const std::wstring withoutPath = WriteDocument("WithoutConfiguration.xml", graphOnly);
    const std::wstring before = ConfigurationNamed("Before");
    auto* option = dynamic_cast<wxCheckBox*>(Panel().GetToolBar()->FindControl(DivededavPanel::ID_LOAD_STORE_CONFIGURATION));
    ASSERT_NE(nullptr, option);

    for (const ConfigurationCase& configurationCase : cases)
    {
        SCOPED_TRACE(std::string(configurationCase.option ? "on, " : "off, ") +
                     (configurationCase.fileHasConfiguration ? "with" : "without"));
        Configuration().LoadFromFile(before);
        if (option->GetValue() != configurationCase.option)
            ClickWindow(option);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return Panel().IsLoadStoreConfiguration() == configurationCase.option; }));

        {
            // A configuration loaded under the graph leaves it modified: "New" asks first (No).
            UlvoTest::FileDialogAnswers answers;
            answers.SetOtherAnswer(wxID_NO);
            ProcessTool(DivededavPanel::ID_NEW);
        }
        RemovalCounter removals;
        Configuration().RegisterObserver(&removals);
        UseFileTool(DivededavPanel::ID_LOAD, configurationCase.fileHasConfiguration ? withPath : withoutPath);
        Configuration().UnregisterObserver(&removals);
        EXPECT_EQ(configurationCase.read, removals.m_iRemoved > 0);
        EXPECT_EQ(2u, Controller().GetFilterMap().size());
        EXPECT_EQ(std::vector<std::string>{configurationCase.windowAfter}, WindowNames());
        EXPECT_EQ(1u, Configuration().GetRenderDevices().size());
        EXPECT_EQ(1u, Configuration().GetContexts().size());
        EXPECT_EQ(0, ErrorRows());
    }

    // Saving writes the configuration only with the option on.
    for (const bool on : {false, true})
    {
        if (option->GetValue() != on)
            ClickWindow(option);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return Panel().IsLoadStoreConfiguration() == on; }));
        const std::wstring path = m_Files.Path(on ? "SavedWith.xml" : "SavedWithout.xml");
        UseFileTool(DivededavPanel::ID_SAVE_AS, path);
        const std::string text = ReadFile(path);
        EXPECT_EQ(on, text.find("<Configuration>") != std::string::npos) << text;
        EXPECT_NE(std::string::npos, text.find("<DiveDedav>"));
    }
}

TEST_F(BlueprintConfigurationFiles, TheCheckerboardSampleInOneFileOpensThroughLoadAndAtStartUp)
{
    const std::wstring path = WriteCheckerboardInOneFile(m_Files);

    const auto expectSample = [&] {
        EXPECT_EQ(1u, Configuration().GetRenderDevices().size());
        EXPECT_EQ(1u, Configuration().GetContexts().size());
        EXPECT_EQ(std::vector<std::string>{"Checkerboard"}, WindowNames());
        std::set<std::string> types;
        for (const auto& filter : Filters())
            types.insert(filter->GetTypeName());
        EXPECT_EQ((std::set<std::string>{"Test.Checkerboard", "Test.FilterWindowHandlerDefault"}), types);
        EXPECT_EQ(1u, Controller().GetEdgeMap().size());
        EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());
        EXPECT_EQ(0, ErrorRows());
    };

    CreatePanel();
    UseFileTool(DivededavPanel::ID_LOAD, path);
    expectSample();
    const std::vector<wxPoint> positions = Positions();
    EXPECT_EQ((std::vector<wxPoint>{wxPoint(60, 80), wxPoint(320, 80)}), positions);

    PaneFrame* first = m_pFrame;
    first->Destroy();
    UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(first); });
    Configuration().Clear();
    m_pFrame = new PaneFrame();
    CreatePanel(path);
    expectSample();
}

TEST_F(BlueprintFiles, AFailedWriteIsLoggedAndShownAndTheFileNameKept)
{
    CreatePanel();
    BuildGraph();
    // A read-only directory; the file's name is taken by a directory as well, so that the
    // write fails also for a user whom file modes do not stop.
    const std::filesystem::path readOnly = m_Files.Root() / "ReadOnly";
    const std::wstring path = m_Files.Path("ReadOnly/Blueprint.xml");
    std::filesystem::create_directories(readOnly);
    UseFileTool(DivededavPanel::ID_SAVE_AS, path);
    ASSERT_EQ(path, Panel().GetFileName().ToStdWstring());
    std::filesystem::remove(Ulvo::Platform::PathFromWide(path));
    std::filesystem::create_directory(Ulvo::Platform::PathFromWide(path));
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);

    const std::string expected = "Failed to save Blueprint: " + wxString(path).utf8_string() + ": Is a directory";
    int rows = ErrorRows();
    std::vector<Shown> boxes = Boxes(UseFileTool(DivededavPanel::ID_SAVE, wxString()));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Error", boxes.front().title);
    EXPECT_EQ(expected, boxes.front().message);
    ASSERT_EQ(rows + 1, ErrorRows());
    EXPECT_EQ(expected, ErrorRow(rows));
    EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());

    // "Save As" onto a device that takes no bytes: the failure shows at the last write.
    rows = ErrorRows();
    boxes = Boxes(UseFileTool(DivededavPanel::ID_SAVE_AS, "/dev/full"));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Failed to save Blueprint: /dev/full: No space left on device", boxes.front().message);
    EXPECT_EQ(rows + 1, ErrorRows());
    EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
}

// The kernel fails the write part-way (a file-size limit): the file keeps its bytes or is not
// made, nothing is left beside it, and the graph, its file name and its modified flag stay.
TEST_F(BlueprintFiles, ASaveFailedPartWayKeepsTheFileTheGraphItsNameAndTheFlag)
{
    CreatePanel();
    BuildGraph();
    const std::wstring current = m_Files.Path("Saves/Current.xml");
    const std::wstring other = m_Files.Write("Saves/Other.xml", "<root>other</root>\n");
    UseFileTool(DivededavPanel::ID_SAVE_AS, current);
    ASSERT_EQ(current, Panel().GetFileName().ToStdWstring());
    const std::string currentBytes = ReadFile(current);
    Controller().ExecuteCommand(std::make_unique<CommandCreateFilter>(Controller(), kFilterType, wxPoint(500, 300)));
    ASSERT_TRUE(Controller().IsModified());

    const struct
    {
        const char* what;
        int tool;
        std::wstring target;
    } cases[] = {
        {"Save", DivededavPanel::ID_SAVE, current},
        {"Save As over another file", DivededavPanel::ID_SAVE_AS, other},
        {"Save As of a new file", DivededavPanel::ID_SAVE_AS, m_Files.Path("Saves/New.xml")},
    };
    const std::map<std::wstring, std::string> files = {{current, currentBytes}, {other, ReadFile(other)}};
    const std::vector<std::string> names = UlvoTest::NamesIn(m_Files.Root() / "Saves");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto filters = Filters();
        const std::size_t edges = Controller().GetEdgeMap().size();
        const int rows = ErrorRows();
        std::vector<Shown> boxes;
        {
            UlvoTest::FileSizeLimit limit(256);
            ASSERT_TRUE(limit.IsSet());
            boxes = Boxes(UseFileTool(c.tool, c.tool == DivededavPanel::ID_SAVE ? wxString() : wxString(c.target)));
        }
        const std::string expected =
            "Failed to save Blueprint: " + wxString(c.target).utf8_string() + ": File too large";
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(expected, boxes.front().message);
        EXPECT_EQ(std::vector<std::string>{expected}, ErrorRowsFrom(rows));
        for (const auto& file : files)
            EXPECT_EQ(file.second, ReadFile(file.first));
        EXPECT_EQ(names, UlvoTest::NamesIn(m_Files.Root() / "Saves"));
        EXPECT_EQ(filters, Filters());
        EXPECT_EQ(edges, Controller().GetEdgeMap().size());
        EXPECT_EQ(current, Panel().GetFileName().ToStdWstring());
        EXPECT_TRUE(Controller().IsModified());
    }
}

TEST_F(BlueprintFiles, AConfigurationThatCannotBeSavedIsReportedAndNothingWritten)
{
    CreatePanel();
    BuildGraph();
    // A window without a handler cannot be written into a configuration.
    Ulvo::GFX::RenderWindowDesc desc;
    desc.Name = L"Bare";
    desc.Size = {{32, 32}};
    desc.Position = {{1100, 600}};
    Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(Core()).CreateRenderWindow(desc);
    const std::wstring path = m_Files.Path("NotWritten.xml");
    const std::vector<Shown> boxes = Boxes(UseFileTool(DivededavPanel::ID_SAVE_AS, path));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Render window Bare has no window handler to save", boxes.front().message);
    EXPECT_EQ(boxes.front().message, ErrorRow(ErrorRows() - 1));
    EXPECT_FALSE(std::filesystem::exists(Ulvo::Platform::PathFromWide(path)));
    EXPECT_EQ("", Panel().GetFileName().utf8_string());
}

// Ctrl+O and Ctrl+S on the canvas, typed by the input simulator.
struct KeyCase
{
    const char* name;
    int modifiers;
    int key;
    const char* dialog; // the file dialog's message, or none
};

TEST_F(BlueprintFiles, CtrlOAndCtrlSOpenTheirDialogsAndOtherModifiersDoNothing)
{
    const KeyCase cases[] = {
        {"Ctrl+O", wxMOD_CONTROL, 'O', "Load Blueprint"},
        {"Ctrl+S", wxMOD_CONTROL, 'S', "Save Blueprint"},
        {"Ctrl+Shift+S", wxMOD_CONTROL | wxMOD_SHIFT, 'S', nullptr},
        {"Ctrl+Shift+O", wxMOD_CONTROL | wxMOD_SHIFT, 'O', nullptr},
        {"S", wxMOD_NONE, 'S', nullptr},
    };
    CreatePanel();
    int keysUp = 0;
    Canvas().Bind(wxEVT_KEY_UP, [&keysUp](wxKeyEvent& event) {
        ++keysUp;
        event.Skip();
    });
    for (const KeyCase& keyCase : cases)
    {
        SCOPED_TRACE(keyCase.name);
        Canvas().SetFocus();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return Canvas().HasFocus(); }));
        UlvoTest::FileDialogAnswers answers;
        const int before = keysUp;
        wxUIActionSimulator().Char(keyCase.key, keyCase.modifiers);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return keysUp > before; }));
        if (!keyCase.dialog)
        {
            EXPECT_TRUE(answers.GetShown().empty());
            continue;
        }
        ASSERT_EQ(1u, answers.FileDialogs().size());
        EXPECT_EQ(keyCase.dialog, answers.FileDialogs().front().message);
    }
}
TEST_F(BlueprintConfigurationFiles, ADeviceConfigurationPickedInLoadLeavesTheGraphItsLayoutAndItsHistory)
{
    CreatePanel();
    BuildGraph();
    Controller().ExecuteCommand(std::make_unique<CommandCreateFilter>(Controller(), kFilterType, wxPoint(500, 300)));
    const std::wstring good = m_Files.Path("Good.xml");
    UseFileTool(DivededavPanel::ID_SAVE_AS, good);
    ASSERT_EQ(good, Panel().GetFileName().ToStdWstring());
    const auto filters = Filters();
    const std::vector<wxPoint> positions = Positions();
    ASSERT_EQ(3u, filters.size());

    const std::wstring configuration =
        m_Files.Write("Configuration.xml", ReadFile(SamplePath(L"Configurations/CheckerboardConfiguration.xml")));
    const int rows = ErrorRows();
    const std::vector<Shown> boxes = Boxes(UseFileTool(DivededavPanel::ID_LOAD, configuration));
    const std::string error =
        wxString(configuration).utf8_string() + " holds a device configuration; open it in the Configuration pane.";
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Error", boxes.front().title);
    EXPECT_EQ(error, boxes.front().message);
    ASSERT_EQ(rows + 1, ErrorRows());
    EXPECT_EQ(error, ErrorRow(rows));
    EXPECT_EQ(filters, Filters());
    EXPECT_EQ(positions, Positions());
    EXPECT_EQ(1u, Controller().GetEdgeMap().size());
    EXPECT_EQ(0.84f, Style().m_fZoom);
    EXPECT_EQ(wxPoint(-30, 250), wxPoint(Style().m_iOffsetX, Style().m_iOffsetY));
    EXPECT_EQ(1u, Controller().GetUndoStack().size());
    EXPECT_EQ(good, Panel().GetFileName().ToStdWstring());
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());
}

// "New", "Load" and a save with the unsaved-changes question.
class UnsavedChanges : public BlueprintFiles
{
protected:
    // One filter made by a command: the graph has unsaved changes.
    void Edit()
    {
        Controller().ExecuteCommand(
            std::make_unique<CommandCreateFilter>(Controller(), kFilterType, wxPoint(60, 60 + 40 * m_iEdits++)));
        ASSERT_TRUE(Controller().IsModified());
    }

    // The height at which the last Edit placed its filter.
    int LastEditY() const { return 60 + 40 * (m_iEdits - 1); }

    // Clicks the tool with the question answered as given and the file dialogs given the paths;
    // returns the dialogs shown.
    std::vector<Shown> ClickAnswering(int tool, int answer, std::deque<wxString> paths = {})
    {
        UlvoTest::FileDialogAnswers answers(std::move(paths));
        answers.SetOtherAnswer(answer);
        ClickTool(tool);
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        return answers.GetShown();
    }

    static void ExpectOneQuestion(const std::vector<Shown>& shown)
    {
        const std::vector<Shown> boxes = Boxes(shown);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Flow Graph", boxes.front().title);
        EXPECT_NE(std::string::npos, boxes.front().message.find("unsaved changes")) << boxes.front().message;
        EXPECT_EQ(static_cast<long>(wxYES_NO | wxCANCEL), boxes.front().style & (wxYES_NO | wxCANCEL));
    }

    int m_iEdits = 0;
};

struct UnsavedCase
{
    const char* name;
    int tool;
};

const UnsavedCase kUnsavedCases[] = {{"New", DivededavPanel::ID_NEW}, {"Load", DivededavPanel::ID_LOAD}};

TEST_F(UnsavedChanges, CancelKeepsEverythingNoDiscardsAndYesSavesFirst)
{
    CreatePanel();
    BuildGraph();
    const std::wstring other = m_Files.Path("Other.xml");
    UseFileTool(DivededavPanel::ID_SAVE_AS, other);
    for (const UnsavedCase& c : kUnsavedCases)
    {
        SCOPED_TRACE(c.name);
        UseFileTool(DivededavPanel::ID_LOAD, other);
        ASSERT_FALSE(Controller().IsModified());
        Edit();
        const auto filters = Filters();

        // Cancel: the graph, its history and its file stay; no file dialog opens.
        std::vector<Shown> shown = ClickAnswering(c.tool, wxID_CANCEL);
        ExpectOneQuestion(shown);
        EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](const Shown& s) { return s.isFileDialog; }));
        EXPECT_EQ(filters, Filters());
        EXPECT_EQ(1u, Controller().GetUndoStack().size());
        EXPECT_EQ(other, Panel().GetFileName().ToStdWstring());
        EXPECT_TRUE(Controller().IsModified());

        // No: the changes go.
        shown = ClickAnswering(c.tool, wxID_NO, {other});
        ExpectOneQuestion(shown);
        EXPECT_EQ(c.tool == DivededavPanel::ID_NEW ? 0u : 2u, Filters().size());
        EXPECT_FALSE(Controller().IsModified());
        EXPECT_NE(std::string::npos, ReadFile(other).find("Test.Pane.Number"));

        // Yes: saved first (into the graph's file, or through the save dialog), then replaced.
        Edit();
        const std::wstring saved = m_Files.Path(std::string("Saved") + c.name + ".xml");
        const bool hasFile = !Panel().GetFileName().empty();
        shown = ClickAnswering(c.tool, wxID_YES, hasFile ? std::deque<wxString>{other} : std::deque<wxString>{saved, other});
        ExpectOneQuestion(shown);
        const std::wstring written = hasFile ? other : saved;
        TiXmlDocument document;
        ASSERT_TRUE(document.LoadFile(Ulvo::Platform::PathFromWide(written).c_str()));
        // The file holds the edit just made (its filter's place is the only one at that height).
        const std::string editedAt = "<y value=\"" + std::to_string(LastEditY()) + "\" />";
        EXPECT_NE(std::string::npos, ReadFile(written).find(editedAt)) << ReadFile(written);
        EXPECT_FALSE(Controller().IsModified());

        // Nothing to lose: no question.
        shown = ClickAnswering(DivededavPanel::ID_NEW, wxID_CANCEL);
        EXPECT_TRUE(Boxes(shown).empty());
        EXPECT_TRUE(Filters().empty());
    }
}

TEST_F(UnsavedChanges, ASaveClearsTheFlagAndAFailedOrCancelledSaveUnderYesKeepsTheGraph)
{
    CreatePanel();
    Edit();
    const std::wstring path = m_Files.Path("Saved.xml");
    UseFileTool(DivededavPanel::ID_SAVE_AS, path);
    EXPECT_FALSE(Controller().IsModified());
    EXPECT_TRUE(Boxes(ClickAnswering(DivededavPanel::ID_NEW, wxID_CANCEL)).empty());
    EXPECT_TRUE(Filters().empty());

    // Yes, then the save dialog cancelled: nothing is replaced.
    Edit();
    const auto filters = Filters();
    ExpectOneQuestion(ClickAnswering(DivededavPanel::ID_NEW, wxID_YES, {wxString()}));
    EXPECT_EQ(filters, Filters());
    EXPECT_TRUE(Controller().IsModified());
}
} // namespace

namespace
{
TEST_F(BlueprintFiles, ALoadThatSkipsItemsSaysSoInOneBoxNamingTheFile)
{
    CreatePanel();
    BuildGraph();
    TiXmlDocument document;
    SaveGraph(document);
    DiveDedavOf(document)->FirstChildElement("Filter")->FirstChildElement("Type")->SetAttribute("value", "No.Such.Filter");
    const std::wstring path = WriteDocument("Skipping.xml", document);

    ProcessTool(DivededavPanel::ID_NEW);
    const int rows = ErrorRows();
    const std::vector<Shown> boxes = Boxes(UseFileTool(DivededavPanel::ID_LOAD, path));
    // The filter and its edge are gone; each was logged, and one box sums them up.
    EXPECT_EQ(1u, Controller().GetFilterMap().size());
    EXPECT_EQ(0u, Controller().GetEdgeMap().size());
    EXPECT_LT(rows, ErrorRows());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Load Blueprint", boxes.front().title);
    EXPECT_EQ("\"" + Ulvo::Platform::PathFromWide(path).string() +
                  "\" did not load whole.\n2 of its 3 items were skipped: see the Error List.",
              boxes.front().message);
    EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());

    // A file that loads whole shows none.
    ProcessTool(DivededavPanel::ID_NEW);
    TiXmlDocument whole;
    BuildGraph();
    SaveGraph(whole);
    EXPECT_TRUE(Boxes(UseFileTool(DivededavPanel::ID_LOAD, WriteDocument("Whole.xml", whole))).empty());
}

// While the graph is what loaded of a file that did not load whole, a plain save asks before it
// replaces the file with the graph; No leaves the file as it is.
class PartialLoadSave : public BlueprintFiles
{
protected:
    // A file of two filters and their edge whose first filter's type is unknown: one item loads.
    std::wstring WritePartialFile(const std::string& name)
    {
        TiXmlDocument document;
        SaveGraph(document);
        DiveDedavOf(document)->FirstChildElement("Filter")->FirstChildElement("Type")->SetAttribute("value", "No.Such.Filter");
        return WriteDocument(name, document);
    }

    // Loads the file with its box answered; the graph is then a partial load of it.
    void LoadPartly(const std::wstring& path)
    {
        UseFileTool(DivededavPanel::ID_LOAD, path);
        ASSERT_EQ(path, Panel().GetFileName().ToStdWstring());
        ASSERT_EQ(1u, Controller().GetFilterMap().size());
        ASSERT_TRUE(Panel().IsPartialLoad());
    }

    // Saves with Ctrl+S on the canvas or with the tool bar's "Save", every question answered as
    // given; the dialogs shown.
    std::vector<Shown> SaveAnswering(bool key, int answer)
    {
        UlvoTest::FileDialogAnswers answers;
        answers.SetOtherAnswer(answer);
        if (key)
        {
            Canvas().SetFocus();
            EXPECT_TRUE(UlvoTest::WaitFor([&] { return Canvas().HasFocus(); }));
            wxUIActionSimulator().Char('S', wxMOD_CONTROL);
        }
        else
            ClickTool(DivededavPanel::ID_SAVE);
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        return answers.GetShown();
    }

    static std::string Question(const std::wstring& path)
    {
        return "\"" + Ulvo::Platform::PathFromWide(path).string() +
               "\" did not load whole; saving replaces it with the 1 items that loaded. Save anyway?";
    }
};

TEST_F(PartialLoadSave, CtrlSAndTheSaveToolAskNoKeepsTheFileAndYesWritesIt)
{
    CreatePanel();
    BuildGraph();
    const std::wstring path = WritePartialFile("Partial.xml");
    const std::string bytes = ReadFile(path);
    ProcessTool(DivededavPanel::ID_NEW);
    LoadPartly(path);
    // An edit, so that the save has something to write.
    Controller().GetFilterMap().begin()->second.first->SetPosition(wxPoint(11, 13));
    UlvoTest::MarkEdited(Controller());

    for (const bool key : {true, false})
    {
        SCOPED_TRACE(key ? "Ctrl+S" : "Save tool");
        const std::vector<Shown> shown = SaveAnswering(key, wxID_NO);
        ASSERT_EQ(1u, shown.size());
        ASSERT_TRUE(shown.front().isMessageBox);
        EXPECT_EQ("Save Blueprint", shown.front().title);
        EXPECT_EQ(Question(path), shown.front().message);
        EXPECT_EQ(static_cast<long>(wxYES_NO | wxNO_DEFAULT),
                  shown.front().style & static_cast<long>(wxYES_NO | wxNO_DEFAULT));
        EXPECT_EQ(bytes, ReadFile(path));
        EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());
        EXPECT_TRUE(Controller().IsModified());
        EXPECT_TRUE(Panel().IsPartialLoad());
    }

    // Yes writes the graph as it is, once asked: the file now holds what the graph holds.
    ASSERT_EQ(1u, SaveAnswering(false, wxID_YES).size());
    EXPECT_NE(std::string::npos, ReadFile(path).find("<x value=\"11\" />"));
    EXPECT_FALSE(Controller().IsModified());
    EXPECT_FALSE(Panel().IsPartialLoad());
    EXPECT_TRUE(SaveAnswering(true, wxID_NO).empty());
    EXPECT_TRUE(Boxes(UseFileTool(DivededavPanel::ID_LOAD, path)).empty());
}

TEST_F(PartialLoadSave, SaveAsAWholeLoadAndNewEndTheQuestionAndAQuestionUnderUnsavedChangesCanRefuse)
{
    CreatePanel();
    BuildGraph();
    const std::wstring path = WritePartialFile("Partial.xml");
    const std::string bytes = ReadFile(path);
    TiXmlDocument whole;
    SaveGraph(whole);
    const std::wstring wholePath = WriteDocument("Whole.xml", whole);
    ProcessTool(DivededavPanel::ID_NEW);

    // "Save As" elsewhere: "Save" then writes there without asking.
    LoadPartly(path);
    const std::wstring other = m_Files.Path("Other.xml");
    UseFileTool(DivededavPanel::ID_SAVE_AS, other);
    EXPECT_FALSE(Panel().IsPartialLoad());
    Controller().GetFilterMap().begin()->second.first->SetPosition(wxPoint(17, 19));
    EXPECT_TRUE(SaveAnswering(true, wxID_NO).empty());
    EXPECT_NE(std::string::npos, ReadFile(other).find("<x value=\"17\" />"));
    EXPECT_EQ(bytes, ReadFile(path));

    // A load that reads its file whole, and "New".
    LoadPartly(path);
    UseFileTool(DivededavPanel::ID_LOAD, wholePath);
    EXPECT_FALSE(Panel().IsPartialLoad());
    EXPECT_TRUE(SaveAnswering(false, wxID_NO).empty());
    LoadPartly(path);
    ProcessTool(DivededavPanel::ID_NEW);
    EXPECT_FALSE(Panel().IsPartialLoad());

    // Under the unsaved-changes question, Yes saves through the same question: No there keeps
    // both the file and the graph.
    LoadPartly(path);
    UlvoTest::MarkEdited(Controller());
    std::vector<int> answers = {wxID_YES, wxID_NO};
    UlvoTest::ModalDialogRecorder dialogs([&answers](wxDialog*) {
        const int answer = answers.empty() ? static_cast<int>(wxID_CANCEL) : answers.front();
        if (!answers.empty())
            answers.erase(answers.begin());
        return answer;
    });
    ProcessTool(DivededavPanel::ID_NEW);
    ASSERT_EQ(2u, dialogs.GetShown().size());
    EXPECT_NE(std::string::npos, dialogs.GetShown()[0].message.find("has unsaved changes"));
    EXPECT_EQ(Question(path), dialogs.GetShown()[1].message);
    EXPECT_EQ(1u, Controller().GetFilterMap().size());
    EXPECT_EQ(bytes, ReadFile(path));
    EXPECT_TRUE(Panel().IsPartialLoad());
}

// Without the devices its filters name, the box says what the configuration lacks. Which of its
// items load depends on whether this editor made an OpenGL device before: the device registers the
// GL port types, so before the first device none of the file's items can be made, and after it they
// load waiting for their names. The box is checked for the state the editor is in.
TEST_F(BlueprintFiles, ABlueprintOpenedWithoutItsConfigurationNamesWhatItMisses)
{
    CreatePanel();
    Configuration().Clear();
    const std::vector<std::string> portTypes =
        Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(Core()).GetPortNames();
    const bool deviceMadeBefore =
        std::find(portTypes.begin(), portTypes.end(), "Ulvo::OpenGL::TexturePort2D") != portTypes.end();
    // The file chooser takes the path as it shows it: without "..".
    const std::wstring path =
        std::filesystem::path(Ulvo::Platform::PathFromWide(SamplePath(L"CheckerboardBlueprint.xml"))).lexically_normal().wstring();
    const std::vector<Shown> boxes = Boxes(UseFileTool(DivededavPanel::ID_LOAD, path));
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("\"" + Ulvo::Platform::PathFromWide(path).string() + "\" did not load whole.\n" +
                  (deviceMadeBefore ? "" : "3 of its 3 items were skipped: see the Error List.\n") +
                  "Its filters name what the device configuration lacks: device \"GLDevice\", "
                  "context \"MainContext\", window \"Checkerboard\".\nLoad its configuration first (the Configuration "
                  "pane's right-click menu, \"Load Configuration\"), then open the blueprint again.",
              boxes.front().message);
    EXPECT_EQ(deviceMadeBefore ? 2u : 0u, Controller().GetFilterMap().size());
    EXPECT_EQ(deviceMadeBefore ? 1u : 0u, Controller().GetEdgeMap().size());

    // With its configuration the same blueprint opens without a box, in either state.
    ProcessTool(DivededavPanel::ID_NEW);
    Configuration().LoadFromFile(SamplePath(L"Configurations/CheckerboardConfiguration.xml"));
    EXPECT_TRUE(Boxes(UseFileTool(DivededavPanel::ID_LOAD, path)).empty());
    EXPECT_EQ(2u, Controller().GetFilterMap().size());
    EXPECT_EQ(1u, Controller().GetEdgeMap().size());
}

// With the device and context but not the window, the window filter loads with its edge and waits
// for a window of its name, the same whether or not that window was made before.
TEST_F(BlueprintFiles, AWindowFilterLoadsTheSameWhetherOrNotItsWindowWasMadeBefore)
{
    CreatePanel();
    const std::wstring configuration = SamplePath(L"Configurations/CheckerboardConfiguration.xml");
    std::string text = ReadFile(configuration);
    const size_t window = text.find("<RenderWindow>");
    ASSERT_NE(std::string::npos, window);
    text.erase(window, text.find("</RenderWindow>") + std::string("</RenderWindow>").size() - window);
    const std::wstring withoutWindow = m_Files.Write("WithoutWindow.xml", text);
    const std::wstring path =
        std::filesystem::path(Ulvo::Platform::PathFromWide(SamplePath(L"CheckerboardBlueprint.xml"))).lexically_normal().wstring();
    for (const bool windowBefore : {false, true})
    {
        SCOPED_TRACE(windowBefore ? "its window made before" : "as first opened");
        if (windowBefore)
        {
            Configuration().LoadFromFile(configuration);
            EXPECT_TRUE(Boxes(UseFileTool(DivededavPanel::ID_LOAD, path)).empty());
            ProcessTool(DivededavPanel::ID_NEW);
        }
        Configuration().LoadFromFile(withoutWindow);
        ASSERT_TRUE(Configuration().GetRenderWindows().empty());
        const std::vector<Shown> boxes = Boxes(UseFileTool(DivededavPanel::ID_LOAD, path));
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("\"" + Ulvo::Platform::PathFromWide(path).string() +
                      "\" did not load whole.\nIts filters name what the device configuration lacks: window "
                      "\"Checkerboard\".\nLoad its configuration first (the Configuration pane's right-click menu, "
                      "\"Load Configuration\"), then open the blueprint again.",
                  boxes.front().message);
        EXPECT_EQ(2u, Controller().GetFilterMap().size());
        EXPECT_EQ(1u, Controller().GetEdgeMap().size());
        ProcessTool(DivededavPanel::ID_NEW);
    }
}
} // namespace
