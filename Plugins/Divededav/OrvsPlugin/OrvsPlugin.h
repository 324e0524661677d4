// The entry that the layered-perspective libraries share (OrvsPlugin.cpp, compiled into each):
// the port types a library registers after its filters, and the two object port types.
#pragma once

#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/SimplePortT.h"

#include <functional>
#include <vector>

namespace OrvsPlugin
{
// Registers one or more port types with a registry.
using PortTypeRegistration = std::function<void(Ulvo::DiveDedav::FilterRegistry&)>;

// This library's port-type registrations in the order their registrars ran; the entry's callback
// runs them after the library's filter records. Empty in a library without port types of its own.
ULVO_LIBRARY_LOCAL std::vector<PortTypeRegistration>& GetLibraryPortTypes();

// One per source file that declares port types, as a static object:
//     static const PortTypeRegistrar s_Ports(RegisterObjectPortTypes<Library::KestruneObject>);
class ULVO_LIBRARY_LOCAL PortTypeRegistrar
{
public:
    explicit PortTypeRegistrar(PortTypeRegistration registration);
};

// The list port of objects first, then the single-object port; each replaces a creator of its
// class name.
template <typename Object>
void RegisterObjectPortTypes(Ulvo::DiveDedav::FilterRegistry& registry)
{
    Ulvo::DiveDedav::RegisterPortType<Ulvo::DiveDedav::SimplePortT<std::vector<Object*>>>(registry);
    Ulvo::DiveDedav::RegisterPortType<Ulvo::DiveDedav::SimplePortT<Object*>>(registry);
}
} // namespace OrvsPlugin
