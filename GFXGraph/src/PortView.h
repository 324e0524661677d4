// The squares of a box's ports: receiving ports in the left column, source ports in the right.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "GFXGraph/src/RelativeBox.h"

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

// A port's 15 × 15 square: its position is relative to the owning item view, like the box
// holding it. Edges attach at its world centre.
template <typename Handle>
class BasePortView : public RelativeBox
{
public:
    BasePortView(const Handle& handle, const BlueprintViewChild& owningView)
        : RelativeBox(owningView, 15, 15), m_Handle(handle)
    {
    }
    virtual ~BasePortView() {}

    const Handle& GetHandle() const { return m_Handle; }
    const BlueprintViewChild& GetOwningView() const { return *m_pOwningView; }
    // (owner x + x + width ÷ 2, owner y + y + height ÷ 2), halved by arithmetic shift.
    wxPoint GetWorldCentre() const
    {
        return wxPoint(m_pOwningView->GetX() + GetX() + (GetWidth() >> 1),
                       m_pOwningView->GetY() + GetY() + (GetHeight() >> 1));
    }
    // Width of the port's name in world units, measured when the box was laid out.
    int GetLabelWidth() const { return m_iLabelWidth; }
    void SetLabelWidth(int width) { m_iLabelWidth = width; }

protected:
    Handle m_Handle;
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
