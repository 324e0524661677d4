// The filter search popup on the real canvas: opened by a right click or the space key, searched
// by typing, chosen with Enter, the arrow keys or a double click, and closed by a click outside
// it or by Escape, all driven by the toolkit's input simulator with events pumped between the
// steps.
#include "GFXGraph/tests/CanvasTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"
#include "support/ModalDialogRecorder.h"

#include "GFXGraph/src/FilterWizard.h"
#include "GFXGraph/src/MouseEventListener.h"

#include <wx/button.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
::testing::Environment* const g_FilterWizardEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment);

using namespace CanvasTest;

// What a row of the popup's list shows: the name and whether it creates a filter.
struct Row
{
    std::string name;
    bool filter;
    bool operator==(const Row& other) const { return name == other.name && filter == other.filter; }
};

std::ostream& operator<<(std::ostream& stream, const Row& row)
{
    return stream << (row.filter ? "filter " : "control-flow filter ") << row.name;
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Filters and control-flow filters with names in mixed case; descriptions and keywords hold
// words that no name holds.
const char* const kFilterNames[] = {"Math.Add", "Test.ADDer", "Test.Madd", "Test.Multiply", "Test.Shine"};
const char* const kControlFlowNames[] = {"Ctrl.AddLoop", "Ctrl.While", "Ctrl.PADDED"};

// Another program on the same X server (a connection of its own): it can hold the pointer, and
// it tells whether anybody else holds it.
class OtherProgram
{
public:
    OtherProgram() : m_pDisplay(gdk_display_open(gdk_display_get_name(gdk_display_get_default())))
    {
        if (!m_pDisplay)
            return;
        // A small window of its own off the screen, shown (the X server grabs only for a window
        // it shows), outside any window manager's care.
        GdkWindowAttr attributes = {};
        attributes.x = -20;
        attributes.y = -20;
        attributes.width = 8;
        attributes.height = 8;
        attributes.wclass = GDK_INPUT_OUTPUT;
        attributes.window_type = GDK_WINDOW_TEMP;
        m_pWindow = gdk_window_new(gdk_screen_get_root_window(gdk_display_get_default_screen(m_pDisplay)), &attributes,
                                   GDK_WA_X | GDK_WA_Y);
        gdk_window_show(m_pWindow);
        gdk_display_sync(m_pDisplay);
    }
    ~OtherProgram()
    {
        if (m_pWindow)
            gdk_window_destroy(m_pWindow);
        if (m_pDisplay)
            gdk_display_close(m_pDisplay);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool Connected() const { return m_pWindow != nullptr; }
    bool GrabPointer()
    {
        const GdkGrabStatus status = gdk_seat_grab(gdk_display_get_default_seat(m_pDisplay), m_pWindow,
                                                   GDK_SEAT_CAPABILITY_POINTER, FALSE, nullptr, nullptr, nullptr, nullptr);
        gdk_display_sync(m_pDisplay);
        return status == GDK_GRAB_SUCCESS;
    }
    void ReleasePointer()
    {
        gdk_seat_ungrab(gdk_display_get_default_seat(m_pDisplay));
        gdk_display_sync(m_pDisplay);
    }
    // Whether some other program (the one under test) holds the pointer: this one cannot take it.
    bool PointerHeldElsewhere()
    {
        if (!GrabPointer())
            return true;
        ReleasePointer();
        return false;
    }

private:
    GdkDisplay* m_pDisplay;
    GdkWindow* m_pWindow = nullptr;
};

class FilterSearch : public CanvasFixture
{
public:
    void TearDown() override
    {
        CloseFilterWizards();
        CanvasFixture::TearDown();
    }

    void RegisterMixedCaseNames()
    {
        for (const char* name : kFilterNames)
            m_pRegistry->RegisterFilter(FilterDesc(name, "", "Adds a shade of grey", "add;shade;grey",
                                                   [](Ulvo::Core& core, const std::string& type) -> Filter* {
                                                       auto* filter = new PortFilter(core, type, type, {"in?"}, {"out"});
                                                       filter->CreatePorts();
                                                       return filter;
                                                   }));
        for (const char* name : kControlFlowNames)
            m_pRegistry->RegisterControlFlowFilter(name, [](Ulvo::Core& core, const std::string& type) {
                return new ScopeFilter(core, type);
            });
    }

    // The rows the registry gives for a search text, worked out here: filters, then control-flow
    // filters, each in the registry's order, whose lower-cased name holds the lower-cased text.
    std::vector<Row> ExpectedRows(const std::string& text) const
    {
        std::vector<Row> rows;
        for (const FilterDesc& desc : m_pRegistry->GetFilterDescs())
            if (Lower(desc.m_sName).find(Lower(text)) != std::string::npos)
                rows.push_back({desc.m_sName, true});
        for (const std::string& name : m_pRegistry->GetControlFlowFilterNames())
            if (Lower(name).find(Lower(text)) != std::string::npos)
                rows.push_back({name, false});
        return rows;
    }

    // Waits until exactly one popup exists and the X server shows it; watches its search field's keys.
    FilterWizard* TheOnlyWizard()
    {
        if (!UlvoTest::WaitFor([&] { return FilterWizards().size() == 1 && FilterWizards().front()->IsShown(); }))
            return nullptr;
        FilterWizard* wizard = FilterWizards().front();
        if (!UlvoTest::WaitUntilMapped(wizard))
            return nullptr;
        // A new popup may take the place in memory of one deleted before.
        if (!m_pWatched)
        {
            m_pWatched = wizard;
            wizard->GetSearchField()->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
                ++m_iFieldKeys;
                event.Skip();
            });
        }
        return wizard;
    }

    // Opens the popup with a right click at the canvas point.
    FilterWizard* OpenAt(const wxPoint& point)
    {
        Click(point, false, wxMOUSE_BTN_RIGHT);
        return TheOnlyWizard();
    }

    // A key typed into the popup's search field (the pointer over the field, which then has
    // the focus); waits until the field has seen it and the toolkit has handled what followed.
    void Key(FilterWizard& wizard, int key, int modifiers = wxMOD_NONE)
    {
        PointAtField(wizard);
        const int seen = m_iFieldKeys;
        m_Simulator.Char(key, modifiers);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_iFieldKeys > seen; })) << "key " << key;
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 500);
    }

    void Type(FilterWizard& wizard, const std::string& text)
    {
        for (char c : text)
        {
            const bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
            Key(wizard, upper ? std::tolower(static_cast<unsigned char>(c)) : c, upper ? wxMOD_SHIFT : wxMOD_NONE);
        }
        ASSERT_EQ(text, wizard.GetSearchField()->GetValue().utf8_string());
    }

    // Moves the pointer over the search field.
    void PointAtField(FilterWizard& wizard)
    {
        wxTextCtrl* field = wizard.GetSearchField();
        const wxPoint screen = field->ClientToScreen(wxPoint(field->GetClientSize().x / 2, field->GetClientSize().y / 2));
        if (wxGetMousePosition() != screen)
        {
            m_Simulator.MouseMove(screen);
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen; }));
        }
        // Giving the field the focus again would select its text, which the next key replaces.
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return field->HasFocus(); }));
    }

    // A left click on the middle of one of the popup's windows.
    void ClickInside(FilterWizard& wizard, wxWindow* window)
    {
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(wizard.IsShown());
        const wxPoint screen = window->ClientToScreen(wxPoint(window->GetClientSize().x / 2, window->GetClientSize().y / 2));
        m_Simulator.MouseMove(screen);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen; }));
        m_Simulator.MouseClick();
    }

    // Moves the pointer over the row's name.
    void PointAtRow(FilterWizard& wizard, long row)
    {
        wxRect rect;
        ASSERT_TRUE(wizard.GetList()->GetItemRect(row, rect));
        const wxPoint screen = wizard.GetList()->ClientToScreen(wxPoint(rect.x + 40, rect.y + rect.height / 2));
        m_Simulator.MouseMove(screen);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen; }));
    }

    // A double click on the row.
    void DoubleClickRow(FilterWizard& wizard, long row)
    {
        PointAtRow(wizard, row);
        m_Simulator.MouseDblClick();
    }

    // A click on the row, which selects it and gives the list the keyboard focus.
    void ClickRow(FilterWizard& wizard, long row)
    {
        PointAtRow(wizard, row);
        m_Simulator.MouseClick();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return Selected(wizard) == row && wizard.GetList()->HasFocus(); }));
    }

    // Return pressed where the keyboard focus is, handled later.
    void PressReturn() { m_Simulator.Char(WXK_RETURN); }

    static std::vector<Row> Rows(const FilterWizard& wizard)
    {
        std::vector<Row> rows;
        const wxListCtrl& list = *wizard.GetList();
        for (long row = 0; row < list.GetItemCount(); ++row)
            rows.push_back({list.GetItemText(row, 0).utf8_string(), list.GetItemData(row) == FilterWizard::FilterRow});
        return rows;
    }

    static long Selected(const FilterWizard& wizard)
    {
        return wizard.GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }

    // The filters of the blueprint by type name, and the control-flow filters.
    std::vector<std::string> FilterTypes() const
    {
        std::vector<std::string> types;
        for (const auto& entry : m_pController->GetFilterMap())
            types.push_back(entry.first->GetTypeName());
        return types;
    }

    wxWeakRef<FilterWizard> m_pWatched;
    int m_iFieldKeys = 0;
};

