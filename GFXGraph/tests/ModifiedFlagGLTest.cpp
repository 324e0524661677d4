// Every kind of edit of a freshly saved graph is one step of the command stack: each widget kind
// of a parameter pane, a drag of a filter, a scope resize, a port rename, a connection inside a
// scope and a render window dropped from outside. The edit marks the graph modified, so that "New"
// asks before it drops it; one Ctrl+Z gives back what the save wrote, unmodified, and one Ctrl+Y
// the edited graph, modified. Consecutive edits of one widget are one step; an action button
// changes the graph without a step; a pane follows its filter.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Serializer.h"
#include "EditorKit/DropContainerDivededavFilter.h"
#include "EditorKit/Instrumentation/InstrumenterWxScrolledPanel.h"
#include "Engine/RenderWindow.h"
#include "Engine/BaseWindowHandlerFactory.h"
#include "Engine/RenderDevice.h"
#include "Engine/RenderWindowHandler.h"
#include "Engine/RenderWindowManager.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/ControlFlowFilterController.h"
#include "GFXGraph/src/ControlFlowFilterView.h"
#include "GFXGraph/src/FilterController.h"
#include "support/InstrumentationTestSupport.h"

#include <wx/aui/framemanager.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/propgrid/propgrid.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/textdlg.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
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

// A count whose callback makes one option per item anew, as a filter with one format per texture
// does; the count and the choices are saved.
constexpr const char* kFormatsType = "Test.Pane.Formats";
class FormatsFilter : public CanvasTest::PortFilter
{
public:
    FormatsFilter(Ulvo::Core& core, const std::string& name) : PortFilter(core, name, name, {}, {"Out"}) {}

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("Count", m_uiCount);
        serializer.SerializeVector("Formats", m_Formats, "Item");
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        pane.AddRangedValue("Count", &m_uiCount, 1u, 4u, 1u, [this, &pane] { AddItems(pane); });
        m_Handles[&pane].clear();
        AddItems(pane);
    }

private:
    void AddItems(Ulvo::Instrumenter& pane)
    {
        for (Ulvo::Instrumenter::Handle handle : m_Handles[&pane])
            pane.RemoveInstrument(handle);
        m_Handles[&pane].clear();
        m_Formats.resize(m_uiCount, 0);
        for (unsigned int i = 0; i < m_uiCount; ++i)
            m_Handles[&pane].push_back(pane.AddOption("Item " + std::to_string(i), {"a", "b", "c", "d", "e", "f"},
                                                      m_Formats[i], [this, i](int k) {
                                                          if (i < m_Formats.size())
                                                              m_Formats[i] = k;
                                                      }));
    }

    unsigned int m_uiCount = 1;
    std::vector<int> m_Formats{0};
    std::map<Ulvo::Instrumenter*, std::vector<Ulvo::Instrumenter::Handle>> m_Handles;
};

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
// and the multi-line texts of that filter store nothing that is saved); what the widget shows.
struct PaneWidgetEdit
{
    const char* kind;
    std::function<void(ParameterPanel&)> edit;
    bool changesFile;
    std::function<std::string(ParameterPanel&)> shown;
};

std::string TextIn(wxWindow* control)
{
    auto* text = dynamic_cast<wxTextCtrl*>(control);
    return text ? text->GetValue().utf8_string() : "no text";
}

// The first line where two saved texts differ, with its number; empty when they are equal.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected), b(actual);
    std::string lineA, lineB;
    for (int line = 1;; ++line)
    {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreB = static_cast<bool>(std::getline(b, lineB));
        if (!moreA && !moreB)
            return std::string();
        if (!moreA || !moreB || lineA != lineB)
            return "line " + std::to_string(line) + ": expected \"" + (moreA ? lineA : "<end>") + "\", got \"" +
                   (moreB ? lineB : "<end>") + "\"";
    }
}

