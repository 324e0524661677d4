// Reporting an error where the user acted.
#include "GFXGraph/src/EventHandlerGuard.h"

#include "DiveDedav/LoggerInterface.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"

#include <wx/msgdlg.h>
#include <wx/window.h>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
void ShowHandlerError(wxWindow* window, const std::string& text)
{
    wxMessageBox(WxStringFromUtf8(text), "Error", wxOK | wxICON_ERROR, window);
}

void ShowHandlerErrorAfterwards(wxWindow* window, const std::string& text)
{
    // Queued on the window itself: a window destroyed first takes the box with it.
    window->CallAfter([window, text] { ShowHandlerError(window, text); });
}

void ReportHandlerError(wxWindow* window, Ulvo::LoggerInterface* logger, const std::string& text)
{
    if (logger)
        logger->LogError(text);
    ShowHandlerError(window, text);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
