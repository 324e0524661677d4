// The description from which a port is made.
#pragma once

#include "DiveDedav/PortType.h"

#include <string>

namespace Ulvo
{
namespace DiveDedav
{
struct PortSettings
{
    PortSettings(PortType type, const std::string& name, bool optional = false)
        : m_Type(type), m_sName(name), m_bOptional(optional)
    {
    }

    PortType m_Type;
    std::string m_sName;
    // An optional receiving port needs no edge for its item to run.
    bool m_bOptional;
};
} // namespace DiveDedav
} // namespace Ulvo
