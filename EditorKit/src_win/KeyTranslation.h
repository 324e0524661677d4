// The toolkit's key codes translated to the engine's key codes (0 to 191).
#pragma once

namespace Ulvo
{
// Back space, tab, return, escape, space and the printable codes 32 to 127 pass
// unchanged (letters arrive as upper-case codes); the special keys of the table get
// their engine codes; every other code becomes 191.
int TranslateKeyCode(int toolkitKeyCode);
} // namespace Ulvo
