// The parameter panel with its text, numeric, vector and matrix widgets, in the real
// toolkit under X: rows, handles, layout, building, typing and wheel steps.
#include "support/InstrumentationTestSupport.h"

#include "DiveDedav/StringConversion.h"
#include "EditorKit/Instrumentation/InstrumenterWxScrolledPanel.h"
#include "Platform/OpenDocument.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>
#include <map>
#include <tuple>

namespace
{
::testing::Environment* const g_InstrumenterWxPanelEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxToolkitEnvironment);

using Handle = Ulvo::Instrumenter::Handle;
using UlvoTest::Descendants;
using UlvoTest::GridWindows;
using UlvoTest::OwnCaptions;
using UlvoTest::RowGrid;
using UlvoTest::TextOf;
using UlvoTest::WaitFor;
using UlvoTest::WindowOf;

// The parameters of every kind the panel builds here, with values worth showing.
struct EverythingValues
{
    std::string sNarrow = "narrow";
    std::wstring wsWide = L"wide \u00fc";
    // Fed with distinct values, so a transposed or shifted matrix shows up as wrong texts in the
    // panel.
    Ulvo::MatrixT<float, 4, 4> m44 = Translation(1.5f, -2.25f, 3.125f);
    Ulvo::MatrixT<float, 3, 3> m33 = Ulvo::MatrixT<float, 3, 3>::Identity();
    Ulvo::VectorT<double, 4> vd4{{1.5, 2.5, 3.5, 4.5}};
    Ulvo::VectorT<double, 3> vd3{{-1, 0, 1}};
    Ulvo::VectorT<double, 2> vd2{{0.25, 0.5}};
    Ulvo::VectorT<int, 4> vi4{{1, 2, 3, 4}};
    Ulvo::VectorT<int, 3> vi3{{-7, 0, 7}};
    Ulvo::VectorT<int, 2> vi2{{640, 480}};
    Ulvo::VectorT<float, 4> vf4{{0.1f, 0.2f, 0.3f, 0.4f}};
    // One value per formatting case: the fields show 0.1234568 for the first, 0 for 1e-8 and 100
    // for the last.
    Ulvo::VectorT<float, 3> vf3{{0.123456789f, 1e-8f, 100.0f}};
    Ulvo::VectorT<float, 2> vf2{{3, 4}};
    double d = 2.5;
    float f = 0.123456789f;
    // Too small for the seven decimals a field shows, so the text reads 0. Parsing that text back
    // into the member would turn 1e-8 into 0, which makes an unwanted write visible.
    float fTiny = 0.00000001f;
    unsigned int ui = 7;
    int i = -3;
    unsigned int uiRanged = 5;
    float fRanged = 0.25f;
    // Deliberately off the grid of its row, which runs from 20 to 50 in steps of 2: 37 - 20 = 17
    // is no multiple of 2. A widget that snapped the value while being built would change the
    // member.
    int iRanged = 37;
    Ulvo::VectorT<int, 4> ci4{{255, 128, 0, 255}};
    Ulvo::VectorT<float, 4> cf4{{1.0f, 0.5f, 0.0f, 1.0f}};
    // The first component lies above 255, so clamping it to a byte-sized colour channel during
    // building would show up as a changed member.
    Ulvo::VectorT<int, 3> ci3{{300, 20, 40}};
    Ulvo::VectorT<float, 3> cf3{{0.2f, 0.4f, 0.6f}};
    std::string sLines = "first line\nsecond line";
    std::wstring wsLines = L"one\ntwo";

    // Starts from the identity and overwrites single elements. Storage is column by column,
    // element = column * 4 + row, so 12, 13 and 14 are rows 0 to 2 of column 3. Element 0 gets a
    // long fraction to exercise rounding in a matrix field too.
    static Ulvo::MatrixT<float, 4, 4> Translation(float x, float y, float z)
    {
        auto m = Ulvo::MatrixT<float, 4, 4>::Identity();
        m[0] = 0.123456789f;
        m[12] = x;
        m[13] = y;
        m[14] = z;
        return m;
    }
    // Returns a tuple of references, not copies, so two objects compare member by member with one
    // ==. The result must not outlive the object. A member added to this struct has to be listed
    // here as well, or a change to it goes unnoticed.
    auto Tie() const
    {
        return std::tie(sNarrow, wsWide, m44, m33, vd4, vd3, vd2, vi4, vi3, vi2, vf4, vf3, vf2, d, f, fTiny, ui, i,
                        uiRanged, fRanged, iRanged, ci4, cf4, ci3, cf3, sLines, wsLines);
    }
};

// One row as the object added it: its handle and the caption it should show.
struct Row
{
    Handle handle;
    std::string caption;
};

