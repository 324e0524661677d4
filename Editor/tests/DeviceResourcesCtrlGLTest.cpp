// The "Configuration" pane over a real OpenGL device and context: what the tree shows, its
// menus, the description dialogs, and loading, saving and clearing the configuration.
#include "ConfigurationPaneTestSupport.h"

#include "DiveDedav/File.h"
#include "Editor/InfoDialog.h"
#include "Editor/NameValuePanel.h"
#include "Platform/Utf8.h"
#include "support/TestFiles.h"

#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace
{
::testing::Environment* const g_DeviceResourcesCtrlEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace ConfigurationPaneTest;
using Entry = std::pair<int, std::string>;
using Entries = std::vector<Entry>;

// Adds the helpers for dialogs and files to the pane's fixture. ChooseWithFile runs one menu
// command from start to end: it installs the answer function made by AnswerFilesWith, which notes
// in m_FileDialogs what each file dialog offered, and then checks that record. Tests that expect a
// second dialog, such as an error box, use AnswerFilesWith directly, because ChooseWithFile
// accepts exactly one dialog.
class DeviceResourcesCtrlTest : public ConfigurationPaneFixture
{
protected:
    // The pair of texts (label cell, value cell) of each row of the dialog's list.
    static std::vector<std::pair<std::string, std::string>> ListedRows(wxDialog* dialog)
    {
        std::vector<std::pair<std::string, std::string>> rows;
        const std::vector<UlvoEditor::NameValuePanel*> panels = UlvoTest::Descendants<UlvoEditor::NameValuePanel>(dialog);
        // A dialog without exactly one such panel gives an empty list, not a failure here. A
        // caller that compares the result must therefore make sure that it expects at least one
        // row.
        if (panels.size() != 1)
            return rows;
        const std::vector<wxStaticText*> texts = UlvoTest::Descendants<wxStaticText>(panels.front());
        // The texts are taken in twos, label first, so this relies on Descendants returning the
        // cells in that order. The bound i + 1 < size drops a last text without a partner: of five
        // texts, rows 0/1 and 2/3 are taken and the loop ends at i = 4.
        for (size_t i = 0; i + 1 < texts.size(); i += 2)
            rows.emplace_back(texts[i]->GetLabel().utf8_string(), texts[i + 1]->GetLabel().utf8_string());
        return rows;
    }

    // Answers every file dialog with the path (the toolkit takes it once it has read the
    // folder) and records the dialogs' messages; other dialogs get OK.
    std::function<int(wxDialog*)> AnswerFilesWith(const std::wstring& path)
    {
        // The path is captured by value because the returned function runs after this call has
        // ended, when the caller's string might be gone. The fixture is captured by pointer, so
        // the function must not be used beyond the test.
        return [this, path](wxDialog* dialog) {
            if (auto* files = dynamic_cast<wxFileDialog*>(dialog))
            {
                // The record is made before SetPath, so fileName holds the name the dialog
                // proposed and not the answer given to it.
                m_FileDialogs.push_back({files->GetMessage().utf8_string(), files->GetFilename().utf8_string(),
                                         files->GetWildcard().utf8_string(), files->GetWindowStyle()});
                files->SetPath(wxString(path));
                // Returning OK before the dialog reports the new path would let the menu handler
                // read another one. A path that is not taken within the wait fails the test here,
                // with the path the dialog had instead.
                EXPECT_TRUE(UlvoTest::WaitFor([&] { return files->GetPath() == wxString(path); }))
                    << files->GetPath().utf8_string();
            }
            // A message box that follows the file dialog gets OK too, so a test of a failing load
            // or save runs on to its checks.
            return wxID_OK;
        };
    }

    // What a file dialog offered when it opened. The same type carries a test's expectation into
    // ChooseWithFile.
    struct FileDialogShown
    {
        std::string message;
        std::string fileName;
        std::string wildcard;
        long style;
    };
    // Grows by one entry for each file dialog answered and is not emptied by the answer function;
    // whoever reads entry 0 clears the list before choosing the command.
    std::vector<FileDialogShown> m_FileDialogs;

    // Chooses the command, answers its file dialog with the path and checks what the dialog
    // offered; no other dialog follows.
    void ChooseWithFile(int command, const std::wstring& path, const FileDialogShown& expected)
    {
        m_FileDialogs.clear();
        UlvoTest::ModalDialogRecorder recorder(AnswerFilesWith(path));
        Choose(command);
        // The recorder counts dialogs of every kind and m_FileDialogs the file dialogs alone, so
        // an unexpected message box shows as 2 against 1. The second check is an ASSERT because
        // entry 0 is read next; it leaves this helper but not the calling test.
        EXPECT_EQ(1u, recorder.GetShown().size());
        ASSERT_EQ(1u, m_FileDialogs.size());
        EXPECT_EQ(expected.message, m_FileDialogs[0].message);
        EXPECT_EQ(expected.fileName, m_FileDialogs[0].fileName);
        // Loading and saving offer the same filter, so it is compared with this text and callers
        // leave the expected wildcard empty.
        EXPECT_EQ("XML Files (*.xml)|*.xml|All files (*.*)|*.*", m_FileDialogs[0].wildcard);
        // Masking with the expected bits makes this a test for "at least these flags". The load
        // dialog thus passes both with wxFD_OPEN | wxFD_PREVIEW and, in another test, with
        // wxFD_OPEN alone.
        EXPECT_EQ(expected.style, m_FileDialogs[0].style & expected.style);
        EXPECT_FALSE(m_FileDialogs[0].style & wxFD_CHANGE_DIR) << "no dialog changes the current folder";
    }

    // The three category items themselves must outlive a clear, since their children are looked up
    // through them; what has to be gone is the rows below them.
    void ExpectEmptyCategories()
    {
        EXPECT_TRUE(ChildTexts(Tree(), Tree().GetDevicesItem()).empty());
        EXPECT_TRUE(ChildTexts(Tree(), Tree().GetContextsItem()).empty());
        EXPECT_TRUE(ChildTexts(Tree(), Tree().GetWindowsItem()).empty());
    }
};

// Covers both ways a row gets into the tree: the first device and context exist before the test
// asks for the tree, while "Second" is made afterwards and has to arrive by notification.
TEST_F(DeviceResourcesCtrlTest, ANewTreeShowsWhatTheConfigurationHoldsAndFollowsIt)
{
    MakeDevice("MainDevice");
    Ulvo::GFX::BaseContext* context = MakeContext("MainContext");

    UlvoEditor::DeviceResourcesCtrl& tree = Tree();
    EXPECT_EQ("treeCtrl", tree.GetName().utf8_string());
    EXPECT_TRUE(tree.HasFlag(wxTR_HIDE_ROOT));
    EXPECT_EQ("Root", tree.GetItemText(tree.GetRootItem()).utf8_string());
    EXPECT_EQ((std::vector<std::string>{"Render Devices", "Contexts", "Render Windows"}),
              ChildTexts(tree, tree.GetRootItem()));
    EXPECT_EQ(std::vector<std::string>{"Ulvo::OpenGL::Device - MainDevice"}, ChildTexts(tree, tree.GetDevicesItem()));
    EXPECT_EQ(std::vector<std::string>{"Ulvo::OpenGL::Context - MainContext"},
              ChildTexts(tree, tree.GetContextsItem()));
    EXPECT_TRUE(ChildTexts(tree, tree.GetWindowsItem()).empty());

    const wxTreeItemId contextItem = tree.FindContextItem(context);
    // These checks fix what "under" means: it reaches through several levels (root, category,
    // context), it is false between sibling categories, and an item is not under itself.
    EXPECT_TRUE(tree.IsItemUnder(tree.GetContextsItem(), contextItem));
    EXPECT_TRUE(tree.IsItemUnder(tree.GetRootItem(), contextItem));
    EXPECT_FALSE(tree.IsItemUnder(tree.GetDevicesItem(), contextItem));
    EXPECT_FALSE(tree.IsItemUnder(tree.GetContextsItem(), tree.GetDevicesItem()));
    EXPECT_FALSE(tree.IsItemUnder(tree.GetRootItem(), tree.GetRootItem()));

    // Later additions and removals arrive through the notifications.
    Ulvo::GFX::RenderDevice* second = MakeDevice("Second");
    EXPECT_EQ((std::vector<std::string>{"Ulvo::OpenGL::Device - MainDevice", "Ulvo::OpenGL::Device - Second"}),
              ChildTexts(tree, tree.GetDevicesItem()));
    EXPECT_TRUE(tree.FindDeviceItem(second).IsOk());
    tree.ExpandAll();
    tree.Update();

    Configuration().Clear();
    ExpectEmptyCategories();
    // A lookup for a removed object throws; it does not return an item whose IsOk() is false. Code
    // that cannot be sure of an object's row has to be ready for the exception.
    EXPECT_THROW(tree.FindContextItem(context), std::runtime_error);
    EXPECT_THROW(tree.FindDeviceItem(second), std::runtime_error);
}

// A removal notification for a context without an item (as for a device) changes nothing and
// throws nothing into the configuration's notification of the other observers.
TEST_F(DeviceResourcesCtrlTest, RemovalsOfObjectsWithoutAnItemAreIgnored)
{
    UlvoEditor::DeviceResourcesCtrl& tree = Tree();
    Ulvo::GFX::BaseContext* context = MakeContext("MainContext");
    Ulvo::GFX::RenderDevice* device = MakeDevice("MainDevice");
    // Deleting the rows by hand puts the tree out of step with the configuration, which still
    // holds both objects. The removals below then find no row, first when called directly and then
    // through Clear().
    tree.Delete(tree.FindContextItem(context));
    tree.Delete(tree.FindDeviceItem(device));

    EXPECT_NO_THROW(tree.OnContextRemoved(context));
    EXPECT_NO_THROW(tree.OnRenderDeviceRemoved(device));
    // Stands for any other observer. It registers after the tree, and its count of 1 for the
    // single context shows that the round of notifications went on past the tree.
    struct Follower : Ulvo::GFX::ConfigurationObserver
    {
        int removedContexts = 0;
        void OnContextRemoved(Ulvo::GFX::BaseContext*) override { ++removedContexts; }
    } follower;
    Configuration().RegisterObserver(&follower);
    EXPECT_NO_THROW(Configuration().Clear());
    EXPECT_EQ(1, follower.removedContexts);
    // The follower is a local object, so it has to be taken off the list before the test ends; the
    // configuration would otherwise keep a pointer to a dead object.
    Configuration().UnregisterObserver(&follower);
}

// Pins the menus by the command numbers as well as the labels. The numbers are written out here,
// so renumbering the commands fails this test even when every menu still looks the same.
TEST_F(DeviceResourcesCtrlTest, MenusOfTheCategoriesItemsAndEmptySpace)
{
    MakeDevice("MainDevice");
    MakeContext("MainContext");
    UlvoEditor::DeviceResourcesCtrl& tree = Tree();

    const struct
    {
        const char* what;
        wxTreeItemId item;
        Entries expected;
    } cases[] = {
        {"Render Devices", tree.GetDevicesItem(), {{1, "Create &Device"}}},
        {"Contexts", tree.GetContextsItem(), {{2, "Create &Context"}}},
        {"Render Windows", tree.GetWindowsItem(), {{0, "Create &Window"}}},
        {"a device", ChildWithText(tree, tree.GetDevicesItem(), "Ulvo::OpenGL::Device - MainDevice"), {}},
        {"a context", ChildWithText(tree, tree.GetContextsItem(), "Ulvo::OpenGL::Context - MainContext"), {}},
        {"the root", tree.GetRootItem(), {}},
        {"no item", wxTreeItemId(), {}},
    };
    for (const auto& c : cases)
    {
        std::unique_ptr<wxMenu> menu = tree.CreateItemMenu(c.item);
        // An item without commands yields a null pointer and not an empty menu, so callers have to
        // test the pointer before showing it. MenuEntries is given that null as well and must
        // return an empty list for it.
        EXPECT_EQ(c.expected.empty(), menu == nullptr) << c.what;
        EXPECT_EQ(c.expected, MenuEntries(menu.get())) << c.what;
        if (menu)
        {
            for (const wxMenuItem* item : menu->GetMenuItems())
                EXPECT_TRUE(item->GetHelp().empty()) << c.what;
        }
    }

    // Made without a tree, since the function is static. The separator is listed as {-1, "-"}, so
    // its place between saving and clearing is checked along with the commands.
    const std::unique_ptr<wxMenu> configuration = UlvoEditor::DeviceResourcesCtrl::CreateConfigurationMenu();
    EXPECT_EQ((Entries{{6, "Load Configuration"}, {7, "Save Configuration"}, {-1, "-"}, {8, "Clear Configuration"}}),
              MenuEntries(configuration.get()));
}

// Activates the rows twice over: first by events handed to the tree, which needs no pointer and
// covers the categories too, then by one real double click that also shows where the dialog opens.
TEST_F(DeviceResourcesCtrlTest, DoubleClickingAContextOrDeviceListsItsDescription)
{
    Ulvo::GFX::RenderDevice* device = MakeDevice("MainDevice");
    Ulvo::GFX::BaseContext* context = MakeContext("MainContext");
    UlvoEditor::DeviceResourcesCtrl& tree = Tree();

    const struct
    {
        wxTreeItemId item;
        std::string title; // empty: no dialog
        std::vector<std::pair<std::wstring, std::wstring>> rows;
    } cases[] = {
        {tree.FindContextItem(context), "Context Description", context->GetDescription()},
        {tree.FindDeviceItem(device), "Device Description", device->GetDescription()},
        {tree.GetContextsItem(), "", {}},
        {tree.GetDevicesItem(), "", {}},
    };
    for (const auto& c : cases)
    {
        std::vector<std::pair<std::string, std::string>> listed;
        std::vector<std::string> dialogClasses;
        // The rows and the class are read while the dialog is open, inside the answer function.
        // Both lists are declared before the recorder because the function writes to them by
        // reference.
        UlvoTest::ModalDialogRecorder recorder([&](wxDialog* dialog) {
            listed = ListedRows(dialog);
            if (dynamic_cast<UlvoEditor::InfoDialog*>(dialog))
                dialogClasses.push_back("InfoDialog");
            return wxID_OK;
        });
        // The event is handled before ProcessWindowEvent returns, so the checks follow without a
        // wait.
        wxTreeEvent activated(wxEVT_TREE_ITEM_ACTIVATED, &tree, c.item);
        tree.ProcessWindowEvent(activated);

        if (c.title.empty())
        {
            EXPECT_TRUE(recorder.GetShown().empty());
            continue;
        }
        ASSERT_EQ(1u, recorder.GetShown().size()) << c.title;
        EXPECT_EQ(c.title, recorder.GetShown().front().title);
        EXPECT_EQ(std::vector<std::string>{"InfoDialog"}, dialogClasses);
        // Without this check a description with no rows would match the empty list that ListedRows
        // returns for a dialog without its panel, and the comparison below would pass on nothing.
        ASSERT_FALSE(c.rows.empty()) << c.title;
        std::vector<std::pair<std::string, std::string>> expected;
        // The label cell shows the description's name with a colon added: a pair ("Name", "x") is
        // expected as "Name:" and "x".
        for (const auto& row : c.rows)
            expected.emplace_back(wxString(row.first).utf8_string() + ":", wxString(row.second).utf8_string());
        EXPECT_EQ(expected, listed) << c.title;
    }

    // A real double click on the context's item opens the same dialog, centred on the screen.
    tree.Expand(tree.GetContextsItem());
    wxRect bounds;
    // The rectangle exists just for a visible item, which is why the category is expanded first.
    // The last argument limits it to the item's text, so its centre lies on the label.
    ASSERT_TRUE(tree.GetBoundingRect(tree.FindContextItem(context), bounds, true));
    wxPoint dialogCentre, screenCentre;
    UlvoTest::ModalDialogRecorder recorder([&](wxDialog* dialog) {
        const wxRect rect = dialog->GetScreenRect();
        dialogCentre = rect.GetPosition() + rect.GetSize() / 2;
        const wxRect screen = wxDisplay(dialog).GetGeometry();
        screenCentre = screen.GetPosition() + screen.GetSize() / 2;
        return wxID_OK;
    });
    wxUIActionSimulator simulator;
    // The rectangle is in the tree's client coordinates, while the simulator moves the pointer in
    // screen coordinates.
    const wxPoint centre = tree.ClientToScreen(bounds.GetPosition() + wxPoint(bounds.width / 2, bounds.height / 2));
    simulator.MouseMove(centre);
    simulator.MouseDblClick();
    // The simulated click comes back as events of the window system, so the dialog opens some time
    // after MouseDblClick returns.
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return !recorder.GetShown().empty(); }));
    EXPECT_EQ("Context Description", recorder.GetShown().front().title);
    // Halving whole pixels can cost one. A dialog 301 wide centred on a screen 1920 wide starts at
    // 809 or 810, which gives a centre of 959 or 960 against the screen's 960.
    EXPECT_LE(std::abs(dialogCentre.x - screenCentre.x), 1) << dialogCentre.x << " " << screenCentre.x;
    EXPECT_LE(std::abs(dialogCentre.y - screenCentre.y), 1) << dialogCentre.y << " " << screenCentre.y;
    EXPECT_TRUE(m_Logger.m_Errors.empty());
}

