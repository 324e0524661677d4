// The common base of plain filters: registered type name, core and shared self reference.
#pragma once

#include "Singleton/Core.h"
#include "DiveDedav/ScopeItem.h"

#include <memory>
#include <string>

namespace Ulvo
{
namespace DiveDedav
{
class BaseFilter : public ScopeItem, public std::enable_shared_from_this<ScopeItem>
{
public:
    BaseFilter(Core& core, const std::string& typeName, const std::string& name);
    ~BaseFilter() override = 0;

    // Throws std::bad_weak_ptr when the filter is not held by a std::shared_ptr.
    std::shared_ptr<ScopeItem> GetScopeItem() override;
    // Declares the filter's ports.
    virtual void CreatePorts() = 0;

    // The name under which the filter was registered (a blueprint file's "Type").
    const std::string& GetTypeName() const { return m_sTypeName; }
    Core& GetCore() const { return *m_pCore; }

private:
    std::string m_sTypeName;
    Core* m_pCore;
};
} // namespace DiveDedav
} // namespace Ulvo
