// The dictionary widget in the real toolkit under X: its rows, value and label edits, the
// row and grid menus, and when the bound dictionary follows the rows.
#include "support/InstrumentationTestSupport.h"

#include "EditorKit/Instrumentation/Instrument_Dictionary.h"

#include <wx/menu.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>

#include <algorithm>
#include <utility>

namespace
{
::testing::Environment* const g_DictionaryWidgetEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxToolkitEnvironment);

using Handle = Ulvo::Instrumenter::Handle;
using UlvoEditor::Instrumentation::Instrument_Dictionary;
using UlvoTest::WaitFor;
using UlvoTest::WindowOf;

using Entries = std::vector<std::pair<std::string, std::string>>;

// Assigns by key, so a later entry with the same key replaces an earlier one, and the order of the
// list is lost. The texts are converted explicitly from UTF-8, which keeps the result independent
// of the locale.
Ulvo::Dictionary DictionaryOf(const Entries& entries)
{
    Ulvo::Dictionary dictionary;
    for (const auto& entry : entries)
        dictionary[wxString::FromUTF8(entry.first).ToStdWstring()] = wxString::FromUTF8(entry.second).ToStdWstring();
    return dictionary;
}

// Lists the entries in the dictionary's own order and as UTF-8, so the result can be compared
// directly with a list written in key order.
Entries EntriesOf(const Ulvo::Dictionary& dictionary)
{
    Entries entries;
    for (const auto& entry : dictionary)
        entries.emplace_back(wxString(entry.first).utf8_string(), wxString(entry.second).utf8_string());
    return entries;
}

// The rows of the grid in grid order: label and value.
Entries RowsOf(wxPropertyGrid* grid)
{
    Entries rows;
    for (wxPropertyGridIterator row = grid->GetIterator(); !row.AtEnd(); ++row)
        rows.emplace_back((*row)->GetLabel().utf8_string(), (*row)->GetValue().GetString().utf8_string());
    return rows;
}

// Counts rows in the same order as RowsOf, so an index into that list names the same row here; an
// index past the end gives null. The tests look a row up anew for each use, since a removed row's
// pointer must not be kept.
wxPGProperty* RowAt(wxPropertyGrid* grid, size_t index)
{
    size_t i = 0;
    for (wxPropertyGridIterator row = grid->GetIterator(); !row.AtEnd(); ++row, ++i)
        if (i == index)
            return *row;
    return nullptr;
}

// Answers every pop-up menu the grid opens with keys, as a user would, and records the
// texts of its items ("" for a separator).
class MenuAnswers
{
public:
    // Listens to the grid for the lifetime of this object, so the grid has to outlive it. Unbind
    // has to name the same event, method and object as Bind, or the handler would stay connected
    // to a destroyed object.
    MenuAnswers(wxPropertyGrid* grid, std::vector<int> keys) : m_pGrid(grid), m_Keys(std::move(keys))
    {
        m_pGrid->Bind(wxEVT_MENU_OPEN, &MenuAnswers::OnOpen, this);
    }
    ~MenuAnswers() { m_pGrid->Unbind(wxEVT_MENU_OPEN, &MenuAnswers::OnOpen, this); }

    const std::vector<std::vector<std::string>>& Menus() const { return m_Menus; }

private:
    // The keys have to be sent from in here: while a pop-up menu is open, the call that opened it
    // does not return, so the test itself cannot go on to send them.
    void OnOpen(wxMenuEvent& event)
    {
        std::vector<std::string> items;
        // An event without a menu still adds an empty list to the record, so the number of menus
        // stays the number of openings.
        if (wxMenu* menu = event.GetMenu())
            for (wxMenuItem* item : menu->GetMenuItems())
                items.push_back(item->GetItemLabelText().utf8_string());
        m_Menus.push_back(items);
        wxUIActionSimulator simulator;
        for (int key : m_Keys)
            simulator.Char(key);
        // Lets other handlers of the event run as well.
        event.Skip();
    }

    wxPropertyGrid* m_pGrid;
    std::vector<int> m_Keys;
    std::vector<std::vector<std::string>> m_Menus;
};

const std::vector<std::string> kRowMenu = {"Remove Property", "", "Add Property Before", "Add Property After"};
const std::vector<std::string> kGridMenu = {"Add Property"};