// Each step builds on the one before: the saved file is the one loaded after the clear, and the
// single context that the load brings back is what the cancelled dialogs must leave alone.
TEST_F(DeviceResourcesCtrlTest, SaveClearAndLoadRoundTripThroughTheMenus)
{
    MakeDevice("MainDevice");
    MakeContext("MainContext");
    UlvoEditor::DeviceResourcesCtrl& tree = Tree();
    UlvoTest::TestFiles files("ulvo-configuration-pane");
    const std::wstring path = files.Path("Saved.xml");

    ChooseWithFile(UlvoEditor::DeviceResourcesCtrl::SaveConfigurationCommand, path,
                   {"Save configuration", "MyConfiguration.xml", "", wxFD_SAVE | wxFD_OVERWRITE_PROMPT});
    // A failed check inside ChooseWithFile does not end this test, so the file is checked here
    // before the configuration it was saved from is cleared.
    ASSERT_TRUE(Ulvo::IsRegularFile(path));

    // A second tree that is gone leaves an empty slot; clearing erases it.
    {
        auto* other = new UlvoEditor::DeviceResourcesCtrl(m_pFrame, Core(), &m_Logger);
        other->Destroy();
    }
    // Makes sure that there is an empty slot at all; the count of 0 after the clear would prove
    // nothing otherwise.
    ASSERT_TRUE(std::count(Configuration().GetObservers().begin(), Configuration().GetObservers().end(), nullptr) > 0);
    Choose(UlvoEditor::DeviceResourcesCtrl::ClearConfigurationCommand);
    ExpectEmptyCategories();
    EXPECT_TRUE(Configuration().GetContexts().empty());
    EXPECT_TRUE(Configuration().GetRenderDevices().empty());
    EXPECT_EQ(0, std::count(Configuration().GetObservers().begin(), Configuration().GetObservers().end(), nullptr));
    // Clearing drops the empty slots but keeps the live observers, and the load below needs that
    // to fill this tree again.
    EXPECT_TRUE(Configuration().IsObserverRegistered(&tree));

    ChooseWithFile(UlvoEditor::DeviceResourcesCtrl::LoadConfigurationCommand, path,
                   {"Load Configuration", "", "", wxFD_OPEN | wxFD_PREVIEW});
    EXPECT_EQ(std::vector<std::string>{"Ulvo::OpenGL::Device - MainDevice"}, ChildTexts(tree, tree.GetDevicesItem()));
    EXPECT_EQ(std::vector<std::string>{"Ulvo::OpenGL::Context - MainContext"},
              ChildTexts(tree, tree.GetContextsItem()));
    EXPECT_TRUE(m_Logger.m_Errors.empty());

    // Cancelled dialogs do nothing.
    UlvoTest::ModalDialogRecorder cancel([](wxDialog*) { return wxID_CANCEL; });
    Choose(UlvoEditor::DeviceResourcesCtrl::LoadConfigurationCommand);
    Choose(UlvoEditor::DeviceResourcesCtrl::SaveConfigurationCommand);
    // One dialog for each command: a cancelled choice is followed by no message box.
    EXPECT_EQ(2u, cancel.GetShown().size());
    EXPECT_EQ(1u, Configuration().GetContexts().size());
    EXPECT_TRUE(m_Logger.m_Errors.empty());
}

