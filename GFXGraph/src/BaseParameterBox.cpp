// Port boxes: port views, layout from measured names, and drawing.
#include "GFXGraph/src/BaseParameterBox.h"

#include "DiveDedav/Port.h"
#include "DiveDedav/PortOwner.h"
#include "GFXGraph/src/BaseView.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/ViewStyle.h"

#include <wx/dc.h>

#include <algorithm>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortHandle;

namespace
{
// Erases the map's entry for the view's handle when it is this very view.
template <typename Map, typename View>
void EraseEntry(Map& map, const View& view)
{
    const auto entry = map.find(view.GetHandle());
    if (entry != map.end() && entry->second == &view)
        map.erase(entry);
}

// Inserts the view after the last one of a smaller port index, so that the rows keep the order
// of the ports, also for a port put back under the index it had; returns its position. A new port
// has the largest index, so the search from the back ends at once.
template <typename View>
size_t InsertInPortOrder(std::vector<std::unique_ptr<View>>& views, std::unique_ptr<View> view)
{
    const unsigned int index = view->GetHandle().GetIndex();
    const auto before = std::find_if(views.rbegin(), views.rend(), [index](const std::unique_ptr<View>& other) {
        return other->GetHandle().GetIndex() < index;
    });
    const auto inserted = views.insert(before.base(), std::move(view));
    return static_cast<size_t>(inserted - views.begin());
}

// Measures the names of the views from the first not yet measured and keeps the widest.
template <typename View>
void MeasureLabels(const BlueprintView& canvas, const std::vector<std::unique_ptr<View>>& views, size_t& measured,
                   int& widest)
{
    for (; measured < views.size(); ++measured)
    {
        View& view = *views[measured];
        view.SetLabelWidth(canvas.MeasureText((*view.GetHandle()).GetName()).x);
        widest = std::max(widest, view.GetLabelWidth());
    }
}
} // namespace

BaseParameterBox::BaseParameterBox(const BlueprintViewChild& owningView, Ulvo::DiveDedav::PortOwner* owner,
                                   unsigned int flags)
    : RelativeBox(owningView, 20, 20), m_uiFlags(flags), m_pOwner(owner)
{
}

BaseParameterBox::~BaseParameterBox()
{
    BlueprintController* controller = m_pOwningView->GetCanvas().GetController();
    if (!controller)
        return;
    for (const std::unique_ptr<ReceivingPortView>& view : m_ReceivingPortViews)
        EraseEntry(controller->GetReceivingPortViews(), *view);
    for (const std::unique_ptr<SourcePortView>& view : m_SourcePortViews)
        EraseEntry(controller->GetSourcePortViews(), *view);
}

BlueprintController& BaseParameterBox::GetController() const
{
    return *m_pOwningView->GetCanvas().GetController();
}

void BaseParameterBox::CreatePortViews()
{
    if (!m_pOwner)
        return;
    const Ulvo::DiveDedav::PortsByDirection ports = m_pOwner->GetPortsByDirection();
    for (const PortHandle<Port>& handle : ports.m_ReceivingPorts)
        AddPortView(handle);
    for (const PortHandle<Port>& handle : ports.m_SourcePorts)
        AddPortView(handle);
}

void BaseParameterBox::AddPortView(PortHandle<Port> handle)
{
    // A view inserted before the end of its column moves those after it: the next layout measures
    // and places that column again from the inserted one.
    const auto add = [&](auto& views, auto& map, auto view, size_t column) {
        const size_t position = InsertInPortOrder(views, std::move(view));
        map[handle] = views[position].get();
        m_Measured[column].m_uiCount = std::min(m_Measured[column].m_uiCount, position);
        m_Placed.m_uiCounts[column] = std::min(m_Placed.m_uiCounts[column], position);
    };
    const Port& port = *handle;
    if (port.IsSourcePort())
    {
        if (m_uiFlags & ShowSourcePorts)
            add(m_SourcePortViews, GetController().GetSourcePortViews(),
                std::make_unique<SourcePortView>(handle, *m_pOwningView), 1);
    }
    else if (m_uiFlags & ShowReceivingPorts)
        add(m_ReceivingPortViews, GetController().GetReceivingPortViews(),
            std::make_unique<ReceivingPortView>(handle, *m_pOwningView), 0);
}

void BaseParameterBox::RemovePortView(PortHandle<Port> handle)
{
    if (handle.IsEmpty())
    {
        if (!handle.GetOwner())
            Ulvo::DiveDedav::ThrowNullPortHandle();
        return;
    }
    const auto removeFrom = [&](auto& views, auto& map) {
        for (auto it = views.begin(); it != views.end(); ++it)
            if ((*it)->GetHandle() == handle)
            {
                EraseEntry(map, **it);
                views.erase(it);
                return;
            }
    };
    removeFrom(m_ReceivingPortViews, GetController().GetReceivingPortViews());
    removeFrom(m_SourcePortViews, GetController().GetSourcePortViews());
    if (m_pOwner)
        UpdateLayout();
}

