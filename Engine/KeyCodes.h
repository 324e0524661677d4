// The engine's key codes (0 to 191): what render windows hand to keyboard listeners. The
// native window's key translation and every filter that reacts to keys use these names.
#pragma once

namespace Ulvo
{
namespace EngineKey
{
constexpr int None = 0;
// Back space, tab, return, escape, space, the printable characters 33 to 126 (letters
// as upper-case codes) and delete keep their character codes.
constexpr int Back = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int Delete = 127;
// Keys without a character; 144, 163 and 190 belong to no key.
constexpr int Control = 128;
constexpr int Shift = 129;
constexpr int Alt = 130;
constexpr int WindowsLeft = 131;
constexpr int WindowsRight = 132;
constexpr int Menu = 133;
constexpr int Home = 134;
constexpr int End = 135;
constexpr int PageUp = 136;
constexpr int PageDown = 137;
constexpr int Insert = 138;
constexpr int Left = 139;
constexpr int Right = 140;
constexpr int Up = 141;
constexpr int Down = 142;
constexpr int Snapshot = 143;
constexpr int Pause = 145;
constexpr int NumLock = 146;
constexpr int NumpadEnter = 147;
constexpr int NumpadDivide = 148;
constexpr int NumpadMultiply = 149;
constexpr int NumpadSubtract = 150;
constexpr int NumpadAdd = 151;
constexpr int Numpad0 = 152; // to Numpad0 + 9
constexpr int NumpadInsert = 162;
constexpr int NumpadDown = 164;
constexpr int NumpadPageDown = 165;
constexpr int NumpadLeft = 166;
constexpr int NumpadRight = 167;
constexpr int NumpadHome = 168;
constexpr int NumpadUp = 169;
constexpr int NumpadPageUp = 170;
constexpr int F1 = 171; // to F1 + 18 (F19)
// Every key without a code of its own.
constexpr int Unknown = 191;
// The number of key codes.
constexpr int Count = 192;
} // namespace EngineKey
} // namespace Ulvo
