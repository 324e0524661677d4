// The graph's run without an editor: validation and one run, with the rows of their failures.
#include "DiveDedav/BlueprintRun.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/LoggerInterface.h"

#include <exception>

namespace Ulvo
{
namespace DiveDedav
{
namespace
{
// What the row of an interrupted run says: the limit and the loop that was running.
std::string InterruptionText(const std::string& loopName)
{
    const long long milliseconds = RunWatchdog::GetLimit().count();
    const std::string limit = milliseconds % 1000 == 0 ? std::to_string(milliseconds / 1000) + " s"
                                                       : std::to_string(milliseconds) + " ms";
    return "The run did not return within " + limit + " and was interrupted" +
           (loopName.empty() ? std::string(".") : " in the loop \"" + loopName + "\".");
}
} // namespace

bool BlueprintRun::Validate(Blueprint& blueprint)
{
    // The bracket closes also when the validation throws: the rows it reported until then hold.
    struct Bracket
    {
        explicit Bracket(const std::function<void(bool)>& bracket) : m_Bracket(bracket)
        {
            if (m_Bracket)
                m_Bracket(true);
        }
        ~Bracket()
        {
            if (m_Bracket)
                m_Bracket(false);
        }
        const std::function<void(bool)>& m_Bracket;
    } bracket(m_ValidationBracket);
    return blueprint.Validate(m_pLogger);
}

bool BlueprintRun::ValidateForRun(Blueprint& blueprint)
{
    if (blueprint.IsValidated())
        return true;
    // A blueprint whose validation threw throws again until it changes: once is enough.
    if (m_bValidationFailed)
        return false;
    return LogPreparationErrors([&] {
        m_bValidationFailed = true;
        const bool done = Validate(blueprint);
        m_bValidationFailed = false;
        return done;
    });
}

bool BlueprintRun::LogPreparationErrors(const std::function<bool()>& step)
{
    try
    {
        return step();
    }
    catch (const std::exception& exception)
    {
        if (m_pLogger)
            m_pLogger->LogError(std::string("Exception during graph execution:\n") + exception.what());
    }
    catch (...)
    {
        if (m_pLogger)
            m_pLogger->LogError("Unknown exception during graph execution.\n");
    }
    return false;
}

std::optional<BlueprintRun::Failure> BlueprintRun::RunOnce(const std::shared_ptr<Blueprint>& blueprint)
{
    if (!blueprint || !blueprint->IsValidated())
        return std::nullopt;
    ++m_ulRuns;
    if (!m_pRunWatchdog)
        m_pRunWatchdog = std::make_unique<RunWatchdog>();
    Failure failure;
    try
    {
        DefaultScopeExecuter executer;
        executer.SetInterruptionFlag(&m_pRunWatchdog->GetFlag());
        const RunWatchdog::Watch watch(*m_pRunWatchdog);
        executer.ExecuteBlueprint(blueprint);
        return std::nullopt;
    }
    catch (const RunInterrupted& interrupted)
    {
        failure.m_sText = InterruptionText(interrupted.GetLoopName());
        failure.m_sRow = "Graph execution stopped. Exception thrown:\n" + failure.m_sText + "\n";
        failure.m_bInterrupted = true;
    }
    catch (const std::exception& exception)
    {
        failure.m_sText = exception.what();
        failure.m_sRow = std::string("Graph execution stopped. Exception thrown:\n") + exception.what() + "\n";
    }
    catch (...)
    {
        failure.m_sRow = "Graph execution stopped. Unknown exception thrown.\n";
    }
    if (m_pLogger)
        m_pLogger->LogError(failure.m_sRow);
    return failure;
}
} // namespace DiveDedav
} // namespace Ulvo
