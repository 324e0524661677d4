// The key-code table of the native render window.
#include "EditorKit/src_win/KeyTranslation.h"
#include "Engine/KeyCodes.h"

#include <wx/defs.h>

#include <map>

namespace Ulvo
{
// TranslateKeyCode hands back the codes from space to delete as they come, which holds only while
// both ends of that range have equal values on the two sides. If either key set moves an end, the
// build stops here instead of keys being mistranslated at run time.
static_assert(EngineKey::Space == WXK_SPACE && EngineKey::Delete == WXK_DELETE,
              "space to delete pass unchanged");

namespace
{
// A run of consecutive toolkit codes, both ends included, mapped onto equally many consecutive
// engine codes. A single key has the same first and last code.
struct KeyRange
{
    int firstToolkitCode;
    int lastToolkitCode;
    int firstEngineCode;
};

// Toolkit keys and ranges of keys with their engine codes.
const KeyRange kKeyTable[] = {
    {WXK_CONTROL, WXK_CONTROL, EngineKey::Control},
    {WXK_SHIFT, WXK_SHIFT, EngineKey::Shift},
    {WXK_ALT, WXK_ALT, EngineKey::Alt},
    {WXK_WINDOWS_LEFT, WXK_WINDOWS_LEFT, EngineKey::WindowsLeft},
    {WXK_WINDOWS_RIGHT, WXK_WINDOWS_RIGHT, EngineKey::WindowsRight},
    {WXK_MENU, WXK_MENU, EngineKey::Menu},
    {WXK_WINDOWS_MENU, WXK_WINDOWS_MENU, EngineKey::Menu},
    {WXK_HOME, WXK_HOME, EngineKey::Home},
    {WXK_END, WXK_END, EngineKey::End},
    {WXK_PAGEUP, WXK_PAGEUP, EngineKey::PageUp},
    {WXK_PAGEDOWN, WXK_PAGEDOWN, EngineKey::PageDown},
    {WXK_INSERT, WXK_INSERT, EngineKey::Insert},
    {WXK_LEFT, WXK_LEFT, EngineKey::Left},
    {WXK_RIGHT, WXK_RIGHT, EngineKey::Right},
    {WXK_UP, WXK_UP, EngineKey::Up},
    {WXK_DOWN, WXK_DOWN, EngineKey::Down},
    {WXK_SNAPSHOT, WXK_SNAPSHOT, EngineKey::Snapshot},
    {WXK_PAUSE, WXK_PAUSE, EngineKey::Pause},
    {WXK_NUMLOCK, WXK_NUMLOCK, EngineKey::NumLock},
    {WXK_NUMPAD_ENTER, WXK_NUMPAD_ENTER, EngineKey::NumpadEnter},
    {WXK_SEPARATOR, WXK_SEPARATOR, EngineKey::NumpadDivide},
    {WXK_NUMPAD_DIVIDE, WXK_NUMPAD_DIVIDE, EngineKey::NumpadDivide},
    {WXK_MULTIPLY, WXK_MULTIPLY, EngineKey::NumpadMultiply},
    {WXK_NUMPAD_MULTIPLY, WXK_NUMPAD_MULTIPLY, EngineKey::NumpadMultiply},
    {WXK_SUBTRACT, WXK_SUBTRACT, EngineKey::NumpadSubtract},
    {WXK_NUMPAD_SUBTRACT, WXK_NUMPAD_SUBTRACT, EngineKey::NumpadSubtract},
    {WXK_ADD, WXK_ADD, EngineKey::NumpadAdd},
    {WXK_NUMPAD_ADD, WXK_NUMPAD_ADD, EngineKey::NumpadAdd},
    {WXK_NUMPAD0, WXK_NUMPAD9, EngineKey::Numpad0},
    {WXK_NUMPAD_INSERT, WXK_NUMPAD_INSERT, EngineKey::NumpadInsert},
    {WXK_NUMPAD_DOWN, WXK_NUMPAD_DOWN, EngineKey::NumpadDown},
    {WXK_NUMPAD_PAGEDOWN, WXK_NUMPAD_PAGEDOWN, EngineKey::NumpadPageDown},
    {WXK_NUMPAD_LEFT, WXK_NUMPAD_LEFT, EngineKey::NumpadLeft},
    {WXK_NUMPAD_RIGHT, WXK_NUMPAD_RIGHT, EngineKey::NumpadRight},
    {WXK_NUMPAD_HOME, WXK_NUMPAD_HOME, EngineKey::NumpadHome},
    {WXK_NUMPAD_UP, WXK_NUMPAD_UP, EngineKey::NumpadUp},
    {WXK_NUMPAD_PAGEUP, WXK_NUMPAD_PAGEUP, EngineKey::NumpadPageUp},
    {WXK_F1, WXK_F19, EngineKey::F1},
};

// Spreads the ranges of kKeyTable into one entry per key, so that TranslateKeyCode needs a single
// lookup.
const std::map<int, int>& GetSpecialKeys()
{
    // The lambda runs on the first call only; C++ guards the initialisation of a local static, so
    // threads calling at the same time still share one finished map.
    static const std::map<int, int> keys = [] {
        std::map<int, int> table;
        // Each code keeps its distance from the start of its range: WXK_NUMPAD3 lies 3 after
        // WXK_NUMPAD0 and so becomes EngineKey::Numpad0 + 3. Were a toolkit code listed twice, the
        // later row would win.
        for (const KeyRange& range : kKeyTable)
            for (int code = range.firstToolkitCode; code <= range.lastToolkitCode; ++code)
                table[code] = range.firstEngineCode + (code - range.firstToolkitCode);
        return table;
    }();
    return keys;
}
} // namespace

int TranslateKeyCode(int toolkitKeyCode)
{
    // These keys lie outside both the printable range and kKeyTable, so without their cases they
    // would end as EngineKey::Unknown.
    switch (toolkitKeyCode)
    {
    case WXK_NONE:
        return EngineKey::None;
    case WXK_BACK:
        return EngineKey::Back;
    case WXK_TAB:
        return EngineKey::Tab;
    case WXK_RETURN:
        return EngineKey::Return;
    case WXK_ESCAPE:
        return EngineKey::Escape;
    default:
        break;
    }
    // Space, the printable characters and delete share their codes with the toolkit.
    if (toolkitKeyCode >= WXK_SPACE && toolkitKeyCode <= WXK_DELETE)
        return toolkitKeyCode;
    // A lookup with find leaves the shared map unchanged, and a key without an entry falls through
    // to Unknown.
    const std::map<int, int>& keys = GetSpecialKeys();
    auto found = keys.find(toolkitKeyCode);
    return found != keys.end() ? found->second : EngineKey::Unknown;
}
} // namespace Ulvo
