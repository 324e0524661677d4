// Keeps exceptions inside the editor's toolkit event handlers.
#pragma once

#include "DiveDedav/Exceptions.h"

#include <exception>
#include <string>

class wxWindow;

namespace Ulvo
{
class LoggerInterface;
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// Shows the text in a modal message box captioned "Error" over the window where the user acted.
void ShowHandlerError(wxWindow* window, const std::string& text);

// The same, once the event being handled is done with: for handlers whose window (a popup, say)
// goes away when they return, where a modal box must not wait inside them.
void ShowHandlerErrorAfterwards(wxWindow* window, const std::string& text);

// Logs the text as an error (when there is a logger) and shows it as above.
void ReportHandlerError(wxWindow* window, Ulvo::LoggerInterface* logger, const std::string& text);

// Runs the work of an event handler; whatever it throws is reported as above, in its user's text
// (Ulvo::UserText), instead of leaving the handler (other exceptions as "Unknown exception.").
template <typename Work>
void GuardEventHandler(wxWindow* window, Ulvo::LoggerInterface* logger, Work&& work)
{
    try
    {
        work();
    }
    catch (const std::exception& exception)
    {
        ReportHandlerError(window, logger, Ulvo::UserText(exception));
    }
    catch (...)
    {
        ReportHandlerError(window, logger, "Unknown exception.");
    }
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
