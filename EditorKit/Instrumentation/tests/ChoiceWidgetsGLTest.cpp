// The button, check box, option, multi-option and file widgets, the open button and the
// adopted native window, in the real toolkit under X: what they show, and what each edit
// writes and reports.
#include "support/InstrumentationTestSupport.h"
#include "support/ModalDialogRecorder.h"

#include "EditorKit/src_win/NativeToolkit.h"
#include "Platform/OpenDocument.h"
#include "Platform/X11GL.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/radiobox.h>
#include <wx/statbox.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <sstream>

namespace
{
::testing::Environment* const g_ChoiceWidgetsEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxToolkitEnvironment);

using Handle = Ulvo::Instrumenter::Handle;
using UlvoTest::CaptionOf;
using UlvoTest::ClickAt;
using UlvoTest::Descendants;
using UlvoTest::WaitFor;
using UlvoTest::WindowOf;

// Finds the single T among the descendants of a row's window. No match and several matches both
// give null, so a caller's null check also proves that the row holds exactly one such control.
template <typename T>
T* Only(Handle handle)
{
    const std::vector<T*> found = Descendants<T>(WindowOf(handle));
    return found.size() == 1 ? found.front() : nullptr;
}

// Writes the indices in the order given, with commas only between them: {2, 0} becomes "2,0" and
// an empty list becomes an empty text. Because nothing is sorted here, the record also shows in
// which order the widget wrote the indices.
std::string Joined(const std::vector<unsigned int>& indices)
{
    std::ostringstream text;
    for (size_t i = 0; i < indices.size(); ++i)
        text << (i ? "," : "") << indices[i];
    return text.str();
}

// The parameters of every choice widget. Each callback records what it was given and what
// the member held when it ran, so the record shows that the member was written first.
struct Choices : Ulvo::Instrumentable
{
    // Adds one row per kind of widget and keeps each handle, through which the tests find the
    // row's window and controls later. The callbacks capture this, so the object has to stay at
    // its address while the panel can still call them.
    void Instrument(Ulvo::Instrumenter& in) override
    {
        hAction = in.AddCallback("Action", [this] { seen.push_back("Action"); });
        hFlag = in.AddBool("Flag", &bFlag, [this] { seen.push_back(bFlag ? "Flag=true" : "Flag=false"); });
        // The callbacks of the two option rows record the index they are handed and leave
        // iSelected alone, which lets a test check that the widgets do not write it either.
        hOption = in.AddOption("Option", options, iSelected, [this](int i) { seen.push_back("Option=" + std::to_string(i)); });
        hAlternative = in.AddOptionAlternative("Alternative", options, iSelected,
                                               [this](int i) { seen.push_back("Alternative=" + std::to_string(i)); });
        hMulti = in.AddMultiOption("Multi", options, &vOn, [this] { seen.push_back("Multi=" + Joined(vOn)); });
        hFile = in.AddFile("File", &wsFile, L"*.txt;*.xml",
                           [this] { seen.push_back("File=" + wxString(wsFile).utf8_string()); });
    }

    bool bFlag = true;
    std::vector<std::string> options{"A", "B", "C"};
    // Neither the first nor the last option, so the tests can choose on both sides of it, and a
    // widget that ignored the initial index and showed option 0 would be noticed.
    int iSelected = 1;
    // Not in ascending order, so the check that building writes nothing would also notice a mere
    // sorting of the indices.
    std::vector<unsigned int> vOn{2, 0};
    std::wstring wsFile = L"/tmp/start.txt";
    std::vector<std::string> seen;
    Handle hAction = nullptr, hFlag = nullptr, hOption = nullptr, hAlternative = nullptr, hMulti = nullptr,
           hFile = nullptr;
};

// The GTK radio button of a radio box's option: the toolkit gives no rectangle per option.
GtkWidget* RadioButtonOf(GtkWidget* widget, const std::string& label)
{
    // The search goes depth first: the widget itself is tried before its children, and the first
    // match ends it. If two options had the same label, the one GTK lists first would be found.
    if (GTK_IS_RADIO_BUTTON(widget) && gtk_button_get_label(GTK_BUTTON(widget)) == label)
        return widget;
    GtkWidget* found = nullptr;
    if (GTK_IS_CONTAINER(widget))
    {
        // GTK hands out a new list whose nodes belong to the caller, while the widgets in it stay
        // with the container. The loop stops through its condition instead of returning, so the
        // list is freed after a match too.
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child && !found; child = child->next)
            found = RadioButtonOf(GTK_WIDGET(child->data), label);
        g_list_free(children);
    }
    return found;
}

