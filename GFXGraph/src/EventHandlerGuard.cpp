// Reporting an error where the user acted.
#include "GFXGraph/src/EventHandlerGuard.h"

#include "DiveDedav/LoggerInterface.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"

#include <wx/msgdlg.h>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
void ReportHandlerError(wxWindow* window, Ulvo::LoggerInterface* logger, const std::string& text)
{
    if (logger)
        logger->LogError(text);
    wxMessageBox(WxStringFromUtf8(text), "Error", wxOK | wxICON_ERROR, window);
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
