// The key-code table of the native render window.
#include "Editor/src_win/KeyTranslation.h"

#include <wx/defs.h>

#include <map>

namespace Ulvo
{
namespace
{
// Returned for a key that neither passes through nor stands in the table; it lies above the
// table's highest code, 189 for F19, so it can't be mistaken for a listed key.
const int kUnknownKey = 191;

// A run of consecutive toolkit codes, both ends included, mapped in order onto consecutive engine
// codes; a single key has the same code at both ends.
struct KeyRange
{
    int firstToolkitCode;
    int lastToolkitCode;
    int firstEngineCode;
};

// Engine codes 144, 163 and 190 have no toolkit key.
const KeyRange kKeyTable[] = {
    {WXK_CONTROL, WXK_CONTROL, 128},
    {WXK_SHIFT, WXK_SHIFT, 129},
    {WXK_ALT, WXK_ALT, 130},
    {WXK_WINDOWS_LEFT, WXK_WINDOWS_LEFT, 131},
    {WXK_WINDOWS_RIGHT, WXK_WINDOWS_RIGHT, 132},
    {WXK_MENU, WXK_MENU, 133},
    {WXK_WINDOWS_MENU, WXK_WINDOWS_MENU, 133},
    {WXK_HOME, WXK_HOME, 134},
    {WXK_END, WXK_END, 135},
    {WXK_PAGEUP, WXK_PAGEUP, 136},
    {WXK_PAGEDOWN, WXK_PAGEDOWN, 137},
    {WXK_INSERT, WXK_INSERT, 138},
    {WXK_LEFT, WXK_LEFT, 139},
    {WXK_RIGHT, WXK_RIGHT, 140},
    {WXK_UP, WXK_UP, 141},
    {WXK_DOWN, WXK_DOWN, 142},
    {WXK_SNAPSHOT, WXK_SNAPSHOT, 143},
    {WXK_PAUSE, WXK_PAUSE, 145},
    {WXK_NUMLOCK, WXK_NUMLOCK, 146},
    {WXK_NUMPAD_ENTER, WXK_NUMPAD_ENTER, 147},
    {WXK_SEPARATOR, WXK_SEPARATOR, 148},
    {WXK_NUMPAD_DIVIDE, WXK_NUMPAD_DIVIDE, 148},
    {WXK_MULTIPLY, WXK_MULTIPLY, 149},
    {WXK_NUMPAD_MULTIPLY, WXK_NUMPAD_MULTIPLY, 149},
    {WXK_SUBTRACT, WXK_SUBTRACT, 150},
    {WXK_NUMPAD_SUBTRACT, WXK_NUMPAD_SUBTRACT, 150},
    {WXK_ADD, WXK_ADD, 151},
    {WXK_NUMPAD_ADD, WXK_NUMPAD_ADD, 151},
    {WXK_NUMPAD0, WXK_NUMPAD9, 152},
    {WXK_NUMPAD_INSERT, WXK_NUMPAD_INSERT, 162},
    {WXK_NUMPAD_DOWN, WXK_NUMPAD_DOWN, 164},
    {WXK_NUMPAD_PAGEDOWN, WXK_NUMPAD_PAGEDOWN, 165},
    {WXK_NUMPAD_LEFT, WXK_NUMPAD_LEFT, 166},
    {WXK_NUMPAD_RIGHT, WXK_NUMPAD_RIGHT, 167},
    {WXK_NUMPAD_HOME, WXK_NUMPAD_HOME, 168},
    {WXK_NUMPAD_UP, WXK_NUMPAD_UP, 169},
    {WXK_NUMPAD_PAGEUP, WXK_NUMPAD_PAGEUP, 170},
    {WXK_F1, WXK_F19, 171},
};

// Expands the ranges into one entry per key on the first call; later calls return the same map.
const std::map<int, int>& GetSpecialKeys()
{
    static const std::map<int, int> keys = [] {
        std::map<int, int> table;
        // The offset within the range carries over: WXK_NUMPAD3 is 3 past WXK_NUMPAD0, so it
        // becomes 152 + 3 = 155. Were two rows to overlap, the later one would win.
        for (const KeyRange& range : kKeyTable)
            for (int code = range.firstToolkitCode; code <= range.lastToolkitCode; ++code)
                table[code] = range.firstEngineCode + (code - range.firstToolkitCode);
        return table;
    }();
    return keys;
}
} // namespace

// Tries the unchanged codes first, then the table. Table results start at 128, above WXK_DELETE
// (127), so the two groups can't collide.
int TranslateKeyCode(int toolkitKeyCode)
{
    switch (toolkitKeyCode)
    {
    // The only codes below WXK_SPACE that keep their value; other control codes, such as 1, end as
    // kUnknownKey.
    case 0:
    case WXK_BACK:
    case WXK_TAB:
    case WXK_RETURN:
    case WXK_ESCAPE:
        return toolkitKeyCode;
    default:
        break;
    }
    if (toolkitKeyCode >= WXK_SPACE && toolkitKeyCode <= WXK_DELETE)
        return toolkitKeyCode;
    const std::map<int, int>& keys = GetSpecialKeys();
    auto found = keys.find(toolkitKeyCode);
    return found != keys.end() ? found->second : kUnknownKey;
}
} // namespace Ulvo