std::string NumberText(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

const PaneWidgetEdit kPaneWidgetEdits[] = {
    {"number", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "Value Float"), "6.25"); }, true,
     [](ParameterPanel& p) { return TextIn(ControlIn<wxTextCtrl>(p, "Value Float")); }},
    {"unsigned number", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "Value Unsigned Int"), "9"); },
     true, [](ParameterPanel& p) { return TextIn(ControlIn<wxTextCtrl>(p, "Value Unsigned Int")); }},
    {"text", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "Value WString"), "Other text"); }, true,
     [](ParameterPanel& p) { return TextIn(ControlIn<wxTextCtrl>(p, "Value WString")); }},
    {"multi-line text", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "MyText"), "a\nb"); }, false,
     [](ParameterPanel& p) { return TextIn(ControlIn<wxTextCtrl>(p, "MyText")); }},
    {"file choice",
     [](ParameterPanel& p) {
         wxFilePickerCtrl* picker = ControlIn<wxFilePickerCtrl>(p, "Some FileName");
         ASSERT_NE(nullptr, picker);
         picker->SetPath("/tmp/Chosen.bmp");
         wxFileDirPickerEvent chosen(wxEVT_FILEPICKER_CHANGED, picker, picker->GetId(), picker->GetPath());
         SendAsToolkit(picker, chosen);
     },
     true, [](ParameterPanel& p) { return ControlIn<wxFilePickerCtrl>(p, "Some FileName")->GetPath().utf8_string(); }},
    {"colour",
     [](ParameterPanel& p) {
         wxColourPickerCtrl* picker = ControlIn<wxColourPickerCtrl>(p, "Color3f");
         ASSERT_NE(nullptr, picker);
         picker->SetColour(wxColour(10, 200, 30));
         wxColourPickerEvent picked(picker, picker->GetId(), picker->GetColour());
         SendAsToolkit(picker, picked);
     },
     true,
     [](ParameterPanel& p) {
         std::string channels;
         for (wxSpinCtrlDouble* channel : UlvoTest::Descendants<wxSpinCtrlDouble>(WidgetNamed(p, "Color3f")))
             channels += NumberText(channel->GetValue()) + " ";
         return channels;
     }},
    {"option",
     [](ParameterPanel& p) {
         wxComboBox* combo = ControlIn<wxComboBox>(p, "Option");
         ASSERT_NE(nullptr, combo);
         combo->SetSelection(2);
         wxCommandEvent chosen(wxEVT_COMBOBOX);
         chosen.SetInt(2);
         SendAsToolkit(combo, chosen);
     },
     true, [](ParameterPanel& p) { return NumberText(ControlIn<wxComboBox>(p, "Option")->GetSelection()); }},
    {"radio option",
     [](ParameterPanel& p) {
         wxRadioBox* radio = ControlIn<wxRadioBox>(p, "Option Alternative");
         ASSERT_NE(nullptr, radio);
         radio->SetSelection(1);
         wxCommandEvent chosen(wxEVT_RADIOBOX);
         chosen.SetInt(1);
         SendAsToolkit(radio, chosen);
     },
     false, [](ParameterPanel& p) { return NumberText(ControlIn<wxRadioBox>(p, "Option Alternative")->GetSelection()); }},
    {"multi-option", [](ParameterPanel& p) { ToggleWidgetBox(ControlIn<wxCheckBox>(p, "Multi-Option")); }, true,
     [](ParameterPanel& p) { return NumberText(ControlIn<wxCheckBox>(p, "Multi-Option")->GetValue()); }},
    {"check box", [](ParameterPanel& p) { ToggleWidgetBox(ControlIn<wxCheckBox>(p, "Switch")); }, true,
     [](ParameterPanel& p) { return NumberText(ControlIn<wxCheckBox>(p, "Switch")->GetValue()); }},
    {"vector", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "Vec3f"), "2.5"); }, true,
     [](ParameterPanel& p) { return TextIn(ControlIn<wxTextCtrl>(p, "Vec3f")); }},
    {"matrix", [](ParameterPanel& p) { TypeIntoWidget(ControlIn<wxTextCtrl>(p, "Matrix33"), "3"); }, true,
     [](ParameterPanel& p) { return TextIn(ControlIn<wxTextCtrl>(p, "Matrix33")); }},
    {"ranged value by its slider",
     [](ParameterPanel& p) {
         wxSlider* slider = ControlIn<wxSlider>(p, "Ranged Value Float (0...100)");
         ASSERT_NE(nullptr, slider);
         slider->SetValue(slider->GetValue() + 17);
         wxScrollEvent moved(wxEVT_SCROLL_CHANGED, slider->GetId(), slider->GetValue(), wxHORIZONTAL);
         SendAsToolkit(slider, moved);
     },
     true,
     [](ParameterPanel& p) {
         return NumberText(ControlIn<wxSlider>(p, "Ranged Value Float (0...100)")->GetValue()) + " " +
                NumberText(ControlIn<wxSpinCtrlDouble>(p, "Ranged Value Float (0...100)")->GetValue());
     }},
    {"ranged value by its spin control",
     [](ParameterPanel& p) {
         wxSpinCtrlDouble* spin = ControlIn<wxSpinCtrlDouble>(p, "Ranged Value UInt (3...23 step 2)");
         ASSERT_NE(nullptr, spin);
         spin->SetValue(11);
         wxSpinDoubleEvent changed(wxEVT_SPINCTRLDOUBLE, spin->GetId(), spin->GetValue());
         SendAsToolkit(spin, changed);
     },
     true,
     [](ParameterPanel& p) {
         return NumberText(ControlIn<wxSpinCtrlDouble>(p, "Ranged Value UInt (3...23 step 2)")->GetValue()) + " " +
                NumberText(ControlIn<wxSlider>(p, "Ranged Value UInt (3...23 step 2)")->GetValue());
     }},
    {"dictionary",
     [](ParameterPanel& p) {
         wxPropertyGrid* grid = ControlIn<wxPropertyGrid>(p, "Dictionary");
         ASSERT_NE(nullptr, grid);
         // Sends the change event as an edit in the grid does.
         grid->ChangePropertyValue(*grid->GetIterator(), wxString("Something else"));
     },
     true,
     [](ParameterPanel& p) {
         wxPropertyGrid* grid = ControlIn<wxPropertyGrid>(p, "Dictionary");
         return (*grid->GetIterator())->GetValue().GetString().utf8_string();
     }},
};

void PressButton(ParameterPanel& pane, const std::string& label)
{
    wxButton* button = ControlIn<wxButton>(pane, label);
    wxCommandEvent pressed(wxEVT_BUTTON);
    SendAsToolkit(button, pressed);
}

// The edits that are not widgets': each starts from the graph as the preparation left it and
// saved; whether it is one step of the command stack (an undo or a redo is no step of its own).
struct GraphEdit
{
    const char* kind;
    std::function<void()> prepare; // before the save; may be empty
    std::function<void()> edit;
    bool step;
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

