// Keeps exceptions inside the editor's toolkit event handlers.
#pragma once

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
// Logs the text as an error (when there is a logger) and shows it in a modal message box
// captioned "Error" over the window where the user acted.
void ReportHandlerError(wxWindow* window, Ulvo::LoggerInterface* logger, const std::string& text);

// Runs the work of an event handler; whatever it throws is reported as above instead of
// leaving the handler (other exceptions as "Unknown exception.").
template <typename Work>
void GuardEventHandler(wxWindow* window, Ulvo::LoggerInterface* logger, Work&& work)
{
    try
    {
        work();
    }
    catch (const std::exception& exception)
    {
        ReportHandlerError(window, logger, exception.what());
    }
    catch (...)
    {
        ReportHandlerError(window, logger, "Unknown exception.");
    }
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