// Adds the widget's offset within its toplevel to the screen origin of the toplevel's GDK window:
// offset (10, 20) in a window at (100, 50) gives a rectangle at (110, 70). The toplevel must be
// realized, because it has no GDK window before that.
wxRect ScreenRectOf(GtkWidget* widget)
{
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    int x = 0, y = 0, originX = 0, originY = 0;
    gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(top), &originX, &originY);
    // Only the size is taken from the allocation; its x and y are not screen coordinates.
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    return wxRect(originX + x, originY + y, allocation.width, allocation.height);
}

// Gives an empty rectangle at (0, 0) when no radio button has the label, so the result means
// something only for a label the box really shows.
wxRect OptionRect(wxRadioBox* box, const std::string& label)
{
    GtkWidget* button = RadioButtonOf(static_cast<GtkWidget*>(box->GetHandle()), label);
    return button ? ScreenRectOf(button) : wxRect();
}

// The multi-option box of an option index.
wxCheckBox* OptionBox(Handle handle, size_t index)
{
    // The index counts the check boxes found in the row, so it names an option only as long as the
    // boxes are found in option order. An index past the last box makes at() throw.
    return Descendants<wxCheckBox>(WindowOf(handle)).at(index);
}

using ChoiceTest = UlvoTest::WidgetTest;

