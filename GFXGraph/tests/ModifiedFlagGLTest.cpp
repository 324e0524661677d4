// Every kind of edit of a freshly saved graph marks it modified, so that "New" asks before it
// drops the edit: each widget kind of a parameter pane, a command, an undo, a redo, a drag of a
// filter, a scope resize, a port rename, a connection inside a scope and a render window dropped
// from outside.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "DiveDedav/ControlFlowFilter.h"
#include "EditorKit/DropContainerDivededavFilter.h"
#include "EditorKit/Instrumentation/InstrumenterWxScrolledPanel.h"
#include "Engine/RenderWindow.h"
#include "Engine/RenderWindowHandler.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/ControlFlowFilterController.h"
#include "GFXGraph/src/ControlFlowFilterView.h"
#include "GFXGraph/src/FilterController.h"
#include "support/GraphicsTestDoubles.h"
#include "support/InstrumentationTestSupport.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textdlg.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_ModifiedFlagEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace PanelTest;
using ParameterPanel = UlvoEditor::Instrumentation::InstrumenterWxPanel;

// The filter whose pane offers a widget of every kind, nearly all bound to a saved member and
// most without a callback.
constexpr const char* kEveryWidgetType = "Tutorial.Instrumentation";

// The widget of the pane's row with this caption, or (for check boxes and buttons, whose rows
// have none) the widget that shows it as its label.
wxWindow* WidgetNamed(ParameterPanel& pane, const std::string& name)
{
    const std::vector<wxWindow*> cells = UlvoTest::GridWindows(pane);
    for (size_t i = 1; i < cells.size(); i += 2)
        if (cells[i - 1]->GetLabel().utf8_string() == name)
            return cells[i];
    for (wxControl* control : UlvoTest::Descendants<wxControl>(&pane))
        if (control->GetLabel().utf8_string() == name && !dynamic_cast<wxStaticText*>(control))
            return control;
    ADD_FAILURE() << "no widget " << name;
    return nullptr;
}

template <typename T>
T* ControlIn(ParameterPanel& pane, const std::string& name)
{
    wxWindow* widget = WidgetNamed(pane, name);
    if (T* control = dynamic_cast<T*>(widget))
        return control;
    const std::vector<T*> found = widget ? UlvoTest::Descendants<T>(widget) : std::vector<T*>();
    if (found.empty())
        ADD_FAILURE() << "no control of the kind in " << name;
    return found.empty() ? nullptr : found.front();
}

// What the toolkit sends when the user changes the control.
void SendAsToolkit(wxWindow* control, wxEvent& event)
{
    ASSERT_NE(nullptr, control);
    event.SetEventObject(control);
    event.SetId(control->GetId());
    control->GetEventHandler()->ProcessEvent(event);
}

void TypeIntoWidget(wxTextCtrl* text, const wxString& value)
{
    ASSERT_NE(nullptr, text);
    // SetValue sends the text event a keystroke sends.
    text->SetValue(value);
}

void ToggleWidgetBox(wxCheckBox* box)
{
    ASSERT_NE(nullptr, box);
    box->SetValue(!box->GetValue());
    wxCommandEvent clicked(wxEVT_CHECKBOX);
    clicked.SetInt(box->GetValue() ? 1 : 0);
    SendAsToolkit(box, clicked);
}

// One edit of one widget kind of the pane; whether it changes what a save writes (the radio box
// and the multi-line texts of that filter store nothing that is saved, the button does nothing).
struct PaneWidgetEdit
{
    const char* kind;
    std::function<void(ParameterPanel&)> edit;
    bool changesFile;
};

