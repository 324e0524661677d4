// Opening a document or an address with the desktop's default program.
#pragma once

#include <functional>
#include <string>

namespace Ulvo
{
namespace Platform
{
// Starts the desktop's default program for the target, a file path or an address with a
// scheme ("https:", "mailto:" ...), and returns at once: true when the program was started.
// The program is found as the desktop does (the shared MIME database and the mimeapps.list
// files of the XDG directories) and started directly with the target as one argument of its
// own: no shell and no command line, so blanks, quotes, ";" or "$(...)" in the target are
// never interpreted. Nothing is shown; a target without a default program gives false.
bool OpenDocument(const std::wstring& target);

// Replaces what OpenDocument does (tests record the targets instead of starting programs);
// an empty function restores the desktop's default program. Returns the previous opener.
using DocumentOpener = std::function<bool(const std::wstring& target)>;
DocumentOpener SetDocumentOpener(DocumentOpener opener);
} // namespace Platform
} // namespace Ulvo
