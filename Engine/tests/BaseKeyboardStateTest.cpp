// The key-state table: flags by engine key code and the last key pressed.
#include "Engine/BaseKeyboardState.h"
#include "Engine/KeyCodes.h"

#include <gtest/gtest.h>

namespace
{
// Sets the key code alone and leaves the event's other fields at their defaults, so these tests
// depend on nothing but the code.
Ulvo::GFX::RenderWindowKeyEvent Key(int code)
{
    Ulvo::GFX::RenderWindowKeyEvent event;
    event.keyCode = code;
    return event;
}

// Walks the whole table, so a flag set for a wrong key shows up as a count that is too high even
// where the expected key reads correctly.
int CountPressed(const Ulvo::BaseKeyboardState& state)
{
    int count = 0;
    for (bool pressed : state.m_bPressed)
        count += pressed ? 1 : 0;
    return count;
}

TEST(BaseKeyboardState, StartsWithNothingHeld)
{
    Ulvo::BaseKeyboardState state;
    EXPECT_EQ(192u, sizeof(state.m_bPressed) / sizeof(state.m_bPressed[0]));
    EXPECT_EQ(0, CountPressed(state));
    EXPECT_EQ(0, state.m_iLastKey);
}

TEST(BaseKeyboardState, PressAndRelease)
{
    Ulvo::BaseKeyboardState state;
    state.OnKeyDown(Key('W'));
    EXPECT_TRUE(state.m_bPressed[int('W')]);
    EXPECT_TRUE(state.IsPressed('W'));
    EXPECT_EQ('W', state.m_iLastKey);
    state.OnKeyUp(Key('W'));
    EXPECT_FALSE(state.m_bPressed[int('W')]);
    // A release clears the flag but leaves the last key: it records the last press, not what is
    // held.
    EXPECT_EQ('W', state.m_iLastKey);
    EXPECT_EQ(0, CountPressed(state));

    // The first and the last code count like every other.
    state.OnKeyDown(Key(0));
    state.OnKeyDown(Key(Ulvo::EngineKey::Unknown));
    EXPECT_TRUE(state.IsPressed(0));
    EXPECT_TRUE(state.IsPressed(191));
    EXPECT_EQ(191, state.m_iLastKey);
}

// 141 is the value of EngineKey::Up, so this pair covers a letter's code and a special key's code
// in one table.
TEST(BaseKeyboardState, TwoKeysHeldReleaseOnlyTheirOwn)
{
    Ulvo::BaseKeyboardState state;
    state.OnKeyDown(Key('A'));
    state.OnKeyDown(Key(Ulvo::EngineKey::Up));
    EXPECT_TRUE(state.IsPressed('A'));
    EXPECT_TRUE(state.IsPressed(141));
    EXPECT_EQ(141, state.m_iLastKey);
    state.OnKeyUp(Key('A'));
    EXPECT_FALSE(state.IsPressed('A'));
    EXPECT_TRUE(state.IsPressed(141));
    EXPECT_EQ(1, CountPressed(state));
}

TEST(BaseKeyboardState, CodesOutsideTheTableAreIgnored)
{
    // The table has 192 entries, so 192 is the first code past its end and -1 the last one before
    // its start.
    for (int code : {-1, 192, 500, -100000, 1 << 30})
    {
        // A fresh state for each code, with 'S' held, shows that an ignored code changes neither
        // the flags nor the last key.
        Ulvo::BaseKeyboardState state;
        state.OnKeyDown(Key('S'));
        state.OnKeyDown(Key(code));
        EXPECT_EQ('S', state.m_iLastKey) << code;
        EXPECT_EQ(1, CountPressed(state)) << code;
        EXPECT_FALSE(state.IsPressed(code)) << code;
        state.OnKeyUp(Key(code));
        EXPECT_TRUE(state.IsPressed('S')) << code;
    }
}
} // namespace
