// Loading shared libraries and resolving their exports by name.
#pragma once

#include <string>

namespace Ulvo
{
namespace Platform
{
using LibraryHandle = void*;

// Loads with every symbol bound at once and kept local to the library.
// Returns null on failure; GetLastLibraryError then tells why.
LibraryHandle LoadLibraryFile(const std::wstring& path);

// The address of an exported symbol, or null.
void* GetLibrarySymbol(LibraryHandle library, const std::string& name);

// Unloads; returns false (see GetLastLibraryError) when the system refused.
bool FreeLibraryFile(LibraryHandle library);

// The text of the last failure of the three operations above ("" when none).
std::string GetLastLibraryError();
} // namespace Platform
} // namespace Ulvo