// Offers every parameter kind of the panel, one row each, and counts each row's callbacks.
struct Everything : Ulvo::Instrumentable, EverythingValues
{
    // The order of the rows is part of the contract: tests address them by position, 2 for "Matrix
    // 4", 14 for "Float", 25 and 26 for the two texts without a caption. Insert new rows after
    // those or adapt the indices. Rows are appended and not cleared, so an object is meant to be
    // instrumented once.
    void Instrument(Ulvo::Instrumenter& in) override
    {
        Add("Narrow text", [&](auto c) { return in.AddString("Narrow text", &sNarrow, c); });
        Add("Wide text", [&](auto c) { return in.AddString("Wide text", &wsWide, c); });
        Add("Matrix 4", [&](auto c) { return in.AddMatrix("Matrix 4", &m44, c); });
        Add("Matrix 3", [&](auto c) { return in.AddMatrix("Matrix 3", &m33, c); });
        Add("Double 4", [&](auto c) { return in.AddVector("Double 4", &vd4, c); });
        Add("Double 3", [&](auto c) { return in.AddVector("Double 3", &vd3, c); });
        Add("Double 2", [&](auto c) { return in.AddVector("Double 2", &vd2, c); });
        Add("Int 4", [&](auto c) { return in.AddVector("Int 4", &vi4, c); });
        Add("Int 3", [&](auto c) { return in.AddVector("Int 3", &vi3, c); });
        Add("Int 2", [&](auto c) { return in.AddVector("Int 2", &vi2, c); });
        Add("Float 4", [&](auto c) { return in.AddVector("Float 4", &vf4, c); });
        Add("Float 3", [&](auto c) { return in.AddVector("Float 3", &vf3, c); });
        Add("Float 2", [&](auto c) { return in.AddVector("Float 2", &vf2, c); });
        Add("Double", [&](auto c) { return in.AddValue("Double", &d, c); });
        Add("Float", [&](auto c) { return in.AddValue("Float", &f, c); });
        Add("Tiny", [&](auto c) { return in.AddValue("Tiny", &fTiny, c); });
        Add("Unsigned", [&](auto c) { return in.AddValue("Unsigned", &ui, c); });
        Add("Int", [&](auto c) { return in.AddValue("Int", &i, c); });
        Add("Ranged unsigned", [&](auto c) { return in.AddRangedValue("Ranged unsigned", &uiRanged, 0u, 10u, 1u, c); });
        Add("Ranged float", [&](auto c) { return in.AddRangedValue("Ranged float", &fRanged, 0.0f, 1.0f, 0.01f, c); });
        Add("Ranged int", [&](auto c) { return in.AddRangedValue("Ranged int", &iRanged, 20, 50, 2, c); });
        Add("Colour int 4", [&](auto c) { return in.AddColor("Colour int 4", &ci4, c); });
        Add("Colour float 4", [&](auto c) { return in.AddColor("Colour float 4", &cf4, c); });
        Add("Colour int 3", [&](auto c) { return in.AddColor("Colour int 3", &ci3, c); });
        Add("Colour float 3", [&](auto c) { return in.AddColor("Colour float 3", &cf3, c); });
        // These three rows take no callback, so they bypass Add and record their handles directly.
        // The caption is what the left cell should show, which is empty for an info text and for a
        // label without a name.
        m_Rows.push_back({in.AddInfoText("Some information"), ""});
        m_Rows.push_back({in.AddLabel("", "Some information"), ""});
        m_Rows.push_back({in.AddLabel("Label", "labelled text"), "Label"});
        Add("Lines", [&](auto c) { return in.AddMultiLineText("Lines", &sLines, c); });
        Add("Wide lines", [&](auto c) { return in.AddMultiLineText("Wide lines", &wsLines, c); });
    }

    // Builds the counting callback and hands it to the given operation, which passes it on to the
    // matching Add call of the instrumenter. The name is captured by copy, because the parameter
    // refers to a temporary string that is gone when the callback runs. The callback also holds
    // this, so the object must stay where it is.
    template <typename AddOperation>
    void Add(const std::string& name, AddOperation add)
    {
        m_Rows.push_back({add([this, name] { ++m_Calls[name]; }), name});
    }
    // Linear search that returns the first match. Captions must therefore be unique to be found;
    // the two rows with an empty caption can only be told apart by index. An unknown caption gives
    // a null handle.
    Handle HandleOf(const std::string& caption) const
    {
        for (const Row& row : m_Rows)
            if (row.caption == caption)
                return row.handle;
        return nullptr;
    }
    // Sums over all rows, so a test can prove that no row other than the expected one called back.
    int TotalCalls() const
    {
        int total = 0;
        for (const auto& calls : m_Calls)
            total += calls.second;
        return total;
    }

    std::vector<Row> m_Rows;
    // Keyed by caption. An entry appears with the first callback, and reading a missing one
    // through [] yields 0.
    std::map<std::string, int> m_Calls;
};

std::string Label(wxWindow* window)
{
    return window->GetLabel().utf8_string();
}

// The texts of a composite widget's fields, in creation order.
std::vector<std::string> FieldTexts(Handle handle)
{
    // A row without text fields, such as a label, gives an empty list, so this can be called for
    // any row that has a window.
    std::vector<std::string> texts;
    for (wxTextCtrl* text : Descendants<wxTextCtrl>(WindowOf(handle)))
        texts.push_back(text->GetValue().utf8_string());
    return texts;
}

using PanelTest = UlvoTest::WidgetTest;

