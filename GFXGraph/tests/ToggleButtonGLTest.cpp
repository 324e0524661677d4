// The owner-drawn toggle button, pressed by the input simulator, and its row in the Info pane.
#include "GFXGraph/tests/TestApplication.h"

#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/wxToggleButtonWithBitmap.h"

#include <gtest/gtest.h>
#include <wx/artprov.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_ToggleButtonEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using UlvoEditor::wxToggleButtonWithBitmap;

wxBitmap Icon(const wxArtID& id)
{
    return wxArtProvider::GetBitmap(id, wxART_OTHER, wxSize(16, 16));
}

class ToggleButton : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UlvoTest::FailOnToolkitAsserts();
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Toggle", wxPoint(0, 0), wxSize(300, 120));
        // On a panel: a frame would stretch its only child over its whole client area.
        auto* panel = new wxPanel(m_pFrame, wxID_ANY);
        m_pButton = new wxToggleButtonWithBitmap(panel, 4711, Icon(wxART_ERROR), "Errors", wxPoint(30, 30),
                                                 wxSize(90, 30));
        // Made at the default position whatever is given; placed afterwards.
        m_pButton->Move(20, 20);
        m_pButton->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& event) { m_Events.push_back(event.GetInt()); });
        m_pFrame->Show();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pButton->IsShownOnScreen(); }));
    }
    void TearDown() override
    {
        wxFrame* frame = m_pFrame;
        frame->Destroy();
        UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(frame); });
    }

    wxPoint Centre() const { return m_pButton->GetScreenRect().GetPosition() + m_pButton->GetSize() / 2; }
    wxPoint Outside() const { return m_pButton->GetScreenRect().GetPosition() + wxPoint(m_pButton->GetSize().x + 40, 5); }

    // Moves the pointer there and waits until the toolkit has handled the move.
    void MoveTo(const wxPoint& screen)
    {
        m_Simulator.MouseMove(screen);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen; }));
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 300);
    }
    void Press()
    {
        m_Simulator.MouseDown();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pButton->IsTracking(); }));
    }
    void Release()
    {
        m_Simulator.MouseUp();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !m_pButton->IsTracking(); }));
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 300);
    }

    wxFrame* m_pFrame = nullptr;
    wxToggleButtonWithBitmap* m_pButton = nullptr;
    std::vector<int> m_Events;
    wxUIActionSimulator m_Simulator;
};

TEST_F(ToggleButton, APressFollowsThePointerAndOnlyAReleaseInsideToggles)
{
    // Press, out, release: the old value, no event.
    MoveTo(Centre());
    Press();
    EXPECT_TRUE(m_pButton->GetValue());
    MoveTo(Outside());
    EXPECT_FALSE(m_pButton->GetValue());
    Release();
    EXPECT_FALSE(m_pButton->GetValue());
    EXPECT_TRUE(m_Events.empty());

    // Press, out, back in, release: the new value, one event carrying it.
    MoveTo(Centre());
    Press();
    MoveTo(Outside());
    EXPECT_FALSE(m_pButton->GetValue());
    MoveTo(Centre());
    EXPECT_TRUE(m_pButton->GetValue());
    Release();
    EXPECT_TRUE(m_pButton->GetValue());
    EXPECT_EQ(std::vector<int>{1}, m_Events);

    // And back off with a plain click, and on with a second one at once: a quick second
    // press counts like any other.
    Press();
    Release();
    EXPECT_FALSE(m_pButton->GetValue());
    Press();
    Release();
    EXPECT_TRUE(m_pButton->GetValue());
    EXPECT_EQ((std::vector<int>{1, 0, 1}), m_Events);
    EXPECT_EQ(wxSize(90, 30), m_pButton->GetSize());
}

TEST_F(ToggleButton, WhileAPressIsFollowedSetValueAndEnableAreRefused)
{
    MoveTo(Centre());
    Press();
    ASSERT_TRUE(m_pButton->GetValue());
    m_pButton->SetValue(false);
    EXPECT_TRUE(m_pButton->GetValue());
    EXPECT_FALSE(m_pButton->Enable(false));
    EXPECT_TRUE(m_pButton->IsEnabled());
    Release();
    EXPECT_EQ(std::vector<int>{1}, m_Events);

    m_pButton->SetValue(false);
    EXPECT_FALSE(m_pButton->GetValue());
    EXPECT_TRUE(m_pButton->Enable(false));
    EXPECT_FALSE(m_pButton->IsEnabled());
    // A disabled button ignores the mouse.
    m_Simulator.MouseClick();
    UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 300);
    EXPECT_FALSE(m_pButton->GetValue());
    EXPECT_FALSE(m_pButton->IsTracking());
    EXPECT_EQ(std::vector<int>{1}, m_Events);
    EXPECT_TRUE(m_pButton->Enable(true));
}

