// The sample filters' plug-in entry: its description record and the registration of its filters.
#include "DiveDedav/FilterRegistrar.h"

ULVO_FILTER_LIBRARY_ENTRY("SampleFilters", "Filters that feed the sample graphs under Content/Samples/.")