TEST_F(PanelTest, EveryRowShowsItsCaptionBesideItsWidget)
{
    UlvoTest::PanelFrame frame;
    Everything object;
    frame.Show(object);

    wxFlexGridSizer* grid = RowGrid(frame.Panel());
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(2, grid->GetCols());
    EXPECT_EQ(10, grid->GetHGap());
    EXPECT_EQ(10, grid->GetVGap());
    wxSizerItem* gridItem = frame.Panel().GetSizer()->GetItem(static_cast<size_t>(0));
    EXPECT_EQ(10, gridItem->GetBorder());
    // Masked to the flags of interest, so further bits set on the item do not fail the check.
    EXPECT_EQ(wxALL | wxEXPAND, gridItem->GetFlag() & (wxALL | wxEXPAND));
    EXPECT_EQ("panel", frame.Panel().GetName().utf8_string());

    const std::vector<wxWindow*> cells = GridWindows(frame.Panel());
    // Cells come in pairs, caption then widget: row r owns cells 2r and 2r + 1, so the 30 rows
    // make 60 cells.
    ASSERT_EQ(2 * object.m_Rows.size(), cells.size());
    for (size_t r = 0; r < object.m_Rows.size(); ++r)
    {
        SCOPED_TRACE(object.m_Rows[r].caption);
        wxWindow* caption = cells[2 * r];
        ASSERT_NE(nullptr, dynamic_cast<wxStaticText*>(caption));
        EXPECT_EQ("staticText", caption->GetName().utf8_string());
        EXPECT_EQ(object.m_Rows[r].caption, Label(caption));
        ASSERT_NE(nullptr, object.m_Rows[r].handle);
        EXPECT_EQ(WindowOf(object.m_Rows[r].handle), cells[2 * r + 1]);
        EXPECT_EQ(&frame.Panel(), cells[2 * r + 1]->GetParent());
        // Info and label rows put a plain static text in the widget cell, while the other rows put
        // a composite panel there. The expected window name follows from that.
        const bool isText = dynamic_cast<wxStaticText*>(cells[2 * r + 1]) != nullptr;
        EXPECT_EQ(isText ? "staticText" : "panel", cells[2 * r + 1]->GetName().utf8_string());
    }
    // Each row fitted the panel and told the owner once.
    EXPECT_EQ(static_cast<int>(object.m_Rows.size()), frame.LayoutChanges());
    // The minimum height of the panel has to follow its sizer after the last row, or a surrounding
    // scrolled window could not tell how tall the content is.
    EXPECT_EQ(frame.Panel().GetSizer()->GetMinSize().GetHeight(), frame.Panel().GetMinSize().GetHeight());
}

TEST_F(PanelTest, InfoTextIsTheRowOfALabelWithoutName)
{
    UlvoTest::PanelFrame frame;
    Everything object;
    frame.Show(object);
    const std::vector<wxWindow*> cells = GridWindows(frame.Panel());
    // Finds a row by its widget: widgets sit at the odd indices and the caption is the cell just
    // before. Both pointers are null when the handle is not in the grid, so checking the second
    // one below covers the first as well.
    const auto row = [&](Handle handle) {
        for (size_t i = 1; i < cells.size(); i += 2)
            if (cells[i] == WindowOf(handle))
                return std::make_pair(cells[i - 1], cells[i]);
        return std::make_pair<wxWindow*, wxWindow*>(nullptr, nullptr);
    };
    const auto info = row(object.m_Rows[25].handle);
    const auto label = row(object.m_Rows[26].handle);
    ASSERT_NE(nullptr, info.second);
    ASSERT_NE(nullptr, label.second);
    // Pairs caption with caption and widget with widget, so each of the two cells must match in
    // class, name, label and size.
    for (const auto& cellPair : {std::make_pair(info.first, label.first), std::make_pair(info.second, label.second)})
    {
        EXPECT_EQ(wxString(cellPair.first->GetClassInfo()->GetClassName()),
                  wxString(cellPair.second->GetClassInfo()->GetClassName()));
        EXPECT_EQ(cellPair.first->GetName(), cellPair.second->GetName());
        EXPECT_EQ(cellPair.first->GetLabel(), cellPair.second->GetLabel());
        EXPECT_EQ(cellPair.first->GetSize(), cellPair.second->GetSize());
    }
    EXPECT_EQ("Some information", Label(info.second));
    EXPECT_EQ("labelled text", Label(WindowOf(object.HandleOf("Label"))));
}

TEST_F(PanelTest, HidingKeepsTheCaptionAndShowingBringsTheWidgetBack)
{
    UlvoTest::PanelFrame frame;
    Everything object;
    frame.Show(object);
    Ulvo::Instrumenter& instrumenter = frame.Panel();
    const Handle handle = object.HandleOf("Float");
    const std::vector<wxWindow*> cells = GridWindows(frame.Panel());
    // Row 14 is "Float", so its caption is cell 28 and its widget cell 29. The assertion that
    // follows ties this fixed index to the handle and fails first if the order of the rows
    // changes.
    wxWindow* caption = cells[2 * 14];
    ASSERT_EQ(WindowOf(handle), cells[2 * 14 + 1]);

    EXPECT_FALSE(instrumenter.IsInstrumentHidden(handle));
    instrumenter.HideInstrument(handle);
    EXPECT_TRUE(instrumenter.IsInstrumentHidden(handle));
    EXPECT_FALSE(WindowOf(handle)->IsShown());
    EXPECT_TRUE(caption->IsShown());
    instrumenter.ShowInstrument(handle);
    EXPECT_FALSE(instrumenter.IsInstrumentHidden(handle));
    EXPECT_TRUE(WindowOf(handle)->IsShown());

    // Null handles are ignored.
    instrumenter.HideInstrument(nullptr);
    instrumenter.ShowInstrument(nullptr);
    instrumenter.RemoveInstrument(nullptr);
    EXPECT_FALSE(instrumenter.IsInstrumentHidden(nullptr));
    // Compares the whole grid, so a null handle that removed or reordered some row would be
    // caught.
    EXPECT_EQ(cells, GridWindows(frame.Panel()));
}

