// An object that receives the canvas's mouse events for the length of one gesture.
#pragma once

#include <wx/event.h>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// The canvas hands every mouse event to its listeners, in the order they were added, before
// the views see it; a listener that has set its finished flag is deleted right after the call.
class MouseEventListener
{
public:
    virtual ~MouseEventListener() {}
    virtual void OnLeftDown(wxMouseEvent& /*event*/) {}
    virtual void OnLeftUp(wxMouseEvent& /*event*/) {}
    virtual void OnMouseMove(wxMouseEvent& /*event*/) {}
    virtual void OnMouseCaptureLost(wxMouseCaptureLostEvent& /*event*/) {}
    virtual void OnLeftDoubleClick(wxMouseEvent& /*event*/) {}
    virtual void OnRightDown(wxMouseEvent& /*event*/) {}
    virtual void OnRightUp(wxMouseEvent& /*event*/) {}
    virtual void OnRightDoubleClick(wxMouseEvent& /*event*/) {}
    virtual void OnMouseWheel(wxMouseEvent& /*event*/) {}
    // Whether its motion handling changes what the canvas shows; after a motion the canvas
    // repaints only when some listener's does.
    virtual bool RedrawsOnMotion() const { return true; }

    bool IsFinished() const { return m_bFinished; }

protected:
    void SetFinished() { m_bFinished = true; }

private:
    bool m_bFinished = false;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