TEST_F(FilterSearch, ARightClickOnEmptyCanvasOpensOnePopupAtTheClickAndARightDragOnlyPans)
{
    RegisterMixedCaseNames();
    Style().m_fZoom = 2.0f;
    Style().m_iOffsetX = 10;
    Style().m_iOffsetY = -20;
    Drag({wxPoint(200, 200), wxPoint(230, 210), wxPoint(260, 230)}, wxMOUSE_BTN_RIGHT);
    EXPECT_EQ(70, Style().m_iOffsetX);
    EXPECT_EQ(10, Style().m_iOffsetY);
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_TRUE(FilterWizards().empty());

    const wxPoint click(151, 97);
    FilterWizard* wizard = OpenAt(click);
    ASSERT_NE(nullptr, wizard);
    EXPECT_EQ("FilterWizard", wizard->GetTitle().utf8_string());
    EXPECT_EQ(wxSize(400, 300), wizard->GetSize());
    EXPECT_EQ(m_pCanvas->ClientToScreen(click), wizard->GetScreenPosition());
    // World = (screen - offset) / zoom, truncated: ((151 - 70) / 2, (97 - 10) / 2).
    EXPECT_EQ(wxPoint(40, 43), wizard->GetWorldPosition());
    EXPECT_EQ(m_pCanvas, wizard->GetParent());
    EXPECT_EQ("frame", wizard->GetName().utf8_string());
    EXPECT_TRUE(wizard->HasFlag(wxFRAME_FLOAT_ON_PARENT));
    EXPECT_TRUE(wizard->HasFlag(wxFRAME_TOOL_WINDOW));

    // Its content: the search field with the focus, the list with its columns, the default button.
    wxTextCtrl* field = wizard->GetSearchField();
    EXPECT_EQ("text", field->GetName().utf8_string());
    EXPECT_TRUE(field->HasFlag(wxTE_PROCESS_ENTER));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return field->HasFocus(); }));
    wxListCtrl* list = wizard->GetList();
    EXPECT_EQ("listCtrl", list->GetName().utf8_string());
    EXPECT_TRUE(list->InReportView());
    EXPECT_TRUE(list->HasFlag(wxLC_SINGLE_SEL));
    const std::pair<const char*, int> columns[] = {{"FilterName", 200}, {"Description", 330}, {"Keywords", 100}};
    ASSERT_EQ(3, list->GetColumnCount());
    for (int column = 0; column < 3; ++column)
    {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, item);
        EXPECT_EQ(columns[column].first, item.GetText().utf8_string());
        EXPECT_EQ(columns[column].second, list->GetColumnWidth(column));
    }
    auto* button = dynamic_cast<wxButton*>(wxWindow::FindWindowByName("button", wizard));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("OK", button->GetLabel().utf8_string());
    EXPECT_EQ(button, wizard->GetDefaultItem());
    Type(*wizard, "ADD");
    ASSERT_EQ(ExpectedRows("ADD"), Rows(*wizard));
    Key(*wizard, WXK_DOWN);

    // What a person sees: the popup over the canvas, its top-left corner at the click.
    const wxPoint corner = wizard->GetScreenPosition();
    const wxImage screen = UlvoTest::TakeScreenshotWhen("FilterWizard", [&](const wxImage& image) {
        return image.GetWidth() > corner.x + 400 && UlvoTest::CountColours(image, wxRect(corner, wxSize(400, 300))) > 3;
    });
    ASSERT_TRUE(screen.IsOk());
    // Left of and above the corner the canvas's background shows; the popup covers the corner.
    const wxPoint outside = corner - wxPoint(3, 3);
    EXPECT_EQ(wxColour(71, 71, 71), wxColour(screen.GetRed(outside.x, outside.y), screen.GetGreen(outside.x, outside.y),
                                             screen.GetBlue(outside.x, outside.y)));
    EXPECT_NE(wxColour(71, 71, 71), wxColour(screen.GetRed(corner.x + 1, corner.y + 1),
                                             screen.GetGreen(corner.x + 1, corner.y + 1),
                                             screen.GetBlue(corner.x + 1, corner.y + 1)));
}

