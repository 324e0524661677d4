// The base of every port type: a typed connection point that hands values on by pointer.
#pragma once

#include "DiveDedav/IClass.h"
#include "DiveDedav/PortSettings.h"

#include <memory>
#include <string>

namespace Ulvo
{
namespace DiveDedav
{
// A port never owns the value it points to: the producer keeps it, and handing a
// value on means handing the pointer on.
class Port : public IClass
{
public:
    ~Port() override;

    std::string GetNameOfClass() const override;

    // A port of the same class and name with the given direction, not optional, without data.
    virtual std::unique_ptr<Port> Clone(PortType type) const = 0;
    virtual bool AllowsMultipleEdges() const;
    // The only thing compared when two ports are connected.
    virtual std::string GetTransportedType() const = 0;
    // Informational: shown in the editor's port information.
    virtual std::string GetStoredType() const = 0;
    // Takes the source's data pointer; a set valid flag of the source sets this one too. Defined
    // here so that the plain hand-ons of the executer and of chains (Port::TakeDataFrom) inline.
    virtual void TakeDataFrom(const Port& source)
    {
        m_pData = source.m_pData;
        m_bValid |= source.m_bValid;
    }
    virtual void Invalidate() { m_bValid = false; }
    // Whether the class has its own TakeDataFrom or Invalidate, which a run must then call; those of
    // the other ports it does inline. A class that overrides either one answers true.
    virtual bool HasOwnHandOn() const { return false; }

    // Clone with the opposite direction.
    std::unique_ptr<Port> CloneOpposite() const;

    const std::string& GetName() const { return m_sName; }
    void SetName(const std::string& name) { m_sName = name; }
    bool IsSourcePort() const { return m_bIsSourcePort; }
    bool IsOptional() const { return m_bIsOptional; }
    void SetOptional(bool optional) { m_bIsOptional = optional; }
    bool IsValid() const { return m_bValid; }
    void SetValid(bool valid) { m_bValid = valid; }
    void* GetDataPointer() { return m_pData; }
    const void* GetDataPointer() const { return m_pData; }
    // Forgets the value pointed to (an edge into this port was removed).
    void ClearDataPointer() { m_pData = nullptr; }

protected:
    explicit Port(const PortSettings& settings);
    Port(PortType type, const std::string& name);
    // Same name as other, the given direction, not optional, no data.
    Port(const Port& other, PortType type);
    Port(const Port&) = delete;
    Port& operator=(const Port&) = delete;

    void SetDataPointer(void* data, bool valid)
    {
        m_pData = data;
        if (valid)
            m_bValid = true;
    }

private:
    void* m_pData = nullptr;
    bool m_bValid = false;
    bool m_bIsSourcePort;
    bool m_bIsOptional;
    std::string m_sName;
};
} // namespace DiveDedav
} // namespace Ulvo