TEST_F(PanelTest, RemovingTheThirdRowRemovesItsTwoCellsAndNothingElse)
{
    UlvoTest::PanelFrame frame;
    Everything object;
    frame.Show(object);
    std::vector<wxWindow*> cells = GridWindows(frame.Panel());
    int destroyed = 0;
    // Cells 4 and 5 are the caption and widget of row 2, the third row.
    for (wxWindow* cell : {cells[4], cells[5]})
        cell->Bind(wxEVT_DESTROY, [&destroyed, cell](wxWindowDestroyEvent& event) {
            // Destroy events are command events and travel up from child windows. Without this
            // test the inner fields of the matrix widget would be counted as well, and the count
            // would pass 2.
            if (event.GetEventObject() == cell)
                ++destroyed;
            event.Skip();
        });
    // Taken before the removal, since the detached windows remain children of the panel until they
    // are really destroyed.
    const size_t children = frame.Panel().GetChildren().size();

    frame.Panel().RemoveInstrument(object.m_Rows[2].handle);

    // The row leaves the grid at once; its windows go at the next idle time.
    cells.erase(cells.begin() + 4, cells.begin() + 6);
    EXPECT_EQ(cells, GridWindows(frame.Panel()));
    ASSERT_TRUE(WaitFor([&] { return destroyed == 2; }));
    EXPECT_EQ(children - 2, frame.Panel().GetChildren().size());
}

// A button whose callback removes its own row, and what the callback sees afterwards.
struct SelfRemovingButton : Ulvo::Instrumentable
{
    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        // A second row that stays, so the test can see that only the button's own row has gone.
        instrumenter.AddValue("Kept", &m_iKept, nullptr);
        // The lambda reads m_Handle when it runs, not when it is created; by then the assignment
        // has been made. It refers to the instrumenter by reference, so it must not run after the
        // panel is destroyed.
        m_Handle = instrumenter.AddCallback("Remove Me", [this, &instrumenter] {
            // A weak reference becomes null when its window is destroyed, so it can be asked after
            // the removal without touching a dead window.
            const wxWeakRef<wxWindow> button(WindowOf(m_Handle));
            // This runs inside the click handling of the very button being removed. Deleting the
            // window here would leave the toolkit returning into a destroyed object, hence the
            // deferred deletion that the flag below records.
            instrumenter.RemoveInstrument(m_Handle);
            m_bAliveAfterRemoval = button.get() != nullptr;
            if (button)
                m_sNameAfterRemoval = button->GetName().utf8_string();
        });
    }
    int m_iKept = 3;
    void* m_Handle = nullptr;
    bool m_bAliveAfterRemoval = false;
    std::string m_sNameAfterRemoval;
};

TEST_F(PanelTest, AButtonThatRemovesItsOwnRowRunsOnUntilItsHandlerEnds)
{
    UlvoTest::PanelFrame frame;
    SelfRemovingButton object;
    frame.Show(object);
    // Outlives the window it watches and turns null once the deferred deletion has happened, which
    // is the signal the test waits for.
    const wxWeakRef<wxWindow> button(WindowOf(object.m_Handle));
    wxWindow* pressable = Descendants<wxButton>(button.get()).front();
    wxUIActionSimulator simulator;
    const wxPoint centre = pressable->GetScreenRect().GetPosition() + pressable->GetSize() / 2;
    simulator.MouseMove(centre);
    // The pointer moves asynchronously under X. Clicking before it has arrived could press
    // whatever lies at the old position.
    ASSERT_TRUE(WaitFor([&] { return wxGetMousePosition() == centre; }));
    simulator.MouseClick();
    ASSERT_TRUE(WaitFor([&] { return !button; }));
    EXPECT_TRUE(object.m_bAliveAfterRemoval);
    EXPECT_FALSE(object.m_sNameAfterRemoval.empty());
    // Two cells are left, the caption and widget of the "Kept" row.
    EXPECT_EQ(2u, GridWindows(frame.Panel()).size());
}

// Callbacks of every widget kind run under the panel's callback guard, which here records what
// they throw and whether they come from an edit or a button's action; nothing reaches the
// toolkit. Widgets without a callback report their edits through the guard too; the open button
// changes nothing.
struct ThrowingParameters : Ulvo::Instrumentable
{
    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        // Makes a callback that throws the given text. Only the pointer is captured, which works
        // because the callers pass string literals.
        const auto fail = [](const char* what) { return [what] { throw std::runtime_error(what); }; };
        m_Button = instrumenter.AddCallback("Button", fail("button"));
        // Throws something not derived from std::exception, to reach the catch-all branch of the
        // guard, which records it as "unknown".
        m_Check = instrumenter.AddBool("Check", &m_bCheck, [] { throw 42; });
        m_Value = instrumenter.AddValue("Value", &m_iValue, fail("value"));
        m_Option = instrumenter.AddOption("Option", {"a", "b"}, 0, [](int) { throw std::runtime_error("option"); });
        m_QuietValue = instrumenter.AddValue("Quiet value", &m_iQuietValue, nullptr);
        m_QuietOption = instrumenter.AddOption("Quiet option", {"a", "b"}, 0, nullptr);
        // The path need not exist: the test replaces the document opener and only records what it
        // is asked to open.
        m_Open = instrumenter.AddOpenButton("Source", L"/nonexistent/Source.cpp");
    }
    bool m_bCheck = false;
    int m_iValue = 1;
    int m_iQuietValue = 1;
    void* m_Button = nullptr;
    void* m_Check = nullptr;
    void* m_Value = nullptr;
    void* m_Option = nullptr;
    void* m_QuietValue = nullptr;
    void* m_QuietOption = nullptr;
    void* m_Open = nullptr;
};

