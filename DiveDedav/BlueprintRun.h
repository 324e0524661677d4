// A blueprint's run without an editor: its validation, and one run at a time through a fresh
// executer under a watchdog, with the rows their failures log.
#pragma once

#include "DiveDedav/RunWatchdog.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Ulvo
{
class LoggerInterface;

namespace DiveDedav
{
class Blueprint;

class BlueprintRun
{
public:
    // The logger (may be null) takes the rows of failed validations and runs.
    explicit BlueprintRun(LoggerInterface* logger) : m_pLogger(logger) {}

    // Told before (true) and after (false) each validation, also one that throws: where the
    // validation's rows begin and end for a logger that keeps them apart.
    void SetValidationBracket(std::function<void(bool begin)> bracket) { m_ValidationBracket = std::move(bracket); }

    // Blueprint::Validate with the logger, inside the bracket; what Validate throws passes.
    bool Validate(Blueprint& blueprint);
    // True when the blueprint is validated or its validation succeeds now. A validation that
    // throws (a cycle) is logged once, "Exception during graph execution:\n" and the text, and is
    // not tried again until BlueprintChanged.
    bool ValidateForRun(Blueprint& blueprint);
    void BlueprintChanged() { m_bValidationFailed = false; }
    // Runs the step; what it throws is logged as a preparation error and gives false.
    bool LogPreparationErrors(const std::function<bool()>& step);

    // What ended a run early: the exception's text (or the interruption's), the row logged for
    // it, and whether the watchdog interrupted the run.
    struct Failure
    {
        std::string m_sText;
        std::string m_sRow;
        bool m_bInterrupted = false;
    };
    // Runs the validated blueprint once through a fresh executer under the watchdog, which
    // interrupts a run that has not returned within its limit. A run that throws or is
    // interrupted is logged as an error row and returned. Nothing when the blueprint is not
    // validated or the run returned.
    std::optional<Failure> RunOnce(const std::shared_ptr<Blueprint>& blueprint);
    // How many runs RunOnce started.
    unsigned long GetRunCount() const { return m_ulRuns; }

private:
    LoggerInterface* m_pLogger;
    std::function<void(bool)> m_ValidationBracket;
    std::unique_ptr<RunWatchdog> m_pRunWatchdog; // made by the first run
    unsigned long m_ulRuns = 0;
    // Set when validating for the run threw; cleared by BlueprintChanged.
    bool m_bValidationFailed = false;
};
} // namespace DiveDedav
} // namespace Ulvo
