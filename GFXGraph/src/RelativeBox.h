// A rectangle placed relative to the position of the item view it belongs to.
#pragma once

#include "GFXGraph/src/BaseView.h"

#include <wx/gdicmn.h>

#include <algorithm>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// True when the rectangle (x, y, width, height) and the other share a pixel, as wxRect::Intersects
// says, without its library call and intersection rectangle: a rectangle selection and every
// paint's culling test each view.
inline bool RectsMeet(int x, int y, int width, int height, const wxRect& other)
{
    return std::max(x, other.x) <= std::min(x + width, other.x + other.width) - 1 &&
           std::max(y, other.y) <= std::min(y + height, other.y + other.height) - 1;
}
inline bool RectsMeet(const wxRect& a, const wxRect& b)
{
    return RectsMeet(a.x, a.y, a.width, a.height, b);
}
// True when the rectangle holds the point, and when it holds the whole other rectangle, as
// wxRect::Contains says, without its library call: a hit test and a rectangle selection ask it of
// every view's bounds.
inline bool RectHolds(const wxRect& outer, int x, int y)
{
    return x >= outer.x && y >= outer.y && x - outer.x < outer.width && y - outer.y < outer.height;
}
inline bool RectHolds(const wxRect& outer, const wxPoint& point)
{
    return RectHolds(outer, point.x, point.y);
}
inline bool RectHolds(const wxRect& outer, const wxRect& inner)
{
    return RectHolds(outer, inner.x, inner.y) && RectHolds(outer, inner.GetRight(), inner.GetBottom());
}

// The boxes of an item view (title, ports, port squares, scopes) keep their position relative
// to the view, so moving the view moves them all; the view outlives its boxes. A box that comes
// or goes and every change of a box's position or size tell the owning view (GeometryChanged).
class RelativeBox
{
public:
    RelativeBox(const BlueprintViewChild& owningView, int width, int height)
        : m_pOwningView(&owningView), m_iWidth(width), m_iHeight(height)
    {
        m_pOwningView->GeometryChanged();
    }
    ~RelativeBox() { m_pOwningView->GeometryChanged(); }
    RelativeBox(const RelativeBox&) = delete;
    RelativeBox& operator=(const RelativeBox&) = delete;

    int GetX() const { return m_iX; }
    int GetY() const { return m_iY; }
    void SetPosition(int x, int y)
    {
        Change(m_iX, x);
        Change(m_iY, y);
    }
    int GetWidth() const { return m_iWidth; }
    void SetWidth(int width) { Change(m_iWidth, width); }
    int GetHeight() const { return m_iHeight; }
    void SetHeight(int height) { Change(m_iHeight, height); }

    // In world coordinates: the owning view's position plus the box's own.
    wxRect GetWorldRect() const
    {
        return wxRect(m_pOwningView->GetX() + m_iX, m_pOwningView->GetY() + m_iY, m_iWidth, m_iHeight);
    }
    bool ContainsPoint(const wxPoint& world) const { return GetWorldRect().Contains(world); }
    bool IntersectsRect(const wxRect& world) const
    {
        return RectsMeet(m_pOwningView->GetX() + m_iX, m_pOwningView->GetY() + m_iY, m_iWidth, m_iHeight, world);
    }

protected:
    const BlueprintViewChild* m_pOwningView;

private:
    void Change(int& value, int to)
    {
        if (value == to)
            return;
        value = to;
        m_pOwningView->GeometryChanged();
    }

    int m_iX = 0;
    int m_iY = 0;
    int m_iWidth;
    int m_iHeight;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