const PaneWidgetEdit kPaneWidgetEdits[] = {
    {"number", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "Value Float"), "6.25"); }, true},
    {"unsigned number", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "Value Unsigned Int"), "9"); },
     true},
    {"text", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "Value WString"), "Other text"); }, true},
    {"multi-line text", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "MyText"), "a\nb"); }, false},
    {"file choice",
     [](ParameterPanel& p) {
         wxFilePickerCtrl* picker = ControlIn<wxFilePickerCtrl>(p, "Some FileName");
         ASSERT_NE(nullptr, picker);
         picker->SetPath("/tmp/Chosen.bmp");
         wxFileDirPickerEvent chosen(wxEVT_FILEPICKER_CHANGED, picker, picker->GetId(), picker->GetPath());
         SendAsToolkit(picker, chosen);
     },
     true},
    {"colour",
     [](ParameterPanel& p) {
         wxColourPickerCtrl* picker = ControlIn<wxColourPickerCtrl>(p, "Color3f");
         ASSERT_NE(nullptr, picker);
         picker->SetColour(wxColour(10, 200, 30));
         wxColourPickerEvent picked(picker, picker->GetId(), picker->GetColour());
         SendAsToolkit(picker, picked);
     },
     true},
    {"option",
     [](ParameterPanel& p) {
         wxComboBox* combo = ControlIn<wxComboBox>(p, "Option");
         ASSERT_NE(nullptr, combo);
         combo->SetSelection(2);
         wxCommandEvent chosen(wxEVT_COMBOBOX);
         chosen.SetInt(2);
         SendAsToolkit(combo, chosen);
     },
     true},
    {"radio option",
     [](ParameterPanel& p) {
         wxRadioBox* radio = ControlIn<wxRadioBox>(p, "Option Alternative");
         ASSERT_NE(nullptr, radio);
         radio->SetSelection(1);
         wxCommandEvent chosen(wxEVT_RADIOBOX);
         chosen.SetInt(1);
         SendAsToolkit(radio, chosen);
     },
     false},
    {"multi-option", [](ParameterPanel& p) { ToggleWidgetBox(ControlIn<wxCheckBox>(p, "Multi-Option")); }, true},
    {"check box", [](ParameterPanel& p) { ToggleWidgetBox(ControlIn<wxCheckBox>(p, "Switch")); }, true},
    {"vector", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "Vec3f"), "2.5"); }, true},
    {"matrix", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "Matrix33"), "3"); }, true},
    {"ranged value by its slider",
     [](ParameterPanel& p) {
         wxSlider* slider = ControlIn<wxSlider>(p, "Ranged Value Float (0...100)");
         ASSERT_NE(nullptr, slider);
         slider->SetValue(slider->GetValue() + 17);
         wxScrollEvent moved(wxEVT_SCROLL_CHANGED, slider->GetId(), slider->GetValue(), wxHORIZONTAL);
         SendAsToolkit(slider, moved);
     },
     true},
    {"ranged value by its spin control",
     [](ParameterPanel& p) {
         wxSpinCtrlDouble* spin = ControlIn<wxSpinCtrlDouble>(p, "Ranged Value UInt (3...23 step 2)");
         ASSERT_NE(nullptr, spin);
         spin->SetValue(11);
         wxSpinDoubleEvent changed(wxEVT_SPINCTRLDOUBLE, spin->GetId(), spin->GetValue());
         SendAsToolkit(spin, changed);
     },
     true},
    {"dictionary",
     [](ParameterPanel& p) {
         wxPropertyGrid* grid = ControlIn<wxPropertyGrid>(p, "Dictionary");
         ASSERT_NE(nullptr, grid);
         // Sends the change event as an edit in the grid does.
         grid->ChangePropertyValue(*grid->GetIterator(), wxString("Something else"));
     },
     true},
    {"button", [](ParameterPanel& p) {
         wxButton* button = ControlIn<wxButton>(p, "Press Me");
         wxCommandEvent pressed(wxEVT_BUTTON);
         SendAsToolkit(button, pressed);
     },
     false},
};

// The edits that are not widgets': each starts from the graph as the preparation left it and
// saved.
struct GraphEdit
{
    const char* kind;
    std::function<void()> prepare; // before the save; may be empty
    std::function<void()> edit;
};