// A pane with one dictionary parameter; counts the callbacks and records the dictionary as
// each one saw it.
class DictionaryTest : public UlvoTest::WidgetTest
{
protected:
    struct Object : Ulvo::Instrumentable
    {
        void Instrument(Ulvo::Instrumenter& in) override
        {
            // Copies the whole dictionary at the moment of the call, so later changes do not alter
            // the record. It reads through pDictionary, so it must not run when that is null.
            hDictionary = in.AddDictionary("Options", pDictionary, [this] { seen.push_back(EntriesOf(*pDictionary)); });
        }
        Ulvo::Dictionary dictionary;
        // Kept apart from the dictionary so that Show can set it to null and build the pane with
        // nothing bound.
        Ulvo::Dictionary* pDictionary = &dictionary;
        Handle hDictionary = nullptr;
        std::vector<Entries> seen;
    };

    // Sets m_pWidget and m_pGrid, which the other helpers use, so a test has to begin with this or
    // with Load. The dictionary and the pointer are set first, because Instrument hands them over
    // while the frame builds the pane.
    void Show(const Entries& entries, bool bound = true)
    {
        m_Object.dictionary = DictionaryOf(entries);
        if (!bound)
            m_Object.pDictionary = nullptr;
        m_Frame.Show(m_Object);
        m_pWidget = dynamic_cast<Instrument_Dictionary*>(WindowOf(m_Object.hDictionary));
        ASSERT_NE(nullptr, m_pWidget);
        const std::vector<wxPropertyGrid*> grids = UlvoTest::Descendants<wxPropertyGrid>(m_pWidget);
        ASSERT_EQ(1u, grids.size());
        m_pGrid = grids.front();
    }

    // The entries anew: the first time in a new pane, then through SetDictionary.
    void Load(const Entries& entries)
    {
        // Makes Calls() start from zero for each case of a test that loads several times.
        m_Object.seen.clear();
        if (!m_pWidget)
            return Show(entries);
        // Replaces the contents of the dictionary that is already bound. The rows do not follow an
        // outside change by themselves, so SetDictionary has to come right after.
        m_Object.dictionary = DictionaryOf(entries);
        m_pWidget->SetDictionary(&m_Object.dictionary);
    }

    Entries Dictionary() const { return EntriesOf(m_Object.dictionary); }
    size_t Calls() const { return m_Object.seen.size(); }

    // A menu choice as the toolkit reports it: a command event on the grid that popped the
    // menu up, passed on to its parents.
    void Choose(int command)
    {
        // ProcessEvent returns after the handlers have run, so a test may check the dictionary
        // straight after Choose, without waiting.
        wxCommandEvent choice(wxEVT_MENU, command);
        choice.SetEventObject(m_pGrid);
        m_pGrid->GetEventHandler()->ProcessEvent(choice);
    }

    // The point of the screen in the middle of a row's label.
    wxPoint RowPoint(wxPGProperty* row) const
    {
        const wxRect area = m_pGrid->GetPropertyRect(row, row);
        // Converts from the grid's scrolled contents to its visible area and then to the screen. A
        // row at left 0 and top 20 with height 20 starts from the point (10, 30).
        return m_pGrid->ClientToScreen(m_pGrid->CalcScrolledPosition(wxPoint(area.GetLeft() + 10, area.GetTop() + area.GetHeight() / 2)));
    }

    // Right-clicks a row with the simulator; its menu opens and is closed with Escape. The
    // row is then the one the row commands act on.
    void RightClickRow(size_t index)
    {
        // Has to exist before the click, or the menu would open unrecorded and stay open with no
        // Escape sent.
        MenuAnswers answers(m_pGrid, {WXK_ESCAPE});
        wxUIActionSimulator simulator;
        simulator.MouseMove(RowPoint(RowAt(m_pGrid, index)));
        simulator.MouseClick(wxMOUSE_BTN_RIGHT);
        ASSERT_TRUE(WaitFor([&] { return answers.Menus().size() == 1; }));
        EXPECT_EQ(kRowMenu, answers.Menus().front());
    }

    UlvoTest::PanelFrame m_Frame;
    Object m_Object;
    Instrument_Dictionary* m_pWidget = nullptr;
    wxPropertyGrid* m_pGrid = nullptr;
};

