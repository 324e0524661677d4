// The entry of the test plug-in that the example filters of "Writing a filter" are compiled into.
#include "DiveDedav/FilterRegistrar.h"

ULVO_FILTER_LIBRARY_ENTRY("ReadmeExamples", "The example filters of the guide, compiled as printed.")
