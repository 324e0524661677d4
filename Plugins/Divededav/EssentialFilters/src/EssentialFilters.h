// The essential filters plug-in: its registration steps and its own debug log.
#pragma once

#include "DiveDedav/DebugLog.h"
#include "DiveDedav/FilterRegistry.h"
#include "Singleton/Core.h"

namespace EssentialFilters
{
// Registers every filter of the plug-in by name and factory (the plug-in's init callback).
void RegisterAllFilters(Ulvo::Core& core);
void RegisterLogFilters(Ulvo::DiveDedav::FilterRegistry& registry);
void RegisterConstFilters(Ulvo::DiveDedav::FilterRegistry& registry);
void RegisterToStringFilters(Ulvo::DiveDedav::FilterRegistry& registry);

// The plug-in's debug log, enabled from the start and alive until the library is unloaded.
Ulvo::DebugLog& GetDebugLog();
} // namespace EssentialFilters