class ModifiedFlag : public PaneFixture, protected CanvasTest::CanvasPointer
{
protected:
    void SetUp() override
    {
        PaneFixture::SetUp();
        CreatePanel();
        WatchCanvas(Canvas());
        // The graph does not run: no run error comes between an edit and the question.
        Controller().SetExecutionStopped(true);
        // The files hold no device configuration, so that loading one keeps the configuration.
        ClickWindow(Panel().GetToolBar()->FindControl(DivededavPanel::ID_LOAD_STORE_CONFIGURATION));
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !Panel().IsLoadStoreConfiguration(); }));
        BuildGraph();
        m_sGraphFile = m_Files.Path("Graph.xml");
        UseFileTool(DivededavPanel::ID_SAVE_AS, m_sGraphFile);
        ASSERT_EQ(m_sGraphFile, Panel().GetFileName().ToStdWstring());
    }

    void TearDown() override
    {
        if (m_pSource)
            m_pSource->Destroy();
        PaneFixture::TearDown();
    }

    // Where the filters lie, which the file keeps (it keeps no filter names): "Parameters" offers
    // every widget; "A" feeds "B" and the loop's chain; "C" lies in the loop's body scope.
    std::map<std::string, wxPoint> m_Places{{"Parameters", wxPoint(20, 20)}, {"A", wxPoint(20, 120)}, {"B", wxPoint(200, 120)}};

    void BuildGraph()
    {
        Controller().CreateFilterAt(kEveryWidgetType, m_Places.at("Parameters"));
        AddFilter(m_Places.at("A"));
        AddFilter(m_Places.at("B"));
        ASSERT_TRUE(Controller().ConnectIfPossible(Out("A"), In("B")));
        Controller().CreateControlFlowFilterAt("Ctrl.While", wxPoint(20, 220));
        Controller().GetControlFlowFilterMap().at(Loop()).second->ConnectPort(Out("A"), Ulvo::DiveDedav::LoopVariable);
        ASSERT_FALSE(BodyChain().m_InnerSource.IsEmpty());
        m_Places["C"] = BodyScopeView().GetWorldRect().GetPosition() + wxPoint(60, 40);
        AddFilter(m_Places.at("C"));
        ASSERT_EQ(BodyScopeView().GetScopeHandle(), Controller().GetBlueprint()->GetScopeOfItem(FilterNamed("C")));
    }

    std::shared_ptr<Filter> FilterNamed(const std::string& name)
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.second.first->GetPosition() == m_Places.at(name))
                return entry.first;
        ADD_FAILURE() << "no filter " << name;
        return nullptr;
    }
    // The one receiving or source port of a test filter (a loaded filter's ports come from its file).
    PortHandle<Port> PortOf(const std::string& name, bool source)
    {
        const std::shared_ptr<Filter> filter = FilterNamed(name);
        for (const PortHandle<Port>& port : filter ? filter->GetPortHandles() : std::vector<PortHandle<Port>>())
            if (port->IsSourcePort() == source)
                return port;
        ADD_FAILURE() << "no port of " << name;
        return PortHandle<Port>();
    }
    PortHandle<Port> In(const std::string& name) { return PortOf(name, false); }
    PortHandle<Port> Out(const std::string& name) { return PortOf(name, true); }
    std::shared_ptr<ControlFlowFilter> Loop() { return Controller().GetControlFlowFilterMap().begin()->first; }
    ControlFlowFilterView& LoopView() { return *Controller().GetControlFlowFilterMap().at(Loop()).first; }
    // The second scope of "Ctrl.While" is its body.
    CtrlScopeView& BodyScopeView() { return *LoopView().GetScopeBox()->GetScopeViews().at(1); }
    ControlFlowFilter::Chain BodyChain()
    {
        const auto& chains = Loop()->GetChains();
        const auto body = chains.find(BodyScopeView().GetScopeHandle());
        return body != chains.end() && !body->second.empty() ? *body->second.begin() : ControlFlowFilter::Chain();
    }
    const PortViewBase& PortViewOf(const PortHandle<Port>& port)
    {
        if (port->IsSourcePort())
            return *Controller().GetSourcePortViews().at(port);
        return *Controller().GetReceivingPortViews().at(port);
    }
    // The canvas point in the middle of the world rectangle; the graph is shown at zoom 1.
    wxPoint CanvasPointIn(const wxRect& world)
    {
        const wxPoint point = Style().ToScreen(world.GetPosition() + wxPoint(world.width / 2, world.height / 2));
        EXPECT_TRUE(wxRect(Canvas().GetClientSize()).Contains(point)) << point.x << "," << point.y;
        return point;
    }

    // The graph as the given file holds it, unmodified, with empty command stacks.
    void Reload(const std::wstring& path)
    {
        UlvoTest::FileDialogAnswers answers;
        Panel().LoadBlueprintFile(path);
        ASSERT_TRUE(answers.GetShown().empty());
        ASSERT_FALSE(Controller().IsModified());
        ASSERT_EQ(1.0f, Style().m_fZoom);
    }

    // Saves the graph under a name of its own: a freshly saved graph, whose file the edit
    // then leaves behind.
    std::wstring SaveFresh(const std::string& name)
    {
        const std::wstring path = m_Files.Path(name + ".xml");
        UseFileTool(DivededavPanel::ID_SAVE_AS, path);
        EXPECT_EQ(path, Panel().GetFileName().ToStdWstring());
        EXPECT_FALSE(Controller().IsModified());
        return path;
    }

    // The graph is modified, and "New" asks first; cancelled, it keeps the graph.
    void ExpectModifiedAndNewAsks()
    {
        EXPECT_TRUE(Controller().IsModified());
        const size_t items = Controller().GetFilterMap().size() + Controller().GetControlFlowFilterMap().size();
        UlvoTest::FileDialogAnswers answers;
        answers.SetOtherAnswer(wxID_CANCEL);
        ProcessTool(DivededavPanel::ID_NEW);
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        const std::vector<UlvoTest::ModalDialogRecorder::Shown> boxes = answers.MessageBoxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("Flow Graph", boxes.front().title);
        EXPECT_NE(std::string::npos, boxes.front().message.find("has unsaved changes")) << boxes.front().message;
        EXPECT_EQ(items, Controller().GetFilterMap().size() + Controller().GetControlFlowFilterMap().size());
    }

    // What a save would write now differs from the file.
    void ExpectTheSaveDiffersFrom(const std::wstring& path)
    {
        const std::wstring now = m_Files.Path("Now.xml");
        UseFileTool(DivededavPanel::ID_SAVE_AS, now);
        EXPECT_NE(ReadFile(path), ReadFile(now));
    }

    std::wstring m_sGraphFile;
    DragSource* m_pSource = nullptr;
};