TEST_F(FilterSearch, TypingListsFiltersThenControlFlowFiltersWhoseNamesHoldTheTextInAnyCase)
{
    RegisterMixedCaseNames();
    FilterWizard* wizard = OpenAt(wxPoint(40, 40));
    ASSERT_NE(nullptr, wizard);
    // Every entry before anything is typed, with the record's description and keywords.
    EXPECT_EQ(ExpectedRows(""), Rows(*wizard));
    ASSERT_EQ(8u, Rows(*wizard).size());
    for (long row = 0; row < 8; ++row)
    {
        const bool filter = wizard->GetList()->GetItemData(row) == FilterWizard::FilterRow;
        EXPECT_EQ(filter ? "Adds a shade of grey" : "", wizard->GetList()->GetItemText(row, 1).utf8_string());
        EXPECT_EQ(filter ? "add;shade;grey" : "", wizard->GetList()->GetItemText(row, 2).utf8_string());
    }

    struct Search
    {
        const char* typed;
        size_t rows;
    };
    // "shade" and "grey" are only in descriptions and keywords.
    const Search searches[] = {{"ADD", 5}, {"Sh", 1}, {"shade", 0}, {"grey", 0}, {"ctrl.", 3}};
    for (const Search& search : searches)
    {
        SCOPED_TRACE(search.typed);
        wizard->GetSearchField()->Clear();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return Rows(*wizard) == ExpectedRows(""); }));
        Type(*wizard, search.typed);
        EXPECT_EQ(ExpectedRows(search.typed), Rows(*wizard));
        EXPECT_EQ(search.rows, Rows(*wizard).size());
    }
    // Filters first, then control-flow filters.
    wizard->GetSearchField()->Clear();
    Type(*wizard, "ADD");
    const std::vector<Row> rows = Rows(*wizard);
    ASSERT_EQ(5u, rows.size());
    EXPECT_TRUE(rows[0].filter && rows[1].filter && rows[2].filter);
    EXPECT_FALSE(rows[3].filter || rows[4].filter);
}

struct Choice
{
    const char* name;
    const char* typed;
    std::function<void(FilterSearch&, FilterWizard&)> choose;
    // The row of the search whose item is created; -1: nothing is created and the popup stays.
    long createdRow;
};

