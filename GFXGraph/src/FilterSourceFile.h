// Finding and opening the source file that a filter's registration record names.
#pragma once

#include <string>

namespace Ulvo
{
class Core;
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// The file that a registration record's source-file text names, with backslashes turned
// into '/': the text itself when it names an existing file, otherwise the text below the
// first plug-in folder of the source tree (sourceTree/Plugins/*/*/, in name order) that
// holds it; empty when there is none or the text is empty.
std::string ResolveFilterSourceFile(const std::string& text, const std::string& sourceTree);

// The resolved source file of the filter type registered under the name in the core's
// registry (empty when the record names none that exists). A name without registration
// record throws the registry's "Failed to find Filter".
std::string FindFilterSourceFile(Ulvo::Core& core, const std::string& typeName);
} // namespace DiveDedavEditor
} // namespace UlvoEditor