TEST_F(ToggleButton, SpaceTogglesAndSendsOneEventOtherKeysNothing)
{
    m_pButton->SetFocus();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pButton->HasFocus(); }));
    m_Simulator.Char(WXK_SPACE);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !m_Events.empty(); }));
    EXPECT_TRUE(m_pButton->GetValue());
    m_Simulator.Char('x');
    m_Simulator.Char(WXK_SPACE);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_Events.size() == 2; }));
    EXPECT_FALSE(m_pButton->GetValue());
    EXPECT_EQ((std::vector<int>{1, 0}), m_Events);
}

struct BestSizeCase
{
    const char* name;
    wxBitmap bitmap;
    wxSize best;
};

TEST_F(ToggleButton, TheBestSizeIsTheBitmapWithEightPixelsEachWay)
{
    const BestSizeCase cases[] = {
        {"16 x 16", Icon(wxART_WARNING), wxSize(24, 24)},
        {"10 x 6", wxBitmap(10, 6), wxSize(18, 14)},
        {"none", wxBitmap(), wxSize(16, 16)},
    };
    for (const BestSizeCase& sizeCase : cases)
    {
        SCOPED_TRACE(sizeCase.name);
        // A size of -1 each way comes from the best size.
        auto* button = new wxToggleButtonWithBitmap(m_pFrame, wxID_ANY, sizeCase.bitmap, wxEmptyString);
        button->InvalidateBestSize();
        EXPECT_EQ(sizeCase.best, button->GetBestSize());
        EXPECT_EQ(sizeCase.best, button->GetSize());
        button->Destroy();
    }
    // A given width stays; the height comes from the best size.
    auto* button = new wxToggleButtonWithBitmap(m_pFrame, wxID_ANY, Icon(wxART_WARNING), "W", wxDefaultPosition,
                                                wxSize(70, -1));
    EXPECT_EQ(wxSize(70, 24), button->GetSize());
    EXPECT_EQ("check", button->GetName());
    button->Destroy();
}

// The "Info" notebook in a shown frame of its own, with the error list's page selected.
class InfoPane : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UlvoTest::FailOnToolkitAsserts();
        frame = new wxFrame(nullptr, wxID_ANY, "Info", wxPoint(0, 0), wxSize(640, 300));
        notebook = new UlvoEditor::ErrorOutputNotebook(frame);
        frame->Show();
        notebook->SetSelection(0);
    }
    void TearDown() override
    {
        wxFrame* closing = frame;
        closing->Destroy();
        UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(closing); });
    }

    wxFrame* frame = nullptr;
    UlvoEditor::ErrorOutputNotebook* notebook = nullptr;
};

TEST_F(InfoPane, ErrorsAndWarningsButtonsSitAboveTheListAndFilterNothing)
{
    notebook->GetErrorListCtrl()->AddError("An error");
    notebook->GetErrorListCtrl()->AddWarning("A warning");
    wxToggleButtonWithBitmap* errors = notebook->GetErrorsButton();
    wxToggleButtonWithBitmap* warnings = notebook->GetWarningsButton();
    ASSERT_TRUE(errors && warnings);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return errors->IsShownOnScreen() && warnings->IsShownOnScreen(); }));
    // Their widths as made; the row's sizer stretches them to its height.
    EXPECT_EQ(70, errors->GetSize().x);
    EXPECT_EQ(90, warnings->GetSize().x);
    EXPECT_EQ(errors->GetParent()->GetClientSize().y, errors->GetSize().y);
    EXPECT_EQ("check", errors->GetName());
    EXPECT_EQ("check", warnings->GetName());
    EXPECT_EQ(errors->GetParent(), warnings->GetParent());
    // The row above the list, "Errors" left of "Warnings".
    const wxRect list = notebook->GetErrorListCtrl()->GetScreenRect();
    EXPECT_LE(errors->GetScreenRect().GetBottom(), list.GetTop());
    EXPECT_LT(errors->GetScreenRect().GetRight(), warnings->GetScreenRect().GetLeft());
    EXPECT_EQ(notebook->GetErrorListCtrl()->GetParent(), errors->GetParent()->GetParent());

    // Pressing them changes nothing of the list.
    wxUIActionSimulator simulator;
    for (wxToggleButtonWithBitmap* button : {errors, warnings})
    {
        const wxPoint centre = button->GetScreenRect().GetPosition() + button->GetSize() / 2;
        simulator.MouseMove(centre);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == centre; }));
        simulator.MouseClick();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return button->GetValue(); }));
    }
    EXPECT_EQ(2, notebook->GetErrorListCtrl()->GetItemCount());
}