const Choice kChoices[] = {
    {"Enter on the exact name", "Test.ADDer", [](FilterSearch& t, FilterWizard& w) { t.Key(w, WXK_RETURN); }, 0},
    {"the OK button on the exact name", "Ctrl.While",
     [](FilterSearch& t, FilterWizard& w) { t.ClickInside(w, wxWindow::FindWindowByName("button", &w)); }, 0},
    {"Enter on the name in another case", "test.adder",
     [](FilterSearch& t, FilterWizard& w) { t.Key(w, WXK_RETURN); }, -1},
    {"Enter on a part of a name", "Test.ADD", [](FilterSearch& t, FilterWizard& w) { t.Key(w, WXK_RETURN); }, -1},
    {"Enter on the selected row", "add",
     [](FilterSearch& t, FilterWizard& w) {
         t.Key(w, WXK_DOWN);
         t.Key(w, WXK_DOWN);
         t.Key(w, WXK_RETURN);
     },
     1},
    {"a double click on a row", "add", [](FilterSearch& t, FilterWizard& w) { t.DoubleClickRow(w, 2); }, 2},
    {"Enter on a control-flow filter's row", "loop",
     [](FilterSearch& t, FilterWizard& w) {
         t.Key(w, WXK_DOWN);
         t.Key(w, WXK_RETURN);
     },
     0},
    {"a double click on a control-flow filter's row", "ADD",
     [](FilterSearch& t, FilterWizard& w) { t.DoubleClickRow(w, 4); }, 4},
};

TEST_F(FilterSearch, ChoosingARowOrTheExactNameCreatesItAtTheClickAsAnUndoableCommand)
{
    RegisterMixedCaseNames();
    Style().m_fZoom = 0.5f;
    for (const Choice& choice : kChoices)
    {
        SCOPED_TRACE(choice.name);
        FilterWizard* wizard = OpenAt(wxPoint(60 + 20 * (&choice - kChoices), 50));
        ASSERT_NE(nullptr, wizard);
        const wxPoint world = wizard->GetWorldPosition();
        EXPECT_EQ(Style().ToWorld(wxPoint(60 + 20 * (&choice - kChoices), 50)), world);
        Type(*wizard, choice.typed);
        const std::vector<Row> rows = ExpectedRows(choice.typed);
        choice.choose(*this, *wizard);
        if (choice.createdRow < 0)
        {
            EXPECT_TRUE(UlvoTest::WaitUntilSettled());
            EXPECT_EQ(wizard, TheOnlyWizard());
            EXPECT_TRUE(m_pController->GetUndoStack().empty());
            EXPECT_TRUE(m_pController->GetFilterMap().empty() && m_pController->GetControlFlowFilterMap().empty());
            wizard->Dismiss();
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return FilterWizards().empty(); }));
            continue;
        }
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return FilterWizards().empty(); }));
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        const Row& row = rows.at(choice.createdRow);
        // Exactly one item, through one command, with its view's top-left corner at the click.
        ASSERT_EQ(1u, m_pController->GetUndoStack().size());
        EXPECT_EQ(0, ErrorRows());
        if (row.filter)
        {
            ASSERT_EQ(1u, m_pController->GetFilterMap().size());
            EXPECT_TRUE(m_pController->GetControlFlowFilterMap().empty());
            const auto& entry = *m_pController->GetFilterMap().begin();
            EXPECT_EQ(row.name, entry.first->GetTypeName());
            EXPECT_EQ(world, entry.second.first->GetPosition());
        }
        else
        {
            ASSERT_EQ(1u, m_pController->GetControlFlowFilterMap().size());
            EXPECT_TRUE(m_pController->GetFilterMap().empty());
            const auto& entry = *m_pController->GetControlFlowFilterMap().begin();
            EXPECT_EQ(row.name, entry.first->GetTypeName());
            EXPECT_EQ(world, entry.second.first->GetPosition());
        }
        m_pController->Undo();
        EXPECT_TRUE(m_pController->GetFilterMap().empty() && m_pController->GetControlFlowFilterMap().empty());
        m_pController->ClearCommands();
    }
}

TEST_F(FilterSearch, UpAndDownMoveTheSelectionAndWrapAround)
{
    RegisterMixedCaseNames();
    struct Step
    {
        int key;
        long selectedAfter; // -1 stands for the last row
    };
    struct Walk
    {
        const char* name;
        std::vector<Step> steps;
    };
    const Walk walks[] = {
        {"Down with nothing selected", {{WXK_DOWN, 0}}},
        {"Up with nothing selected", {{WXK_UP, 0}}},
        {"Down on the last row", {{WXK_UP, 0}, {WXK_UP, -1}, {WXK_DOWN, 0}}},
        {"Up on the first row", {{WXK_DOWN, 0}, {WXK_UP, -1}, {WXK_UP, 3}}},
        {"Down and back up", {{WXK_DOWN, 0}, {WXK_DOWN, 1}, {WXK_DOWN, 2}, {WXK_UP, 1}}},
    };
    for (const Walk& walk : walks)
    {
        SCOPED_TRACE(walk.name);
        FilterWizard* wizard = OpenAt(wxPoint(30, 30));
        ASSERT_NE(nullptr, wizard);
        Type(*wizard, "a");
        const long rows = static_cast<long>(ExpectedRows("a").size());
        ASSERT_EQ(rows, wizard->GetList()->GetItemCount());
        EXPECT_EQ(-1, Selected(*wizard));
        for (const Step& step : walk.steps)
        {
            Key(*wizard, step.key);
            EXPECT_EQ(step.selectedAfter < 0 ? rows - 1 : step.selectedAfter, Selected(*wizard));
            EXPECT_EQ(1, wizard->GetList()->GetSelectedItemCount());
            // The keys stay in the search field.
            EXPECT_TRUE(wizard->GetSearchField()->HasFocus());
            EXPECT_EQ("a", wizard->GetSearchField()->GetValue().utf8_string());
        }
        wizard->Dismiss();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return FilterWizards().empty(); }));
    }
    EXPECT_TRUE(m_pController->GetUndoStack().empty());
}

