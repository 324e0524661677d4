// Test helper: answers the modal dialogs the code shows, through the toolkit's modal-dialog
// hook, and records what they said; while no recorder lives, any modal dialog fails the test.
#pragma once

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <functional>
#include <string>
#include <vector>

namespace UlvoTest
{
// While it exists, every modal dialog returns at once with the answer (wxID_OK unless the
// test gives another) instead of waiting for a user; an answer of wxID_NONE lets the dialog
// show itself.
class ModalDialogRecorder : public wxModalDialogHook
{
public:
    struct Shown
    {
        std::string title;
        std::string message; // a message box's text or a file dialog's message; empty for other dialogs
        std::string fileName; // a file dialog's default file name
        std::string directory; // a file dialog's starting directory
        std::string wildcard; // a file dialog's wildcard
        long style = 0; // a message box's or file dialog's style flags
        bool isMessageBox = false;
        bool isFileDialog = false;
    };

    explicit ModalDialogRecorder(std::function<int(wxDialog*)> answer = nullptr) : m_Answer(std::move(answer))
    {
        Register();
        ++ms_iLiving;
    }
    ~ModalDialogRecorder() override
    {
        --ms_iLiving;
        Unregister();
    }

    const std::vector<Shown>& GetShown() const { return m_Shown; }

    // What the dialog shows.
    static Shown Describe(wxDialog* dialog)
    {
        Shown shown;
        shown.title = dialog->GetTitle().utf8_string();
        shown.style = dialog->GetWindowStyleFlag();
        if (const auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
        {
            shown.message = box->GetMessage().utf8_string();
            shown.style = box->GetMessageDialogStyle();
            shown.isMessageBox = true;
        }
        if (const auto* files = dynamic_cast<wxFileDialogBase*>(dialog))
        {
            shown.message = files->GetMessage().utf8_string();
            shown.fileName = files->GetFilename().utf8_string();
            shown.directory = files->GetDirectory().utf8_string();
            shown.wildcard = files->GetWildcard().utf8_string();
            shown.isFileDialog = true;
        }
        return shown;
    }

    // Whether a recorder lives: then the recorders answer the dialogs, whichever hook comes first.
    static bool AnyLiving() { return ms_iLiving > 0; }

protected:
    int Enter(wxDialog* dialog) override
    {
        // A dialog let through to show itself passes the hook once more on its way (the file
        // dialog's ShowModal calls its base's); that is the same dialog, not another one.
        if (dialog == m_pShowing)
            return wxID_NONE;
        m_Shown.push_back(Describe(dialog));
        const int answer = m_Answer ? m_Answer(dialog) : wxID_OK;
        if (answer == wxID_NONE)
            m_pShowing = dialog;
        return answer;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog == m_pShowing)
            m_pShowing = nullptr;
    }

private:
    std::function<int(wxDialog*)> m_Answer;
    std::vector<Shown> m_Shown;
    wxDialog* m_pShowing = nullptr;
    static inline int ms_iLiving = 0;
};

// Registered while the toolkit runs in a test program: a modal dialog shown while no recorder
// lives would wait for a user that never comes, so it fails the running test with its title and
// text and is cancelled at once.
class UnansweredDialogs : public wxModalDialogHook
{
public:
    UnansweredDialogs() { Register(); }
    ~UnansweredDialogs() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (ModalDialogRecorder::AnyLiving())
            return wxID_NONE;
        const ModalDialogRecorder::Shown shown = ModalDialogRecorder::Describe(dialog);
        std::string texts;
        for (const std::string& text : {shown.title, shown.message})
            if (!text.empty())
                texts += (texts.empty() ? "\"" : ": \"") + text + "\"";
        ADD_FAILURE() << "a modal " << (shown.isFileDialog ? "file dialog" : shown.isMessageBox ? "box"
                                                                                                : "dialog")
                      << " that nothing answers: " << texts;
        return wxID_CANCEL;
    }
};
} // namespace UlvoTest