    bool HasFilter(const std::string& name)
    {
        for (const auto& entry : Controller().GetFilterMap())
            if (entry.second.first->GetPosition() == m_Places.at(name))
                return true;
        return false;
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

    // A key typed on the canvas, as the user types it there.
    void CanvasKey(int key, int modifiers)
    {
        Canvas().SetFocus();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return Canvas().HasFocus(); }));
        m_Simulator.Char(key, modifiers);
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    }

    // One Ctrl+Z gives back what the save wrote and clears the flag; one Ctrl+Y gives back the
    // edited graph and sets it.
    void ExpectOneUndoAndOneRedo(const std::string& saved, const std::string& edited)
    {
        CanvasKey('Z', wxMOD_CONTROL);
        EXPECT_EQ("", FirstDifference(saved, Controller().GetSavedText()));
        EXPECT_FALSE(Controller().IsModified());
        CanvasKey('Y', wxMOD_CONTROL);
        EXPECT_EQ("", FirstDifference(edited, Controller().GetSavedText()));
        EXPECT_TRUE(Controller().IsModified());
    }

    // Whether the filter's pane is there and shown.
    bool PaneShown(const std::string& name)
    {
        FilterController& controller = *Controller().GetFilterMap().at(FilterNamed(name)).second;
        wxAuiManager* manager = Controller().GetAuiManager();
        return controller.GetParameterPane() && manager &&
               manager->GetPane(controller.GetParameterPane()).IsShown();
    }
    // Closes the filter's pane as its close button does: the pane is hidden.
    void ClosePane(const std::string& name)
    {
        FilterController& controller = *Controller().GetFilterMap().at(FilterNamed(name)).second;
        wxAuiManager* manager = Controller().GetAuiManager();
        ASSERT_TRUE(controller.GetParameterPane() && manager);
        manager->GetPane(controller.GetParameterPane()).Hide();
        manager->Update();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        ASSERT_FALSE(PaneShown(name));
    }

    ParameterPanel& PaneOf(const std::string& name)
    {
        FilterController& controller = *Controller().GetFilterMap().at(FilterNamed(name)).second;
        controller.ShowParameterPane();
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        return *controller.GetParameterPane()->m_pInstrumenter;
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

// Undo and redo set the member as the command line sets it: with the pane open it shows the value at
// once; with the pane closed it stays closed, and shows the value when it is opened again.
TEST_F(ModifiedFlag, EveryWidgetKindOfAParameterPaneIsOneUndoableStep)
{
    for (const bool closed : {false, true})
        for (const PaneWidgetEdit& widgetEdit : kPaneWidgetEdits)
        {
            SCOPED_TRACE(std::string(widgetEdit.kind) + (closed ? ", the pane closed" : ", the pane open"));
            Reload(m_sGraphFile);
            // Building the pane is no edit.
            ParameterPanel& pane = PaneOf("Parameters");
            EXPECT_FALSE(Controller().IsModified());
            EXPECT_TRUE(Controller().GetUndoStack().empty());
            SaveFresh(std::string("Widget ") + widgetEdit.kind);
            const std::string saved = Controller().GetSavedText();
            const std::string shownBefore = widgetEdit.shown(pane);

            widgetEdit.edit(pane);
            ExpectModifiedAndNewAsks();
            const std::string edited = Controller().GetSavedText();
            EXPECT_EQ(widgetEdit.changesFile, edited != saved);
            EXPECT_EQ(1u, Controller().GetUndoStack().size());
            const std::string shownAfter = widgetEdit.shown(pane);
            EXPECT_NE(shownBefore, shownAfter);

            // The pane shows the value put back at once, after the undo and after the redo; a
            // closed pane stays closed and shows it when it is opened.
            if (closed)
                ClosePane("Parameters");
            CanvasKey('Z', wxMOD_CONTROL);
            EXPECT_EQ("", FirstDifference(saved, Controller().GetSavedText()));
            EXPECT_FALSE(Controller().IsModified());
            EXPECT_EQ(!closed, PaneShown("Parameters")) << "an undo opens no pane";
            EXPECT_EQ(shownBefore, widgetEdit.shown(pane));
            CanvasKey('Y', wxMOD_CONTROL);
            EXPECT_EQ("", FirstDifference(edited, Controller().GetSavedText()));
            EXPECT_TRUE(Controller().IsModified());
            EXPECT_EQ(!closed, PaneShown("Parameters")) << "a redo opens no pane";
            EXPECT_EQ(shownAfter, widgetEdit.shown(PaneOf("Parameters")));
            EXPECT_TRUE(PaneShown("Parameters"));
        }
}

// Opening a filter's pane changes nothing of the graph a save writes: not for a new filter, and not
// for a loaded one whose sliders' values lie outside their ranges (the sliders show the nearest end
// until the user moves them). An undo after it still gives the saved graph back. (The canvas's view,
// fitted to the canvas as the pane's frame settles, is no part of the graph.)
TEST_F(ModifiedFlag, OpeningAPaneChangesNothingASaveWrites)
{
    const auto graph = [&] {
        std::istringstream lines(Controller().GetSavedText());
        std::string kept, line;
        while (std::getline(lines, line))
            if (line.find("<Zoomfactor") == std::string::npos && line.find("<ViewOffset") == std::string::npos)
                kept += line + "\n";
        return kept;
    };
    std::string outside = ReadFile(m_sGraphFile);
    const size_t ranged = outside.find("<iRangedValue value=\"");
    ASSERT_NE(std::string::npos, ranged);
    const size_t value = ranged + std::string("<iRangedValue value=\"").size();
    outside.replace(value, outside.find('"', value) - value, "0");
    const std::wstring outsidePath = m_Files.Write("Outside.xml", outside);
    for (const bool loaded : {false, true})
    {
        SCOPED_TRACE(loaded ? "a loaded filter with a value outside its slider" : "a new filter");
        Reload(loaded ? outsidePath : m_sGraphFile);
        const std::string file = graph();
        if (!loaded)
        {
            m_Places["New"] = wxPoint(420, 20);
            Controller().ExecuteCommand(
                std::make_unique<CommandCreateFilter>(Controller(), kEveryWidgetType, m_Places.at("New")));
            ASSERT_TRUE(HasFilter("New"));
        }
        const std::string before = graph();
        PaneOf(loaded ? "Parameters" : "New");
        EXPECT_EQ("", FirstDifference(before, graph()));
        EXPECT_EQ(!loaded, Controller().IsModified());
        if (!loaded)
        {
            CanvasKey('Z', wxMOD_CONTROL);
            EXPECT_EQ("", FirstDifference(file, graph()));
            EXPECT_FALSE(Controller().IsModified());
        }
    }
}

// A pane opens wide enough for its rows, within the screen: every widget of the instrumentation
// tutorial's rows shows whole, its right-aligned values and spin buttons included, beside the
// vertical scroll bar.
TEST_F(ModifiedFlag, APaneOpensWideEnoughForItsRows)
{
    ParameterPanel& pane = PaneOf("Parameters");
    wxWindow& scrolled = *Controller().GetFilterMap().at(FilterNamed("Parameters")).second->GetParameterPane();
    wxWindow* frame = wxGetTopLevelParent(&scrolled);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return frame->IsShownOnScreen(); }));
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    const wxRect screen = wxDisplay(0u).GetClientArea();
    ASSERT_GT(screen.width, pane.GetBestSize().x + 100) << "the screen holds the rows";
    EXPECT_GE(scrolled.GetClientSize().x, pane.GetBestSize().x);
    EXPECT_TRUE(screen.Contains(frame->GetScreenRect()));
    const wxRect shown = scrolled.GetScreenRect();
    for (wxWindow* widget : UlvoTest::Descendants<wxControl>(&pane))
        EXPECT_LE(widget->GetScreenRect().GetRight(), shown.GetRight())
            << widget->GetLabel().utf8_string() << " ends beyond the pane's right edge";
}