TEST_F(ModifiedFlag, EveryWidgetKindOfAParameterPaneMarksTheGraph)
{
    for (const PaneWidgetEdit& widgetEdit : kPaneWidgetEdits)
    {
        SCOPED_TRACE(widgetEdit.kind);
        Reload(m_sGraphFile);
        const std::wstring fresh = SaveFresh(std::string("Widget ") + widgetEdit.kind);
        FilterController& parameters = *Controller().GetFilterMap().at(FilterNamed("Parameters")).second;
        parameters.ShowParameterPane();
        ASSERT_NE(nullptr, parameters.GetParameterPane());
        // Building the pane is no edit.
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_FALSE(Controller().IsModified());

        widgetEdit.edit(*parameters.GetParameterPane()->m_pInstrumenter);
        ExpectModifiedAndNewAsks();
        if (widgetEdit.changesFile)
            ExpectTheSaveDiffersFrom(fresh);
    }
}

TEST_F(ModifiedFlag, EveryEditOfTheGraphMarksIt)
{
    const auto createFilter = [this] {
        Controller().ExecuteCommand(std::make_unique<CommandCreateFilter>(Controller(), kFilterType, wxPoint(400, 20)));
    };
    const GraphEdit edits[] = {
        {"executed command", nullptr, createFilter},
        {"undo", createFilter, [this] { ProcessTool(DivededavPanel::ID_UNDO); }},
        {"redo",
         [&] {
             createFilter();
             Controller().Undo();
         },
         [this] { ProcessTool(DivededavPanel::ID_REDO); }},
        {"drag of a filter", nullptr,
         [this] {
             const wxPoint title =
                 CanvasPointIn(Controller().GetFilterMap().at(FilterNamed("B")).first->GetHeaderBox()->GetWorldRect());
             Drag({title, title + wxPoint(15, 5), title + wxPoint(30, 10)});
         }},
        {"scope resize", nullptr,
         [this] {
             const wxRect strip = LoopView().GetScopeBox()->GetRightStrip();
             // The strip's first column belongs to the scope box's border.
             const wxPoint start = CanvasPointIn(wxRect(strip.x + 1, strip.y, strip.width - 1, strip.height));
             Drag({start, start + wxPoint(20, 0), start + wxPoint(40, 0)});
         }},
        {"rename of a chained port", nullptr,
         [this] {
             UlvoTest::ModalDialogRecorder dialogs([](wxDialog* dialog) -> int {
                 auto* entry = dynamic_cast<wxTextEntryDialog*>(dialog);
                 if (!entry)
                     return static_cast<int>(wxID_CANCEL);
                 entry->SetValue("Renamed");
                 return static_cast<int>(wxID_OK);
             });
             Click(CanvasPointIn(PortViewOf(BodyChain().m_InnerSource).GetWorldRect()), false, wxMOUSE_BTN_RIGHT);
             ASSERT_EQ(1u, dialogs.GetShown().size());
             EXPECT_EQ("Renamed", BodyChain().m_InnerSource->GetName());
         }},
        {"connection inside a scope", nullptr,
         [this] {
             Drag({CanvasPointIn(PortViewOf(In("C")).GetWorldRect()),
                   CanvasPointIn(PortViewOf(BodyChain().m_InnerSource).GetWorldRect())});
             ASSERT_EQ(3u, Controller().GetEdgeMap().size());
         }},
        {"drop of a render window",
         [this] {
             Configuration().LoadFromFile(SamplePath(L"Configurations/CheckerboardConfiguration.xml"));
             ASSERT_FALSE(Configuration().GetRenderWindows().empty());
             m_pSource = new DragSource();
             m_pSource->Show();
             ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pSource->IsShownOnScreen(); }));
         },
         [this] {
             const std::shared_ptr<Filter> window = Configuration().GetRenderWindows().front()->GetWindowHandler()->GetFilter();
             UlvoEditor::DropContainerDivededavFilter data(window);
             m_pSource->DragTo(data, Canvas().ClientToScreen(wxPoint(450, 60)));
             ASSERT_EQ(1u, Controller().GetFilterMap().count(window));
         }},
    };
    for (const GraphEdit& graphEdit : edits)
    {
        SCOPED_TRACE(graphEdit.kind);
        Reload(m_sGraphFile);
        if (graphEdit.prepare)
            graphEdit.prepare();
        const std::wstring fresh = SaveFresh(std::string("Graph ") + graphEdit.kind);
        graphEdit.edit();
        ExpectModifiedAndNewAsks();
        ExpectTheSaveDiffersFrom(fresh);
    }
}
} // namespace