// Builds one panel with all the rows and reads names, captions and initial values back without
// sending any input. The controls' window names are compared too, so renaming a control inside a
// widget makes this test fail.
TEST_F(ChoiceTest, EachWidgetShowsTheMembersAsTheyWereAndOnlyButtonAndCheckBoxRowsLackACaption)
{
    UlvoTest::PanelFrame frame;
    Choices object;
    frame.Show(object);

    struct Row
    {
        Handle handle;
        const char* caption;
        const char* controlName;
    };
    // The button and the check box carry their name on the control itself, so their caption text
    // is empty. The caption window must exist all the same: the loop asserts it for each row
    // before it compares the text.
    const Row rows[] = {{object.hAction, "", "button"}, {object.hFlag, "", "check"}, {object.hOption, "Option", "comboBox"}, {object.hAlternative, "Alternative", "radioBox"}, {object.hMulti, "Multi", "groupBox"}, {object.hFile, "File", "filepicker"}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.controlName);
        // The handle is turned into a window right below, so a null one has to end the test here.
        ASSERT_NE(nullptr, row.handle);
        EXPECT_EQ("panel", WindowOf(row.handle)->GetName().utf8_string());
        ASSERT_NE(nullptr, CaptionOf(frame.Panel(), row.handle));
        EXPECT_EQ(row.caption, CaptionOf(frame.Panel(), row.handle)->GetLabel().utf8_string());
        const wxWindowList& children = WindowOf(row.handle)->GetChildren();
        ASSERT_FALSE(children.empty());
        // Looks at the first child only, so a widget has to create its main control before any
        // others it places directly in the row.
        EXPECT_EQ(row.controlName, children.front()->GetName().utf8_string());
    }

    wxButton* button = Only<wxButton>(object.hAction);
    ASSERT_NE(nullptr, button);
    EXPECT_EQ("Action", button->GetLabel().utf8_string());

    wxCheckBox* flag = Only<wxCheckBox>(object.hFlag);
    ASSERT_NE(nullptr, flag);
    EXPECT_EQ("Flag", flag->GetLabel().utf8_string());
    EXPECT_TRUE(flag->GetValue());

    wxComboBox* combo = Only<wxComboBox>(object.hOption);
    ASSERT_NE(nullptr, combo);
    // With a read-only combo box the text can come only from the list, so the selection and the
    // shown value have to agree.
    EXPECT_TRUE(combo->HasFlag(wxCB_READONLY));
    EXPECT_EQ(1, combo->GetSelection());
    EXPECT_EQ("B", combo->GetValue().utf8_string());
    EXPECT_EQ(3u, combo->GetCount());

    // The options stacked in one column, in a box titled with the name.
    wxRadioBox* radio = Only<wxRadioBox>(object.hAlternative);
    ASSERT_NE(nullptr, radio);
    EXPECT_EQ("Alternative", radio->GetLabel().utf8_string());
    EXPECT_EQ(1u, radio->GetColumnCount());
    EXPECT_EQ(1, radio->GetSelection());
    const wxRect a = OptionRect(radio, "A"), b = OptionRect(radio, "B"), c = OptionRect(radio, "C");
    EXPECT_EQ(a.GetLeft(), b.GetLeft());
    EXPECT_EQ(b.GetLeft(), c.GetLeft());
    // wxRect's bottom is the last row of pixels inside it: a button with top 0 and height 20 has
    // bottom 19, and the next one may start at 20. The test therefore accepts buttons that touch
    // and fails when one starts above the bottom of the button before.
    EXPECT_GE(b.GetTop(), a.GetBottom());
    EXPECT_GE(c.GetTop(), b.GetBottom());
    EXPECT_TRUE(radio->GetScreenRect().Contains(a));
    EXPECT_TRUE(radio->GetScreenRect().Contains(c));

    // A and C on, in a box labelled "Options".
    ASSERT_EQ(3u, Descendants<wxCheckBox>(WindowOf(object.hMulti)).size());
    // A box is checked when its index is in vOn, wherever it stands there: {2, 0} checks the first
    // and the third box.
    EXPECT_TRUE(OptionBox(object.hMulti, 0)->GetValue());
    EXPECT_FALSE(OptionBox(object.hMulti, 1)->GetValue());
    EXPECT_TRUE(OptionBox(object.hMulti, 2)->GetValue());
    EXPECT_EQ("C", OptionBox(object.hMulti, 2)->GetLabel().utf8_string());
    EXPECT_EQ("check", OptionBox(object.hMulti, 2)->GetName().utf8_string());
    wxStaticBox* box = Only<wxStaticBox>(object.hMulti);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ("Options", box->GetLabel().utf8_string());

    wxFilePickerCtrl* picker = Only<wxFilePickerCtrl>(object.hFile);
    ASSERT_NE(nullptr, picker);
    EXPECT_TRUE(picker->HasTextCtrl());
    // Without this flag the picker takes a path that names no existing file, so the test needs no
    // real file behind its start path.
    EXPECT_FALSE(picker->HasFlag(wxFLP_FILE_MUST_EXIST));
    EXPECT_EQ("/tmp/start.txt", picker->GetPath().utf8_string());
    EXPECT_EQ("/tmp/start.txt", picker->GetTextCtrlValue().utf8_string());

    // Building neither writes a member nor calls back.
    EXPECT_TRUE(object.seen.empty());
    // A widget that wrote the list back from its boxes while being built would have left {0, 2}
    // here.
    EXPECT_EQ((std::vector<unsigned int>{2, 0}), object.vOn);
    EXPECT_TRUE(object.bFlag);
}

// One edit through the simulator, and every callback it should cause, with what it saw.
struct EditCase
{
    const char* label;
    // Runs before the panel is built, so what it changes in the object becomes the initial state
    // of the widgets.
    std::function<void(Choices&)> prepare; // may be empty
    std::function<void(Choices&)> edit;
    // Compared as a whole, so a missing, additional or misplaced callback fails the case.
    std::vector<std::string> seen;
};

void ClickOption(Handle multi, size_t index)
{
    ClickAt(OptionBox(multi, index)->GetScreenRect());
}