TEST_F(PanelTest, EveryWidgetCallbackRunsUnderTheCallbackGuard)
{
    UlvoTest::PanelFrame frame;
    std::vector<std::string> caught;
    using Kind = UlvoEditor::Instrumentation::InstrumenterWxPanel::CallbackKind;
    // Stands in for the panel's guard: it has to invoke the callback itself and must let no
    // exception escape. Each run leaves one entry made of the kind and either "ran" or the text of
    // the exception, so a callback that throws "value" during an edit gives "edit value".
    frame.Panel().SetCallbackGuard([&](const std::function<void()>& callback, Kind callbackKind) {
        const std::string kind = callbackKind == Kind::Edit ? "edit " : callbackKind == Kind::Action ? "action "
                                                                                                     : "view ";
        try
        {
            callback();
            caught.push_back(kind + "ran");
        }
        catch (const std::exception& exception)
        {
            caught.push_back(kind + exception.what());
        }
        catch (...)
        {
            caught.push_back(kind + "unknown");
        }
    });
    std::vector<std::wstring> opened;
    // The opener is shared by the whole process and this one refers to the local list. The
    // previous one is kept and put back below, so that later tests do not call into a list that no
    // longer exists.
    const Ulvo::Platform::DocumentOpener previousOpener =
        Ulvo::Platform::SetDocumentOpener([&opened](const std::wstring& target) {
            opened.push_back(target);
            return true;
        });
    ThrowingParameters object;
    frame.Show(object);
    wxUIActionSimulator simulator;
    // The assertions inside return from this lambda only, not from the test; a failure is still
    // reported, but the following steps go on.
    const auto click = [&](wxWindow* window) {
        // Eight pixels from the left edge and halfway down, which meets the box of a check box
        // rather than the empty space a stretched control may have at its centre.
        const wxPoint point = window->GetScreenRect().GetPosition() + wxPoint(8, window->GetSize().y / 2);
        simulator.MouseMove(point);
        ASSERT_TRUE(WaitFor([&] { return wxGetMousePosition() == point; }));
        simulator.MouseClick();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    };
    click(Descendants<wxButton>(WindowOf(object.m_Button)).front());
    click(Descendants<wxCheckBox>(WindowOf(object.m_Check)).front());
    wxTextCtrl* text = TextOf(object.m_Value);
    text->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return text->HasFocus(); }));
    simulator.Char('7');
    ASSERT_TRUE(UlvoTest::WaitUntilSettled());
    wxComboBox* combo = Descendants<wxComboBox>(WindowOf(object.m_Option)).front();
    // Setting the selection from code sends no event, so the event of a user's choice is built by
    // hand. Its integer is the chosen index. The selection is changed before the event is
    // processed, so a handler sees 1 whether it reads the event or the control.
    wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
    chosen.SetEventObject(combo);
    chosen.SetInt(1);
    combo->SetSelection(1);
    combo->GetEventHandler()->ProcessEvent(chosen);
    wxTextCtrl* quiet = TextOf(object.m_QuietValue);
    // Unlike ChangeValue, SetValue sends a text event, so this counts as an edit. The member is
    // written although the row has no callback.
    quiet->SetValue("9");
    EXPECT_EQ(9, object.m_iQuietValue);
    wxComboBox* quietCombo = Descendants<wxComboBox>(WindowOf(object.m_QuietOption)).front();
    wxCommandEvent quietChosen(wxEVT_COMBOBOX, quietCombo->GetId());
    quietChosen.SetEventObject(quietCombo);
    quietChosen.SetInt(1);
    quietCombo->SetSelection(1);
    quietCombo->GetEventHandler()->ProcessEvent(quietChosen);
    click(Descendants<wxButton>(WindowOf(object.m_Open)).front());
    Ulvo::Platform::SetDocumentOpener(previousOpener);
    // One entry per widget in the order used: button, check box, typed value, option, the two
    // quiet widgets and the open button. The quiet ones appear as "edit ran" because the guard is
    // entered even when there is nothing to call.
    EXPECT_EQ((std::vector<std::string>{"action button", "edit unknown", "edit value", "edit option", "edit ran",
                                        "edit ran", "view ran"}),
              caught);
    EXPECT_EQ(std::vector<std::wstring>{L"/nonexistent/Source.cpp"}, opened);
}

TEST_F(PanelTest, WideningThePaneWidensOnlyTheWidgetColumn)
{
    UlvoTest::PanelFrame frame;
    Everything object;
    frame.Show(object);
    wxFlexGridSizer* grid = RowGrid(frame.Panel());
    // A copy of the widths; the grid recomputes its own array with the next layout.
    const wxArrayInt before = grid->GetColWidths();
    ASSERT_EQ(2u, before.size());
    wxWindow* caption = GridWindows(frame.Panel())[0];
    wxWindow* widget = GridWindows(frame.Panel())[1];
    const int captionWidth = caption->GetSize().GetWidth();
    const int widgetWidth = widget->GetSize().GetWidth();

    frame.Frame().SetSize(frame.Frame().GetSize() + wxSize(200, 0));
    // The window manager applies the new size asynchronously, so the widths are only compared once
    // the second column has changed.
    ASSERT_TRUE(WaitFor([&] { return grid->GetColWidths()[1] != before[1]; }));

    EXPECT_EQ(before[0], grid->GetColWidths()[0]);
    // The whole 200 pixels go to the widget column, which makes it the only growing one.
    EXPECT_EQ(before[1] + 200, grid->GetColWidths()[1]);
    EXPECT_EQ(captionWidth, caption->GetSize().GetWidth());
    EXPECT_EQ(widgetWidth + 200, widget->GetSize().GetWidth());
}

