// The tutorial plug-in's entry: its description record, whose init callback registers the
// records its filter sources put on the library's list.
#include "DiveDedav/FilterRegistrar.h"

ULVO_FILTER_LIBRARY_ENTRY("MySamplePlugin", "Descriptive Name")
