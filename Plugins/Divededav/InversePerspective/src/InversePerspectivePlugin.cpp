// The perspective study plug-in's entry: its description record (first integer 1), and the
// registration of its filters (each filter source appends its record) and of the two node port types.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/FilterRegistry.h"
#include "Plugins/Divededav/InversePerspective/src/Node.h"

namespace
{
void RegisterNodePortTypes(Ulvo::Core& core)
{
    auto& registry = Ulvo::DependentSingleton<Ulvo::DiveDedav::FilterRegistry>::GetInstance(core);
    Ulvo::DiveDedav::RegisterPortType<NodeListPort>(registry);
    Ulvo::DiveDedav::RegisterPortType<NodePort>(registry);
}
} // namespace

ULVO_FILTER_LIBRARY_ENTRY("InversePerspective", "Inverse perspective filters", 1, {}, RegisterNodePortTypes)