TEST_F(PanelTest, BuildingShowsEveryValueWithoutWritingItBackOrCallingBack)
{
    UlvoTest::PanelFrame frame;
    Everything object;
    // Copies just the value part of the object, without its rows and counters, as a snapshot to
    // compare with later.
    const EverythingValues before = object;
    frame.Show(object);

    EXPECT_EQ(0, object.TotalCalls());
    EXPECT_TRUE(before.Tie() == object.Tie());
    // Fields round to seven decimals and drop trailing zeros: 0.123456789 becomes 0.1234568, 1e-8
    // becomes 0 and 2.5 stays 2.5.
    EXPECT_EQ("0.1234568", TextOf(object.HandleOf("Float"))->GetValue().utf8_string());
    EXPECT_EQ("0", TextOf(object.HandleOf("Tiny"))->GetValue().utf8_string());
    // The text reads 0 while the member keeps its value, so building does not parse the shown text
    // back.
    EXPECT_EQ(1e-8f, object.fTiny);
    EXPECT_EQ("2.5", TextOf(object.HandleOf("Double"))->GetValue().utf8_string());
    EXPECT_EQ("7", TextOf(object.HandleOf("Unsigned"))->GetValue().utf8_string());
    EXPECT_EQ("-3", TextOf(object.HandleOf("Int"))->GetValue().utf8_string());
    EXPECT_EQ("narrow", TextOf(object.HandleOf("Narrow text"))->GetValue().utf8_string());
    EXPECT_EQ(L"wide \u00fc", TextOf(object.HandleOf("Wide text"))->GetValue().ToStdWstring());
    EXPECT_EQ("first line\nsecond line", TextOf(object.HandleOf("Lines"))->GetValue().utf8_string());
    EXPECT_EQ((std::vector<std::string>{"0.1234568", "0", "100"}), FieldTexts(object.HandleOf("Float 3")));

    // The 4 x 4 matrix row by row: its translation (elements 12, 13, 14) in column 3.
    EXPECT_EQ((std::vector<std::string>{"0.1234568", "0", "0", "1.5", //
                                        "0", "1", "0", "-2.25", //
                                        "0", "0", "1", "3.125", //
                                        "0", "0", "0", "1"}),
              FieldTexts(object.HandleOf("Matrix 4")));
}

TEST_F(PanelTest, RefreshChangesNothingShown)
{
    UlvoTest::PanelFrame frame;
    Everything object;
    frame.Show(object);
    std::vector<std::vector<std::string>> shown;
    for (const Row& row : object.m_Rows)
        shown.push_back(FieldTexts(row.handle));
    bool painted = false;
    // Repainting happens later, from the event loop. The flag proves that a paint took place
    // before the texts are compared, and Skip leaves the panel's own painting in effect.
    frame.Panel().Bind(wxEVT_PAINT, [&painted](wxPaintEvent& event) {
        painted = true;
        event.Skip();
    });
    frame.Panel().Refresh();
    ASSERT_TRUE(WaitFor([&painted] { return painted; }));
    for (size_t r = 0; r < object.m_Rows.size(); ++r)
        EXPECT_EQ(shown[r], FieldTexts(object.m_Rows[r].handle));
    EXPECT_EQ(0, object.TotalCalls());
}

TEST_F(PanelTest, VectorAndMatrixFieldsEditTheirOwnElements)
{
    UlvoTest::PanelFrame frame;
    Everything object;
    frame.Show(object);

    EXPECT_EQ((std::vector<std::string>{"X:", "Y:"}), OwnCaptions(object.HandleOf("Int 2")));
    EXPECT_EQ((std::vector<std::string>{"X:", "Y:", "Z:", "W:"}), OwnCaptions(object.HandleOf("Double 4")));
    // Captions name row and column and run row by row, while storage runs column by column.
    const std::vector<std::string> matrixCaptions = OwnCaptions(object.HandleOf("Matrix 3"));
    EXPECT_EQ((std::vector<std::string>{"R0C0", "R0C1", "R0C2", "R1C0", "R1C1", "R1C2", "R2C0", "R2C1", "R2C2"}),
              matrixCaptions);

    // R1C0 of the 3 x 3 matrix is element 1.
    const EverythingValues before = object;
    // Fields are created row by row, so R1C0 is field 1 * 3 + 0 = 3, while in storage it is
    // element 0 * 3 + 1 = 1. Mixing up the two orders would change element 3 instead.
    Descendants<wxTextCtrl>(WindowOf(object.HandleOf("Matrix 3")))[3]->SetValue("7.5");
    auto expected = before.m33;
    expected[1] = 7.5f;
    // Compares the full matrix, so a write that touched a neighbouring element fails too.
    EXPECT_EQ(expected, object.m33);
    EXPECT_EQ(1, object.m_Calls["Matrix 3"]);

    // One field of a vector: its element only, one callback of the vector.
    Descendants<wxTextCtrl>(WindowOf(object.HandleOf("Int 3")))[2]->SetValue("12");
    EXPECT_EQ((Ulvo::VectorT<int, 3>{{-7, 0, 12}}), object.vi3);
    EXPECT_EQ(1, object.m_Calls["Int 3"]);
    // One call for the matrix and one for the vector; no other row reported a change.
    EXPECT_EQ(2, object.TotalCalls());
}

