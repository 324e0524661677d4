// A box of port squares: receiving ports in the left column, source ports in the right.
#pragma once

#include "DiveDedav/PortHandle.h"
#include "GFXGraph/src/PortView.h"
#include "GFXGraph/src/RelativeBox.h"

#include <algorithm>
#include <memory>
#include <vector>

class wxDC;

namespace Ulvo
{
namespace DiveDedav
{
class Port;
class PortOwner;
} // namespace DiveDedav
} // namespace Ulvo

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintController;
class BlueprintViewChild;
struct ViewStyle;

// Shows the ports of a filter, a control-flow filter or a scope. Its position and its port
// views' positions are relative to the owning item view. The box enters each port view it
// makes in the blueprint controller's port-view map and takes it out again.
class BaseParameterBox : public RelativeBox
{
public:
    enum Flag : unsigned int
    {
        ShowReceivingPorts = 1, // left column
        ShowSourcePorts = 2, // right column
        FitOwnerName = 4, // at least as wide as the owner's name; the view equals title and box widths
        ExtraRow = 32 // one more row of height
    };

    // Neither the owner nor the view is owned; both outlive the box.
    BaseParameterBox(const BlueprintViewChild& owningView, Ulvo::DiveDedav::PortOwner* owner, unsigned int flags);
    // Erases its port views from the controller's maps, then frees them.
    virtual ~BaseParameterBox();
    BaseParameterBox(const BaseParameterBox&) = delete;
    BaseParameterBox& operator=(const BaseParameterBox&) = delete;

    // One AddPortView per port of the owner: receiving ports first, then source ports, each in port order.
    void CreatePortViews();
    // A port whose column is not shown gets no view. An empty handle throws
    // "Null pointer exception in PortHandle".
    void AddPortView(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle);
    // Removes and frees the port's view, then lays the box out again.
    void RemovePortView(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port> handle);
    // Size from the owner's ports and names; the port views are placed from the box's
    // current position and the new width.
    void UpdateLayout();
    // UpdateLayout after port views were added at the ends of their columns, and nothing else
    // changed since the last layout but the box's place: only the new views' names are measured,
    // and the others are placed again only when the box moved or its width changed (a new widest
    // name). Adding N ports one by one so costs in proportion to N.
    void UpdateLayoutForAddedPorts();
    // The widest name among the port views, as the last layout measured them.
    int GetWidestLabelWidth() const { return std::max(m_Measured[0].m_iWidest, m_Measured[1].m_iWidest); }
    void Draw(wxDC& dc, const ViewStyle& style) const;

    // The first port view whose square holds the point, or null.
    ReceivingPortView* FindReceivingPortViewAt(const wxPoint& world) const;
    SourcePortView* FindSourcePortViewAt(const wxPoint& world) const;

    unsigned int GetFlags() const { return m_uiFlags; }
    Ulvo::DiveDedav::PortOwner* GetPortOwner() const { return m_pOwner; }
    const BlueprintViewChild& GetOwningView() const { return *m_pOwningView; }
    const std::vector<std::unique_ptr<ReceivingPortView>>& GetReceivingPortViews() const
    {
        return m_ReceivingPortViews;
    }
    const std::vector<std::unique_ptr<SourcePortView>>& GetSourcePortViews() const { return m_SourcePortViews; }

private:
    BlueprintController& GetController() const;
    // Measures the names from the first view not yet measured (all of them when measureAll is set)
    // and places the views from the first not yet placed (all of them when the box moved or its
    // width changed since).
    void Layout(bool measureAll);

    // Of each column (receiving, source): how many views, from the first, the last layout measured,
    // and the widest of their names.
    struct Measured
    {
        size_t m_uiCount = 0;
        int m_iWidest = 0;
    };
    Measured m_Measured[2];
    // Where the last layout placed the views from, and how many of each column it placed.
    struct Placement
    {
        int m_iX = 0;
        int m_iY = 0;
        int m_iWidth = 0;
        int m_iPitch = 0;
        size_t m_uiCounts[2] = {0, 0};
    };
    Placement m_Placed;

    unsigned int m_uiFlags;
    Ulvo::DiveDedav::PortOwner* m_pOwner;
    std::vector<std::unique_ptr<ReceivingPortView>> m_ReceivingPortViews;
    std::vector<std::unique_ptr<SourcePortView>> m_SourcePortViews;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