// A button is an action of its filter. One that changes nothing a save writes is no step. One that
// does is a step that holds the filter's settings before and after: its undo gives the saved file
// back byte for byte and opens no pane, its redo gives the action's result again.
TEST_F(ModifiedFlag, AnActionButtonThatChangesWhatASaveWritesIsAStepThatUndoTakesBack)
{
    Reload(m_sGraphFile);
    SaveFresh("Buttons");
    PressButton(PaneOf("Parameters"), "Press Me");
    EXPECT_FALSE(Controller().IsModified());
    EXPECT_TRUE(Controller().GetUndoStack().empty());

    // The recorder's "Clear" sets its time back to 0 and its state to stopped, which a save writes.
    m_Places["Recorder"] = wxPoint(420, 300);
    Controller().ExecuteCommand(std::make_unique<CommandCreateFilter>(Controller(), "Camera.Recording", m_Places.at("Recorder")));
    ASSERT_TRUE(HasFilter("Recorder"));
    ParameterPanel& recorder = PaneOf("Recorder");
    TypeIntoWidget(ControlIn<wxTextCtrl>(recorder, "Time"), "2.5");
    const std::wstring file = SaveFresh("Recorder");
    const std::string saved = Controller().GetSavedText();
    const size_t steps = Controller().GetUndoStack().size();
    PressButton(recorder, "Clear");
    const std::string cleared = Controller().GetSavedText();
    EXPECT_NE("", FirstDifference(saved, cleared));
    EXPECT_EQ(steps + 1, Controller().GetUndoStack().size());
    ExpectModifiedAndNewAsks();

    const int rows = ErrorRows();
    for (const bool closed : {false, true})
    {
        SCOPED_TRACE(closed ? "the pane closed" : "the pane open");
        if (closed)
            ClosePane("Recorder");
        CanvasKey('Z', wxMOD_CONTROL);
        EXPECT_EQ("", FirstDifference(saved, Controller().GetSavedText()));
        EXPECT_FALSE(Controller().IsModified());
        EXPECT_EQ(steps, Controller().GetUndoStack().size());
        EXPECT_EQ(!closed, PaneShown("Recorder")) << "an undo opens no pane";
        EXPECT_EQ("2.5", TextIn(ControlIn<wxTextCtrl>(recorder, "Time")));
        CanvasKey('Y', wxMOD_CONTROL);
        EXPECT_EQ("", FirstDifference(cleared, Controller().GetSavedText()));
        EXPECT_TRUE(Controller().IsModified());
        EXPECT_EQ(!closed, PaneShown("Recorder")) << "a redo opens no pane";
        EXPECT_EQ("0", TextIn(ControlIn<wxTextCtrl>(recorder, "Time")));
    }
    EXPECT_EQ(rows, ErrorRows()) << "no undo is an error";
    // Undone, the graph saves the file's bytes again.
    CanvasKey('Z', wxMOD_CONTROL);
    const std::wstring again = SaveFresh("Recorder undone");
    EXPECT_EQ(ReadFile(file), ReadFile(again));
}

