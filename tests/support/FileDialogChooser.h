// Test helper: answers file dialogs as a user does. A file dialog only knows the chosen file
// once its own chooser has it, so the dialog is shown for real, the file is put into its
// chooser and the dialog is accepted; everything else is answered at once.
#pragma once

#include "support/ModalDialogRecorder.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/timer.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>

namespace UlvoTest
{
// For a modal dialog hook: lets the file dialog show, then picks the path in it (the folder
// and name of a save dialog, which then overwrites without asking, as after a confirmation)
// and accepts it. An empty path cancels the dialog without showing it. Fails the test and
// cancels when the chooser has not taken the path within the deadline.
inline int ChooseFileInDialog(wxDialog* dialog, const wxString& path, int timeoutMilliseconds = 5000 * DeadlineFactor)
{
    if (path.empty())
        return wxID_CANCEL;
    auto* timer = new wxTimer();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    auto named = std::make_shared<bool>(false);
    auto namedAt = std::make_shared<std::chrono::steady_clock::time_point>();
    timer->Bind(wxEVT_TIMER, [=](wxTimerEvent&) {
        if (!dialog->IsShown())
            return;
        GtkWidget* widget = dialog->GetHandle();
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
        const wxFileName file(path);
        const bool save = gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE;
        const auto now = std::chrono::steady_clock::now();
        if (!*named)
        {
            *named = true;
            *namedAt = now;
            if (save)
            {
                gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
                gtk_file_chooser_set_current_folder(chooser, file.GetPath().utf8_str());
                gtk_file_chooser_set_current_name(chooser, file.GetFullName().utf8_str());
            }
            else
                gtk_file_chooser_set_filename(chooser, path.utf8_str());
            return;
        }
        gchar* chosen = gtk_file_chooser_get_filename(chooser);
        const bool ready = chosen && wxString::FromUTF8(chosen) == path;
        g_free(chosen);
        if (!ready && now < deadline)
        {
            // An open dialog selects the file only when its listing of the folder has it, and
            // the listing of a folder shown before learns of a file written since a moment
            // later: the file is named again until the chooser takes it.
            if (!save && now - *namedAt >= std::chrono::milliseconds(250))
            {
                gtk_file_chooser_set_filename(chooser, path.utf8_str());
                *namedAt = now;
            }
            return;
        }
        if (!ready)
            ADD_FAILURE() << "the file dialog did not take " << path.utf8_string();
        timer->Stop();
        gtk_dialog_response(GTK_DIALOG(widget), ready ? GTK_RESPONSE_ACCEPT : GTK_RESPONSE_CANCEL);
        wxTheApp->CallAfter([timer] { delete timer; });
    });
    timer->Start(10);
    return wxID_NONE;
}

// Records every modal dialog; file dialogs get the queued paths in order (an empty path, or
// none left, cancels), every other dialog is answered with OK or the answer the test sets.
class FileDialogAnswers : public ModalDialogRecorder
{
public:
    explicit FileDialogAnswers(std::deque<wxString> paths = {})
        : ModalDialogRecorder([this](wxDialog* dialog) { return Answer(dialog); }), m_Paths(std::move(paths))
    {
    }

    void Queue(const wxString& path) { m_Paths.push_back(path); }
    // The answer of the dialogs that are no file dialogs (wxID_YES, wxID_NO, wxID_CANCEL ...).
    void SetOtherAnswer(int answer) { m_iOtherAnswer = answer; }
    size_t Pending() const { return m_Paths.size(); }
    // The file dialogs among the shown dialogs.
    std::vector<Shown> FileDialogs() const
    {
        std::vector<Shown> files;
        for (const Shown& shown : GetShown())
            if (shown.isFileDialog)
                files.push_back(shown);
        return files;
    }
    // The message boxes among the shown dialogs.
    std::vector<Shown> MessageBoxes() const
    {
        std::vector<Shown> boxes;
        for (const Shown& shown : GetShown())
            if (shown.isMessageBox)
                boxes.push_back(shown);
        return boxes;
    }

private:
    int Answer(wxDialog* dialog)
    {
        if (!dynamic_cast<wxFileDialog*>(dialog))
            return m_iOtherAnswer;
        wxString path;
        if (!m_Paths.empty())
        {
            path = m_Paths.front();
            m_Paths.pop_front();
        }
        return ChooseFileInDialog(dialog, path);
    }

    std::deque<wxString> m_Paths;
    int m_iOtherAnswer = wxID_OK;
};
} // namespace UlvoTest
