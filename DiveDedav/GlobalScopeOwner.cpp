// The global scope owner.
#include "DiveDedav/GlobalScopeOwner.h"

namespace Ulvo
{
namespace DiveDedav
{
GlobalScopeOwner::GlobalScopeOwner(Blueprint* blueprint)
{
    SetBlueprint(blueprint);
}

GlobalScopeOwner::~GlobalScopeOwner() {}

std::shared_ptr<ScopeOwner> GlobalScopeOwner::GetSharedScopeOwner()
{
    return shared_from_this();
}
} // namespace DiveDedav
} // namespace Ulvo
