// The window wizard and the tree's window items over the real OpenGL render device: pages
// shown as the toolkit shows them, Finish sent as the toolkit sends it, real render windows.
#include "ConfigurationPaneTestSupport.h"

#include "support/SamplePath.h"

#include "Editor/WindowWizard.h"
#include "Engine/BaseWindowHandlerFactory.h"
#include "Engine/RenderWindowManager.h"
#include "DiveDedav/StringConversion.h"

#include <wx/listbox.h>
#include <wx/stattext.h>

#include <cstdio>

namespace
{
::testing::Environment* const g_WindowWizardEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace ConfigurationPaneTest;

// The X window id in upper-case hexadecimal digits, as printf writes them.
std::string HexDigits(unsigned long id)
{
    // An unsigned long of 64 bits needs at most 16 hex digits plus the terminating null, so 32
    // chars never truncate. There is no prefix and no zero padding: 0x1a00003 becomes "1A00003".
    char digits[32];
    std::snprintf(digits, sizeof digits, "%lX", id);
    return digits;
}

// Every test starts with one device and one context in the configuration but no window, so a
// wizard can be taken through to Finish and any window found afterwards was made by the test
// itself.
class WindowWizardTest : public ConfigurationPaneFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first because the two Make calls below already work on its
        // configuration.
        ConfigurationPaneFixture::SetUp();
        m_pDevice = MakeDevice("MainDevice");
        MakeContext("MainContext");
    }

    Ulvo::GFX::RenderWindow* MakeWindow(const std::wstring& name)
    {
        // Goes straight to the manager, past the wizard, so tests can have windows before or
        // without a wizard run. The size is small because no test reads it.
        Ulvo::GFX::RenderWindowDesc desc;
        desc.Name = name;
        desc.Size = {{32, 24}};
        return Ulvo::DependentSingleton<Ulvo::GFX::RenderWindowManager>::GetInstance(Core()).CreateRenderWindow(desc);
    }

    // Shows the pages in order up to the handler settings page; the handler list's entry is
    // chosen when given (wxNOT_FOUND leaves none chosen).
    void ShowAllPages(UlvoEditor::WindowWizard& wizard, int handlerEntry = 0)
    {
        // The order matters: the handler list is filled for the device chosen on the module page,
        // and the handler page makes its handler from the entry selected in that list at the
        // moment it is shown.
        UlvoEditor::WindowWizardPages& pages = *wizard.GetPages();
        wizard.ShowPage(pages.m_pModulePage);
        wizard.ShowPage(pages.m_pDescPage);
        wizard.ShowPage(pages.m_pHandlerSelectionPage);
        // Set after the page is shown, because showing it selects entry 0 and would override an
        // earlier choice. wxNOT_FOUND clears that default again.
        pages.m_pHandlerSelectionPage->GetHandlerList()->SetSelection(handlerEntry);
        wizard.ShowPage(pages.m_pHandlerPage);
    }

    // Belongs to the current configuration content, so a test that clears the configuration and
    // goes on has to assign it anew.
    Ulvo::GFX::RenderDevice* m_pDevice = nullptr;
};

TEST_F(WindowWizardTest, EveryRunStartsFromTheSameDescriptionAndNamesByTheWindowCount)
{
    // The default name depends on how many windows exist, not on their names: with none it is
    // "MainWindow", and with "Existing0" and "Existing1" present it is "Window_2".
    const struct
    {
        int windows;
        const char* name;
    } cases[] = {{0, "MainWindow"}, {2, "Window_2"}};
    for (const auto& c : cases)
    {
        for (int i = 0; i < c.windows; ++i)
            MakeWindow(L"Existing" + std::to_wstring(i));
        // A fresh wizard per case, made after the windows, since the name is already expected in
        // the description before any page has been shown.
        UlvoEditor::WindowWizard wizard(&Tree(), Core(), wxString());
        const Ulvo::GFX::RenderWindowDesc& desc = wizard.GetPages()->m_pDescPage->GetDesc();
        EXPECT_EQ(Ulvo::StringToWString(c.name), desc.Name);
        EXPECT_EQ(800, desc.Size[0]);
        EXPECT_EQ(600, desc.Size[1]);
        EXPECT_EQ(20, desc.Position[0]);
        EXPECT_EQ(20, desc.Position[1]);
        EXPECT_EQ(32, desc.Bpp);
        EXPECT_FALSE(desc.IsFullScreen);
        EXPECT_FALSE(desc.AllowEmbedding);
        ASSERT_NE(nullptr, NameField(wizard.GetPages()->m_pDescPage));
        // The name is checked twice, in the description and in the text field, because the two
        // could drift apart.
        EXPECT_EQ(c.name, NameField(wizard.GetPages()->m_pDescPage)->GetValue().utf8_string());
        wizard.ReleasePages();
        // Takes the windows of this case away so that the next count starts from zero. The device
        // goes with them and is made again below.
        Configuration().Clear();
        m_pDevice = MakeDevice("MainDevice");
    }
}