// The entries are given as b, a and must appear as a, b. Reading them into the grid must neither
// call back nor alter the dictionary.
TEST_F(DictionaryTest, RowsShowTheEntriesInKeyOrderAsEditableLongStrings)
{
    Show({{"b", "2"}, {"a", "1"}});
    EXPECT_EQ((Entries{{"a", "1"}, {"b", "2"}}), RowsOf(m_pGrid));
    EXPECT_EQ("wxPropertyGrid", m_pGrid->GetName().utf8_string());
    EXPECT_TRUE(m_pGrid->HasFlag(wxPG_SPLITTER_AUTO_CENTER));
    for (wxPropertyGridIterator row = m_pGrid->GetIterator(); !row.AtEnd(); ++row)
    {
        EXPECT_NE(nullptr, dynamic_cast<wxLongStringProperty*>(*row));
        EXPECT_EQ((*row)->GetLabel(), (*row)->GetName());
    }
    EXPECT_EQ(0u, Calls());
    EXPECT_EQ((Entries{{"a", "1"}, {"b", "2"}}), Dictionary());
}

TEST_F(DictionaryTest, TypingAValueRewritesTheDictionaryAndCallsBackOnce)
{
    Show({{"b", "2"}, {"a", "1"}});
    // The editor control exists only while a row is selected, and true also asks for the focus to
    // go to it.
    ASSERT_TRUE(m_pGrid->SelectProperty(RowAt(m_pGrid, 0), true));
    wxWindow* editor = m_pGrid->GetEditorControl();
    ASSERT_NE(nullptr, editor);
    wxTextCtrl* text = dynamic_cast<wxTextCtrl*>(editor);
    ASSERT_NE(nullptr, text);
    ASSERT_TRUE(UlvoTest::ClickInto(text));
    // With the old text selected, the typed 5 replaces the 1 instead of being added to it.
    text->SelectAll();
    wxUIActionSimulator simulator;
    simulator.Char('5');
    simulator.Char(WXK_RETURN);
    ASSERT_TRUE(WaitFor([&] { return Calls() == 1; }));
    // Leaves time for a second callback after the first, so that the count below really shows
    // there was just one.
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_EQ(1u, Calls());
    EXPECT_EQ((Entries{{"a", "5"}, {"b", "2"}}), Dictionary());
    EXPECT_EQ(Dictionary(), m_Object.seen.back());
}

// The first choice takes "Label 0"; the second finds it in use and takes "Label 1". Rows and
// dictionary are compared without a wait, so both have to change within the command itself.
TEST_F(DictionaryTest, AddPropertyAppendsTheFirstFreeLabelAndTheDictionaryFollowsAtOnce)
{
    Show({});
    Choose(Instrument_Dictionary::AddProperty);
    EXPECT_EQ((Entries{{"Label 0", "Value"}}), RowsOf(m_pGrid));
    EXPECT_EQ((Entries{{"Label 0", "Value"}}), Dictionary());
    Choose(Instrument_Dictionary::AddProperty);
    EXPECT_EQ((Entries{{"Label 0", "Value"}, {"Label 1", "Value"}}), RowsOf(m_pGrid));
    EXPECT_EQ((Entries{{"Label 0", "Value"}, {"Label 1", "Value"}}), Dictionary());
    EXPECT_EQ(2u, Calls());
}