TEST_F(ModifiedFlag, EveryEditOfTheGraphIsOneUndoableStep)
{
    const auto createFilter = [this] {
        Controller().ExecuteCommand(std::make_unique<CommandCreateFilter>(Controller(), kFilterType, wxPoint(400, 20)));
    };
    const GraphEdit edits[] = {
        {"executed command", nullptr, createFilter, true},
        {"undo", createFilter, [this] { ProcessTool(DivededavPanel::ID_UNDO); }, false},
        {"redo",
         [&] {
             createFilter();
             Controller().Undo();
         },
         [this] { ProcessTool(DivededavPanel::ID_REDO); }, false},
        {"drag of a filter", nullptr,
         [this] {
             const wxPoint title =
                 CanvasPointIn(Controller().GetFilterMap().at(FilterNamed("B")).first->GetHeaderBox()->GetWorldRect());
             Drag({title, title + wxPoint(15, 5), title + wxPoint(30, 10)});
         },
         true},
        {"scope resize", nullptr,
         [this] {
             const wxRect strip = LoopView().GetScopeBox()->GetRightStrip();
             // The strip's first column belongs to the scope box's border.
             const wxPoint start = CanvasPointIn(wxRect(strip.x + 1, strip.y, strip.width - 1, strip.height));
             Drag({start, start + wxPoint(20, 0), start + wxPoint(40, 0)});
         },
         true},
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
         },
         true},
        {"connection inside a scope", nullptr,
         [this] {
             Drag({CanvasPointIn(PortViewOf(In("C")).GetWorldRect()),
                   CanvasPointIn(PortViewOf(BodyChain().m_InnerSource).GetWorldRect())});
             ASSERT_EQ(3u, Controller().GetEdgeMap().size());
         },
         true},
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
         },
         true},
    };
    for (const GraphEdit& graphEdit : edits)
    {
        SCOPED_TRACE(graphEdit.kind);
        Reload(m_sGraphFile);
        if (graphEdit.prepare)
            graphEdit.prepare();
        const std::wstring fresh = SaveFresh(std::string("Graph ") + graphEdit.kind);
        const std::string saved = Controller().GetSavedText();
        const size_t steps = Controller().GetUndoStack().size();
        graphEdit.edit();
        ExpectModifiedAndNewAsks();
        const std::string edited = Controller().GetSavedText();
        EXPECT_NE("", FirstDifference(saved, edited));
        if (!graphEdit.step)
            continue;
        EXPECT_EQ(steps + 1, Controller().GetUndoStack().size());
        ExpectOneUndoAndOneRedo(saved, edited);
        // The saved file holds what the save wrote then.
        ExpectTheSaveDiffersFrom(fresh);
    }
}

// Moves the slider of the ranged widget as dragging its thumb does: one event per position.
void DragSlider(ParameterPanel& pane, const std::string& name, const std::vector<int>& positions)
{
    wxSlider* slider = ControlIn<wxSlider>(pane, name);
    ASSERT_NE(nullptr, slider);
    for (int position : positions)
    {
        slider->SetValue(position);
        wxScrollEvent moved(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), position, wxHORIZONTAL);
        SendAsToolkit(slider, moved);
    }
    wxScrollEvent released(wxEVT_SCROLL_CHANGED, slider->GetId(), positions.back(), wxHORIZONTAL);
    SendAsToolkit(slider, released);
}

// Thirty positions of a dragged slider, and a number typed key by key, are one step each; a save,
// an undo or an edit of another widget between two edits of a widget ends its step.
TEST_F(ModifiedFlag, ConsecutiveEditsOfOneWidgetAreOneStep)
{
    Reload(m_sGraphFile);
    ParameterPanel& pane = PaneOf("Parameters");
    SaveFresh("Merging");
    const std::string saved = Controller().GetSavedText();
    // A selection is a step that changes nothing a save writes: no mark, undone or not.
    Controller().ExecuteCommand(std::make_unique<CommandSetSelection>(Controller(), Controller().GetAllItemViews()));
    EXPECT_FALSE(Controller().IsModified());
    Controller().Undo();
    EXPECT_FALSE(Controller().IsModified());
    const char* const slider = "Ranged Value Float (0...100)";
    std::vector<int> positions;
    for (int i = 1; i <= 30; ++i)
        positions.push_back(2 * i);
    DragSlider(pane, slider, positions);
    ASSERT_EQ(1u, Controller().GetUndoStack().size());
    const std::string dragged = Controller().GetSavedText();
    ExpectOneUndoAndOneRedo(saved, dragged);

    // Typed key by key into the number field (its text selected first, as a double click does).
    wxTextCtrl* number = ControlIn<wxTextCtrl>(pane, "Value Float");
    number->SetFocus();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return number->HasFocus(); }));
    number->SelectAll();
    m_Simulator.Text("12.75");
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return TextIn(number) == "12.75"; }));
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_EQ(2u, Controller().GetUndoStack().size());
    const std::string typed = Controller().GetSavedText();
    CanvasKey('Z', wxMOD_CONTROL);
    EXPECT_EQ("", FirstDifference(dragged, Controller().GetSavedText()));
    EXPECT_EQ("4.5", TextIn(number));
    CanvasKey('Y', wxMOD_CONTROL);
    EXPECT_EQ("", FirstDifference(typed, Controller().GetSavedText()));

    // After an undo and a redo, a further drag is a step of its own.
    DragSlider(pane, slider, {70, 71});
    EXPECT_EQ(3u, Controller().GetUndoStack().size());
    // After a save too: the step that follows starts where the file is.
    SaveFresh("Merging saved");
    const std::string savedAgain = Controller().GetSavedText();
    DragSlider(pane, slider, {80, 81, 82});
    EXPECT_EQ(4u, Controller().GetUndoStack().size());
    ExpectOneUndoAndOneRedo(savedAgain, Controller().GetSavedText());

    // Clearing the history keeps the mark of what is not saved, until the next save.
    ProcessTool(DivededavPanel::ID_CLEAR_HISTORY);
    EXPECT_TRUE(Controller().GetUndoStack().empty());
    EXPECT_TRUE(Controller().IsModified());
    SaveFresh("Merging cleared");
    ProcessTool(DivededavPanel::ID_CLEAR_HISTORY);
    EXPECT_FALSE(Controller().IsModified());
}