// The pages as a user sees them, each with its own texts.
TEST_F(WindowWizardTest, EachPageShowsItsTexts)
{
    UlvoEditor::WindowWizard wizard(&Tree(), Core(), wxString());
    UlvoEditor::WindowWizardPages& pages = *wizard.GetPages();
    // The texts are compared as whole vectors, so an extra label, a lost one or a changed order
    // fails. The settings page is expected to have no static text of its own.
    const struct
    {
        wxWizardPage* page;
        std::vector<std::string> texts;
        const char* name; // named in failure messages
    } cases[] = {
        {pages.m_pModulePage,
         {"This wizard will help you to create a Render Window.\n\n", "Please select a Render Device"},
         "WindowWizardDevicePage"},
        {pages.m_pDescPage, {"Window Handler Settings.\n"}, "WindowWizardDescriptionPage"},
        {pages.m_pHandlerSelectionPage,
         {"Please select a Window Handler offered by your rendering device."},
         "WindowWizardHandlerPage"},
        {pages.m_pHandlerPage, {}, "WindowWizardHandlerSettingsPage"},
    };
    // The first page is set before the wizard is shown, so that it has a current page when it is
    // mapped.
    wizard.ShowPage(pages.m_pModulePage);
    wizard.Show();
    ASSERT_TRUE(UlvoTest::WaitUntilMapped(&wizard));
    for (const auto& c : cases)
    {
        // In the first round the module page is already current, so it is not shown a second time.
        if (wizard.GetCurrentPage() != c.page)
            wizard.ShowPage(c.page);
        std::vector<std::string> texts;
        // Looks at direct children only, in the order they were added to the page. Other controls
        // fail the cast and are skipped.
        for (wxWindow* child : c.page->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                texts.push_back(text->GetLabel().utf8_string());
        EXPECT_EQ(c.texts, texts) << c.name;
        // IsShownOnScreen also requires the parents to be shown, so this fails if the page is
        // visible inside a hidden wizard.
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return c.page->IsShownOnScreen(); })) << c.name;
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    }
    // The loop went through the pages in their order without choosing anything, so the default
    // selections alone must be enough to make a handler.
    EXPECT_NE(nullptr, pages.m_pHandlerPage->GetHandler());
    wizard.Hide();
    wizard.ReleasePages();
}

