// Test helper: answers the modal dialogs the code shows, through the toolkit's modal-dialog
// hook, and records what they said.
#pragma once

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <functional>
#include <string>
#include <vector>

namespace UlvoTest
{
// While it exists, every modal dialog returns at once with the answer (wxID_OK unless the
// test gives another) instead of waiting for a user.
class ModalDialogRecorder : public wxModalDialogHook
{
public:
    struct Shown
    {
        std::string title;
        std::string message; // a message box's text; empty for other dialogs
    };

    explicit ModalDialogRecorder(std::function<int(wxDialog*)> answer = nullptr) : m_Answer(std::move(answer))
    {
        Register();
    }
    ~ModalDialogRecorder() override { Unregister(); }

    const std::vector<Shown>& GetShown() const { return m_Shown; }

protected:
    int Enter(wxDialog* dialog) override
    {
        Shown shown;
        shown.title = dialog->GetTitle().utf8_string();
        if (const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            shown.message = box->GetMessage().utf8_string();
        m_Shown.push_back(shown);
        return m_Answer ? m_Answer(dialog) : wxID_OK;
    }
    void Exit(wxDialog* /*dialog*/) override {}

private:
    std::function<int(wxDialog*)> m_Answer;
    std::vector<Shown> m_Shown;
};
} // namespace UlvoTest
