// The render window's translation of toolkit key codes into engine key codes.
#include "EditorKit/src_win/KeyTranslation.h"

#include <gtest/gtest.h>
#include <wx/defs.h>

namespace
{
// Checks the toolkit-to-engine key translation in two ways: a table pins chosen toolkit codes to
// exact engine codes, and a sweep over a run of codes checks limits that hold whatever the key.
// Both call the same free function with plain integers, so neither creates a window.
struct KeyCase
{
    int toolkitCode;
    int engineCode;
};

TEST(KeyTranslation, TableOfKeys)
{
    // Several toolkit codes may share an engine code, so the mapping cannot be inverted:
    // WXK_SEPARATOR and WXK_NUMPAD_DIVIDE both give 148. Function keys are sampled from a run with
    // one step per key: F1 is 171, so F12 is 171 + 11 = 182 and F19 is 171 + 18 = 189.
    const KeyCase cases[] = {
        // clang-format off
        {'A', 65}, {'Z', 90}, {'0', 48}, {WXK_SPACE, 32}, {WXK_DELETE, 127},
        {0, 0}, {WXK_BACK, 8}, {WXK_TAB, 9}, {WXK_RETURN, 13}, {WXK_ESCAPE, 27},
        {WXK_CONTROL, 128}, {WXK_SHIFT, 129}, {WXK_ALT, 130}, {WXK_WINDOWS_LEFT, 131}, {WXK_WINDOWS_RIGHT, 132},
        {WXK_MENU, 133}, {WXK_WINDOWS_MENU, 133}, {WXK_HOME, 134}, {WXK_END, 135}, {WXK_PAGEUP, 136},
        {WXK_PAGEDOWN, 137}, {WXK_INSERT, 138}, {WXK_LEFT, 139}, {WXK_RIGHT, 140}, {WXK_UP, 141},
        {WXK_DOWN, 142}, {WXK_SNAPSHOT, 143}, {WXK_PAUSE, 145}, {WXK_NUMLOCK, 146}, {WXK_NUMPAD_ENTER, 147},
        {WXK_SEPARATOR, 148}, {WXK_NUMPAD_DIVIDE, 148}, {WXK_MULTIPLY, 149}, {WXK_NUMPAD_MULTIPLY, 149},
        {WXK_SUBTRACT, 150}, {WXK_NUMPAD_SUBTRACT, 150}, {WXK_ADD, 151}, {WXK_NUMPAD_ADD, 151},
        {WXK_NUMPAD0, 152}, {WXK_NUMPAD5, 157}, {WXK_NUMPAD9, 161}, {WXK_NUMPAD_INSERT, 162},
        {WXK_NUMPAD_DOWN, 164}, {WXK_NUMPAD_PAGEDOWN, 165}, {WXK_NUMPAD_LEFT, 166}, {WXK_NUMPAD_RIGHT, 167},
        {WXK_NUMPAD_HOME, 168}, {WXK_NUMPAD_UP, 169}, {WXK_NUMPAD_PAGEUP, 170}, {WXK_F1, 171}, {WXK_F12, 182},
        {WXK_F19, 189},
        // Everything else is 191: control letters (but back space, tab and return), F20 and up, and
        // the keys the table leaves out.
        {1, 191}, {26, 191}, {WXK_F20, 191}, {WXK_F24, 191}, {WXK_SCROLL, 191}, {WXK_CAPITAL, 191},
        {WXK_NUMPAD_END, 191}, {WXK_DECIMAL, 191}, {WXK_DIVIDE, 191}, {WXK_NUMPAD_DECIMAL, 191},
        {WXK_NUMPAD_SEPARATOR, 191}, {128, 191}, {-5, 191}, {100000, 191},
        // clang-format on
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(c.engineCode, Ulvo::TranslateKeyCode(c.toolkitCode)) << "toolkit code " << c.toolkitCode;
}

TEST(KeyTranslation, EveryResultIsAnEngineCodeAndThreeAreNeverMade)
{
    for (int code = -10; code < 1000; ++code)
    {
        const int engine = Ulvo::TranslateKeyCode(code);
        EXPECT_GE(engine, 0);
        EXPECT_LE(engine, 191);
        // These three lie inside 0 to 191, so the range checks above would let them pass.
        EXPECT_NE(144, engine);
        EXPECT_NE(163, engine);
        EXPECT_NE(190, engine);
    }
}
} // namespace