// A change of the device configuration changes what Save writes while the pane stores the
// configuration with the graph: then it marks the graph modified (unless the graph is empty), and
// not otherwise.
TEST_F(ModifiedFlag, AConfigurationChangeMarksTheGraphWhenSaveWritesTheConfiguration)
{
    UlvoTest::EventLog log;
    ASSERT_FALSE(Controller().IsModified());
    Configuration().AddDevice("Other", Ulvo::Dictionary(), UlvoTest::MakeDevice(log, "Device"));
    EXPECT_FALSE(Controller().IsModified()) << "Save does not write the configuration";

    ClickWindow(Panel().GetToolBar()->FindControl(DivededavPanel::ID_LOAD_STORE_CONFIGURATION));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return Panel().IsLoadStoreConfiguration(); }));
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a device added", [&] { Configuration().AddDevice("Other", Ulvo::Dictionary(), UlvoTest::MakeDevice(log, "Second")); }},
        {"a context added", [&] { Configuration().AddContext("Other", nullptr, UlvoTest::MakeContext(log, "Context")); }},
        {"the configuration cleared", [&] { Configuration().Clear(); }},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.first);
        Controller().SetModified(false);
        change.second();
        EXPECT_TRUE(Controller().IsModified());
    }

    // An empty graph holds nothing that a load could lose: it stays unmodified.
    Controller().SetModified(false);
    ProcessTool(DivededavPanel::ID_NEW);
    ASSERT_TRUE(Controller().GetFilterMap().empty());
    Configuration().AddDevice("Other", Ulvo::Dictionary(), UlvoTest::MakeDevice(log, "Third"));
    EXPECT_FALSE(Controller().IsModified());
    Configuration().Clear(); // before the log its device's deleter writes to goes
}