// A pane whose filter an undo takes away closes; the redo that brings the filter back opens none.
// Undoing an edit of a filter whose pane went with it meanwhile (the filter deleted and brought
// back) opens no pane either: the member is set without it, and the pane opened later shows it.
TEST_F(ModifiedFlag, APaneFollowsItsFilterThroughUndoAndRedo)
{
    Reload(m_sGraphFile);
    m_Places["New"] = wxPoint(420, 300);
    Controller().ExecuteCommand(std::make_unique<CommandCreateFilter>(Controller(), kEveryWidgetType, m_Places.at("New")));
    const wxWeakRef<wxWindow> pane(&PaneOf("New"));
    ASSERT_TRUE(pane);
    CanvasKey('Z', wxMOD_CONTROL);
    EXPECT_FALSE(HasFilter("New"));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return !pane; }));
    CanvasKey('Y', wxMOD_CONTROL);
    FilterController& back = *Controller().GetFilterMap().at(FilterNamed("New")).second;
    EXPECT_EQ(nullptr, back.GetParameterPane());

    ParameterPanel& parametersPane = PaneOf("Parameters");
    SaveFresh("Pane");
    const std::string saved = Controller().GetSavedText();
    TypeIntoWidget(ControlIn<wxTextCtrl>(parametersPane, "Value Float"), "6.25");
    const std::string edited = Controller().GetSavedText();
    Controller().ExecuteCommand(MakeDeleteCommand(Controller(), {FilterNamed("Parameters")}, {}, {}));
    ASSERT_FALSE(HasFilter("Parameters"));
    CanvasKey('Z', wxMOD_CONTROL);
    EXPECT_EQ("", FirstDifference(edited, Controller().GetSavedText()));
    CanvasKey('Z', wxMOD_CONTROL);
    EXPECT_EQ("", FirstDifference(saved, Controller().GetSavedText()));
    EXPECT_FALSE(Controller().IsModified());
    FilterController& parameters = *Controller().GetFilterMap().at(FilterNamed("Parameters")).second;
    EXPECT_EQ(nullptr, parameters.GetParameterPane());
    CanvasKey('Y', wxMOD_CONTROL);
    EXPECT_EQ("", FirstDifference(edited, Controller().GetSavedText()));
    EXPECT_EQ(nullptr, parameters.GetParameterPane());
    EXPECT_EQ("6.25", TextIn(ControlIn<wxTextCtrl>(PaneOf("Parameters"), "Value Float")));
    CanvasKey('Z', wxMOD_CONTROL);
    EXPECT_EQ("4.5", TextIn(ControlIn<wxTextCtrl>(*parameters.GetParameterPane()->m_pInstrumenter, "Value Float")));
}

// Edits of two members never merge, also when the second starts from the value the first ended at.
TEST_F(ModifiedFlag, EditsOfTwoMembersAreTwoStepsThoughTheSecondStartsWhereTheFirstEnded)
{
    Reload(m_sGraphFile);
    ParameterPanel& pane = PaneOf("Parameters");
    TypeIntoWidget(ControlIn<wxTextCtrl>(pane, "Value Unsigned Int"), "5");
    SaveFresh("Two members");
    TypeIntoWidget(ControlIn<wxTextCtrl>(pane, "Value Int"), "5");
    const std::string first = Controller().GetSavedText();
    const size_t steps = Controller().GetUndoStack().size();
    TypeIntoWidget(ControlIn<wxTextCtrl>(pane, "Value Unsigned Int"), "9");
    EXPECT_EQ(steps + 1, Controller().GetUndoStack().size());
    CanvasKey('Z', wxMOD_CONTROL);
    EXPECT_EQ("", FirstDifference(first, Controller().GetSavedText()));
    EXPECT_EQ("5", TextIn(ControlIn<wxTextCtrl>(pane, "Value Int")));
    EXPECT_EQ("5", TextIn(ControlIn<wxTextCtrl>(pane, "Value Unsigned Int")));
}