// Each case gets its own panel and object, so the record starts empty and no edit sees what
// another one left behind. In the case that starts with {7, 1, 3}, only index 1 has a box among
// the three options; checking box 2 rebuilds the list as 1,2, and 7 and 3 are gone.
TEST_F(ChoiceTest, EachEditWritesTheMemberThenCallsBack)
{
    const EditCase cases[] = {
        {"a click on the button calls back", nullptr, [](Choices& o) { ClickAt(Only<wxButton>(o.hAction)->GetScreenRect()); }, {"Action"}},
        {"a click on a checked box stores false before calling back", nullptr, [](Choices& o) { ClickAt(Only<wxCheckBox>(o.hFlag)->GetScreenRect()); }, {"Flag=false"}},
        {"choosing C calls back with 2", nullptr, [](Choices& o) {
             wxComboBox* combo = Only<wxComboBox>(o.hOption);
             wxUIActionSimulator simulator;
             const wxRect area = combo->GetScreenRect();
             simulator.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
             // The focus is set by a call because a click would open the drop-down list. Simulated
             // keys go to whichever window has the focus, hence the wait before the key is sent.
             combo->SetFocus();
             // A failed ASSERT leaves only this lambda. The loop below goes on, and its own wait
             // for the record then fails as well.
             ASSERT_TRUE(WaitFor([combo] { return wxWindow::FindFocus() == combo; }));
             // Moves the selection from the initial index 1 to 2, which gives the expected
             // "Option=2".
             simulator.Char(WXK_DOWN);
         },
         {"Option=2"}},
        {"choosing in the radio box calls back with its index", nullptr, [](Choices& o) { ClickAt(OptionRect(Only<wxRadioBox>(o.hAlternative), "C")); }, {"Alternative=2"}},
        {"choosing the first radio button calls back with 0", nullptr, [](Choices& o) { ClickAt(OptionRect(Only<wxRadioBox>(o.hAlternative), "A")); }, {"Alternative=0"}},
        {"unchecking A leaves 2, checking B then gives 1 and 2", nullptr, [](Choices& o) {
             // Starts from {2, 0}: without 0 the list is 2, and checking B makes it 1,2. The list
             // is rebuilt in box order; appending the new index would have given 2,1.
             ClickOption(o.hMulti, 0);
             // Waits until the first click has been handled, so that the record holds one entry
             // per click and the two changes cannot run into each other.
             ASSERT_TRUE(WaitFor([&o] { return o.seen.size() == 1; }));
             ClickOption(o.hMulti, 1);
         },
         {"Multi=2", "Multi=1,2"}},
        {"indices without an option are dropped at the first rebuild", [](Choices& o) { o.vOn = {7, 1, 3}; }, [](Choices& o) { ClickOption(o.hMulti, 2); }, {"Multi=1,2"}},
        {"a typed path reaches the member with every key", [](Choices& o) { o.wsFile.clear(); }, [](Choices& o) {
             // The text field needs the focus before any keys are sent, or they would go to
             // another window.
             ASSERT_TRUE(UlvoTest::ClickInto(Only<wxFilePickerCtrl>(o.hFile)->GetTextCtrl()));
             wxUIActionSimulator simulator;
             // Four characters give four callbacks, each with the path typed so far. Return adds
             // no fifth entry, which the comparison of the whole record confirms.
             simulator.Text("/x y");
             simulator.Char(WXK_RETURN); }, {"File=/", "File=/x", "File=/x ", "File=/x y"}},
    };
    for (const EditCase& edit : cases)
    {
        SCOPED_TRACE(edit.label);
        UlvoTest::PanelFrame frame;
        Choices object;
        // A case built with nullptr holds an empty std::function, and calling that would throw.
        if (edit.prepare)
            edit.prepare(object);
        frame.Show(object);
        edit.edit(object);
        // Waits for at least the expected number, so that surplus callbacks end the wait too and
        // then show up in the comparison below.
        EXPECT_TRUE(WaitFor([&] { return object.seen.size() >= edit.seen.size(); }));
        ASSERT_TRUE(UlvoTest::WaitUntilSettled()); // nothing further follows
        EXPECT_EQ(edit.seen, object.seen);
        // The option widgets keep and write no member.
        EXPECT_EQ(1, object.iSelected);
    }
}