TEST_F(FilterSearch, WithAnEmptyRegistryTheListIsEmptyAndTheKeysDoNothing)
{
    FilterWizard* wizard = OpenAt(wxPoint(30, 30));
    ASSERT_NE(nullptr, wizard);
    EXPECT_EQ(0, wizard->GetList()->GetItemCount());
    EXPECT_EQ(3, wizard->GetList()->GetColumnCount());
    for (int key : {WXK_RETURN, WXK_UP, WXK_DOWN, WXK_RETURN})
        Key(*wizard, key);
    Type(*wizard, "Float.Const");
    Key(*wizard, WXK_RETURN);
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_EQ(wizard, TheOnlyWizard());
    EXPECT_EQ(0, wizard->GetList()->GetItemCount());
    EXPECT_TRUE(m_pController->GetUndoStack().empty());
    EXPECT_TRUE(m_pController->GetFilterMap().empty());
    EXPECT_EQ(0, ErrorRows());
}

TEST_F(FilterSearch, ALeftClickOutsideClosesThePopupAndTheCanvasStartsARectangleSelectionThere)
{
    std::shared_ptr<PortFilter> filter = AddFilter("Inside", wxPoint(150, 100), {"in"}, {"out"});
    FilterWizard* wizard = OpenAt(wxPoint(330, 260));
    ASSERT_NE(nullptr, wizard);
    const wxWeakRef<wxWindow> popup(wizard);

    // The popup holds the pointer over its field and away from it alike, and so catches the press.
    PointAtField(*wizard);
    EXPECT_TRUE(wizard->HoldsPointer());
    MoveTo(wxPoint(100, 80));
    ASSERT_TRUE(wizard->HoldsPointer());
    const int canvasPresses = m_iButtonEvents;
    m_Simulator.MouseDown();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !popup; }));
    // The canvas got the press at the same point, as its own left press on empty canvas.
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_iButtonEvents > canvasPresses; }));
    EXPECT_EQ(wxPoint(100, 80), m_pController->GetLeftPressPosition());
    EXPECT_TRUE(m_pCanvas->GetSelectionRectangle().m_bActive);
    EXPECT_EQ(2u, m_pCanvas->GetMouseListeners().size());
    MoveTo(wxPoint(280, 220));
    Release();
    WaitForRelease();
    EXPECT_FALSE(m_pCanvas->GetSelectionRectangle().m_bActive);
    EXPECT_TRUE(ViewOf(filter).IsSelected());
    EXPECT_EQ(1u, m_pController->GetUndoStack().size());
    EXPECT_TRUE(FilterWizards().empty());
}

TEST_F(FilterSearch, ASecondDestroyIsRefusedAndTheFrameGoesAtTheNextIdleTime)
{
    FilterWizard* wizard = OpenAt(wxPoint(30, 30));
    ASSERT_NE(nullptr, wizard);
    const wxWeakRef<wxWindow> popup(wizard);
    static std::vector<std::string> s_Asserts;
    s_Asserts.clear();
    wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString& message) {
        s_Asserts.push_back(message.utf8_string());
    });
    const bool first = wizard->Destroy();
    const bool second = wizard->Destroy();
    UlvoTest::FailOnToolkitAsserts();
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(std::vector<std::string>{"Shouldn't destroy the popup twice."}, s_Asserts);
    EXPECT_TRUE(popup);
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(popup);
}

TEST_F(FilterSearch, SpaceOnTheCanvasOpensThePopupAtThePointerAndEveryOpeningMakesANewOne)
{
    wxWeakRef<wxWindow> previous;
    for (const wxPoint& pointer : {wxPoint(200, 150), wxPoint(90, 260)})
    {
        MoveTo(pointer);
        m_pCanvas->SetFocus();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pCanvas->HasFocus(); }));
        m_Simulator.Char(' ');
        FilterWizard* wizard = TheOnlyWizard();
        ASSERT_NE(nullptr, wizard);
        EXPECT_EQ(m_pCanvas->ClientToScreen(pointer), wizard->GetScreenPosition());
        EXPECT_EQ(Style().ToWorld(pointer), wizard->GetWorldPosition());
        // The popup closed before is gone: this one is new.
        EXPECT_FALSE(previous);
        previous = wizard;
        // Closed by a press outside it, on the canvas.
        MoveTo(pointer + wxPoint(-40, -40));
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wizard->HoldsPointer(); }));
        m_Simulator.MouseClick();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return FilterWizards().empty(); }));
        WaitForRelease();
    }
}

TEST_F(FilterSearch, DismissingHidesThePopupAndItGoesWithTheCanvas)
{
    FilterWizard* wizard = OpenAt(wxPoint(30, 30));
    ASSERT_NE(nullptr, wizard);
    const wxWeakRef<wxWindow> dismissed(wizard);
    wizard->Dismiss();
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_FALSE(wizard->HoldsPointer());
    EXPECT_EQ(wizard, wizard->GetEventHandler());
    // A second popup stays open; the canvas goes before the first is deleted (no events are
    // handled in between, so the first still waits for its deletion).
    m_pController->OpenFilterWizard(m_pCanvas->ClientToScreen(wxPoint(60, 60)), wxPoint(60, 60));
    const std::vector<FilterWizard*> wizards = FilterWizards();
    ASSERT_EQ(2u, wizards.size());
    const wxWeakRef<wxWindow> open(wizards[0] == wizard ? wizards[1] : wizards[0]);
    ASSERT_TRUE(dismissed && open && open->IsShown());
    ASSERT_TRUE(wxTheApp->IsScheduledForDestruction(wizard));
    m_pCanvas->Destroy();
    m_pCanvas = nullptr;
    EXPECT_FALSE(dismissed);
    EXPECT_FALSE(open);
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
}

