// Where a new render window goes among the tool bars and the other windows, on screens with and
// without room for it.
#include "Editor/RenderWindowFrame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct PlacementCase
{
    std::string what;
    wxRect wanted;
    std::vector<wxRect> toolBars;
    std::vector<wxRect> windows;
    wxRect screen;
    wxPoint expected;
};

TEST(RenderWindowPlacement, TableOfScreens)
{
    const wxRect screen(0, 0, 1000, 800);
    const wxRect toolBar(0, 20, 500, 30);
    const PlacementCase cases[] = {
        {"a free spot is kept", {100, 100, 200, 200}, {toolBar}, {}, screen, {100, 100}},
        {"over the tool bar: just below it", {0, 0, 200, 200}, {toolBar}, {}, screen, {0, 50}},
        {"past the screen's right edge: moved onto it", {900, 100, 200, 200}, {}, {}, screen, {800, 100}},
        {"on another window: beside it", {0, 100, 200, 200}, {}, {{0, 100, 200, 200}}, screen, {200, 100}},
        {"nearer below than beside", {0, 100, 200, 200}, {}, {{0, 100, 700, 20}}, screen, {0, 120}},
        // No free spot on a small screen: below the tool bar, off the corner of the window there.
        {"no room: below the tool bar", {0, 0, 300, 250}, {{0, 0, 400, 40}}, {{0, 60, 300, 240}}, {0, 0, 400, 300},
         {0, 40}},
        {"no room: cascaded off a window's corner", {0, 0, 300, 250}, {{0, 0, 400, 40}}, {{0, 40, 300, 250}},
         {0, 0, 400, 300}, {32, 50}},
        {"larger than the screen: its top left corner", {50, 50, 500, 500}, {}, {}, {0, 0, 400, 300}, {0, 0}},
    };
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, UlvoEditor::FreeWindowPosition(c.wanted, c.toolBars, c.windows, c.screen));
    }
}
} // namespace