// A few rows, a burst of hundreds (a graph's validation) and one more: each row is in the list
// with its texts and icon as soon as it is added, and the newest is scrolled into view.
TEST_F(InfoPane, EveryRowIsListedAtOnceAndTheNewestIsInView)
{
    UlvoEditor::ErrorListCtrl& list = *notebook->GetErrorListCtrl();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return list.IsShownOnScreen(); }));
    const auto textOf = [](int row) { return "Row " + std::to_string(row); };
    int total = 0;
    for (const int count : {3, 300, 1})
    {
        for (int i = 0; i < count; ++i, ++total)
            total % 2 == 0 ? list.AddError(textOf(total)) : list.AddWarning(textOf(total));
        EXPECT_EQ(total, list.GetItemCount());
        EXPECT_EQ(textOf(total - 1), list.GetTextValue(total - 1, 1).utf8_string());
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !list.GetItemRect(list.RowToItem(total - 1)).IsEmpty(); }))
            << count;
    }
    EXPECT_TRUE(list.GetItemRect(list.RowToItem(0)).IsEmpty());
    for (const int row : {0, 1, 2, 3, 100, 302, 303})
    {
        wxVariant value;
        list.GetValue(value, row, 0);
        wxDataViewIconText icon;
        icon << value;
        EXPECT_TRUE(icon.GetIcon().IsSameAs(row % 2 == 0 ? list.GetErrorIcon() : list.GetWarningIcon())) << row;
        EXPECT_EQ(textOf(row), list.GetTextValue(row, 1).utf8_string());
        EXPECT_EQ("", list.GetTextValue(row, 2).utf8_string());
        EXPECT_EQ("-1", list.GetTextValue(row, 3).utf8_string());
    }
}
// A row cut off at the pane's edge shows its whole text and its file as the tooltip of the row
// under the pointer; the pointer elsewhere shows none.
TEST_F(InfoPane, ARowUnderThePointerShowsItsWholeTextAndFileAsTooltip)
{
    // As narrow as the Info pane may be made.
    frame->SetSize(450, 300);
    UlvoEditor::ErrorListCtrl& list = *notebook->GetErrorListCtrl();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return list.IsShownOnScreen() && list.GetClientSize().x < 450; }));
    const std::string message = "Could not read the image: the file is no TGA file the reader knows, and the "
                                "loader passes nothing on. Its path follows in the file column.\n";
    const std::string file = "/home/researcher/Projects/Rendering/Content/Textures/very/deep/folder/ground.tga";
    list.AddEntry(-1, message, true, file);
    list.AddEntry(7, "short", false, "shader.glsl");
    list.AddError("no file");
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !list.GetItemRect(list.RowToItem(2)).IsEmpty(); }));
    // The row does not fit: its file lies beyond the list's right edge, and so does the end of its text.
    ASSERT_GT(list.GetColumn(0)->GetWidth() + list.GetColumn(1)->GetWidth(), list.GetClientSize().x);
    ASSERT_GT(list.GetTextExtent(message).x, list.GetColumn(1)->GetWidth());

    struct Hover
    {
        int row;
        std::string tip;
    };
    const Hover hovers[] = {
        {0, message.substr(0, message.size() - 1) + "\n" + file},
        {1, "short\nshader.glsl:7"},
        {2, "no file"},
        {-1, ""},
    };
    wxUIActionSimulator simulator;
    for (const Hover& hover : hovers)
    {
        SCOPED_TRACE(hover.row);
        // No row: below the last one.
        wxRect rect = list.GetItemRect(list.RowToItem(hover.row >= 0 ? hover.row : 2));
        if (hover.row < 0)
            rect.Offset(0, 30);
        const wxPoint at = list.ClientToScreen(wxPoint(rect.x + 80, rect.y + rect.height / 2));
        simulator.MouseMove(at);
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return list.GetToolTipText().utf8_string() == hover.tip; }))
            << list.GetToolTipText().utf8_string();
    }
}

// Each message on a line of its own, whatever the text ends with and whether the message ends
// its line.
TEST_F(InfoPane, EveryMessageTakesALineOfItsOwnInTheOutput)
{
    struct Appended
    {
        const char* before;
        const char* message;
        const char* after;
    };
    const Appended cases[] = {
        {"", "Missing OpenGL Device.", "Missing OpenGL Device.\n"},
        {"Missing OpenGL Device.\n", "Missing OpenGL Device.", "Missing OpenGL Device.\nMissing OpenGL Device.\n"},
        {"a piece without its line break", "two\n", "a piece without its line break\ntwo\n"},
        {"x\n", "two lines\nin one message", "x\ntwo lines\nin one message\n"},
        {"", "", "\n"},
    };
    UlvoEditor::OutputCtrl& output = *notebook->GetOutputCtrl();
    for (const Appended& c : cases)
    {
        SCOPED_TRACE(c.message);
        output.Clear();
        output.AppendText(c.before);
        output.AppendMessage(c.message);
        EXPECT_EQ(c.after, output.GetValue().utf8_string());
    }
}
} // namespace