// A file that does not parse, whose configuration lacks what the load needs or cannot be made (a
// context of OpenGL 99, one missing an option), or that holds no configuration: one row and one box
// that name the file and what is wrong, and the configuration as it was.
TEST_F(DeviceResourcesCtrlTest, AFileThatIsNoConfigurationIsLoggedShownAndChangesNothing)
{
    const std::string context = "<BaseContext>\n<ID value=\"0\" />\n<ClassName value=\"Ulvo::OpenGL::Context\" />\n"
                                "<ResourceName value=\"C\" />\n<ModuleName value=\"GLRenderDevice\" />\n"
                                "<ContextOptions>\n<MajorVersion value=\"-1\" />\n<MinoVersion value=\"-1\" />\n"
                                "<IsDoubleBuffered value=\"1\" />\n<FrameBufferBits value=\"32\" />\n"
                                "<DepthBufferBits value=\"24\" />\n<StencilBufferBits value=\"8\" />\n"
                                "<IsHardwareAccelerated value=\"1\" />\n<IsStereo value=\"0\" />\n"
                                "<ContextAttributes />\n</ContextOptions>\n</BaseContext>\n";
    const std::string device = "<RenderDevice>\n<ID value=\"0\" />\n<ModuleName value=\"GLRenderDevice\" />\n"
                               "<ResourceName value=\"D\" />\n<Settings><InternalMap /></Settings>\n</RenderDevice>\n";
    const auto configuration = [](const std::string& body) {
        return "<root>\n<Configuration>\n" + body + "</Configuration>\n</root>";
    };
    // Changes the first occurrence in a copy of the text. The searched text must be there exactly
    // as written above, line breaks included: a miss gives npos, and replace then throws
    // std::out_of_range.
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    const struct
    {
        const char* name;
        std::string text;
        std::string reason; // after the file's name; "" where the parser or the driver words it
    } cases[] = {
        {"Broken.xml", "<root><Configuration>", ""},
        {"DeviceWithoutID.xml",
         "<root>\n<Configuration>\n<RenderDevice>\n<ModuleName value=\"GLRenderDevice\" />\n</RenderDevice>\n"
         "</Configuration>\n</root>",
         "Line 3: expected an element <ID> inside <RenderDevice>; there is none."},
        {"WindowOfNoDevice.xml",
         "<root>\n<Configuration>\n<RenderWindow>\n<ID value=\"0\" />\n<RenderWindowDescription>\n"
         "<AllowEmbedding value=\"0\" /><Size><x value=\"64\" /><y value=\"64\" /></Size><Position><x value=\"0\" />"
         "<y value=\"0\" /></Position><Name value=\"W\" /><IsFullScreen value=\"0\" /><Bpp value=\"32\" />\n"
         "</RenderWindowDescription>\n<DeviceID value=\"3\" />\n<WindowHandler value=\"X\" />\n"
         "<WindowHandlerSettings />\n</RenderWindow>\n</Configuration>\n</root>",
         "Line 8: <DeviceID>: names no render device of the file."},
        {"NoConfiguration.xml", "<root>\n<DiveDedav />\n</root>",
         "Line 1: expected an element <Configuration> inside <root>; there is none."},
        {"OpenGL99.xml",
         configuration(device + context + replaced(replaced(context, "\"C\"", "\"C99\""), "<MajorVersion value=\"-1\"", "<MajorVersion value=\"99\"")),
         ""},
        {"OptionMissing.xml", configuration(device + replaced(context, "<DepthBufferBits value=\"24\" />\n", "")), ""},
    };
    MakeDevice("MainDevice");
    MakeContext("MainContext");
    UlvoEditor::DeviceResourcesCtrl& tree = Tree();
    // Rows and counts alone would also match a device that was removed and made again under its
    // name. Comparing the pointer shows that the very same object stayed.
    Ulvo::GFX::RenderDevice* const kept = Configuration().GetRenderDevices().front();
    UlvoTest::TestFiles files("ulvo-configuration-pane");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The logger serves all cases of the loop, so it is emptied for each one to make the count
        // of 1 apply to this file.
        m_Logger.m_Errors.clear();
        const std::wstring path = files.Write(c.name, c.text);
        m_FileDialogs.clear();
        UlvoTest::ModalDialogRecorder recorder(AnswerFilesWith(path));
        Choose(UlvoEditor::DeviceResourcesCtrl::LoadConfigurationCommand);
        ASSERT_EQ(1u, m_Logger.m_Errors.size());
        const std::string& row = m_Logger.m_Errors.front();
        const std::string prefix =
            "Failed to load Configuration because \"" + Ulvo::Platform::PathFromWide(path).string() + "\": ";
        const std::string suffix = " The configuration is unchanged.";
        EXPECT_EQ(prefix, row.substr(0, prefix.size()));
        // Where the wording comes from elsewhere, the row must merely be longer than prefix and
        // suffix together, which means that some reason stands between them.
        if (c.reason.empty())
            EXPECT_GT(row.size(), prefix.size() + suffix.size());
        else
            EXPECT_EQ(prefix + c.reason + suffix, row);
        // The file dialog, then one box with the row's text.
        ASSERT_EQ(2u, recorder.GetShown().size());
        EXPECT_EQ("Load Configuration", recorder.GetShown().back().title);
        EXPECT_EQ(row, recorder.GetShown().back().message);
        EXPECT_EQ(std::vector<std::string>{"Ulvo::OpenGL::Device - MainDevice"},
                  ChildTexts(tree, tree.GetDevicesItem()));
        EXPECT_EQ(std::vector<std::string>{"Ulvo::OpenGL::Context - MainContext"},
                  ChildTexts(tree, tree.GetContextsItem()));
        ASSERT_EQ(1u, Configuration().GetRenderDevices().size());
        EXPECT_EQ(kept, Configuration().GetRenderDevices().front());
        EXPECT_EQ(1u, Configuration().GetContexts().size());
    }
}

