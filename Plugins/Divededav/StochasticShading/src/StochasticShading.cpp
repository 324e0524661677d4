// The stochastic rasterizer plug-in's entry: its description record, whose init callback
// registers the plug-in's filter records.
#include "DiveDedav/FilterRegistrar.h"

ULVO_FILTER_LIBRARY_ENTRY("OmbrixsStochasticPlugin", "My own set of plugins")