// Each case reloads the same three rows, right-clicks one of them and then sends the command by
// itself, so the command has to rely on the row remembered from the click.
TEST_F(DictionaryTest, RowCommandsActOnTheRowRightClickedLast)
{
    struct Case
    {
        const char* label;
        size_t row;
        int command;
        Entries rows;
    };
    const Case cases[] = {
        {"before the second of three", 1, Instrument_Dictionary::AddPropertyBefore, {{"a", "1"}, {"Label 0", "Value"}, {"b", "2"}, {"c", "3"}}},
        {"after the second of three", 1, Instrument_Dictionary::AddPropertyAfter, {{"a", "1"}, {"b", "2"}, {"Label 0", "Value"}, {"c", "3"}}},
        {"before the first", 0, Instrument_Dictionary::AddPropertyBefore, {{"Label 0", "Value"}, {"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"after the last", 2, Instrument_Dictionary::AddPropertyAfter, {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"Label 0", "Value"}}},
        {"removing the second", 1, Instrument_Dictionary::RemoveProperty, {{"a", "1"}, {"c", "3"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Load({{"a", "1"}, {"b", "2"}, {"c", "3"}});
        RightClickRow(c.row);
        EXPECT_EQ(0u, Calls()) << "the menu closed without a choice";
        Choose(c.command);
        // The dictionary follows at once, in key order.
        Entries sorted = c.rows;
        // c.rows is in grid order, where a new row stays where it was put. Sorted by key, a, Label
        // 0, b, c becomes Label 0, a, b, c, because capitals come before small letters.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, Dictionary());
        EXPECT_EQ(1u, Calls());
        ASSERT_TRUE(WaitFor([&] { return RowsOf(m_pGrid) == c.rows; })) << "a removed row goes when the grid is idle";
    }
}

// The first three commands come before any right click, so no row is remembered yet. After a row
// has been removed, the two further commands must find none either, which leaves the removal as
// the single callback.
TEST_F(DictionaryTest, ARowCommandWithoutARememberedRowDoesNothing)
{
    Show({{"a", "1"}, {"b", "2"}});
    for (int command : {Instrument_Dictionary::RemoveProperty, Instrument_Dictionary::AddPropertyBefore,
                        Instrument_Dictionary::AddPropertyAfter})
        Choose(command);
    // The removed row is not remembered either.
    RightClickRow(0);
    Choose(Instrument_Dictionary::RemoveProperty);
    // The removed row leaves the grid only once it is idle, so its going has to be awaited before
    // the next commands.
    ASSERT_TRUE(WaitFor([&] { return RowsOf(m_pGrid).size() == 1; }));
    Choose(Instrument_Dictionary::AddPropertyAfter);
    Choose(Instrument_Dictionary::RemoveProperty);
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_EQ((Entries{{"b", "2"}}), RowsOf(m_pGrid));
    EXPECT_EQ((Entries{{"b", "2"}}), Dictionary());
    EXPECT_EQ(1u, Calls());
}

// A renamed row keeps its place in the grid, while the dictionary goes by key, so each case lists
// both. Renaming a to b gives the rows b=1 and b=2; written from top to bottom, the second
// replaces the first and the dictionary holds just b=2.
TEST_F(DictionaryTest, ARenamedLabelReachesTheDictionaryOnceTheGridHasStoredIt)
{
    struct Case
    {
        const char* label;
        size_t row;
        const char* newLabel;
        Entries rows;
        Entries dictionary;
    };
    const Case cases[] = {
        {"a new label", 0, "z", {{"z", "1"}, {"b", "2"}}, {{"b", "2"}, {"z", "1"}}},
        // The later row wins when two rows carry one label.
        {"another row's label", 0, "b", {{"b", "1"}, {"b", "2"}}, {{"b", "2"}}},
        {"the label of the row above", 1, "a", {{"a", "1"}, {"a", "2"}}, {{"a", "2"}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Load({{"a", "1"}, {"b", "2"}});
        // The value editor is not given the focus, since the label editor is opened next.
        ASSERT_TRUE(m_pGrid->SelectProperty(RowAt(m_pGrid, c.row), false));
        m_pGrid->BeginLabelEdit(0);
        wxTextCtrl* editor = m_pGrid->GetLabelEditor();
        ASSERT_NE(nullptr, editor);
        ASSERT_TRUE(UlvoTest::ClickInto(editor));
        editor->SelectAll();
        wxUIActionSimulator simulator;
        simulator.Text(c.newLabel);
        simulator.Char(WXK_RETURN);
        // Waits for the final contents and not for a number of callbacks; the rows and the last
        // callback's view are compared once those are reached.
        ASSERT_TRUE(WaitFor([&] { return Dictionary() == c.dictionary; }));
        EXPECT_EQ(c.rows, RowsOf(m_pGrid));
        EXPECT_EQ(c.dictionary, m_Object.seen.back());
    }
}

TEST_F(DictionaryTest, WithoutADictionaryEditsStayInTheGridAndNothingIsCalled)
{
    Show({}, false);
    Choose(Instrument_Dictionary::AddProperty);
    Choose(Instrument_Dictionary::AddProperty);
    EXPECT_EQ((Entries{{"Label 0", "Value"}, {"Label 1", "Value"}}), RowsOf(m_pGrid));
    // Changes the value as an edit by the user would, including the change event, which merely
    // setting the value would not send.
    m_pGrid->ChangePropertyValue(RowAt(m_pGrid, 1), wxString("changed"));
    RightClickRow(0);
    Choose(Instrument_Dictionary::RemoveProperty);
    ASSERT_TRUE(WaitFor([&] { return RowsOf(m_pGrid) == Entries{{"Label 1", "changed"}}; }));
    // The callback would read through a null pointer here, so the widget must not make it without
    // a dictionary.
    EXPECT_EQ(0u, Calls());
}

// Adding a row makes the dictionary be written anew from the rows, so the texts have to pass
// through the grid and come back unchanged.
TEST_F(DictionaryTest, TextsWithBackslashesLineBreaksOrNoKeyAtAllSurviveARewrite)
{
    // The path has a backslash followed by n, which must not come back as a line break, while the
    // real line break and the tab must stay what they are.
    const Entries entries = {{"", "no key"}, {"path", "C:\\dir\\new"}, {"lines", "one\ntwo\tthree"}, {"\u00fc", "\u00e9"}};
    Show(entries);
    Choose(Instrument_Dictionary::AddProperty);
    Entries expected = entries;
    expected.emplace_back("Label 0", "Value");
    // Sorting the UTF-8 texts gives the same order as the dictionary's wide keys, because UTF-8
    // keeps the order of the code points: the empty key comes first and the accented one last.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, Dictionary());
}

TEST_F(DictionaryTest, SetDictionaryShowsAnotherDictionaryAndWritesOnlyToIt)
{
    Show({{"a", "1"}});
    Ulvo::Dictionary other = DictionaryOf({{"y", "9"}, {"x", "8"}});
    m_pWidget->SetDictionary(&other);
    EXPECT_EQ((Entries{{"x", "8"}, {"y", "9"}}), RowsOf(m_pGrid));
    // Row 1 is y, since the rows stand in key order and not in the order the entries were given.
    m_pGrid->ChangePropertyValue(RowAt(m_pGrid, 1), wxString("10"));
    EXPECT_EQ((Entries{{"x", "8"}, {"y", "10"}}), EntriesOf(other));
    EXPECT_EQ((Entries{{"a", "1"}}), Dictionary());
    // The widget writes through the pointer it was given, and other is a local variable, so the
    // widget is detached from it before the test returns.
    m_pWidget->SetDictionary(nullptr);
    EXPECT_TRUE(RowsOf(m_pGrid).empty());
}

TEST_F(DictionaryTest, RealRightClicksOpenTheRowMenuOnARowAndTheGridMenuElsewhere)
{
    Show({{"a", "1"}, {"b", "2"}});
    // Below the rows: the grid menu, whose only item the keys choose.
    {
        // Down marks the first item and Return chooses it.
        MenuAnswers answers(m_pGrid, {WXK_DOWN, WXK_RETURN});
        const wxRect area = m_pGrid->GetScreenRect();
        wxUIActionSimulator simulator;
        // Five pixels above the lower edge of the grid, which is below the two rows as long as the
        // grid is taller than they are.
        simulator.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetBottom() - 5);
        simulator.MouseClick(wxMOUSE_BTN_RIGHT);
        ASSERT_TRUE(WaitFor([&] { return Calls() == 1; }));
        ASSERT_EQ(1u, answers.Menus().size());
        EXPECT_EQ(kGridMenu, answers.Menus().front());
        EXPECT_EQ((Entries{{"Label 0", "Value"}, {"a", "1"}, {"b", "2"}}), Dictionary());
    }
    // On a row: the row menu; "Add Property After" is the third item (the separator is
    // skipped by the keys).
    {
        MenuAnswers answers(m_pGrid, {WXK_DOWN, WXK_DOWN, WXK_DOWN, WXK_RETURN});
        wxUIActionSimulator simulator;
        simulator.MouseMove(RowPoint(RowAt(m_pGrid, 0)));
        simulator.MouseClick(wxMOUSE_BTN_RIGHT);
        // The count goes on from the first menu's choice, so this one is the second callback.
        ASSERT_TRUE(WaitFor([&] { return Calls() == 2; }));
        ASSERT_EQ(1u, answers.Menus().size());
        EXPECT_EQ(kRowMenu, answers.Menus().front());
        // The first menu appended "Label 0" at the end, so the next free label is "Label 1", and
        // it goes directly after row a.
        EXPECT_EQ((Entries{{"a", "1"}, {"Label 1", "Value"}, {"b", "2"}, {"Label 0", "Value"}}), RowsOf(m_pGrid));
    }
}
} // namespace
