// The filter search popup.
#include "GFXGraph/src/FilterWizard.h"

#include "DiveDedav/FilterDesc.h"
#include "DiveDedav/FilterRegistry.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/EventHandlerGuard.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <memory>
#include <string>
#include <utility>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

// The text is lower-cased one character at a time, as the name is.
bool NameMatches(const std::string& name, const wxString& loweredText)
{
    return FromUtf8(name).Lower().Contains(loweredText);
}
} // namespace

template <typename Work>
void FilterWizard::Guard(Work&& work)
{
    GuardEventHandler(this, m_pController ? m_pController->GetLogger() : nullptr, std::forward<Work>(work));
}

FilterWizard::FilterWizard(wxWindow* parent, BlueprintController* controller,
                           Ulvo::DiveDedav::FilterRegistry* registry, const wxString& title)
    : wxTransientMiniFrame(parent, title), m_pController(controller), m_pRegistry(registry)
{
    const int border = 4;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_pText = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PROCESS_ENTER,
                             wxDefaultValidator, "text");
    m_pList = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_SINGLE_SEL,
                             wxDefaultValidator, "listCtrl");
    auto* button = new wxButton(this, wxID_ANY, "OK", wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "button");
    button->SetDefault();
    sizer->Add(m_pText, 0, wxEXPAND | wxALL, border);
    sizer->Add(m_pList, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    sizer->Add(button, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, border);

    m_pText->Bind(wxEVT_TEXT, &FilterWizard::OnTextChanged, this);
    m_pText->Bind(wxEVT_KEY_DOWN, &FilterWizard::OnTextKeyDown, this);
    m_pList->Bind(wxEVT_LIST_ITEM_ACTIVATED, &FilterWizard::OnItemActivated, this);
    m_pList->Bind(wxEVT_LIST_ITEM_SELECTED, &FilterWizard::OnItemSelected, this);
    button->Bind(wxEVT_BUTTON, &FilterWizard::OnButton, this);
    Bind(wxEVT_CHAR_HOOK, &FilterWizard::OnCharHook, this);

    FillList(wxEmptyString);
    // The list scrolls both ways: it asks for room for a few rows of its first column only, so
    // that the popup's frame holds it also under a window manager's title bar.
    m_pList->SetMinSize(wxSize(m_pList->GetColumnWidth(0), 120));
    SetSizer(sizer);
    sizer->Fit(this);
    SetMinClientSize(sizer->GetMinSize());
    m_pText->SetFocus();
}

void FilterWizard::SetWorldPosition(const wxPoint& world)
{
    m_iWorldX = world.x;
    m_iWorldY = world.y;
}

void FilterWizard::FillList(const wxString& text)
{
    m_pList->ClearAll();
    if (m_pList->InReportView())
    {
        m_pList->InsertColumn(0, "FilterName", wxLIST_FORMAT_LEFT, 200);
        m_pList->InsertColumn(1, "Description", wxLIST_FORMAT_LEFT, 330);
        m_pList->InsertColumn(2, "Keywords", wxLIST_FORMAT_LEFT, 100);
    }
    if (!m_pRegistry)
        return;
    const wxString lowered = text.Lower();
    for (const Ulvo::DiveDedav::FilterDesc& desc : m_pRegistry->GetFilterDescs())
    {
        if (!NameMatches(desc.m_sName, lowered))
            continue;
        const long row = m_pList->InsertItem(m_pList->GetItemCount(), FromUtf8(desc.m_sName));
        m_pList->SetItem(row, 1, FromUtf8(desc.m_sDescription));
        m_pList->SetItem(row, 2, FromUtf8(desc.m_sTags));
        m_pList->SetItemData(row, FilterRow);
    }
    for (const std::string& name : m_pRegistry->GetControlFlowFilterNames())
    {
        if (!NameMatches(name, lowered))
            continue;
        const long row = m_pList->InsertItem(m_pList->GetItemCount(), FromUtf8(name));
        m_pList->SetItemData(row, ControlFlowFilterRow);
    }
}

void FilterWizard::OnAccept()
{
    const long selected = SelectedRow();
    if (selected >= 0)
    {
        ChooseItem(selected);
        return;
    }
    const wxString text = m_pText->GetValue();
    for (long row = 0; row < m_pList->GetItemCount(); ++row)
        if (m_pList->GetItemText(row, 0) == text)
        {
            ChooseItem(row);
            return;
        }
}

void FilterWizard::ChooseItem(long row)
{
    const std::string name = m_pList->GetItemText(row, 0).utf8_string();
    const wxPoint world = GetWorldPosition();
    const bool controlFlowFilter = m_pList->GetItemData(row) == ControlFlowFilterRow;
    // Out of the way before the command runs: a box it opens takes no mouse from the popup and
    // so closes nothing, and the popup is deleted only once this handler is done.
    Withdraw();
    if (controlFlowFilter)
        m_pController->ExecuteCommand(std::make_unique<CommandCreateControlFlowFilter>(*m_pController, name, world),
                                      m_pController->GetCanvas());
    else
        m_pController->ExecuteCommand(std::make_unique<CommandCreateFilter>(*m_pController, name, world),
                                      m_pController->GetCanvas());
    Dismiss();
}

void FilterWizard::OnTextChanged(wxCommandEvent& /*event*/)
{
    Guard([&] { FillList(m_pText->GetValue()); });
}

void FilterWizard::OnTextKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    Guard([&] {
        const long count = m_pList->GetItemCount();
        const long selected = SelectedRow();
        switch (code)
        {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            OnAccept();
            break;
        case WXK_UP:
            if (count > 0)
                SelectRow(selected < 0 ? 0 : selected == 0 ? count - 1
                                                           : selected - 1);
            break;
        case WXK_DOWN:
            if (count > 0)
                SelectRow(selected < 0 || selected == count - 1 ? 0 : selected + 1);
            break;
        default:
            break;
        }
    });
    // The field keeps Return, which has chosen (passed on, it would press the default button
    // too), and Up and Down, which the toolkit would take as moving the keyboard focus out of it.
    if (code != WXK_RETURN && code != WXK_NUMPAD_ENTER && code != WXK_UP && code != WXK_DOWN)
        event.Skip();
}

void FilterWizard::OnCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() != WXK_ESCAPE)
    {
        event.Skip();
        return;
    }
    // Escape closes the popup without a choice, wherever its focus and the pointer are, and the
    // user types on the canvas again.
    Dismiss();
    if (wxWindow* canvas = m_pController->GetCanvas())
        canvas->SetFocus();
}

void FilterWizard::OnItemActivated(wxListEvent& /*event*/)
{
    Guard([&] {
        const long selected = SelectedRow();
        if (selected >= 0)
            ChooseItem(selected);
    });
}

void FilterWizard::OnItemSelected(wxListEvent& /*event*/) {}

void FilterWizard::OnButton(wxCommandEvent& /*event*/)
{
    Guard([&] { OnAccept(); });
}

void FilterWizard::SelectRow(long row)
{
    m_pList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    m_pList->EnsureVisible(row);
}

long FilterWizard::SelectedRow() const
{
    return m_pList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
