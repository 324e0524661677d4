// The owner-drawn toggle button: drawing, the followed press and the space key.
#include "GFXGraph/src/wxToggleButtonWithBitmap.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>

namespace UlvoEditor
{
namespace
{
// Draws a two-state button and turns mouse presses and the space key into toggle events. A press
// flips the shown value at once and captures the mouse; until release the value follows whether
// the pointer is inside, measured against the value saved at the press. Only a release inside, or
// the space key, reaches SendToggled. While a press is followed, SetValue and Enable refuse to
// act, so the saved value stays valid.
constexpr int kBitmapX = 8;
} // namespace

wxBEGIN_EVENT_TABLE(wxToggleButtonWithBitmap, wxToggleButtonBase)
    EVT_PAINT(wxToggleButtonWithBitmap::OnPaint)
    EVT_MOUSE_EVENTS(wxToggleButtonWithBitmap::OnMouse)
    EVT_MOUSE_CAPTURE_LOST(wxToggleButtonWithBitmap::OnMouseCaptureLost)
    EVT_CHAR(wxToggleButtonWithBitmap::OnChar)
    EVT_SIZE(wxToggleButtonWithBitmap::OnSize)
wxEND_EVENT_TABLE()

wxToggleButtonWithBitmap::wxToggleButtonWithBitmap(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap,
                                                   const wxString& label, const wxPoint& position,
                                                   const wxSize& size, long style, const wxValidator& validator,
                                                   const wxString& name)
{
    Create(parent, id, bitmap, label, position, size, style, validator, name);
}

// The window gets a generated id, so handlers must use GetId() or the object itself, not the id
// passed in.
bool wxToggleButtonWithBitmap::Create(wxWindow* parent, wxWindowID /*id*/, const wxBitmap& bitmap,
                                      const wxString& label, const wxPoint& /*position*/, const wxSize& size,
                                      long /*style*/, const wxValidator& /*validator*/, const wxString& name)
{
    if (!wxControl::Create(parent, wxID_ANY, wxDefaultPosition, size, 0, wxDefaultValidator, name))
        return false;
    m_Bitmap = bitmap;
    m_sLabel = label;
    // Each axis left at -1 is filled on its own, and only after the bitmap is stored, because the
    // best size comes from it: a 24 × 24 bitmap with size (-1, 40) gives 32 × 40.
    if (size.x == -1 || size.y == -1)
    {
        const wxSize best = GetBestSize();
        SetSize(size.x == -1 ? best.x : size.x, size.y == -1 ? best.y : size.y);
    }
    return true;
}

void wxToggleButtonWithBitmap::SetValue(bool value)
{
    // Sends no event, even when the value changes.
    if (m_bTracking || value == m_bValue)
        return;
    m_bValue = value;
    Refresh();
}

void wxToggleButtonWithBitmap::SetBitmap(const wxBitmap& bitmap)
{
    m_Bitmap = bitmap;
    // Drops the grey copy made from the old bitmap; OnPaint makes a new one when it next needs it.
    m_DisabledBitmap = wxBitmap();
    Refresh();
}

bool wxToggleButtonWithBitmap::Enable(bool enable)
{
    // Disabling in mid-press would make OnMouse ignore the release, leaving the capture and the
    // tracking in place. False means refused, not unchanged.
    if (m_bTracking)
        return false;
    wxControl::Enable(enable);
    Refresh();
    return true;
}

wxSize wxToggleButtonWithBitmap::DoGetBestSize() const
{
    if (!m_Bitmap.IsOk())
        return wxSize(16, 16);
    return wxSize(m_Bitmap.GetWidth() + 8, m_Bitmap.GetHeight() + 8);
}

GdkWindow* wxToggleButtonWithBitmap::GTKGetWindow(wxArrayGdkWindows& windows) const
{
    return wxControl::GTKGetWindow(windows);
}

void wxToggleButtonWithBitmap::DoEnable(bool enable)
{
    wxControl::DoEnable(enable);
}

void wxToggleButtonWithBitmap::OnPaint(wxPaintEvent& /*event*/)
{
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    wxRendererNative::Get().DrawPushButton(this, dc, wxRect(0, 0, client.x, client.y),
                                           m_bValue ? int(wxCONTROL_PRESSED) : 0);
    int labelX = 0;
    if (m_Bitmap.IsOk())
    {
        if (!IsEnabled() && !m_DisabledBitmap.IsOk())
            m_DisabledBitmap = m_Bitmap.ConvertToDisabled();
        const wxBitmap& shown = IsEnabled() ? m_Bitmap : m_DisabledBitmap;
        // A pressed button shows its bitmap one pixel lower: in a client height of 32, a 24-pixel
        // bitmap sits at y 4, or 5 when pressed.
        dc.DrawBitmap(shown, kBitmapX, (m_bValue ? 1 : 0) + (client.y - m_Bitmap.GetHeight()) / 2, true);
        labelX = kBitmapX + m_Bitmap.GetWidth();
    }
    if (!m_sLabel.empty())
    {
        wxClientDC measure(this);
        measure.SetFont(GetFont());
        const wxSize extent = measure.GetTextExtent(m_sLabel);
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        dc.DrawText(m_sLabel, labelX + 4, client.y / 2 - extent.y / 2);
    }
}

void wxToggleButtonWithBitmap::OnMouse(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    if (!m_bTracking)
    {
        // The toolkit reports a quick second press as a double click: a press all the same.
        if (!event.LeftDown() && !event.LeftDClick())
            return;
        m_bValueAtPress = m_bValue;
        m_bTracking = true;
        m_bValue = !m_bValue;
        // Capture keeps the moves and the release coming here after the pointer leaves the button.
        CaptureMouse();
        Refresh();
        return;
    }
    const wxSize client = GetClientSize();
    const wxPoint at = event.GetPosition();
    const bool inside = at.x > 0 && at.x < client.x && at.y > 0 && at.y < client.y;
    // For a button that was off, inside shows on and outside shows off, so a release outside
    // restores the old value.
    const bool value = inside ? !m_bValueAtPress : m_bValueAtPress;
    const bool changed = value != m_bValue;
    m_bValue = value;
    if (event.LeftUp())
    {
        if (HasCapture())
            ReleaseMouse();
        // Cleared before the event goes out, so that a handler may call SetValue or Enable.
        m_bTracking = false;
        if (inside)
            SendToggled();
    }
    if (changed)
        Refresh();
}

void wxToggleButtonWithBitmap::OnMouseCaptureLost(wxMouseCaptureLostEvent& /*event*/)
{
    // Another window took the pointer: the press ends as a release outside would.
    if (!m_bTracking)
        return;
    m_bTracking = false;
    // The saved value returns without a toggle event.
    if (m_bValue != m_bValueAtPress)
    {
        m_bValue = m_bValueAtPress;
        Refresh();
    }
}

void wxToggleButtonWithBitmap::OnChar(wxKeyEvent& event)
{
    // Every other character is taken without effect.
    if (event.GetKeyCode() != WXK_SPACE)
        return;
    m_bValue = !m_bValue;
    Refresh();
    SendToggled();
}

void wxToggleButtonWithBitmap::OnSize(wxSizeEvent& /*event*/)
{
    // Bitmap and label are centred on the client height, so a new size moves them and needs a full
    // repaint.
    Refresh();
}

void wxToggleButtonWithBitmap::SendToggled()
{
    wxCommandEvent toggled(wxEVT_TOGGLEBUTTON, GetId());
    toggled.SetInt(m_bValue ? 1 : 0);
    toggled.SetEventObject(this);
    // Handlers run before this call returns and find the new value already set.
    ProcessWindowEvent(toggled);
}
} // namespace UlvoEditor
