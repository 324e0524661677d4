// The executer base and its interruption.
#include "DiveDedav/ScopeExecuter.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/LoggerInterface.h"

namespace Ulvo
{
namespace DiveDedav
{
RunInterrupted::RunInterrupted(const std::string& loopName)
    : std::runtime_error(loopName.empty() ? "Run interrupted." : "Run interrupted in the loop \"" + loopName + "\"."),
      m_sLoopName(loopName)
{
}

ScopeExecuter::ScopeExecuter() {}

ScopeExecuter::~ScopeExecuter() {}

// Finds the scope among the blueprint's scopes by address and, when its owner is a
// ControlFlowFilter, puts that owner's name into the exception.
void ScopeExecuter::ThrowInterrupted(const Scope* scope) const
{
    // Stays empty without a blueprint, for a null scope or an owner of another type; the message
    // then names no loop.
    std::string loopName;
    if (m_pBlueprint && scope)
        for (const auto& entry : m_pBlueprint->GetScopes())
            if (entry.first.GetScope() == scope)
                if (const auto* pLoop = dynamic_cast<const ControlFlowFilter*>(entry.first.GetOwner()))
                    loopName = pLoop->GetName();
    throw RunInterrupted(loopName);
}

void ScopeExecuter::LogError(const std::string& text) const
{
    // The text is dropped without a blueprint or a logger.
    if (LoggerInterface* logger = m_pBlueprint ? m_pBlueprint->GetLogger() : nullptr)
        logger->LogError(text);
}
} // namespace DiveDedav
} // namespace Ulvo