// The X server refuses the popup's grab while another program holds the pointer. A click on
// the program's own windows still closes the popup and reaches the canvas, where a right click
// opens a new popup.
TEST_F(FilterSearch, APopupWhoseGrabWasRefusedStillClosesOnAClickOnTheCanvas)
{
    OtherProgram other;
    ASSERT_TRUE(other.Connected());
    const wxPoint opening(30, 30), outside(10, 340);
    MoveTo(outside);
    ASSERT_TRUE(other.GrabPointer());
    m_pController->OpenFilterWizard(m_pCanvas->ClientToScreen(opening), Style().ToWorld(opening));
    FilterWizard* wizard = TheOnlyWizard();
    other.ReleasePointer();
    ASSERT_NE(nullptr, wizard);
    const wxWeakRef<wxWindow> popup(wizard);
    EXPECT_FALSE(wizard->HoldsPointer());

    Click(outside, false, wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !popup; }));
    FilterWizard* reopened = TheOnlyWizard();
    ASSERT_NE(nullptr, reopened);
    EXPECT_EQ(m_pCanvas->ClientToScreen(outside), reopened->GetScreenPosition());
}

// A window of the program that takes the pointer from the popup leaves it open; once it lets go,
// a click on the canvas still closes the popup and reaches the canvas.
TEST_F(FilterSearch, AWindowThatTakesThePointerFromThePopupLeavesItOpenAndAClickStillClosesIt)
{
    FilterWizard* wizard = OpenAt(wxPoint(30, 30));
    ASSERT_NE(nullptr, wizard);
    const wxWeakRef<wxWindow> popup(wizard);
    MoveTo(wxPoint(10, 340));
    ASSERT_TRUE(wizard->HoldsPointer());
    m_pCanvas->CaptureMouse();
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_TRUE(m_pCanvas->HasCapture());
    m_pCanvas->ReleaseMouse();
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_TRUE(wizard->IsShown());

    const int presses = m_iButtonEvents;
    m_Simulator.MouseClick();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !popup; }));
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return m_iButtonEvents > presses; }));
    EXPECT_EQ(wxPoint(10, 340), m_pController->GetLeftPressPosition());
    WaitForRelease();
}

// Two popups open, the newer over the older, and a press on the older one's search field: the
// newer closes and hands the press on to the older, which stays open and takes the keys. Closed
// afterwards (dismissed, or through its close box as a window manager closes a window), it goes
// once.
TEST_F(FilterSearch, APressOnAnOlderPopupClosesTheNewerOneAndReachesTheOlder)
{
    for (const bool closeBox : {false, true})
    {
        SCOPED_TRACE(closeBox ? "closed through its close box" : "dismissed");
        const wxPoint lowerCorner(20, 20), upperCorner(20, 160);
        MoveTo(wxPoint(5, 5));
        m_pController->OpenFilterWizard(m_pCanvas->ClientToScreen(lowerCorner), Style().ToWorld(lowerCorner));
        FilterWizard* older = TheOnlyWizard();
        ASSERT_NE(nullptr, older);
        m_pController->OpenFilterWizard(m_pCanvas->ClientToScreen(upperCorner), Style().ToWorld(upperCorner));
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return FilterWizards().size() == 2; }));
        FilterWizard* newer = FilterWizards()[FilterWizards()[0] == older ? 1 : 0];
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(newer));
        const wxWeakRef<wxWindow> olderPopup(older), newerPopup(newer);

        wxTextCtrl* field = older->GetSearchField();
        const wxPoint point = field->ClientToScreen(wxPoint(20, field->GetClientSize().y / 2));
        ASSERT_FALSE(newer->GetScreenRect().Contains(point));
        m_Simulator.MouseMove(point);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == point; }));
        m_Simulator.MouseClick();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !newerPopup; }));
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
        EXPECT_TRUE(older->IsShown());
        m_Simulator.Char('w');
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return field->GetValue() == "w"; }));

        if (closeBox)
            older->Close();
        else
            older->Dismiss();
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return !olderPopup; }));
        EXPECT_TRUE(m_pController->GetUndoStack().empty());
    }
}

// A popup that leaves the screen without being closed (a window manager withdraws it) has lost the
// pointer: it closes without a choice.
TEST_F(FilterSearch, APopupTakenOffTheScreenCloses)
{
    FilterWizard* wizard = OpenAt(wxPoint(30, 30));
    ASSERT_NE(nullptr, wizard);
    ASSERT_TRUE(wizard->HoldsPointer());
    const wxWeakRef<wxWindow> popup(wizard);
    gdk_window_hide(gtk_widget_get_window(static_cast<GtkWidget*>(wizard->GetHandle())));
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !popup; }));
    EXPECT_TRUE(m_pController->GetUndoStack().empty());
}

