// The squares of a box's ports: receiving ports in the left column, source ports in the right.
#pragma once

#include "DiveDedav/PortHandle.h"

#include <wx/gdicmn.h>

class wxDC;

namespace Ulvo
{
namespace DiveDedav
{
class Port;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintViewChild;
struct ViewStyle;

// A port's square: its position is relative to the owning item view, like the box holding it.
// Edges attach at its world centre.
template <typename Handle>
class BasePortView
{
public:
    BasePortView(const Handle& handle, BlueprintViewChild& owningView) : m_Handle(handle), m_pOwningView(&owningView)
    {
    }
    virtual ~BasePortView() {}

    const Handle& GetHandle() const { return m_Handle; }
    BlueprintViewChild& GetOwningView() const { return *m_pOwningView; }
    int GetX() const { return m_iX; }
    int GetY() const { return m_iY; }
    void SetPosition(int x, int y)
    {
        m_iX = x;
        m_iY = y;
    }
    int GetWidth() const { return m_iWidth; }
    int GetHeight() const { return m_iHeight; }
    // The square in world coordinates.
    wxRect GetWorldRect() const;
    // (owner x + x + width ÷ 2, owner y + y + height ÷ 2), halved by arithmetic shift.
    wxPoint GetWorldCentre() const;
    // Width of the port's name in world units, measured when the box was laid out.
    int GetLabelWidth() const { return m_iLabelWidth; }
    void SetLabelWidth(int width) { m_iLabelWidth = width; }

protected:
    Handle m_Handle;
    int m_iX = 0;
    int m_iY = 0;
    BlueprintViewChild* m_pOwningView;
    int m_iWidth = 15;
    int m_iHeight = 15;
    int m_iLabelWidth = 0;
};

using PortViewBase = BasePortView<Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>>;

// Black outline; filled red when the port is required, hollow when it is optional; the name
// to the right of the square.
class ReceivingPortView : public PortViewBase
{
public:
    using PortViewBase::PortViewBase;
    void Draw(wxDC& dc, const ViewStyle& style) const;
};

// Black outline filled blue; the name ends 6 units left of the square.
class SourcePortView : public PortViewBase
{
public:
    using PortViewBase::PortViewBase;
    void Draw(wxDC& dc, const ViewStyle& style) const;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
