// The temporal ambient occlusion plug-in's entry: its description record, whose init callback
// registers the plug-in's filter with the core's filter registry.
#include "DiveDedav/FilterRegistrar.h"

ULVO_FILTER_LIBRARY_ENTRY("OmbrixsSSAOPlugin", "My own set of plugins")
