// The entry of the test plug-in that the README's example filters are compiled into.
#include "DiveDedav/FilterRegistrar.h"

ULVO_FILTER_LIBRARY_ENTRY("ReadmeExamples", "The example filters of the README, compiled as printed.")
