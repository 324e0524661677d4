// Test helper: what a 64 x 64 render window showing a four by four board of cells looks like
// on the screen, cell by cell, against colours computed here.
#pragma once

#include "support/WxTestApp.h"

#include "EditorKit/src_win/RenderWindowWx.h"

#include <gtest/gtest.h>
#include <wx/colour.h>
#include <wx/image.h>

#include <functional>
#include <string>
#include <vector>

namespace WindowCells
{
constexpr int WindowSize = 64;
constexpr int Cells = 4;

// The colour each cell of the window should show, counted from the lower left.
using CellColour = std::function<wxColour(int column, int row)>;

// The sample filter's board: white where column and row add up to an even number.
inline wxColour Checkerboard(int column, int row)
{
    return (row + column) % 2 == 0 ? *wxWHITE : *wxBLACK;
}
inline wxColour Red(int, int)
{
    return *wxRED;
}

// The cells whose centre the screen does not show in the expected colour.
inline std::vector<std::string> WrongCells(const wxImage& screen, const wxPoint& origin, const CellColour& expected)
{
    std::vector<std::string> wrong;
    const int cell = WindowSize / Cells;
    for (int row = 0; row < Cells; ++row)
        for (int column = 0; column < Cells; ++column)
        {
            const int x = origin.x + column * cell + cell / 2;
            const int y = origin.y + WindowSize - 1 - (row * cell + cell / 2);
            const wxColour want = expected(column, row);
            if (x < 0 || y < 0 || x >= screen.GetWidth() || y >= screen.GetHeight() || screen.GetRed(x, y) != want.Red() ||
                screen.GetGreen(x, y) != want.Green() || screen.GetBlue(x, y) != want.Blue())
                wrong.push_back("cell " + std::to_string(column) + ", " + std::to_string(row));
        }
    return wrong;
}

// Whether the screen comes to show the expected colours in the window's cells; the last
// screenshot is kept under the name.
inline void ExpectWindowShows(Ulvo::RenderWindowWx& window, const std::string& screenshot, const CellColour& expected)
{
    window.GetParent()->Raise();
    const wxPoint origin = window.GetScreenPosition();
    const wxImage screen = UlvoTest::TakeScreenshotWhen(
        screenshot, [&](const wxImage& shown) { return WrongCells(shown, origin, expected).empty(); });
    ASSERT_TRUE(screen.IsOk());
    for (const std::string& cell : WrongCells(screen, origin, expected))
        ADD_FAILURE() << cell << " of " << screenshot;
}
} // namespace WindowCells
