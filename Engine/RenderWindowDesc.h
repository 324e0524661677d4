// The description of a render window: what it is made from and saved as.
#pragma once

#include "DiveDedav/VectorT.h"

#include <string>

namespace Ulvo
{
namespace GFX
{
// A description read from scratch starts from these defaults.
struct RenderWindowDesc
{
    bool AllowEmbedding = false;
    VectorT<int, 2> Size = {{800, 600}}; // client width and height in pixels
    VectorT<int, 2> Position = {{20, 20}}; // x and y of the window
    std::wstring Name; // the window's name and title
    bool IsFullScreen = false;
    int Bpp = 32; // bits per pixel
};
} // namespace GFX
} // namespace Ulvo
