// What the two mouse-position filters share: reading the cursor and the "PosX", "PosY" outputs.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Serializer.h"
#include "Platform/X11GL.h"

#include <stdexcept>

namespace DivededavSceneFilterPack
{
// The cursor on the screen, in pixels from its top-left corner; throws "Failed to retrieve mouse
// position" when it cannot be read.
inline void ReadCursorPosition(int& x, int& y)
{
    if (!Ulvo::Platform::GetCursorScreenPosition(x, y))
        throw std::runtime_error("Failed to retrieve mouse position");
}

// The outputs "PosX" and "PosY" ("hOutX", "hOutY") and the position they last handed on, (0, 0)
// at first; a position is flagged only when it differs from that one.
struct PositionOutputs
{
    void Create(Ulvo::DiveDedav::Filter& filter)
    {
        using namespace Ulvo::DiveDedav;
        filter.AddPort(hOutX, std::make_unique<Ulvo::IntPort>(PortSettings(Source, "PosX")));
        filter.AddPort(hOutY, std::make_unique<Ulvo::IntPort>(PortSettings(Source, "PosY")));
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
    {
        serializer.Serialize("hOutX", hOutX);
        serializer.Serialize("hOutY", hOutY);
    }

    void Put(int x, int y)
    {
        const bool bMoved = x != m_iX || y != m_iY;
        if (bMoved)
        {
            m_iX = x;
            m_iY = y;
        }
        hOutX->SetData(&m_iX, bMoved);
        hOutY->SetData(&m_iY, bMoved);
    }

    Ulvo::DiveDedav::PortHandle<Ulvo::IntPort> hOutX;
    Ulvo::DiveDedav::PortHandle<Ulvo::IntPort> hOutY;
    int m_iX = 0;
    int m_iY = 0;
};
} // namespace DivededavSceneFilterPack