// "Load Configuration" and "Clear Configuration" run their work through the action runner the main
// frame sets (the graph pane makes each one step, which undo takes back) and ask nothing first.
TEST_F(DeviceResourcesCtrlTest, LoadAndClearConfigurationRunAsActionsAndAskNothing)
{
    MakeDevice("MainDevice");
    int actions = 0;
    size_t devicesDuringAction = 0;
    // The runner has to call the work itself. Counting the devices right after work() returns
    // shows that the change is complete inside the action: 1 after the load, 0 after the clear.
    Tree().SetConfigurationAction([&](const std::function<void()>& work) {
        ++actions;
        work();
        devicesDuringAction = Configuration().GetRenderDevices().size();
    });
    UlvoTest::TestFiles files("ulvo-configuration-pane");
    const std::wstring path = files.Path("Saved.xml");
    // Saved directly and not through the menu, so the load is the first command that can reach the
    // runner.
    Configuration().SaveToFile(path);
    Ulvo::GFX::RenderDevice* const before = Configuration().GetRenderDevices().front();

    ChooseWithFile(UlvoEditor::DeviceResourcesCtrl::LoadConfigurationCommand, path, {"Load Configuration", "", "", wxFD_OPEN});
    EXPECT_EQ(1, actions);
    ASSERT_EQ(1u, Configuration().GetRenderDevices().size());
    // Loading replaces the device by a new object even when the file describes the same one, so
    // pointers taken before a load must not be used after it.
    EXPECT_NE(before, Configuration().GetRenderDevices().front());
    EXPECT_EQ(1u, devicesDuringAction);
    {
        UlvoTest::ModalDialogRecorder none;
        Choose(UlvoEditor::DeviceResourcesCtrl::ClearConfigurationCommand);
        EXPECT_TRUE(none.GetShown().empty());
    }
    EXPECT_EQ(2, actions);
    EXPECT_EQ(0u, devicesDuringAction);
    EXPECT_TRUE(Configuration().GetRenderDevices().empty());
    EXPECT_TRUE(m_Logger.m_Errors.empty());
}