TEST_F(FilterSearch, LosingTheMouseCaptureClosesThePopupWithoutAChoice)
{
    RegisterMixedCaseNames();
    FilterWizard* wizard = OpenAt(wxPoint(30, 30));
    ASSERT_NE(nullptr, wizard);
    Type(*wizard, "Math.Add");
    MoveTo(wxPoint(10, 10));
    ASSERT_TRUE(wizard->HoldsPointer());
    const wxWeakRef<wxWindow> popup(wizard);
    // What the toolkit sends when another window takes the pointer away.
    wxMouseCaptureLostEvent lost(wizard->GetId());
    lost.SetEventObject(wizard);
    wizard->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_FALSE(wizard->HoldsPointer());
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !popup; }));
    EXPECT_TRUE(m_pController->GetUndoStack().empty());
    EXPECT_TRUE(m_pController->GetFilterMap().empty());
}

// A popup closed through its close box lets go of the pointer at once; losing the mouse capture
// while it waits for its deletion must not close it a second time.
TEST_F(FilterSearch, APopupClosedThroughItsCloseBoxIgnoresLosingTheMouseCapture)
{
    FilterWizard* wizard = OpenAt(wxPoint(30, 30));
    ASSERT_NE(nullptr, wizard);
    MoveTo(wxPoint(10, 10));
    ASSERT_TRUE(wizard->HoldsPointer());
    const wxWeakRef<wxWindow> popup(wizard);
    wizard->Close();
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_FALSE(wizard->HoldsPointer());
    wxMouseCaptureLostEvent lost(wizard->GetId());
    lost.SetEventObject(wizard);
    wizard->GetEventHandler()->ProcessEvent(lost);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !popup; }));
    EXPECT_TRUE(m_pController->GetUndoStack().empty());
}

// However a popup began to close (dismissed, or closed through its close box as a window
// manager closes it), closing it again in any way does nothing: it is destroyed once (a second
// time is a toolkit assertion, a failure here).
TEST_F(FilterSearch, ClosingAPopupThatIsClosingAlreadyDoesNothing)
{
    const std::pair<const char*, std::function<void(FilterWizard&)>> firsts[] = {
        {"dismissed", [](FilterWizard& w) { w.Dismiss(); }},
        {"closed through its close box", [](FilterWizard& w) { w.Close(); }},
    };
    for (const auto& first : firsts)
    {
        SCOPED_TRACE(first.first);
        FilterWizard* wizard = OpenAt(wxPoint(30, 30));
        ASSERT_NE(nullptr, wizard);
        const wxWeakRef<wxWindow> popup(wizard);
        first.second(*wizard);
        ASSERT_FALSE(wizard->IsShown());
        ASSERT_TRUE(wxTheApp->IsScheduledForDestruction(wizard));
        wizard->Dismiss();
        wxMouseCaptureLostEvent lost(wizard->GetId());
        lost.SetEventObject(wizard);
        wizard->GetEventHandler()->ProcessEvent(lost);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !popup; }));
    }
    EXPECT_TRUE(m_pController->GetUndoStack().empty());
}

// A filter type whose creation fails: a choice of it is a failing command, which logs its
// failure and shows it in a box over the canvas.
const char* const kFailingFilter = "Test.CannotStart";
const char* const kFailingFilterText = "The test filter cannot start.";


// How the choice reaches the popup.
struct FailingChoice
{
    const char* name;
    std::function<void(FilterSearch&, FilterWizard&)> choose;
};

const FailingChoice kFailingChoices[] = {
    {"Return in the search field",
     [](FilterSearch& t, FilterWizard& w) {
         t.PointAtField(w);
         t.PressReturn();
     }},
    {"the OK button", [](FilterSearch& t, FilterWizard& w) { t.ClickInside(w, wxWindow::FindWindowByName("button", &w)); }},
    {"Return on the row selected in the list",
     [](FilterSearch& t, FilterWizard& w) {
         t.ClickRow(w, 0);
         t.PressReturn();
     }},
    {"a double click on the row", [](FilterSearch& t, FilterWizard& w) { t.DoubleClickRow(w, 0); }},
};

// The editor is busy (a long graph run or paint) while the user chooses: the toolkit handles the
// input and its timers in one go, and the closed popup waits for its deletion all that time.
// Whatever the path, the failing command runs once, its box is shown once, the popup closes
// once (a second close is a toolkit assertion, a failure here) and the editor goes on.
TEST_F(FilterSearch, AChoiceWhoseCommandFailsRunsOnceAndClosesThePopupOnceOnEveryPath)
{
    m_pRegistry->RegisterFilter(FilterDesc(kFailingFilter, "", "Fails to start", "",
                                           [](Ulvo::Core&, const std::string&) -> Filter* {
                                               throw std::runtime_error(kFailingFilterText);
                                           }));
    for (const FailingChoice& choice : kFailingChoices)
    {
        SCOPED_TRACE(choice.name);
        FilterWizard* wizard = OpenAt(wxPoint(60 + 30 * (&choice - kFailingChoices), 50));
        ASSERT_NE(nullptr, wizard);
        Type(*wizard, kFailingFilter);
        ASSERT_EQ(1, wizard->GetList()->GetItemCount());
        const wxWeakRef<wxWindow> popup(wizard);
        const int rows = ErrorRows();
        UlvoTest::ModalDialogRecorder boxes;

        choice.choose(*this, *wizard);
        ASSERT_TRUE(StayBusyWhileThePopupCloses(*wizard));
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());

        EXPECT_FALSE(popup);
        EXPECT_TRUE(FilterWizards().empty());
        ASSERT_EQ(1u, boxes.GetShown().size());
        EXPECT_EQ("Error", boxes.GetShown().front().title);
        EXPECT_EQ(kFailingFilterText, boxes.GetShown().front().message);
        ASSERT_EQ(rows + 2, ErrorRows());
        EXPECT_EQ("Exception during Command Execution:\n", ErrorRow(rows));
        EXPECT_EQ(kFailingFilterText, ErrorRow(rows + 1));
        EXPECT_TRUE(m_pController->GetUndoStack().empty());
        EXPECT_TRUE(m_pController->GetFilterMap().empty());
    }
}