TEST_F(WindowWizardTest, TheHandlerListFollowsTheDeviceAndTheHandlerIsMadeOnce)
{
    Ulvo::GFX::RenderDevice* second = MakeDevice("SecondDevice");
    UlvoEditor::WindowWizard wizard(&Tree(), Core(), wxString());
    UlvoEditor::WindowWizardPages& pages = *wizard.GetPages();
    wizard.ShowPage(pages.m_pModulePage);
    // The list has to follow the configuration's own order. The checks below accept the second
    // device at either index instead of assuming one.
    const std::vector<Ulvo::GFX::RenderDevice*> devices = Configuration().GetRenderDevices();
    std::vector<std::string> entries;
    for (Ulvo::GFX::RenderDevice* device : devices)
        entries.push_back("Ulvo::OpenGL::Device - " + device->GetName());
    EXPECT_EQ(entries, ListTexts(*pages.m_pModulePage->GetDeviceList()));
    // Stops here on any other count, since devices[1] is read right after and in the loop.
    ASSERT_EQ(2u, devices.size());
    EXPECT_NE(devices[0], devices[1]);
    EXPECT_TRUE(devices[0] == second || devices[1] == second);
    // Entry 1 differs from the default, 0 switches back and 1 switches again, so a handler list
    // that was filled once and kept, or appended to, would be noticed.
    for (int entry : {1, 0, 1})
    {
        // The second argument false marks the move as going backward, as the Back button does. The
        // first round is already on this page.
        if (wizard.GetCurrentPage() != pages.m_pModulePage)
            wizard.ShowPage(pages.m_pModulePage, false);
        pages.m_pModulePage->GetDeviceList()->SetSelection(entry);
        wizard.ShowPage(pages.m_pDescPage);
        wizard.ShowPage(pages.m_pHandlerSelectionPage);
        Ulvo::GFX::RenderDevice* chosen = devices[entry];
        EXPECT_EQ(chosen, pages.m_pModulePage->GetSelectedDevice());
        EXPECT_EQ(chosen->GetWindowHandlerFactory()->GetAllCreators(),
                  ListTexts(*pages.m_pHandlerSelectionPage->GetHandlerList()));
        // Refilling the list must leave its first entry selected, so that the user can go on
        // without choosing.
        EXPECT_EQ(0, pages.m_pHandlerSelectionPage->GetHandlerList()->GetSelection());
    }
    // Two handlers are on offer, which is what makes entry 1 a valid choice for ShowAllPages
    // elsewhere.
    EXPECT_EQ(2u, pages.m_pHandlerSelectionPage->GetHandlerList()->GetCount());

    wizard.ShowPage(pages.m_pHandlerPage);
    Ulvo::GFX::RenderWindowHandler* handler = pages.m_pHandlerPage->GetHandler();
    ASSERT_NE(nullptr, handler);
    EXPECT_FALSE(IsEnabled(wxID_BACKWARD));
    // ShowPage goes back although the Back button is disabled, which forces the handler page to be
    // shown twice. The same pointer afterwards proves the first handler was kept.
    wizard.ShowPage(pages.m_pHandlerSelectionPage, false);
    wizard.ShowPage(pages.m_pHandlerPage);
    EXPECT_EQ(handler, pages.m_pHandlerPage->GetHandler()) << "no second handler";
    EXPECT_FALSE(IsEnabled(wxID_BACKWARD));
    wizard.ReleasePages();
    // The wizard made a handler but was never finished, so no window may exist.
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());
}

TEST_F(WindowWizardTest, FinishMakesOneWindowWithTheChosenHandlerAndTheTreeShowsIt)
{
    UlvoTest::ModalDialogRecorder recorder;
    UlvoEditor::WindowWizard wizard(&Tree(), Core(), wxString());
    // Entry 1 is not the default, so a wizard that ignored the selection would be caught by the
    // class comparison below.
    ShowAllPages(wizard, 1);
    // The name and the handler are read while the pages still exist, before Finish and
    // ReleasePages.
    const std::string handlerName = wizard.GetPages()->m_pHandlerSelectionPage->GetSelectedHandlerName();
    Ulvo::GFX::RenderWindowHandler* handler = wizard.GetPages()->m_pHandlerPage->GetHandler();
    ASSERT_NE(nullptr, handler);
    Finish(wizard);
    wizard.ReleasePages();
    // The streamed part is evaluated only when the check fails, that is when there is a first box,
    // so front() is never called on an empty list.
    EXPECT_TRUE(recorder.GetShown().empty()) << recorder.GetShown().front().message;

    const std::vector<Ulvo::GFX::RenderWindow*> windows = Configuration().GetRenderWindows();
    ASSERT_EQ(1u, windows.size());
    Ulvo::GFX::RenderWindow* window = windows.front();
    EXPECT_EQ("MainWindow", window->GetName());
    EXPECT_EQ(handler, window->GetWindowHandler());
    // Makes another handler from the same name just to learn its class name. The pointer check
    // above already proves that the window holds the wizard's own handler.
    EXPECT_EQ(m_pDevice->GetWindowHandlerFactory()->Create(handlerName)->GetNameOfClass(),
              window->GetWindowHandler()->GetNameOfClass());

    const std::string hex = HexDigits(window->GetWindowHandle());
    EXPECT_EQ((std::vector<std::string>{"HWND: 0x" + hex + ": MainWindow"}),
              ChildTexts(Tree(), Tree().GetWindowsItem()));
    EXPECT_TRUE(Tree().FindWindowItem(window).IsOk());
    // Compares against the position the window really has, not the requested 20, 20, because a
    // window manager may place it elsewhere. The description has to agree with the real place.
    const Ulvo::VectorT<int, 2> position = window->GetPosition();
    EXPECT_EQ(position[0], window->GetRenderWindowDesc().Position[0]);
    EXPECT_EQ(position[1], window->GetRenderWindowDesc().Position[1]);
}