// Empty texts of both kinds, each change recorded as the callback sees the member.
struct Texts : Ulvo::Instrumentable
{
    // Each callback stores the member itself, not the text of the field. An entry is only right if
    // the widget writes the member before it calls back.
    void Instrument(Ulvo::Instrumenter& in) override
    {
        m_Narrow = in.AddString("Narrow", &sNarrow, [this] { m_Seen.push_back(sNarrow); });
        // Converted to a narrow string so that all four rows can share one list.
        m_Wide = in.AddString("Wide", &wsWide, [this] { m_Seen.push_back(Ulvo::WStringToString(wsWide)); });
        m_Number = in.AddValue("Number", &fNumber, [this] { m_Seen.push_back(std::to_string(fNumber)); });
        m_Lines = in.AddMultiLineText("Lines", &sLines, [this] { m_Seen.push_back(sLines); });
    }
    std::string sNarrow;
    std::wstring wsWide;
    float fNumber = 2.5f;
    std::string sLines = "first line\nsecond line";
    Handle m_Narrow = nullptr;
    Handle m_Lines = nullptr;
    Handle m_Wide = nullptr;
    Handle m_Number = nullptr;
    std::vector<std::string> m_Seen;
};

TEST_F(PanelTest, TypedKeysReachTheMemberOneByOne)
{
    // Each pass builds its own frame and object, so the recorded list starts empty for both string
    // kinds.
    for (bool wide : {false, true})
    {
        SCOPED_TRACE(wide ? "wide" : "narrow");
        UlvoTest::PanelFrame frame;
        Texts object;
        frame.Show(object);
        wxTextCtrl* text = TextOf(wide ? object.m_Wide : object.m_Narrow);
        ASSERT_TRUE(UlvoTest::ClickInto(text));
        wxUIActionSimulator simulator;
        simulator.Char('1');
        // Waiting after each key keeps the two changes apart; the list then has to read "1" and
        // "12", one callback per key with the text so far.
        ASSERT_TRUE(WaitFor([&] { return object.m_Seen.size() == 1; }));
        simulator.Char('2');
        ASSERT_TRUE(WaitFor([&] { return object.m_Seen.size() == 2; }));
        EXPECT_EQ((std::vector<std::string>{"1", "12"}), object.m_Seen);
    }
}

TEST_F(PanelTest, ClearingANumericFieldKeepsTheMemberAndStillCallsBack)
{
    UlvoTest::PanelFrame frame;
    Texts object;
    frame.Show(object);
    wxTextCtrl* text = TextOf(object.m_Number);
    ASSERT_TRUE(UlvoTest::ClickInto(text));
    // With everything selected, a single Backspace empties the field in one change, so exactly one
    // callback is expected.
    text->SelectAll();
    wxUIActionSimulator simulator;
    simulator.Char(WXK_BACK);
    ASSERT_TRUE(WaitFor([&] { return text->GetValue().empty(); }));
    ASSERT_TRUE(WaitFor([&] { return object.m_Seen.size() == 1; }));
    // An empty text is no number, so the member keeps 2.5 although the callback has run.
    EXPECT_EQ(2.5f, object.fNumber);
    simulator.Char('4');
    ASSERT_TRUE(WaitFor([&] { return object.m_Seen.size() == 2; }));
    EXPECT_EQ(4.0f, object.fNumber);

    // A number below 0 is typed as any other: the minus sign first.
    text->SelectAll();
    // The selection is still in place, so the minus replaces the old text. A lone minus is not yet
    // a number, and the field has to accept it for the next digit to complete -7.
    simulator.Char('-');
    simulator.Char('7');
    ASSERT_TRUE(WaitFor([&] { return text->GetValue().EndsWith("7"); }));
    EXPECT_EQ("-7", text->GetValue().utf8_string());
    EXPECT_EQ(-7.0f, object.fNumber);
}

TEST_F(PanelTest, ControlASelectsAllOfAMultiLineText)
{
    UlvoTest::PanelFrame frame;
    Texts object;
    frame.Show(object);
    wxTextCtrl* text = TextOf(object.m_Lines);
    EXPECT_TRUE(text->IsMultiLine());
    EXPECT_EQ("text", text->GetName().utf8_string());
    EXPECT_EQ("Courier New", text->GetFont().GetFaceName().utf8_string());
    EXPECT_GE(text->GetSize().GetHeight(), 250);
    ASSERT_TRUE(UlvoTest::ClickInto(text));
    // Collapses any selection the click left behind, so a full selection later can only come from
    // the key press.
    text->SetInsertionPoint(0);
    long from = -1, to = -1;
    text->GetSelection(&from, &to);
    ASSERT_EQ(from, to);

    wxUIActionSimulator simulator;
    simulator.KeyDown('A', wxMOD_CONTROL);
    // An expectation rather than an assertion, so that a failure still reaches the key release
    // below. Otherwise Control would stay pressed for the tests that follow.
    EXPECT_TRUE(WaitFor([&] {
        text->GetSelection(&from, &to);
        return from == 0 && to == text->GetLastPosition();
    }));
    simulator.KeyUp('A', wxMOD_CONTROL);
    EXPECT_EQ("first line\nsecond line", object.sLines);
    // Selecting is no edit: had the key been inserted as a letter, a callback would have been
    // recorded.
    EXPECT_TRUE(object.m_Seen.empty());
}

enum class Kind
{
    Float,
    Double,
    Int,
    Unsigned
};

struct WheelCase
{
    const char* label;
    Kind kind;
    // Start and expected value are doubles for all kinds, since a double holds every 32-bit int
    // and unsigned value exactly, including 4294967295.
    double start;
    // A rotation of 120 is one notch of the wheel; negative values turn it down.
    int rotation;
    int modifiers;
    double expected;
};

