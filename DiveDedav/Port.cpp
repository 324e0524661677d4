// The port base: direction, name, valid flag and the untyped data pointer.
#include "DiveDedav/Port.h"

namespace Ulvo
{
namespace DiveDedav
{
// Fixes a port's direction at construction; that flag then decides whether it allows several edges
// and which way its opposite faces. A new port starts with no data and not valid.
Port::Port(const PortSettings& settings)
    : m_bIsSourcePort(settings.m_Type == PortType::Source),
      m_bIsOptional(settings.m_bOptional),
      m_sName(settings.m_sName)
{
}

Port::Port(PortType type, const std::string& name)
    : m_bIsSourcePort(type == PortType::Source), m_bIsOptional(false), m_sName(name)
{
}

Port::Port(const Port& other, PortType type)
    : m_bIsSourcePort(type == PortType::Source), m_bIsOptional(false), m_sName(other.m_sName)
{
}

Port::~Port() {}

std::string Port::GetNameOfClass() const
{
    return "Ulvo::DiveDedav::Port";
}

bool Port::AllowsMultipleEdges() const
{
    return m_bIsSourcePort;
}

// Clone is virtual, so the derived class makes the copy: a source yields a receiving port.
std::unique_ptr<Port> Port::CloneOpposite() const
{
    return Clone(m_bIsSourcePort ? PortType::Receiving : PortType::Source);
}
} // namespace DiveDedav
} // namespace Ulvo
