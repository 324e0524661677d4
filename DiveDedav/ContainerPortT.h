// A receiving port that collects one pointer from every connected source.
#pragma once

#include "DiveDedav/Port.h"
#include "DiveDedav/PortTypeNames.h"

namespace Ulvo
{
namespace DiveDedav
{
template <typename T, template <typename...> class C>
class ContainerPortT : public Port
{
public:
    using Container = C<T*>;

    explicit ContainerPortT(const PortSettings& settings) : Port(settings) {}
    ContainerPortT(PortType type, const std::string& name) : Port(type, name) {}
    ContainerPortT(const ContainerPortT& other, PortType type) : Port(other, type) {}

    std::string GetNameOfClass() const override { return ContainerPortTypeNames<T, C>::ClassName; }
    std::string GetNameOfBaseClass() const override { return "Ulvo::DiveDedav::Port"; }
    bool IsClassDerivedFrom(const std::string& name) const override { return name == "Ulvo::DiveDedav::Port"; }
    std::unique_ptr<Port> Clone(PortType type) const override
    {
        return std::unique_ptr<Port>(new ContainerPortT(*this, type));
    }
    bool AllowsMultipleEdges() const override { return true; }
    std::string GetTransportedType() const override { return ContainerPortTypeNames<T, C>::TransportedType; }
    std::string GetStoredType() const override { return ContainerPortTypeNames<T, C>::StoredType; }

    // A single-value source adds its pointer; a container source of this class adds
    // all of its pointers in order. The flag is set either way.
    void TakeDataFrom(const Port& source) override
    {
        const ContainerPortT* container = nullptr;
        if (source.GetNameOfClass() == GetNameOfClass())
            container = dynamic_cast<const ContainerPortT*>(&source);
        if (container)
            m_Container.insert(m_Container.end(), container->m_Container.begin(), container->m_Container.end());
        else
            m_Container.insert(m_Container.end(), static_cast<T*>(const_cast<void*>(source.GetDataPointer())));
        SetValid(true);
    }

    // Empties the container so that it collects afresh in the next run.
    void Invalidate() override
    {
        Port::Invalidate();
        m_Container.clear();
    }
    bool HasOwnHandOn() const override { return true; }

    Container& GetContainer() { return m_Container; }
    const Container& GetContainer() const { return m_Container; }

private:
    Container m_Container;
};
} // namespace DiveDedav
} // namespace Ulvo
