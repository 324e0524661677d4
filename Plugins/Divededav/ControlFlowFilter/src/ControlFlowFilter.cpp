// The control-flow plug-in's entry: its description record and the registration of its filters.
#include "DiveDedav/FilterRegistrar.h"

ULVO_FILTER_LIBRARY_ENTRY("ControlFlowFilter", "Adds common ControlFlowFilter to the DiveDedav Filter registry", 16,
                          Ulvo::DiveDedav::NoShutdownWork)