// Runs one case on a fresh panel with a single parameter of type T. The expected value is
// converted to T before comparing, so 1.01 is compared as the nearest float. One callback is
// required even where the value stays at its limit.
template <typename T>
void CheckWheel(const WheelCase& wheel)
{
    UlvoTest::PanelFrame frame;
    UlvoTest::OneParameter<T> object(static_cast<T>(wheel.start), [](Ulvo::Instrumenter& in, T* value, auto callback) {
        return in.AddValue("Value", value, callback);
    });
    frame.Show(object);
    EXPECT_TRUE(UlvoTest::InjectWheel(TextOf(object.m_Handle), wheel.rotation, wheel.modifiers));
    EXPECT_EQ(static_cast<T>(wheel.expected), object.m_Value);
    EXPECT_EQ(1, object.m_iCalls);
}

TEST_F(PanelTest, WheelStepsSaturateAtTheTypesLimits)
{
    // A notch steps by 1, with Shift by 10, with Control by 0.01; Control and Shift together give
    // 1 again, and integers also step by 1 under Control. Results stop at the limits of the type:
    // Shift down on unsigned 3 would be -7, which wraps to 4294967289 in plain unsigned
    // arithmetic, but has to end at 0.
    const WheelCase cases[] = {
        {"Control up on float 1", Kind::Float, 1, 120, wxMOD_CONTROL, 1.01},
        {"plain up on float 1", Kind::Float, 1, 120, wxMOD_NONE, 2},
        {"Shift up on double 1", Kind::Double, 1, 120, wxMOD_SHIFT, 11},
        {"Control and Shift on float steps 1", Kind::Float, 2, 120, wxMOD_CONTROL | wxMOD_SHIFT, 3},
        {"Control down on double 1", Kind::Double, 1, -120, wxMOD_CONTROL, 0.99},
        {"Shift down on int 5", Kind::Int, 5, -120, wxMOD_SHIFT, -5},
        {"Control on int steps 1", Kind::Int, 5, 120, wxMOD_CONTROL, 6},
        {"down on unsigned 0 stays 0", Kind::Unsigned, 0, -120, wxMOD_NONE, 0},
        {"Shift down on unsigned 3 stops at 0", Kind::Unsigned, 3, -120, wxMOD_SHIFT, 0},
        {"up on the largest unsigned stays", Kind::Unsigned, 4294967295.0, 120, wxMOD_NONE, 4294967295.0},
        {"up on the largest int stays", Kind::Int, INT_MAX, 120, wxMOD_NONE, INT_MAX},
        {"down on the smallest int stays", Kind::Int, INT_MIN, -120, wxMOD_SHIFT, INT_MIN},
    };
    for (const WheelCase& wheel : cases)
    {
        SCOPED_TRACE(wheel.label);
        // The type is a template argument and must be known at compile time, so the kind of each
        // table entry selects the instantiation here.
        switch (wheel.kind)
        {
        case Kind::Float: CheckWheel<float>(wheel); break;
        case Kind::Double: CheckWheel<double>(wheel); break;
        case Kind::Int: CheckWheel<int>(wheel); break;
        case Kind::Unsigned: CheckWheel<unsigned int>(wheel); break;
        }
    }
}

TEST_F(PanelTest, ScrolledPanelHoldsTheParameterPanelAndScreenshotShowsEveryWidget)
{
    // A top-level window is not deleted by a smart pointer or a parent here; it goes through
    // Destroy at the end of the test and takes the scrolled window and the panel with it.
    wxFrame* pane = new wxFrame(nullptr, wxID_ANY, "Parameter pane", wxPoint(0, 0), wxSize(1260, 1000));
    auto* scrolled = new UlvoEditor::Instrumentation::InstrumenterWxScrolledPanel(pane);
    EXPECT_TRUE(scrolled->HasFlag(wxHSCROLL));
    EXPECT_TRUE(scrolled->HasFlag(wxVSCROLL));
    EXPECT_EQ("panel", scrolled->GetName().utf8_string());
    int xRate = 0, yRate = 0;
    scrolled->GetScrollPixelsPerUnit(&xRate, &yRate);
    EXPECT_EQ(10, xRate);
    EXPECT_EQ(10, yRate);
    ASSERT_NE(nullptr, scrolled->m_pInstrumenter);
    EXPECT_EQ(scrolled, scrolled->m_pInstrumenter->GetParent());

    Everything object;
    scrolled->m_pInstrumenter->InstrumentObject(object);
    pane->Show();
    ASSERT_TRUE(WaitFor([pane] { return pane->IsShownOnScreen(); }));
    // The rows are taller than the pane: it scrolls.
    ASSERT_TRUE(WaitFor(
        [scrolled] { return scrolled->GetVirtualSize().GetHeight() > scrolled->GetClientSize().GetHeight(); }));

    // Captions, fields and their texts draw in many colours; an undrawn pane has one.
    const wxRect area = pane->GetScreenRect().Intersect(wxRect(0, 0, 1280, 1024));
    // Drawing lags behind showing the window, so the picture is judged by its content: more than
    // 32 colours in the pane's area. The same limit is checked again on the returned image.
    const wxImage screen = UlvoTest::TakeScreenshotWhen(
        "InstrumenterPanel", [&area](const wxImage& image) { return UlvoTest::CountColours(image, area) > 32; });
    ASSERT_TRUE(screen.IsOk());
    EXPECT_GT(UlvoTest::CountColours(screen, area), 32);
    EXPECT_EQ(0, object.TotalCalls());
    pane->Destroy();
    // Destroy only schedules the deletion of a frame. Waiting until it has left the list of
    // top-level windows lets the widgets go while the object they point into still exists. The
    // pointer is compared, not followed, so it may already be dangling.
    WaitFor([pane] { return wxTopLevelWindows.Find(pane) == nullptr; });
}
} // namespace