// Finish refuses a size below 1 and a handler page that made nothing: the "Exception" box says
// why and no window is made.
TEST_F(WindowWizardTest, ASizeBelowOneOrAMissingHandlerIsRefusedInTheExceptionBox)
{
    // A width of 0 gives one box. Without a selected handler two boxes are expected over the whole
    // run, while the width stays at its valid default of 800.
    const struct
    {
        const char* what;
        int width;
        int handlerEntry;
        size_t boxes;
    } cases[] = {{"size 0", 0, 0, 1}, {"handler page failed", 800, wxNOT_FOUND, 2}};
    for (const auto& c : cases)
    {
        // Made anew for each case so that the count starts at zero, and outside the inner block so
        // that it outlives the wizard and also records boxes raised while that goes away.
        UlvoTest::ModalDialogRecorder recorder;
        {
            UlvoEditor::WindowWizard wizard(&Tree(), Core(), wxString());
            // The page hands out its description as const, so the cast writes the width directly
            // without the page's controls. It is done before the pages are shown, and showing them
            // must not reset it.
            auto& desc = const_cast<Ulvo::GFX::RenderWindowDesc&>(wizard.GetPages()->m_pDescPage->GetDesc());
            desc.Size[0] = c.width;
            ShowAllPages(wizard, c.handlerEntry);
            Finish(wizard);
            wizard.ReleasePages();
        }
        ASSERT_EQ(c.boxes, recorder.GetShown().size()) << c.what;
        for (const auto& box : recorder.GetShown())
        {
            EXPECT_EQ("Exception", box.title) << c.what;
            EXPECT_TRUE(box.isMessageBox) << c.what;
        }
        EXPECT_TRUE(Configuration().GetRenderWindows().empty()) << c.what;
        EXPECT_TRUE(ChildTexts(Tree(), Tree().GetWindowsItem()).empty()) << c.what;
    }
}

// A handler whose context went after its settings were shown cannot initialise: the box says
// so and the window just made is destroyed again, with its item.
TEST_F(WindowWizardTest, AWindowWhoseHandlerCannotInitialiseIsDestroyedAgain)
{
    UlvoTest::ModalDialogRecorder recorder;
    {
        UlvoEditor::WindowWizard wizard(&Tree(), Core(), wxString());
        ShowAllPages(wizard);
        ASSERT_NE(nullptr, wizard.GetPages()->m_pHandlerPage->GetHandler());
        // Proves that the handler was made without complaint, so the single box counted later
        // comes from what happens after the clear.
        ASSERT_TRUE(recorder.GetShown().empty());
        // Removes the context while the wizard's page still holds the handler, so the failure
        // first appears when Finish tries to initialise it.
        Configuration().Clear();
        Finish(wizard);
        wizard.ReleasePages();
    }
    ASSERT_EQ(1u, recorder.GetShown().size());
    EXPECT_EQ("Exception", recorder.GetShown().front().title);
    EXPECT_EQ("Missing Context for WindowHandlerDefault", recorder.GetShown().front().message);
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());
    EXPECT_TRUE(ChildTexts(Tree(), Tree().GetWindowsItem()).empty());
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
}

TEST_F(WindowWizardTest, CreateWindowRunsTheWizardModallyAndCancellingMakesNothing)
{
    Tree();
    std::vector<std::string> devices;
    // The hook runs while the wizard would be modal, the only time its list can be read here. If
    // the dialog is no wizard or is on another page, devices stays empty and the comparison below
    // fails.
    UlvoTest::ModalDialogRecorder recorder([&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<UlvoEditor::WindowWizard*>(dialog);
        if (wizard && wizard->GetCurrentPage() == wizard->GetPages()->m_pModulePage)
            devices = ListTexts(*wizard->GetPages()->m_pModulePage->GetDeviceList());
        return wxID_CANCEL;
    });
    Choose(UlvoEditor::DeviceResourcesCtrl::CreateWindowCommand);
    ASSERT_EQ(1u, recorder.GetShown().size());
    EXPECT_EQ(std::vector<std::string>{"Ulvo::OpenGL::Device - MainDevice"}, devices);
    // Destroying a top-level window in wxWidgets can be deferred to idle time, so pending events
    // are let through before the loop below looks for a wizard left behind.
    EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());
    EXPECT_TRUE(ChildTexts(Tree(), Tree().GetWindowsItem()).empty());
    for (wxWindow* window : wxTopLevelWindows)
        EXPECT_EQ(nullptr, dynamic_cast<UlvoEditor::WindowWizard*>(window));
    EXPECT_TRUE(m_Logger.m_Errors.empty());
}