// Valid indices run from 0 to the number of options less one, so 3 is the nearest one past the end
// of three options, and 0 is already out of range for an empty list. The two int limits would
// expose a range check that overflows.
TEST_F(ChoiceTest, AnInitialIndexThatNamesNoOptionSelectsNothing)
{
    struct Case
    {
        const char* label;
        std::vector<std::string> options;
        int index;
    };
    const Case cases[] = {{"the table's length", {"A", "B", "C"}, 3},
                          {"minus one", {"A", "B", "C"}, -1},
                          {"far beyond", {"A", "B", "C"}, INT_MAX},
                          {"far below", {"A", "B", "C"}, INT_MIN},
                          {"no options", {}, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        UlvoTest::PanelFrame frame;
        std::vector<int> chosen;
        Handle option = nullptr, alternative = nullptr;
        // Forwards Instrument to a function set from outside, so that the rows can use the options
        // and index of the current case and hand their handles back.
        struct Object : Ulvo::Instrumentable
        {
            std::function<void(Ulvo::Instrumenter&)> instrument;
            void Instrument(Ulvo::Instrumenter& in) override { instrument(in); }
        } object;
        // Has to be set before Show, because Instrument calls the function without testing it. The
        // variables are captured by reference, and the callbacks keep a reference to chosen, so
        // they have to live as long as the rows can use them.
        object.instrument = [&](Ulvo::Instrumenter& in) {
            option = in.AddOption("Option", c.options, c.index, [&chosen](int i) { chosen.push_back(i); });
            alternative = in.AddOptionAlternative("Alternative", c.options, c.index, [&chosen](int i) { chosen.push_back(i); });
        };
        frame.Show(object);
        wxComboBox* combo = Only<wxComboBox>(option);
        ASSERT_NE(nullptr, combo);
        EXPECT_EQ(wxNOT_FOUND, combo->GetSelection());
        EXPECT_EQ("", combo->GetValue().utf8_string());
        // The radio box has to be built for each of these indices, even with no options; its
        // selection is not compared here.
        ASSERT_NE(nullptr, Only<wxRadioBox>(alternative));
        EXPECT_TRUE(chosen.empty());
    }
}

TEST_F(ChoiceTest, TheBrowseDialogSaysHelloAndFiltersByTheWildcard)
{
    UlvoTest::PanelFrame frame;
    Choices object;
    frame.Show(object);
    wxFilePickerCtrl* picker = Only<wxFilePickerCtrl>(object.hFile);
    ASSERT_NE(nullptr, picker);
    // Filled by the handler while the dialog exists and compared after the wait. The handler holds
    // references to them, so they are declared before the recorder that keeps it.
    std::string message, wildcard, shownTitle;
    UlvoTest::ModalDialogRecorder dialogs([&](wxDialog* dialog) {
        // Any other kind of dialog leaves the three texts empty, and the comparisons below then
        // fail.
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog))
        {
            // GTK returns null for a window without a title, and a std::string must not be
            // assigned from null.
            if (const char* title = gtk_window_get_title(GTK_WINDOW(files->GetHandle())))
                shownTitle = title;
            message = files->GetMessage().utf8_string();
            wildcard = files->GetWildcard().utf8_string();
        }
        return wxID_CANCEL;
    });
    ClickAt(picker->GetPickerCtrl()->GetScreenRect());
    ASSERT_TRUE(WaitFor([&] { return !dialogs.GetShown().empty(); }));
    EXPECT_EQ("Hello!", message);
    // The dialog has to receive the wildcard exactly as AddFile was given it.
    EXPECT_EQ("*.txt;*.xml", wildcard);
    // The toolkit shows the message as the dialog's title.
    EXPECT_EQ("Hello!", shownTitle);
    // Cancelled: nothing written, nothing called.
    EXPECT_EQ(L"/tmp/start.txt", object.wsFile);
    EXPECT_TRUE(object.seen.empty());
}

// Records what the desktop's default program would have been asked to open.
class RecordedOpener
{
public:
    // Puts a recording opener in place for the lifetime of this object and keeps the one it
    // replaces. The installed lambda holds this, so the object must not move while it is
    // installed.
    explicit RecordedOpener(bool launches)
    {
        m_Previous = Ulvo::Platform::SetDocumentOpener([this, launches](const std::wstring& target) {
            m_Targets.push_back(target);
            // The target has been recorded by now, so a launch reported as failed still counts as
            // an attempt.
            return launches;
        });
    }
    // Restoring here also covers a test that an ASSERT ends early, and it happens before the
    // members the lambda writes to are destroyed. Nested recorders have to end in reverse order,
    // as local variables do.
    ~RecordedOpener() { Ulvo::Platform::SetDocumentOpener(m_Previous); }
    const std::vector<std::wstring>& Targets() const { return m_Targets; }

private:
    Ulvo::Platform::DocumentOpener m_Previous;
    std::vector<std::wstring> m_Targets;
};

