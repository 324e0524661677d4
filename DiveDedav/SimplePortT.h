// A port carrying one value of type T by pointer.
#pragma once

#include "DiveDedav/Port.h"
#include "DiveDedav/PortTypeNames.h"

namespace Ulvo
{
namespace DiveDedav
{
// Adds the type to a port: construction and SetData pass straight to Port, and GetData casts the
// pointer that Port hands back to T without a check. The names come from PortTypeNames<T>, so each
// T used here needs its entry there.
template <typename T>
class SimplePortT : public Port
{
public:
    explicit SimplePortT(const PortSettings& settings) : Port(settings) {}
    SimplePortT(PortType type, const std::string& name) : Port(type, name) {}
    SimplePortT(const SimplePortT& other, PortType type) : Port(other, type) {}

    std::string GetNameOfClass() const override { return PortTypeNames<T>::ClassName; }
    std::string GetNameOfBaseClass() const override { return "Ulvo::DiveDedav::Port"; }
    // Compares with the direct base alone; the class's own name gives false.
    bool IsClassDerivedFrom(const std::string& name) const override { return name == "Ulvo::DiveDedav::Port"; }
    std::unique_ptr<Port> Clone(PortType type) const override
    {
        // Inside the template the bare name means SimplePortT<T>, so the clone keeps T while the
        // caller picks its PortType.
        return std::unique_ptr<Port>(new SimplePortT(*this, type));
    }
    std::string GetTransportedType() const override { return PortTypeNames<T>::TransportedType; }
    std::string GetStoredType() const override { return PortTypeNames<T>::StoredType; }

    // A false valid argument keeps the flag as it is.
    void SetData(T* value, bool valid) { SetDataPointer(value, valid); }
    T* GetData() { return static_cast<T*>(GetDataPointer()); }
    const T* GetData() const { return static_cast<const T*>(GetDataPointer()); }
};
} // namespace DiveDedav
} // namespace Ulvo
