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

// Opens the resolved source file of the filter type registered under the name with the
// desktop's default program; nothing happens when no file is found. A name without
// registration record throws the registry's "Failed to find Filter".
void OpenFilterSourceFile(Ulvo::Core& core, const std::string& typeName);
} // namespace DiveDedavEditor
} // namespace UlvoEditor