// The writer's error leaves no menu handler: it is logged and shown where the user saved.
TEST_F(DeviceResourcesCtrlTest, ASaveThatCannotBeWrittenIsLoggedAndShown)
{
    MakeDevice("MainDevice");
    Tree();
    // Not even the superuser writes into /proc, so the directory is read-only for every test runner.
    const std::wstring path = L"/proc/MyConfiguration.xml";

    UlvoTest::ModalDialogRecorder recorder(AnswerFilesWith(path));
    Choose(UlvoEditor::DeviceResourcesCtrl::SaveConfigurationCommand);
    // The file dialog comes first and the error box second, so the box is entry 1 below.
    ASSERT_EQ(2u, recorder.GetShown().size());
    EXPECT_EQ("Error", recorder.GetShown()[1].title);
    ASSERT_EQ(1u, m_Logger.m_Errors.size());
    // The path and the system's reason: /proc takes no new files.
    EXPECT_EQ("/proc/MyConfiguration.xml: No such file or directory", m_Logger.m_Errors.front());
    EXPECT_EQ(m_Logger.m_Errors.front(), recorder.GetShown()[1].message);
    EXPECT_EQ(1u, Configuration().GetRenderDevices().size());
}

// Checks the registration before and after the tree is closed; the first check gives the second
// its meaning.
TEST_F(DeviceResourcesCtrlTest, ADestroyedTreeLeavesTheObserverList)
{
    UlvoEditor::DeviceResourcesCtrl& tree = Tree();
    ASSERT_TRUE(Configuration().IsObserverRegistered(&tree));
    // After CloseTree the reference no longer names a live object. The address is kept just to
    // search the observer list and is not dereferenced.
    const UlvoEditor::DeviceResourcesCtrl* gone = &tree;
    CloseTree();
    EXPECT_FALSE(Configuration().IsObserverRegistered(gone));
    MakeDevice("AfterTheTree"); // notifies no destroyed tree
    EXPECT_EQ(1u, Configuration().GetRenderDevices().size());
}
} // namespace
