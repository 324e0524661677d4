// The device and context wizards over the real OpenGL render device: pages shown one by one as
// the toolkit shows them, Finish sent as the toolkit sends it, boxes answered by the modal hook.
#include "ConfigurationPaneTestSupport.h"

#include "EditorKit/Instrumentation/InstrumenterWxPanel.h"
#include "EditorKit/Instrumentation/Instrument_Dictionary.h"
#include "Engine/InitializeCore.h"
#include "support/TestFiles.h"

#include <GL/gl.h>
#include <wx/listbox.h>

#include <fstream>
#include <iterator>

namespace
{
::testing::Environment* const g_WizardsEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace ConfigurationPaneTest;

// Binary mode keeps the bytes as they were written. A file that cannot be opened gives an empty
// string, which the caller notices when its search finds nothing.
std::string ReadFile(const std::wstring& path)
{
    std::ifstream file(Ulvo::Platform::PathFromWide(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A core over an engine tree that holds no render-device library.
class CoreWithoutModules
{
public:
    // The files are set up before the core is initialised, since both of its directories point at
    // their root.
    CoreWithoutModules() : m_Files("ulvo-empty-engine")
    {
        // Writing this one file also makes the plug-in directory exist, so the core finds a
        // directory without libraries and not a missing path.
        m_Files.Write("bin/Win32/Plugins/README", "no plug-ins, no render device\n");
        Ulvo::CoreDesc description;
        description.m_sEngineRootDirectory = Ulvo::Platform::WideFromPath(m_Files.Root());
        description.m_sWorkingDirectory = Ulvo::Platform::WideFromPath(m_Files.Root());
        Ulvo::InitializeCore(m_Core, description);
    }
    // The singletons bound to this core are released while it is still alive; the members are
    // destroyed only after this body.
    ~CoreWithoutModules() { Ulvo::DependentSingletonBase::ReleaseInstances(m_Core); }

    // Declared before m_Core so that it is destroyed after it: the directory outlives the core
    // that was started on it.
    UlvoTest::TestFiles m_Files;
    Ulvo::Core m_Core;
};

// A device wizard laid out as running it lays it out, so that it can be shown without a modal loop.
class ShownDeviceWizard : public UlvoEditor::DeviceWizard
{
public:
    using UlvoEditor::DeviceWizard::DeviceWizard;
    using UlvoEditor::DeviceWizard::DoWizardLayout;
};

// The helpers open no recorder themselves, so a caller that expects a box sets one up first.
// Unlike the window tests, these start without a device or context.
class WizardsTest : public ConfigurationPaneFixture
{
protected:
    // Runs the device wizard as a user does: module page, builder page, then Finish.
    void RunDeviceWizardPages(Ulvo::Core& core, const std::string* name = nullptr)
    {
        // The tree is asked for with the same core, so the wizard and its parent work on one
        // configuration.
        UlvoEditor::DeviceWizard wizard(&Tree(&core), core, wxString());
        UlvoEditor::DeviceWizardPages& pages = *wizard.GetPages();
        wizard.ShowPage(pages.m_pModulePage);
        // Null keeps the name the page proposes, while a pointer to an empty string really enters
        // an empty name. The refusal test depends on that difference.
        if (name)
            EnterName(pages.m_pModulePage, *name);
        wizard.ShowPage(pages.m_pBuilderPage);
        Finish(wizard);
        wizard.ReleasePages();
    }

    // Runs the context wizard: module page, shared-context page (choosing the entry), options
    // page, Finish; returns the context the wizard added (null when none).
    Ulvo::GFX::BaseContext* RunContextWizardPages(int sharedEntry = 0, const std::string* name = nullptr)
    {
        // Remembered so that success can be told from refusal at the end, as finding the name
        // alone would not show it.
        const size_t before = Configuration().GetContexts().size();
        UlvoEditor::ContextWizard wizard(&Tree(), Core(), wxString());
        UlvoEditor::ContextWizardPages& pages = *wizard.GetPages();
        wizard.ShowPage(pages.m_pModulePage);
        if (name)
            EnterName(pages.m_pModulePage, *name);
        wizard.ShowPage(pages.m_pSharedPage);
        // Entry 0 is "(None)", so existing contexts start at 1. It is set after the page is shown,
        // which fills the list and selects entry 0.
        pages.m_pSharedPage->GetContextList()->SetSelection(sharedEntry);
        wizard.ShowPage(pages.m_pOptionsPage);
        // Read before ReleasePages, while the page can still be asked.
        const std::string made = pages.m_pModulePage->GetContextName();
        Finish(wizard);
        wizard.ReleasePages();
        // Suppose the name "MainContext" is refused because it is taken: the count stays at 1, 1 >
        // 1 is false and null is returned, although FindContext would have found the older context
        // of that name.
        return Configuration().GetContexts().size() > before ? Configuration().FindContext(made) : nullptr;
    }
};

TEST_F(WizardsTest, DefaultNamesFollowTheNumberOfDevicesAndContexts)
{
    // Devices and contexts are counted separately. With two devices and one context the proposals
    // are "Device_2" and "Context_1", so mixing up the counts would show.
    const struct
    {
        int devices;
        int contexts;
        const char* device;
        const char* context;
    } cases[] = {
        {0, 0, "MainDevice", "MainContext"},
        {2, 1, "Device_2", "Context_1"},
    };
    for (const auto& c : cases)
    {
        for (int i = 0; i < c.devices; ++i)
            MakeDevice("Existing" + std::to_string(i));
        for (int i = 0; i < c.contexts; ++i)
            MakeContext("Existing" + std::to_string(i));

        // No tree is passed as parent, so the proposed name has to come from the core's
        // configuration.
        UlvoEditor::DeviceWizard devices(nullptr, Core(), wxString());
        EXPECT_EQ(c.device, devices.GetPages()->m_pModulePage->GetDeviceName());
        ASSERT_NE(nullptr, NameField(devices.GetPages()->m_pModulePage));
        EXPECT_EQ(c.device, NameField(devices.GetPages()->m_pModulePage)->GetValue().utf8_string());

        UlvoEditor::ContextWizard contexts(nullptr, Core(), wxString());
        EXPECT_EQ(c.context, contexts.GetPages()->m_pModulePage->GetContextName());
        ASSERT_NE(nullptr, NameField(contexts.GetPages()->m_pModulePage));
        EXPECT_EQ(c.context, NameField(contexts.GetPages()->m_pModulePage)->GetValue().utf8_string());
        // Empties the configuration so that the next case counts just what it makes itself.
        Configuration().Clear();
    }
}

// Both module pages list exactly the known modules; showing one selects the first entry and
// enables the forward button, and a selection in the list enables it again.
TEST_F(WizardsTest, ModulePagesListTheModulesAndSelectTheFirstWhenShown)
{
    std::vector<std::string> modules = Ulvo::GFX::GetRenderDeviceModules();
    // Entry 0 and modules.front() are used below, so an empty list ends the test here.
    ASSERT_FALSE(modules.empty());

    UlvoEditor::DeviceWizard devices(nullptr, Core(), wxString());
    UlvoEditor::ContextWizard contexts(nullptr, Core(), wxString());
    const struct
    {
        wxWizard* wizard;
        wxWizardPage* page;
        wxListBox* list;
    } cases[] = {
        {&devices, devices.GetPages()->m_pModulePage, devices.GetPages()->m_pModulePage->GetModuleList()},
        {&contexts, contexts.GetPages()->m_pModulePage, contexts.GetPages()->m_pModulePage->GetModuleList()},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(modules, ListTexts(*c.list));
        EXPECT_EQ("listBox", c.list->GetName().utf8_string());
        // Nothing is selected until the page is shown, which proves that the selection checked
        // next comes from showing it.
        EXPECT_EQ(wxNOT_FOUND, c.list->GetSelection());
        c.wizard->ShowPage(c.page);
        EXPECT_EQ(0, c.list->GetSelection());
        EXPECT_TRUE(IsEnabled(wxID_FORWARD));

        // Disabled by hand, since showing the page has already enabled it; otherwise the check
        // after the event would pass without any handler.
        wxWindow::FindWindowById(wxID_FORWARD)->Enable(false);
        // SetSelection sends no event in wxWidgets, so the one a user's click would cause is built
        // and sent here.
        wxCommandEvent selected(wxEVT_LISTBOX, c.list->GetId());
        selected.SetEventObject(c.list);
        selected.SetInt(0);
        c.list->ProcessWindowEvent(selected);
        EXPECT_TRUE(IsEnabled(wxID_FORWARD));
    }
    EXPECT_EQ(modules.front(), devices.GetPages()->m_pModulePage->GetSelectedModule());
    devices.GetPages()->m_pModulePage->GetModuleList()->SetSelection(wxNOT_FOUND);
    // Without a selection the page throws instead of returning an empty module name, so callers
    // must have an entry selected.
    EXPECT_THROW(devices.GetPages()->m_pModulePage->GetSelectedModule(), std::runtime_error);
}

TEST_F(WizardsTest, FinishMakesTheDeviceWithTheOptionsEnteredOnTheBuilderPage)
{
    UlvoEditor::DeviceResourcesCtrl& tree = Tree();
    ShownDeviceWizard wizard(&tree, Core(), wxString());
    UlvoEditor::DeviceWizardPages& pages = *wizard.GetPages();
    // Running a wizard modally would do this layout. Here it is shown with Show, so it has to be
    // called first.
    wizard.DoWizardLayout();
    wizard.ShowPage(pages.m_pModulePage);
    wizard.Show();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return wizard.IsShownOnScreen(); }));
    // Paints at once instead of waiting for the event loop, so the page is really drawn before the
    // next step.
    wizard.Update();
    wizard.ShowPage(pages.m_pBuilderPage);

    // A row added through the widget's menu command, as the user adds one.
    wxCommandEvent add(wxEVT_MENU, UlvoEditor::Instrumentation::Instrument_Dictionary::AddProperty);
    // The event is handled before this call returns, so the new row can be checked directly
    // afterwards.
    pages.m_pBuilderPage->GetOptionsWidget()->ProcessWindowEvent(add);
    wizard.Update();
    // The size is asserted first because at() throws when the label is absent. A new row starts as
    // "Label 0" with the text "Value".
    ASSERT_EQ(1u, pages.m_pBuilderPage->GetOptions().size());
    EXPECT_EQ(L"Value", pages.m_pBuilderPage->GetOptions().at(L"Label 0"));

    // Set up just before Finish, so that a box raised by making the device is recorded and not
    // shown.
    UlvoTest::ModalDialogRecorder recorder;
    Finish(wizard);
    wizard.ReleasePages();
    EXPECT_TRUE(recorder.GetShown().empty());
    EXPECT_EQ(std::vector<std::string>{"Ulvo::OpenGL::Device - MainDevice"}, ChildTexts(tree, tree.GetDevicesItem()));
    ASSERT_NE(nullptr, Configuration().FindRenderDevice("MainDevice"));

    UlvoTest::TestFiles files("ulvo-device-wizard");
    const std::wstring saved = files.Path("Devices.xml");
    // The options are checked in the saved file, which shows that they went from the page into the
    // device and from there into its stored form.
    Configuration().SaveToFile(saved);
    const std::string text = ReadFile(saved);
    const size_t map = text.find("<InternalMap");
    ASSERT_NE(std::string::npos, map) << text;
    // Cuts out the map element alone, so the same words elsewhere in the file cannot satisfy the
    // checks. With the opening tag at 100 and the closing one at 180, 80 characters are taken.
    const std::string internalMap = text.substr(map, text.find("</InternalMap>", map) - map);
    EXPECT_NE(std::string::npos, internalMap.find("Label 0")) << text;
    EXPECT_NE(std::string::npos, internalMap.find("Value")) << text;
}

// A device that cannot be made, or whose name is empty or taken (blueprints find devices by
// name), gives one box and leaves configuration and tree as they were.
TEST_F(WizardsTest, ADeviceThatCannotBeMadeOrIsMisnamedIsRefusedInOneBox)
{
    const std::string taken = "MainDevice";
    const std::string empty;
    const struct
    {
        const char* what;
        bool withoutModules;
        // Points at the strings above, which outlive the table. Null leaves the proposed name
        // alone.
        const std::string* name;
        std::string messageHolds;
    } cases[] = {
        {"module absent", true, nullptr, Ulvo::GFX::g_sGLRenderDeviceModule},
        {"name taken", false, &taken, "\"MainDevice\" is taken"},
        {"name empty", false, &empty, "name \"\" is empty"},
    };
    for (const auto& c : cases)
    {
        // Only the first case gets a core of its own. It lives until the end of the loop body,
        // longer than the tree that is opened on it.
        std::unique_ptr<CoreWithoutModules> bare = c.withoutModules ? std::make_unique<CoreWithoutModules>() : nullptr;
        Ulvo::Core& core = bare ? bare->m_Core : Core();
        // Gives "name taken" something to collide with. The bare core is left out because it has
        // no library to make a device from.
        if (!bare)
            MakeDevice("MainDevice");
        UlvoEditor::DeviceResourcesCtrl& tree = Tree(&core);
        // Taken after the existing device was made, so the later comparison asks for no change at
        // all rather than for an empty tree.
        const std::vector<std::string> before = ChildTexts(tree, tree.GetDevicesItem());
        const size_t devices = ConfigurationOf(core).GetRenderDevices().size();

        UlvoTest::ModalDialogRecorder recorder;
        RunDeviceWizardPages(core, c.name);
        ASSERT_EQ(1u, recorder.GetShown().size()) << c.what;
        EXPECT_EQ("Failed to create RenderDevice", recorder.GetShown().front().title) << c.what;
        const std::string& message = recorder.GetShown().front().message;
        // The fixed first line is 25 characters long including its line break. The search below
        // starts at 25, so the reason has to stand after that line.
        EXPECT_EQ("Failed to create Device.\n", message.substr(0, 25)) << c.what;
        EXPECT_NE(std::string::npos, message.find(c.messageHolds, 25)) << c.what << ": " << message;
        EXPECT_EQ(devices, ConfigurationOf(core).GetRenderDevices().size()) << c.what;
        EXPECT_EQ(before, ChildTexts(tree, tree.GetDevicesItem())) << c.what;

        // The tree may be open on the bare core, which ends with this round, so it is closed
        // before that happens.
        CloseTree();
        Configuration().Clear();
    }
}

TEST_F(WizardsTest, TheContextWizardMakesItsContextOnceAndSharesWithTheChosenContext)
{
    UlvoEditor::DeviceResourcesCtrl& tree = Tree();
    // Kept beyond the wizard's block because the later parts share with this context and compare
    // against it.
    Ulvo::GFX::BaseContext* first = nullptr;
    {
        UlvoEditor::ContextWizard wizard(&tree, Core(), wxString());
        UlvoEditor::ContextWizardPages& pages = *wizard.GetPages();
        wizard.ShowPage(pages.m_pModulePage);
        wizard.ShowPage(pages.m_pSharedPage);
        EXPECT_EQ(std::vector<std::string>{"(None)"}, ListTexts(*pages.m_pSharedPage->GetContextList()));
        EXPECT_EQ(0, pages.m_pSharedPage->GetContextList()->GetSelection());
        EXPECT_EQ(nullptr, pages.m_pSharedPage->GetSelectedSharedContext());

        wizard.ShowPage(pages.m_pOptionsPage);
        // The context exists from the moment the options page is shown, so going back to change
        // its module or sharing is barred.
        EXPECT_FALSE(IsEnabled(wxID_BACKWARD));
        Ulvo::GFX::BaseContext* made = pages.m_pOptionsPage->GetContext();
        ASSERT_NE(nullptr, made);
        EXPECT_EQ("MainContext", made->GetName());
        // Remembered to compare after the page is shown again: the same number of rows means the
        // options were not added a second time.
        const size_t rows = UlvoTest::GridWindows(*pages.m_pOptionsPage->GetPanel()).size();
        EXPECT_GT(rows, 0u) << "the options are shown";
        EXPECT_TRUE(Configuration().GetContexts().empty()) << "not before Finish";

        // Goes back by ShowPage in spite of the disabled button, to force a second showing of the
        // options page. It has to keep the context it already made.
        wizard.ShowPage(pages.m_pSharedPage, false);
        wizard.ShowPage(pages.m_pOptionsPage);
        EXPECT_FALSE(IsEnabled(wxID_BACKWARD));
        EXPECT_EQ(made, pages.m_pOptionsPage->GetContext());
        EXPECT_EQ(rows, UlvoTest::GridWindows(*pages.m_pOptionsPage->GetPanel()).size());

        UlvoTest::ModalDialogRecorder recorder;
        Finish(wizard);
        wizard.ReleasePages();
        EXPECT_TRUE(recorder.GetShown().empty());
        // Compares pointers: Finish must hand over the very context whose options were shown, not
        // make a new one with the same name.
        EXPECT_EQ(std::vector<Ulvo::GFX::BaseContext*>{made}, Configuration().GetContexts());
        first = made;
    }
    EXPECT_EQ(std::vector<std::string>{"Ulvo::OpenGL::Context - MainContext"},
              ChildTexts(tree, tree.GetContextsItem()));

    // A texture made in the first context.
    first->Activate();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures merely reserves a name. It becomes a texture object when first bound, and
    // before that glIsTexture would return false.
    glBindTexture(GL_TEXTURE_2D, texture);
    const unsigned char texel[4] = {10, 20, 30, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Waits until the texture's commands are complete, so that another context sharing it does not
    // look at unfinished work.
    glFinish();
    ASSERT_EQ(GL_TRUE, glIsTexture(texture));

    {
        // This wizard is used just to read the shared-context list. It never reaches the options
        // page, so no context is made and the names below still count from one.
        UlvoEditor::ContextWizard wizard(&tree, Core(), wxString());
        UlvoEditor::ContextWizardPages& pages = *wizard.GetPages();
        wizard.ShowPage(pages.m_pModulePage);
        wizard.ShowPage(pages.m_pSharedPage);
        EXPECT_EQ((std::vector<std::string>{"(None)", "Ulvo::OpenGL::Context - MainContext"}),
                  ListTexts(*pages.m_pSharedPage->GetContextList()));
        EXPECT_EQ(0, pages.m_pSharedPage->GetContextList()->GetSelection());
        pages.m_pSharedPage->GetContextList()->SetSelection(1);
        EXPECT_EQ(first, pages.m_pSharedPage->GetSelectedSharedContext());
    }
    // Entry 1 is the first context. With one context present the new one is named "Context_1", and
    // the next run, with two present, gives "Context_2".
    Ulvo::GFX::BaseContext* shared = RunContextWizardPages(1);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ("Context_1", shared->GetName());
    EXPECT_EQ(first, shared->GetSharedContext());
    Ulvo::GFX::BaseContext* alone = RunContextWizardPages(0);
    ASSERT_NE(nullptr, alone);
    EXPECT_EQ("Context_2", alone->GetName());

    // OpenGL calls go to the current context, so each context is activated before it is asked
    // about the texture.
    shared->Activate();
    EXPECT_EQ(GL_TRUE, glIsTexture(texture)) << "the shared context sees the texture";
    // Starts at 0 so that the 1 expected below can only come from the query, which shows that the
    // texture's storage is shared and not just its name.
    GLint width = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_2D, 0);
    EXPECT_EQ(1, width);
    alone->Activate();
    // The texture's name is a plain number, and nothing was generated in this context, so the
    // number must be unknown to it.
    EXPECT_EQ(GL_FALSE, glIsTexture(texture)) << "an unshared context does not";

    EXPECT_EQ((std::vector<std::string>{"Ulvo::OpenGL::Context - MainContext", "Ulvo::OpenGL::Context - Context_1",
                                        "Ulvo::OpenGL::Context - Context_2"}),
              ChildTexts(tree, tree.GetContextsItem()));
}

// The options page says when it cannot make the context, and Finish then refuses; a name that
// is empty or taken is refused at Finish. Nothing reaches the configuration.
TEST_F(WizardsTest, AContextThatCannotBeMadeOrIsMisnamedIsRefusedInTheErrorBox)
{
    const std::string taken = "MainContext";
    const std::string empty;
    const std::string noContext = "Failed to create context: no context was made on the options page.";
    // An unknown module is reported twice, by the options page and again by Finish. A bad name is
    // reported once, because the options page still makes its context.
    const struct
    {
        const char* what;
        const char* module; // appended to the module list and chosen; null: the listed one
        const std::string* name;
        std::vector<std::string> messages; // the options page's, then Finish's
    } cases[] = {
        {"unknown module", "NoSuchModule", nullptr, {"Failed to create context: NoSuchModule.", noContext}},
        {"name taken", nullptr, &taken, {"Failed to create context: The context name \"MainContext\" is taken: blueprints find a context by its "
                                         "name."}},
        {"name empty", nullptr, &empty, {"Failed to create context: The context name \"\" is empty: blueprints find a context by its name."}},
    };
    for (const auto& c : cases)
    {
        // Serves two purposes: it holds the name that "name taken" enters, and it is the one
        // context that must still be there at the end of each case.
        MakeContext("MainContext");
        UlvoEditor::DeviceResourcesCtrl& tree = Tree();
        const std::vector<std::string> before = ChildTexts(tree, tree.GetContextsItem());

        UlvoTest::ModalDialogRecorder recorder;
        {
            UlvoEditor::ContextWizard wizard(&tree, Core(), wxString());
            UlvoEditor::ContextWizardPages& pages = *wizard.GetPages();
            wizard.ShowPage(pages.m_pModulePage);
            // Append returns the index of the new entry, which is then selected. This offers the
            // page a module that no library provides.
            if (c.module)
                pages.m_pModulePage->GetModuleList()->SetSelection(
                    pages.m_pModulePage->GetModuleList()->Append(c.module));
            if (c.name)
                EnterName(pages.m_pModulePage, *c.name);
            wizard.ShowPage(pages.m_pSharedPage);
            wizard.ShowPage(pages.m_pOptionsPage);
            // Holds in both directions: a context is made exactly when the listed module was kept,
            // so a bad name does not stop the options page.
            EXPECT_EQ(c.module == nullptr, pages.m_pOptionsPage->GetContext() != nullptr) << c.what;
            Finish(wizard);
            wizard.ReleasePages();
        }
        std::vector<std::string> messages;
        for (const auto& shown : recorder.GetShown())
        {
            EXPECT_EQ("Error", shown.title) << c.what;
            messages.push_back(shown.message);
        }
        // Compares the whole list, so the number of boxes and their order count as well as their
        // wording.
        EXPECT_EQ(c.messages, messages) << c.what;
        EXPECT_EQ(1u, Configuration().GetContexts().size()) << c.what;
        EXPECT_EQ(before, ChildTexts(tree, tree.GetContextsItem())) << c.what;
        Configuration().Clear();
    }
}

// The tree's commands run the wizards modally; a cancelled wizard makes nothing.
TEST_F(WizardsTest, TheTreesCommandsRunTheWizards)
{
    Tree();
    // Every dialog is answered with Cancel by the hook, so each Choose below returns without
    // anyone at the screen.
    UlvoTest::ModalDialogRecorder recorder([](wxDialog*) { return wxID_CANCEL; });
    std::vector<bool> wizards;
    Choose(UlvoEditor::DeviceResourcesCtrl::CreateDeviceCommand);
    Choose(UlvoEditor::DeviceResourcesCtrl::CreateContextCommand);
    // One recorder covers both commands, so two entries mean that each command opened one dialog
    // and no error box came on top.
    EXPECT_EQ(2u, recorder.GetShown().size());
    EXPECT_TRUE(Configuration().GetRenderDevices().empty());
    EXPECT_TRUE(Configuration().GetContexts().empty());
    EXPECT_TRUE(m_Logger.m_Errors.empty());
}
} // namespace