// Goes through the same steps with an opener that reports success and with one that reports
// failure, and expects the same from the button both times.
TEST_F(ChoiceTest, TheOpenButtonOpensTheTargetAsItWasWhenTheRowWasAdded)
{
    for (bool launches : {true, false})
    {
        SCOPED_TRACE(launches ? "the launch works" : "the launch fails");
        RecordedOpener opener(launches);
        UlvoTest::ModalDialogRecorder dialogs;
        UlvoTest::PanelFrame frame;
        struct Source : Ulvo::Instrumentable
        {
            void Instrument(Ulvo::Instrumenter& in) override { hOpen = in.AddOpenButton("Vertex Shader", sPath); }
            // The space and the accented letter have to reach the opener unchanged.
            std::wstring sPath = L"/tmp/Shader \u00e9/Simple.vert";
            Handle hOpen = nullptr;
        } source;
        frame.Show(source);
        // Changed after the row was built and before the click: a button that read the member at
        // the click would open /tmp/changed.frag.
        source.sPath = L"/tmp/changed.frag";

        ASSERT_NE(nullptr, source.hOpen);
        EXPECT_EQ("Vertex Shader", CaptionOf(frame.Panel(), source.hOpen)->GetLabel().utf8_string());
        wxButton* button = Only<wxButton>(source.hOpen);
        ASSERT_NE(nullptr, button);
        EXPECT_EQ("Open", button->GetLabel().utf8_string());
        ClickAt(button->GetScreenRect());
        ASSERT_TRUE(WaitFor([&] { return opener.Targets().size() == 1; }));
        EXPECT_EQ(L"/tmp/Shader \u00e9/Simple.vert", opener.Targets().front());
        // A failed launch is ignored: no message, and the button works again.
        EXPECT_TRUE(dialogs.GetShown().empty());
        ClickAt(button->GetScreenRect());
        ASSERT_TRUE(WaitFor([&] { return opener.Targets().size() == 2; }));
        EXPECT_EQ(opener.Targets().front(), opener.Targets().back());
    }
}

// X names windows by integer ids, while AddWindow and GetWindow use void*. The id is widened to
// the size of a pointer before the cast. The result only carries the id and must not be
// dereferenced.
void* HandleOf(Ulvo::Platform::NativeWindow window)
{
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(window));
}

// Takes the first configuration that has RGBA colour and can draw to a window, and returns the
// index it carries, which is not its place in the list. With no such configuration the result is
// -1.
int WindowConfig()
{
    for (const Ulvo::Platform::FrameBufferConfig& config : Ulvo::Platform::GetFrameBufferConfigs())
        if (config.rgba && config.drawToWindow)
            return config.index;
    return -1;
}

