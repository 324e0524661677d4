// Where a new render window goes among the tool bars and the other windows, on screens with and
// without room for it.
#include "EditorKit/RenderWindowFrame.h"

#include <gtest/gtest.h>

#include <limits>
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

constexpr int kFar = std::numeric_limits<int>::max();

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
        {"no room: below the tool bar", {0, 0, 300, 250}, {{0, 0, 400, 40}}, {{0, 60, 300, 240}}, {0, 0, 400, 300}, {0, 40}},
        {"no room: below a tool bar that leaves just its height", {0, 0, 300, 250}, {{0, 0, 400, 50}}, {{0, 60, 300, 240}}, {0, 0, 400, 300}, {0, 50}},
        {"no room: cascaded off a window's corner", {0, 0, 300, 250}, {{0, 0, 400, 40}}, {{0, 40, 300, 250}}, {0, 0, 400, 300}, {32, 50}},
        {"larger than the screen: its top left corner", {50, 50, 500, 500}, {}, {}, {0, 0, 400, 300}, {0, 0}},
        // Stored positions near the integer limits: edges and distances beyond an int.
        {"far right: at the screen's right edge", {kFar, 100, 200, 200}, {toolBar}, {}, screen, {800, 100}},
        {"far left: at the screen's left edge", {-kFar - 1, 100, 200, 200}, {toolBar}, {}, screen, {0, 100}},
        {"far below: at the screen's bottom", {100, kFar, 200, 200}, {toolBar}, {}, screen, {100, 600}},
        // At the top the tool bar is in the way: beside it is nearer than below it.
        {"far above: at the top, beside the tool bar", {100, -kFar - 1, 200, 200}, {toolBar}, {}, screen, {500, 0}},
        {"far right and below: the bottom right corner", {kFar, kFar, 200, 200}, {toolBar}, {}, screen, {800, 600}},
        {"far left and above: below the tool bar", {-kFar - 1, -kFar - 1, 200, 200}, {toolBar}, {}, screen, {0, 50}},
        {"beside windows far off", {0, 100, 200, 200}, {}, {{0, 100, 200, 200}, {kFar, kFar, 200, 200}, {-kFar - 1, -kFar - 1, 200, 200}}, screen, {200, 100}},
        {"no room, far off: moved onto the screen", {kFar, kFar, 300, 250}, {{0, 0, 400, 40}}, {{0, 60, 300, 240}}, {0, 0, 400, 300}, {100, 50}},
    };
    for (const PlacementCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, UlvoEditor::FreeWindowPosition(c.wanted, c.toolBars, c.windows, c.screen));
    }
}

// A canvas is left clear where the screen has room elsewhere, and covered where it has none.
TEST(RenderWindowPlacement, ACanvasIsLeftClearWhereThereIsRoom)
{
    const wxRect screen(0, 0, 1000, 800);
    const wxRect toolBar(0, 20, 1000, 30);
    const wxRect tree(0, 50, 200, 550);
    const wxRect canvas(200, 50, 800, 550);
    struct Case
    {
        std::string what;
        wxRect wanted;
        std::vector<wxRect> windows;
        wxPoint expected;
    };
    const Case cases[] = {
        {"over the canvas: below it", {40, 40, 128, 128}, {}, {40, 600}},
        {"beside a window below the canvas", {40, 40, 128, 128}, {{40, 600, 128, 128}}, {168, 600}},
        {"no room below the canvas: over it, beside the tree", {40, 40, 128, 300}, {}, {200, 50}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, UlvoEditor::FreeWindowPosition(c.wanted, {toolBar, tree}, c.windows, screen, {canvas}));
    }
}
} // namespace