void BaseParameterBox::UpdateLayout()
{
    Layout(true);
}

void BaseParameterBox::UpdateLayoutForAddedPorts()
{
    Layout(false);
}

void BaseParameterBox::Layout(bool measureAll)
{
    const BlueprintView& canvas = m_pOwningView->GetCanvas();
    const int pitch = canvas.GetStyle().GetRowPitch();
    const bool left = (m_uiFlags & ShowReceivingPorts) != 0;
    const bool right = (m_uiFlags & ShowSourcePorts) != 0;

    // The port views are the owner's ports of the shown columns; a port that is being
    // removed has lost its view already, so the box shrinks at once.
    int rows = right ? static_cast<int>(m_SourcePortViews.size()) : 0;
    if (left)
        rows = std::max(rows, static_cast<int>(m_ReceivingPortViews.size()));

    if (measureAll)
        m_Measured[0] = m_Measured[1] = Measured();
    MeasureLabels(canvas, m_ReceivingPortViews, m_Measured[0].m_uiCount, m_Measured[0].m_iWidest);
    MeasureLabels(canvas, m_SourcePortViews, m_Measured[1].m_uiCount, m_Measured[1].m_iWidest);
    int labelWidth = left ? m_Measured[0].m_iWidest : 0;
    if (right)
        labelWidth = std::max(labelWidth, m_Measured[1].m_iWidest);
    if (left && right)
        labelWidth *= 2;
    if ((m_uiFlags & FitOwnerName) && m_pOwner)
        labelWidth = std::max(labelWidth, canvas.MeasureText(m_pOwner->GetName()).x);

    const int contentHeight = (rows + ((m_uiFlags & ExtraRow) ? 1 : 0)) * pitch;
    const int contentWidth = std::max(labelWidth, 20);
    SetHeight(std::max(contentHeight, 20));
    SetWidth(contentWidth + 30 * ((left ? 1 : 0) + (right ? 1 : 0)));

    const bool moved = m_Placed.m_iX != GetX() || m_Placed.m_iY != GetY() || m_Placed.m_iWidth != GetWidth() ||
                       m_Placed.m_iPitch != pitch;
    if (measureAll || moved)
        m_Placed = Placement{GetX(), GetY(), GetWidth(), pitch, {0, 0}};
    for (size_t& k = m_Placed.m_uiCounts[0]; k < m_ReceivingPortViews.size(); ++k)
        m_ReceivingPortViews[k]->SetPosition(GetX() + 5, GetY() + 5 + static_cast<int>(k) * pitch);
    for (size_t& k = m_Placed.m_uiCounts[1]; k < m_SourcePortViews.size(); ++k)
        m_SourcePortViews[k]->SetPosition(GetX() + GetWidth() - 20, GetY() + 5 + static_cast<int>(k) * pitch);
}

void BaseParameterBox::Draw(wxDC& dc, const ViewStyle& style) const
{
    wxDCPenChanger pen(dc, wxPen(style.m_BoxOutlineColour, 1, wxPENSTYLE_SOLID));
    wxDCBrushChanger brush(dc, wxBrush(style.m_BoxOutlineColour, wxBRUSHSTYLE_SOLID));
    const wxRect screen = style.ToScreen(GetWorldRect());
    dc.DrawRectangle(screen);
    dc.GradientFillLinear(screen, style.m_ParameterBoxTopColour, style.m_ParameterBoxBottomColour, wxSOUTH);
    if (m_uiFlags & ShowReceivingPorts)
        for (const std::unique_ptr<ReceivingPortView>& view : m_ReceivingPortViews)
            view->Draw(dc, style);
    if (m_uiFlags & ShowSourcePorts)
        for (const std::unique_ptr<SourcePortView>& view : m_SourcePortViews)
            view->Draw(dc, style);
}

ReceivingPortView* BaseParameterBox::FindReceivingPortViewAt(const wxPoint& world) const
{
    for (const std::unique_ptr<ReceivingPortView>& view : m_ReceivingPortViews)
        if (view->ContainsPoint(world))
            return view.get();
    return nullptr;
}

SourcePortView* BaseParameterBox::FindSourcePortViewAt(const wxPoint& world) const
{
    for (const std::unique_ptr<SourcePortView>& view : m_SourcePortViews)
        if (view->ContainsPoint(world))
            return view.get();
    return nullptr;
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