// Checks the adoption in three ways: through wxWidgets' window tree, through the parent links the
// X server reports, and through the pixels on the screen.
TEST_F(ChoiceTest, AnAdoptedWindowBecomesTheChildOfItsRowAndGetWindowIsThePanelsOwn)
{
    ASSERT_TRUE(Ulvo::Platform::HasDisplay());
    UlvoTest::PanelFrame frame;
    // The size, 64 by 48, is what the row has to take over as its minimum size below.
    const Ulvo::Platform::NativeWindow native = Ulvo::Platform::CreateChildWindow(0, WindowConfig(), 600, 500, 64, 48);
    ASSERT_NE(0u, native);
    Handle adopted = nullptr, none = nullptr;
    void* panelWindow = nullptr;
    struct Host : Ulvo::Instrumentable
    {
        std::function<void(Ulvo::Instrumenter&)> instrument;
        void Instrument(Ulvo::Instrumenter& in) override { instrument(in); }
    } host;
    host.instrument = [&](Ulvo::Instrumenter& in) {
        in.AddLabel("Above", "text above the window");
        adopted = in.AddWindow("Native", HandleOf(native));
        // A null window still has to give a row with a handle of its own.
        none = in.AddWindow("Nothing", nullptr);
        panelWindow = in.GetWindow();
    };
    frame.Show(host);

    ASSERT_NE(nullptr, adopted);
    ASSERT_NE(nullptr, none);
    EXPECT_EQ("Native", CaptionOf(frame.Panel(), adopted)->GetLabel().utf8_string());
    EXPECT_EQ(&frame.Panel(), WindowOf(adopted)->GetParent());
    // The X server's own answer: the native window's parent is the row's window, whose
    // parent is the window GetWindow named.
    const Ulvo::Platform::NativeWindow row = UlvoEditor::GetNativeWindowId(WindowOf(adopted));
    ASSERT_NE(0u, row);
    EXPECT_EQ(row, Ulvo::Platform::GetParentWindow(native));
    ASSERT_NE(nullptr, panelWindow);
    EXPECT_EQ(HandleOf(UlvoEditor::GetNativeWindowId(&frame.Panel())), panelWindow);
    EXPECT_EQ(HandleOf(Ulvo::Platform::GetParentWindow(row)), panelWindow);
    // The row took the native window's size (the widget column may widen it).
    EXPECT_EQ(wxSize(64, 48), WindowOf(adopted)->GetMinSize());
    EXPECT_EQ(48, WindowOf(adopted)->GetSize().GetHeight());

    // What the native window draws shows in the row, on the screen; the panel still draws
    // its own rows.
    Ulvo::Platform::DrawWindowText(native, 2, 2, "X", 0xFFFFFF, 0xFF0000);
    // Built from the row's corner and the native window's size, because the row itself may be
    // wider than the window it holds.
    const wxRect rowArea(WindowOf(adopted)->GetScreenPosition(), wxSize(64, 48));
    const wxRect caption = CaptionOf(frame.Panel(), adopted)->GetScreenRect();
    // The windows made native before the pane was shown still paint the pane's background:
    // beside the adopted window in its row, and below the rows.
    const wxColour background = frame.Frame().GetBackgroundColour();
    // Ten pixels past the right edge of the 64-pixel area: off the adopted window, yet still
    // within the row when the column has widened it.
    const wxPoint besideAdopted(rowArea.GetRight() + 10, rowArea.GetTop() + 10);
    const wxPoint belowRows = frame.Panel().GetScreenRect().GetBottomLeft() + wxPoint(10, -10);
    // Uses screen coordinates directly as pixel positions, so the image has to show the screen
    // from its origin, and the point has to lie inside it.
    const auto colourAt = [](const wxImage& image, const wxPoint& point) {
        return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y), image.GetBlue(point.x, point.y));
    };
    // The condition draws the text again whenever it is evaluated. X need not keep what was drawn
    // into a window that was not yet visible or was covered, so a single earlier drawing could be
    // lost.
    const wxImage screen = UlvoTest::TakeScreenshotWhen("AdoptedWindow", [&](const wxImage& image) {
        Ulvo::Platform::DrawWindowText(native, 2, 2, "X", 0xFFFFFF, 0xFF0000);
        // Two pixels in from the lower right corner, away from the letter drawn at (2, 2), so the
        // red fill has to show there.
        return colourAt(image, rowArea.GetBottomRight() - wxPoint(2, 2)) == *wxRED &&
               colourAt(image, besideAdopted) == background && colourAt(image, belowRows) == background &&
               UlvoTest::CountColours(image, caption) > 2;
    });
    ASSERT_TRUE(screen.IsOk());
    // The conditions of the wait are tested again one by one, so that a failure tells which of
    // them did not hold.
    EXPECT_EQ(*wxRED, colourAt(screen, rowArea.GetBottomRight() - wxPoint(2, 2)));
    EXPECT_EQ(background, colourAt(screen, besideAdopted));
    EXPECT_EQ(background, colourAt(screen, belowRows));
    EXPECT_GT(UlvoTest::CountColours(screen, caption), 2) << "the caption beside it is drawn";
}
} // namespace
