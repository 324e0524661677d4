// The plain filters' common base.
#include "DiveDedav/BaseFilter.h"

namespace Ulvo
{
namespace DiveDedav
{
BaseFilter::BaseFilter(Core& core, const std::string& typeName, const std::string& name)
    : ScopeItem(name), m_sTypeName(typeName), m_pCore(&core)
{
}

BaseFilter::~BaseFilter() {}

std::shared_ptr<ScopeItem> BaseFilter::GetScopeItem()
{
    return shared_from_this();
}
} // namespace DiveDedav
} // namespace Ulvo
