// The scene filter plug-in's entry: its description record, whose init callback registers the
// records that the filter source files put on the library's list while the library loads.
#include "DiveDedav/FilterRegistrar.h"

ULVO_FILTER_LIBRARY_ENTRY("General GFX Divededav Filter", "General GFX Divededav Filter", 16,
                          Ulvo::DiveDedav::NoShutdownWork)