// A command that opens a box of its own while it runs, which shows and takes the mouse from
// whoever holds it, as the popup does while the pointer is away from it. The popup is closed
// once, after the command, and the item is made once.
TEST_F(FilterSearch, ABoxThatTheCommandOpensClosesNothingAndTheItemIsMadeOnce)
{
    const char* const asking = "Test.AsksFirst";
    m_pRegistry->RegisterFilter(FilterDesc(asking, "", "Asks before it starts", "",
                                           [](Ulvo::Core& core, const std::string& type) -> Filter* {
                                               wxMessageBox("The test filter starts now.", "Test", wxOK);
                                               auto* filter = new PortFilter(core, type, type, {"in?"}, {"out"});
                                               filter->CreatePorts();
                                               return filter;
                                           }));
    // The box shows itself and is answered once its own event loop runs.
    UlvoTest::ModalDialogRecorder boxes([](wxDialog* dialog) {
        dialog->CallAfter([dialog] { gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_OK); });
        return int(wxID_NONE);
    });
    FilterWizard* wizard = OpenAt(wxPoint(60, 50));
    ASSERT_NE(nullptr, wizard);
    Type(*wizard, asking);
    MoveTo(wxPoint(20, 300));
    ASSERT_TRUE(wizard->HoldsPointer());
    const wxWeakRef<wxWindow> popup(wizard);
    const wxPoint world = wizard->GetWorldPosition();

    m_Simulator.Char(WXK_RETURN);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !popup; }));
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    ASSERT_EQ(1u, boxes.GetShown().size());
    EXPECT_EQ("The test filter starts now.", boxes.GetShown().front().message);
    ASSERT_EQ(1u, m_pController->GetUndoStack().size());
    ASSERT_EQ(std::vector<std::string>{asking}, FilterTypes());
    EXPECT_EQ(world, m_pController->GetFilterMap().begin()->second.first->GetPosition());
    EXPECT_EQ(0, ErrorRows());
}

// Escape closes the popup without a choice, whether the search field or the list has the
// keyboard focus, and the canvas has the keys, also when another window of its frame had them
// before: space there opens a new popup.
TEST_F(FilterSearch, EscapeClosesThePopupAndTheCanvasHasTheKeyboardAgain)
{
    RegisterMixedCaseNames();
    for (const bool inList : {false, true})
    {
        SCOPED_TRACE(inList ? "the list has the focus" : "the search field has the focus");
        wxWindow* output = m_pInfo->GetOutputCtrl();
        output->SetFocus();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return output->HasFocus(); }));
        const wxPoint opening(40, 40);
        m_pController->OpenFilterWizard(m_pCanvas->ClientToScreen(opening), Style().ToWorld(opening));
        FilterWizard* wizard = TheOnlyWizard();
        ASSERT_NE(nullptr, wizard);
        Type(*wizard, "add");
        if (inList)
            ClickRow(*wizard, 1);
        const wxWeakRef<wxWindow> popup(wizard);
        m_Simulator.Char(WXK_ESCAPE);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !popup; }));
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return m_pCanvas->HasFocus(); }));
        EXPECT_TRUE(m_pController->GetUndoStack().empty());
        EXPECT_TRUE(m_pController->GetFilterMap().empty());

        const wxPoint pointer = m_pCanvas->ScreenToClient(wxGetMousePosition());
        ASSERT_TRUE(wxRect(m_pCanvas->GetClientSize()).Contains(pointer));
        m_Simulator.Char(' ');
        FilterWizard* next = TheOnlyWizard();
        ASSERT_NE(nullptr, next);
        EXPECT_EQ(m_pCanvas->ClientToScreen(pointer), next->GetScreenPosition());
        ASSERT_TRUE(CloseFilterWizards());
    }
}
} // namespace

namespace
{
// Opened near an edge of the screen, the popup moves in just far enough to be whole on it; with
// room for it, its corner is where the canvas was clicked.
TEST_F(FilterSearch, ThePopupOpensWholeOnTheScreen)
{
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const struct
    {
        wxPoint at;
        wxPoint expected;
    } openings[] = {
        {wxPoint(screen.GetRight() - 29, 100), wxPoint(screen.GetRight() + 1 - 400, 100)},
        {wxPoint(100, screen.GetBottom() - 19), wxPoint(100, screen.GetBottom() + 1 - 300)},
        {wxPoint(screen.GetRight() - 5, screen.GetBottom() - 5), wxPoint(screen.GetRight() + 1 - 400, screen.GetBottom() + 1 - 300)},
        {wxPoint(200, 150), wxPoint(200, 150)},
    };
    for (const auto& opening : openings)
    {
        m_pController->OpenFilterWizard(opening.at, wxPoint(0, 0));
        FilterWizard* wizard = TheOnlyWizard();
        ASSERT_NE(nullptr, wizard);
        EXPECT_EQ(opening.expected, wizard->GetScreenPosition());
        EXPECT_TRUE(screen.Contains(wizard->GetScreenRect())) << wizard->GetScreenRect().x << "," << wizard->GetScreenRect().y;
        ASSERT_TRUE(CloseFilterWizards());
    }
}
} // namespace
