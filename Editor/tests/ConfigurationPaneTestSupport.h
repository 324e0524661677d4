// Test helper for the "Configuration" pane and its wizards: the editor's core on the staged
// engine tree (real OpenGL device library), a frame holding a device tree, wizards driven page
// by page, and what the tree and menus show.
#pragma once

#include "support/FlowGraphTestSupport.h"
#include "support/InstrumentationTestSupport.h"
#include "support/ModalDialogRecorder.h"
#include "support/WxTestApp.h"

#include "Editor/ContextWizard.h"
#include "Editor/DeviceResourcesCtrl.h"
#include "Editor/DeviceWizard.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/ModuleManager.h"
#include "Engine/RenderDeviceBinding.h"
#include "Singleton/DependentSingleton.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ConfigurationPaneTest
{
inline Ulvo::GFX::DeviceConfiguration& ConfigurationOf(Ulvo::Core& core)
{
    return Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core);
}

// The texts of the items below the node, in tree order.
inline std::vector<std::string> ChildTexts(const wxTreeCtrl& tree, const wxTreeItemId& node)
{
    std::vector<std::string> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(node, cookie); item.IsOk(); item = tree.GetNextChild(node, cookie))
        texts.push_back(tree.GetItemText(item).utf8_string());
    return texts;
}

inline wxTreeItemId ChildWithText(const wxTreeCtrl& tree, const wxTreeItemId& node, const std::string& text)
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree.GetFirstChild(node, cookie); item.IsOk(); item = tree.GetNextChild(node, cookie))
        if (tree.GetItemText(item).utf8_string() == text)
            return item;
    return wxTreeItemId();
}

// A list's entries in order.
inline std::vector<std::string> ListTexts(const wxListBox& list)
{
    std::vector<std::string> texts;
    for (unsigned int i = 0; i < list.GetCount(); ++i)
        texts.push_back(list.GetString(i).utf8_string());
    return texts;
}

// A menu's entries as (identifier, text); a separator shows as (-1, "-").
inline std::vector<std::pair<int, std::string>> MenuEntries(const wxMenu* menu)
{
    std::vector<std::pair<int, std::string>> entries;
    if (!menu)
        return entries;
    for (const wxMenuItem* item : menu->GetMenuItems())
        entries.emplace_back(item->IsSeparator() ? -1 : item->GetId(),
                             item->IsSeparator() ? "-" : item->GetItemLabel().utf8_string());
    return entries;
}

// The first text field of the page (its name row).
inline wxTextCtrl* NameField(wxWindow* page)
{
    const std::vector<wxTextCtrl*> fields = UlvoTest::Descendants<wxTextCtrl>(page);
    return fields.empty() ? nullptr : fields.front();
}

// Types the name into the page's name row as a user would change it.
inline void EnterName(wxWindow* page, const std::string& name)
{
    wxTextCtrl* field = NameField(page);
    ASSERT_NE(nullptr, field);
    field->SetValue(wxString::FromUTF8(name));
}

// What the wizard's Finish button sends.
inline void Finish(wxWizard& wizard)
{
    wxWizardEvent finished(wxEVT_WIZARD_FINISHED, wizard.GetId(), false, wizard.GetCurrentPage());
    finished.SetEventObject(&wizard);
    wizard.ProcessWindowEvent(finished);
}

inline bool IsEnabled(wxWindowID id)
{
    wxWindow* button = wxWindow::FindWindowById(id);
    return button && button->IsEnabled();
}

// A frame holding a device tree over a core; the editor's own core unless another is given.
class ConfigurationPaneFixture : public ::testing::Test
{
protected:
    void SetUp() override { UlvoTest::FailOnToolkitAsserts(); }

    void TearDown() override
    {
        CloseTree();
        Configuration().Clear();
        Configuration().CompactObservers();
    }

    Ulvo::Core& Core() { return UlvoTest::Editor().GetCore(); }
    Ulvo::GFX::DeviceConfiguration& Configuration() { return ConfigurationOf(Core()); }

    UlvoEditor::DeviceResourcesCtrl& Tree(Ulvo::Core* core = nullptr)
    {
        if (!m_pFrame)
        {
            m_pFrame = new wxFrame(nullptr, wxID_ANY, "Configuration", wxPoint(0, 0), wxSize(420, 300));
            m_pTree = new UlvoEditor::DeviceResourcesCtrl(m_pFrame, core ? *core : Core(), &m_Logger);
            m_pFrame->Show();
            UlvoTest::WaitFor([&] { return m_pFrame->IsShownOnScreen(); });
        }
        return *m_pTree;
    }

    void CloseTree()
    {
        if (m_pFrame)
            m_pFrame->Destroy();
        m_pFrame = nullptr;
        m_pTree = nullptr;
        EXPECT_TRUE(UlvoTest::WaitUntilSettled());
    }

    // A device made as the wizard makes it, without the wizard.
    Ulvo::GFX::RenderDevice* MakeDevice(const std::string& name)
    {
        return Ulvo::GFX::CreateRenderDeviceFromModule(Core(), name, Ulvo::GFX::g_sGLRenderDeviceModule,
                                                       Ulvo::Dictionary());
    }

    // A live context made and added as the context wizard does it, without the wizard.
    Ulvo::GFX::BaseContext* MakeContext(const std::string& name, Ulvo::GFX::BaseContext* shared = nullptr)
    {
        Ulvo::GFX::BaseContextPtr context =
            Ulvo::GFX::LoadContextFactory(Ulvo::DependentSingleton<Ulvo::ModuleManager>::GetInstance(Core()),
                                          Ulvo::GFX::g_sGLRenderDeviceModule)
                ->CreateContext(name, Ulvo::GFX::g_sGLRenderDeviceModule, shared);
        auto options = context->CreateOptions();
        context->Create(options.get());
        Ulvo::GFX::BaseContext* made = context.get();
        Configuration().AddContext(Ulvo::GFX::g_sGLRenderDeviceModule, std::move(options), std::move(context));
        return made;
    }

    // Opens the item's menu as a right click does and closes it again at once.
    void OpenItemMenu(const wxTreeItemId& item)
    {
        auto closeMenu = [](wxMenuEvent& event) {
            wxMenu* menu = event.GetMenu();
            wxTheApp->CallAfter([menu] { gtk_menu_popdown(GTK_MENU(menu->m_menu)); });
            event.Skip();
        };
        Tree().Bind(wxEVT_MENU_OPEN, closeMenu);
        wxTreeEvent opened(wxEVT_TREE_ITEM_MENU, &Tree(), item);
        opened.SetPoint(wxPoint(5, 5));
        Tree().ProcessWindowEvent(opened);
        Tree().Unbind(wxEVT_MENU_OPEN, closeMenu);
    }

    // Sends a menu command to the tree as choosing it from a pop-up menu does.
    void Choose(int command)
    {
        wxCommandEvent chosen(wxEVT_MENU, command);
        chosen.SetEventObject(m_pTree);
        Tree().ProcessWindowEvent(chosen);
    }

    wxFrame* m_pFrame = nullptr;
    UlvoEditor::DeviceResourcesCtrl* m_pTree = nullptr;
    FlowGraphTest::RecordingLogger m_Logger;
};
} // namespace ConfigurationPaneTest
