// Base of render devices, contexts and render windows: a name with a setter.
#pragma once

#include <string>

namespace Ulvo
{
class NamedResource
{
public:
    virtual ~NamedResource() = 0;
    virtual void SetName(const std::string& name) { m_sName = name; }
    const std::string& GetName() const { return m_sName; }

protected:
    std::string m_sName;
};

inline NamedResource::~NamedResource() {}
} // namespace Ulvo