// A count whose callback makes the pane's options anew (one format per texture): undo and redo put
// every option back by its caption, with the pane open and with it closed.
TEST_F(ModifiedFlag, MembersThatACallbackMakesAnewGetTheirValuesBackByCaption)
{
    for (const bool closed : {false, true})
    {
        SCOPED_TRACE(closed ? "the pane closed" : "the pane open");
        Reload(m_sGraphFile);
        static const bool registered = [] {
            Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(Core()).RegisterFilter(
                kFormatsType, [](Ulvo::Core& owner, const std::string& name) { return new FormatsFilter(owner, name); });
            return true;
        }();
        ASSERT_TRUE(registered);
        m_Places["Textures"] = wxPoint(420, 20);
        ASSERT_TRUE(Controller().CreateFilterAt(kFormatsType, m_Places.at("Textures")));
        ParameterPanel& pane = PaneOf("Textures");
        const auto choose = [&](const std::string& option, int index) {
            wxComboBox* combo = ControlIn<wxComboBox>(pane, option);
            ASSERT_NE(nullptr, combo);
            combo->SetSelection(index);
            wxCommandEvent chosen(wxEVT_COMBOBOX);
            chosen.SetInt(index);
            SendAsToolkit(combo, chosen);
        };
        const auto count = [&](double value) {
            wxSpinCtrlDouble* spin = ControlIn<wxSpinCtrlDouble>(pane, "Count");
            ASSERT_NE(nullptr, spin);
            spin->SetValue(value);
            wxSpinDoubleEvent changed(wxEVT_SPINCTRLDOUBLE, spin->GetId(), value);
            SendAsToolkit(spin, changed);
        };
        const auto shown = [&](const std::string& option) {
            return ControlIn<wxComboBox>(pane, option)->GetSelection();
        };
        SaveFresh("Textures");
        std::vector<std::string> texts = {Controller().GetSavedText()};
        choose("Item 0", 3);
        texts.push_back(Controller().GetSavedText());
        count(3);
        texts.push_back(Controller().GetSavedText());
        choose("Item 2", 5);
        texts.push_back(Controller().GetSavedText());
        count(1);
        texts.push_back(Controller().GetSavedText());
        ASSERT_EQ(texts.size() - 1, Controller().GetUndoStack().size());

        for (size_t step = texts.size() - 1; step > 0; --step)
        {
            if (closed)
                ClosePane("Textures");
            CanvasKey('Z', wxMOD_CONTROL);
            EXPECT_EQ("", FirstDifference(texts[step - 1], Controller().GetSavedText())) << "undo to " << step - 1;
            EXPECT_EQ(!closed, PaneShown("Textures"));
        }
        EXPECT_EQ(0, shown("Item 0"));
        for (size_t step = 1; step < texts.size(); ++step)
        {
            if (closed)
                ClosePane("Textures");
            CanvasKey('Y', wxMOD_CONTROL);
            EXPECT_EQ("", FirstDifference(texts[step], Controller().GetSavedText())) << "redo to " << step;
            EXPECT_EQ(!closed, PaneShown("Textures"));
            if (step == 3)
            {
                EXPECT_EQ(3, shown("Item 0"));
                EXPECT_EQ(5, shown("Item 2"));
            }
        }
        CanvasKey('Z', wxMOD_CONTROL);
        EXPECT_EQ(5, shown("Item 2")) << "the option made anew by the undone count has its value back";
    }
}

// Lowering the number of a filter's dynamic ports under existing edges takes the edges with the
// ports; undo brings back the ports and their edges, redo takes them again, and each step gives
// back the graph as it was then.
TEST_F(ModifiedFlag, PortsThatAnEditTakesAwayComeBackWithTheirEdgesOnUndo)
{
    Reload(m_sGraphFile);
    m_Places["Ports"] = wxPoint(420, 20);
    Controller().CreateFilterAt("Tutorial.DynamicPortChange", m_Places.at("Ports"));
    const std::shared_ptr<Filter> ports = FilterNamed("Ports");
    ASSERT_TRUE(ports);
    const char* const count = "Number of Additional Ports";
    ParameterPanel& pane = PaneOf("Ports");
    wxSpinCtrlDouble* spin = ControlIn<wxSpinCtrlDouble>(pane, count);
    ASSERT_NE(nullptr, spin);
    const auto setCount = [&](double value) {
        spin->SetValue(value);
        wxSpinDoubleEvent changed(wxEVT_SPINCTRLDOUBLE, spin->GetId(), value);
        SendAsToolkit(spin, changed);
    };
    setCount(3);
    ASSERT_EQ(3u, ports->GetPortHandles().size());
    for (int i = 0; i < 3; ++i)
    {
        const std::string name = "Log " + std::to_string(i);
        m_Places[name] = wxPoint(620, 20 + 80 * i);
        const std::shared_ptr<Filter> log = Controller().CreateFilterAt("Float.Log", m_Places.at(name));
        ASSERT_TRUE(log);
        Controller().ConnectPorts(ports->GetPortHandles()[static_cast<size_t>(i)], log->GetPortHandles().front());
    }
    ASSERT_EQ(5u, Controller().GetEdgeMap().size());
    SaveFresh("Dynamic ports");
    const std::string saved = Controller().GetSavedText();

    setCount(1);
    EXPECT_EQ(1u, ports->GetPortHandles().size());
    EXPECT_EQ(2u, Controller().GetEdgeMap().size());
    EXPECT_TRUE(Controller().IsModified());
    const std::string edited = Controller().GetSavedText();
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        CanvasKey('Z', wxMOD_CONTROL);
        EXPECT_EQ("", FirstDifference(saved, Controller().GetSavedText()));
        EXPECT_EQ(3u, ports->GetPortHandles().size());
        EXPECT_EQ(5u, Controller().GetEdgeMap().size());
        EXPECT_EQ(3.0, spin->GetValue());
        EXPECT_FALSE(Controller().IsModified());
        CanvasKey('Y', wxMOD_CONTROL);
        EXPECT_EQ("", FirstDifference(edited, Controller().GetSavedText()));
        EXPECT_EQ(1u, ports->GetPortHandles().size());
        EXPECT_EQ(2u, Controller().GetEdgeMap().size());
        EXPECT_EQ(1.0, spin->GetValue());
    }
}
} // namespace

