// The registration record of one filter.
#pragma once

#include "Singleton/Core.h"

#include <functional>
#include <string>

namespace Ulvo
{
namespace DiveDedav
{
class Filter;

struct FilterDesc
{
    // Creates a new filter for the core; the string is the registered name, which the
    // filter takes as both its type name and its name.
    using Factory = std::function<Filter*(Core&, const std::string&)>;

    FilterDesc() {}
    // Arguments in this order, unlike the fields.
    FilterDesc(const std::string& name, const std::string& sourceFile, const std::string& description,
               const std::string& tags, Factory factory)
        : m_sName(name),
          m_sDescription(description),
          m_sSourceFile(sourceFile),
          m_sTags(tags),
          m_Factory(std::move(factory))
    {
    }

    // A dotted group and name such as "OpenGL.BufferAsPoints": the registry's key.
    std::string m_sName;
    // One sentence for users.
    std::string m_sDescription;
    // The filter's source file as the build names it.
    std::string m_sSourceFile;
    // Keywords separated by ';' without spaces.
    std::string m_sTags;
    Factory m_Factory;
};
} // namespace DiveDedav
} // namespace Ulvo
