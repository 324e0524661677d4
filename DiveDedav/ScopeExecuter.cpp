// The executer base.
#include "DiveDedav/ScopeExecuter.h"

#include "DiveDedav/Blueprint.h"

namespace Ulvo
{
namespace DiveDedav
{
ScopeExecuter::ScopeExecuter() {}

ScopeExecuter::~ScopeExecuter() {}
} // namespace DiveDedav
} // namespace Ulvo