TEST_F(WindowWizardTest, HideShowAndCloseActOnTheItemWhoseMenuWasOpened)
{
    Tree();
    // The window is made after the tree, so the tree has to add the item by itself while it is
    // already open.
    Ulvo::GFX::RenderWindow* window = MakeWindow(L"Commanded");
    const wxTreeItemId item = Tree().FindWindowItem(window);
    ASSERT_TRUE(item.IsOk());
    EXPECT_EQ((std::vector<std::pair<int, std::string>>{{3, "&Close Window"}, {4, "&Hide Window"}, {5, "&Show Window"}}),
              MenuEntries(Tree().CreateItemMenu(item).get()));
    // Opening the menu must also select the item, because the commands chosen below carry no item
    // of their own.
    OpenItemMenu(item);
    EXPECT_EQ(item, Tree().GetCurrentSelection());

    // A cast across to the window's wxWidgets side, needed to ask for its visibility. RenderWindow
    // itself is not used for that here.
    auto* native = dynamic_cast<wxWindow*>(window);
    ASSERT_NE(nullptr, native);
    const auto mapped = [&] { return native->IsShownOnScreen(); };
    // Mapping happens asynchronously under X, so each change of visibility is waited for and not
    // read once.
    ASSERT_TRUE(UlvoTest::WaitFor(mapped));
    Choose(UlvoEditor::DeviceResourcesCtrl::HideWindowCommand);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return !mapped(); })) << "hidden";
    Choose(UlvoEditor::DeviceResourcesCtrl::ShowWindowCommand);
    EXPECT_TRUE(UlvoTest::WaitFor(mapped)) << "shown";
    // After this the window is gone from the configuration, so neither window nor native is used
    // below.
    Choose(UlvoEditor::DeviceResourcesCtrl::CloseWindowCommand);
    EXPECT_TRUE(Configuration().GetRenderWindows().empty());
    EXPECT_TRUE(ChildTexts(Tree(), Tree().GetWindowsItem()).empty());
    EXPECT_TRUE(m_Logger.m_Errors.empty());
}

TEST_F(WindowWizardTest, ANewTreeShowsTheWindowsThatExist)
{
    // Both windows exist before the test first asks for the tree, so it has to pick them up from
    // the configuration and not from a later notice.
    MakeWindow(L"First");
    MakeWindow(L"Second");
    std::vector<std::string> expected;
    // Uses the editor's own ToHexString, unlike the tests that use HexDigits. X ids fit in 32
    // bits, so the cast loses nothing.
    for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        expected.push_back("HWND: 0x" + UlvoEditor::ToHexString(static_cast<std::int32_t>(window->GetWindowHandle())) +
                           ": " + window->GetName());
    EXPECT_EQ(expected, ChildTexts(Tree(), Tree().GetWindowsItem()));
    // Guards against a comparison that passed merely because both lists were empty.
    ASSERT_EQ(2u, expected.size());
    for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        EXPECT_TRUE(Tree().FindWindowItem(window).IsOk());
}
// A window's native window is made anew when its handler's context first draws into it; a
// window loaded from a configuration file gets its handler after the tree showed it, and its
// item follows the new X window id.
TEST_F(WindowWizardTest, ALoadedWindowsItemShowsItsCurrentXWindowId)
{
    // The tree must be there before the file is loaded, so that its item is made with the earlier
    // window id and then has to change.
    Tree();
    Configuration().LoadFromFile(UlvoTest::SamplePath(L"Configurations/CheckerboardConfiguration.xml"));
    const std::vector<Ulvo::GFX::RenderWindow*> windows = Configuration().GetRenderWindows();
    ASSERT_EQ(1u, windows.size());
    // Reads the handle anew at every call, because the id may change while the test is waiting. A
    // string built once could hold an outdated id.
    const auto current = [&] {
        return std::vector<std::string>{
            "HWND: 0x" + HexDigits(windows.front()->GetWindowHandle()) + ": " + windows.front()->GetName()};
    };
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return ChildTexts(Tree(), Tree().GetWindowsItem()) == current(); }))
        << ChildTexts(Tree(), Tree().GetWindowsItem()).front() << " instead of " << current().front();
}
} // namespace
