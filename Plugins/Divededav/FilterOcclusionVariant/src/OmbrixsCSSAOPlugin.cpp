// The convolution ambient occlusion plug-in's entry: its description record, whose init callback
// registers the plug-in's filter with the core's filter registry.
#include "DiveDedav/FilterRegistrar.h"

ULVO_FILTER_LIBRARY_ENTRY("OmbrixsCSSAOPlugin", "My own set of plugins")
