// The executer base.
#include "DiveDedav/ScopeExecuter.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/LoggerInterface.h"

namespace Ulvo
{
namespace DiveDedav
{
ScopeExecuter::ScopeExecuter() {}

ScopeExecuter::~ScopeExecuter() {}

void ScopeExecuter::LogError(const std::string& text) const
{
    if (LoggerInterface* logger = m_pBlueprint ? m_pBlueprint->GetLogger() : nullptr)
        logger->LogError(text);
}
} // namespace DiveDedav
} // namespace Ulvo
