// The entry that the layered-perspective libraries share (OrvsPlugin.cpp, compiled into each):
// the port types a library registers after its filters, and the two object port types.
#pragma once

#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/PortTypeRegistrar.h"
#include "DiveDedav/SimplePortT.h"

#include <vector>

namespace OrvsPlugin
{
// The entry's callback runs the library's port-type registrations (Ulvo::DiveDedav::PortTypeRegistrar)
// after its filter records; a library registers its object port types with
//     static const Ulvo::DiveDedav::PortTypeRegistrar s_Ports(RegisterObjectPortTypes<Library::KestruneObject>);
// The list port of objects first, then the single-object port; each replaces a creator of its
// class name.
template <typename Object>
void RegisterObjectPortTypes(Ulvo::DiveDedav::FilterRegistry& registry)
{
    Ulvo::DiveDedav::RegisterPortType<Ulvo::DiveDedav::SimplePortT<std::vector<Object*>>>(registry);
    Ulvo::DiveDedav::RegisterPortType<Ulvo::DiveDedav::SimplePortT<Object*>>(registry);
}
} // namespace OrvsPlugin