// A change of the device configuration changes what Save writes while the pane stores the
// configuration with the graph. Then each action on it (a load, a clear, a window made as the wizard
// makes it, whose handler comes after the window's notice, each run as the Configuration pane runs
// its menu commands; a window closed by its frame) is one step, which undo and redo take back by
// loading the configuration as it was; the filters bind again by name. With the option off, or with
// an empty graph, a change is no step.
TEST_F(ModifiedFlag, EachConfigurationChangeIsOneStepWhileSaveWritesTheConfiguration)
{
    const std::wstring checkerboard = SamplePath(L"Configurations/CheckerboardConfiguration.xml");
    const std::wstring other = m_Files.Path("Other.xml");
    {
        // The sample's configuration with its window renamed and made smaller.
        std::string text = ReadFile(checkerboard);
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"64", "32"}, {"<Name value=\"Checkerboard\"", "<Name value=\"Other\""}})
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        m_Files.Write("Other.xml", text);
    }
    const auto savedText = [&] {
        TiXmlDocument document;
        Configuration().Save(document);
        Controller().Save(&document);
        TiXmlPrinter printer;
        document.Accept(&printer);
        return std::string(printer.CStr());
    };
    ClickWindow(Panel().GetToolBar()->FindControl(DivededavPanel::ID_LOAD_STORE_CONFIGURATION));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return Panel().IsLoadStoreConfiguration(); }));
    Reload(m_sGraphFile);
    Configuration().LoadFromFile(checkerboard);
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    SaveFresh("Configuration");
    const std::string saved = savedText();
    ASSERT_NE(std::string::npos, saved.find("<Name value=\"Checkerboard\""));

    const std::pair<const char*, std::function<void()>> changes[] = {
        {"Clear Configuration", [&] { Configuration().Clear(); }},
        {"Load Configuration", [&] { Configuration().LoadFromFile(other); }},
        {"a window closed", [&] { Configuration().GetRenderWindows().front()->Destroy(); }},
        {"a window made",
         [&] {
             Ulvo::GFX::BaseWindowHandlerFactory& factory =
                 *Configuration().GetRenderDevices().front()->GetWindowHandlerFactory();
             std::unique_ptr<Ulvo::GFX::RenderWindowHandler> handler = factory.Create(factory.GetAllCreators().front());
             // The wizard's settings page takes the first device and context.
             auto* settings = new UlvoEditor::Instrumentation::InstrumenterWxPanel(&Panel(), "", {});
             settings->InstrumentObject(*handler);
             settings->Destroy();
             Ulvo::GFX::RenderWindowDesc desc;
             desc.Size = {{16, 16}};
             desc.Name = L"Made";
             Ulvo::GFX::RenderWindow* window =
                 Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(Core()).CreateRenderWindow(desc);
             Ulvo::GFX::RenderWindowHandler* held = handler.get();
             window->SetWindowHandler(std::move(handler));
             held->SetRenderWindow(window);
             held->Initialize();
         }},
    };
    for (const auto& change : changes)
    {
        SCOPED_TRACE(change.first);
        const size_t steps = Controller().GetUndoStack().size();
        // As the Configuration pane's menu commands run them; a window closed by its frame's close
        // box, outside any of them.
        if (std::string(change.first) == "a window closed")
            change.second();
        else
            Panel().RunConfigurationAction(change.second);
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        const std::string changed = savedText();
        ASSERT_NE(saved, changed);
        EXPECT_EQ(steps + 1, Controller().GetUndoStack().size());
        ExpectModifiedAndNewAsks();
        for (int round = 0; round < 2; ++round)
        {
            SCOPED_TRACE(round);
            CanvasKey('Z', wxMOD_CONTROL);
            ASSERT_TRUE(UlvoTest::WaitUntilSettled());
            EXPECT_EQ("", FirstDifference(saved, savedText()));
            EXPECT_FALSE(Controller().IsModified());
            CanvasKey('Y', wxMOD_CONTROL);
            ASSERT_TRUE(UlvoTest::WaitUntilSettled());
            EXPECT_EQ("", FirstDifference(changed, savedText()));
            EXPECT_TRUE(Controller().IsModified());
        }
        CanvasKey('Z', wxMOD_CONTROL);
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        ASSERT_FALSE(Controller().IsModified());
    }

    // Two actions in a row are two steps.
    Panel().RunConfigurationAction([&] { Configuration().Clear(); });
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    Panel().RunConfigurationAction([&] { Configuration().LoadFromFile(other); });
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    CanvasKey('Z', wxMOD_CONTROL);
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());
    CanvasKey('Z', wxMOD_CONTROL);
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_EQ("", FirstDifference(saved, savedText()));
    EXPECT_FALSE(Controller().IsModified());

    // Save does not write the configuration: no step.
    ClickWindow(Panel().GetToolBar()->FindControl(DivededavPanel::ID_LOAD_STORE_CONFIGURATION));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !Panel().IsLoadStoreConfiguration(); }));
    Configuration().LoadFromFile(other);
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_FALSE(Controller().IsModified());
    // An empty graph holds nothing that a load could lose: no step either.
    ClickWindow(Panel().GetToolBar()->FindControl(DivededavPanel::ID_LOAD_STORE_CONFIGURATION));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return Panel().IsLoadStoreConfiguration(); }));
    ProcessTool(DivededavPanel::ID_NEW);
    ASSERT_TRUE(Controller().GetFilterMap().empty());
    Configuration().Clear();
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_FALSE(Controller().IsModified());
    EXPECT_TRUE(Controller().GetUndoStack().empty());
}
