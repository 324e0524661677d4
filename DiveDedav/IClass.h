// Class-name identity of ports, render devices, contexts and window handlers.
#pragma once

#include <string>

namespace Ulvo
{
class IClass
{
public:
    virtual ~IClass() = 0;
    virtual std::string GetNameOfClass() const { return "Ulvo::IClass"; }
    virtual std::string GetNameOfBaseClass() const { return std::string(); }
    virtual bool IsClassDerivedFrom(const std::string& /*name*/) const { return false; }

    bool IsClassDerivedFromOrSame(const std::string& name) const
    {
        return GetNameOfClass() == name || IsClassDerivedFrom(name);
    }
};

inline IClass::~IClass() {}
} // namespace Ulvo
