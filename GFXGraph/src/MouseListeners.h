// The canvas's gesture listeners: port information, panning, moving the selection, rectangle
// selection, dragging a new connection and resizing scopes.
#pragma once

#include "DiveDedav/ScopeHandle.h"
#include "GFXGraph/src/MouseEventListener.h"

#include <wx/gdicmn.h>

#include <map>
#include <vector>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
class BlueprintController;
class BlueprintView;
class BlueprintViewChild;
class ControlFlowFilterView;
class ControlFlowFilterViewScopeBox;
class CtrlScopeView;
class DummyEdgeView;
class ReceivingPortView;
class SourcePortView;

// Takes the canvas's mouse capture for a listener when no listener holds it, and sets the
// controller's captured flag.
void TakeCanvasCapture(BlueprintController& controller);
// Releases the capture when the captured flag is set, and clears the flag.
void ReleaseCanvasCapture(BlueprintController& controller);

// Stays for the canvas's life: over a port the canvas's tooltip describes it, elsewhere the
// canvas has none.
class MouseListenerPortInfo : public MouseEventListener
{
public:
    explicit MouseListenerPortInfo(BlueprintController& controller) : m_pController(&controller) {}
    void OnMouseMove(wxMouseEvent& event) override;
    // The tooltip is no part of the canvas's picture.
    bool RedrawsOnMotion() const override { return false; }

private:
    BlueprintController* m_pController;
};

// A right drag: the canvas's offset follows the pointer's pixel motion.
class MouseListenerPan : public MouseEventListener
{
public:
    MouseListenerPan(BlueprintController& controller, const wxPoint& press);
    void OnMouseMove(wxMouseEvent& event) override;
    void OnLeftUp(wxMouseEvent& event) override;
    void OnRightUp(wxMouseEvent& event) override;
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event) override;

private:
    void Finish();

    BlueprintController* m_pController;
    wxPoint m_Last;
};

// Moves the views selected when the gesture started by the pointer's world motion. When the
// gesture moved anything, the items' scopes are taken again from their positions at the end.
// A motion repaints only the old and new places of the moved views and of the edges attached
// to them; when they are many, the whole canvas.
class MouseListenerMoveItems : public MouseEventListener
{
public:
    MouseListenerMoveItems(BlueprintView& canvas, const wxPoint& world);
    void OnMouseMove(wxMouseEvent& event) override;
    void OnLeftUp(wxMouseEvent& event) override;
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event) override;
    // The motion refreshes what it changes itself.
    bool RedrawsOnMotion() const override { return false; }

private:
    void Finish(bool updateScopes);
    // The world bounds of the moved views, then of the edges attached to them.
    std::vector<wxRect> ChangingBounds() const;

    wxPoint m_Last;
    BlueprintView* m_pCanvas;
    std::vector<BlueprintViewChild*> m_Views;
    // Where each of them stood when the gesture began.
    std::vector<wxPoint> m_From;
    // The edge views with an end on a moved view, not selected themselves.
    std::vector<BlueprintViewChild*> m_AttachedEdges;
    bool m_bMoved = false;
};

// A left drag on empty canvas draws the selection rectangle; the release selects the views it
// touches (with exactly Ctrl held, the selected views stay selected) as an undoable command.
// Capture loss or a right press ends it without a selection and hides the rectangle.
class MouseListenerRectangleSelect : public MouseEventListener
{
public:
    MouseListenerRectangleSelect(BlueprintController& controller, const wxPoint& press);
    void OnMouseMove(wxMouseEvent& event) override;
    void OnLeftUp(wxMouseEvent& event) override;
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event) override;
    void OnRightDown(wxMouseEvent& event) override;

private:
    void Finish();

    wxPoint m_Press;
    BlueprintController* m_pController;
};

// A drag from a port: the rubber band's free end follows the pointer; the release hands the
// rubber band to the view under the pointer, which may connect it. Takes no capture.
class MouseListenerConnectEdge : public MouseEventListener
{
public:
    MouseListenerConnectEdge(BlueprintView& canvas, ReceivingPortView* receiving, SourcePortView* source,
                             DummyEdgeView& rubberBand, const wxPoint& world);
    void OnMouseMove(wxMouseEvent& event) override;
    void OnLeftUp(wxMouseEvent& event) override;
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event) override;

    ReceivingPortView* GetReceivingPortView() const { return m_pReceivingPortView; }
    SourcePortView* GetSourcePortView() const { return m_pSourcePortView; }

private:
    wxPoint ToWorld(const wxPoint& screen) const;
    void Finish();

    BlueprintView* m_pCanvas;
    ReceivingPortView* m_pReceivingPortView;
    SourcePortView* m_pSourcePortView;
    DummyEdgeView* m_pRubberBand;
    wxPoint m_Last;
    int m_iOffsetX;
    int m_iOffsetY;
    float m_fZoom;
};

// Resizing the scopes of a control-flow filter view, started from a strip of its scope box.
// The release or a loss of the mouse capture ends it; at its end the items' scopes are taken
// again from their positions and the canvas shows the arrow cursor.
class ScopeResizer : public MouseEventListener
{
public:
    ScopeResizer(ControlFlowFilterView& view, ControlFlowFilterViewScopeBox& scopeBox, const wxPoint& world);
    void OnLeftUp(wxMouseEvent& event) override;
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event) override;

protected:
    bool IsViewOnCanvas() const;
    // The world point of the event while the view is still on the canvas (it may have gone with
    // its item meanwhile); false otherwise. A resize that gets one changes a scope's size.
    bool WorldPointOf(const wxMouseEvent& event, wxPoint& world);
    // A resize is a command (scope sizes are saved); then the items take the scopes under them.
    void Finish();

    BlueprintView* m_pCanvas;
    ControlFlowFilterView* m_pView;
    ControlFlowFilterViewScopeBox* m_pScopeBox;
    wxPoint m_Last;
    bool m_bResized = false;
    // The scope sizes when the gesture began.
    std::map<Ulvo::DiveDedav::ScopeHandle, wxSize> m_Before;
};

// Gives every scope of the view the width from the first scope's left edge to the pointer.
class ResizerWidth : public ScopeResizer
{
public:
    using ScopeResizer::ScopeResizer;
    void OnMouseMove(wxMouseEvent& event) override;
};

// Gives one scope the height from its top edge to the pointer.
class ResizerHeight : public ScopeResizer
{
public:
    ResizerHeight(ControlFlowFilterView& view, ControlFlowFilterViewScopeBox& scopeBox, const wxPoint& world,
                  CtrlScopeView& scope);
    void OnMouseMove(wxMouseEvent& event) override;

private:
    CtrlScopeView* m_pScope;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
