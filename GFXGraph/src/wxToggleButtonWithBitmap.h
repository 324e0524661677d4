// An owner-drawn toggle button with a bitmap and a label beside it.
#pragma once

#include <wx/bitmap.h>
#include <wx/tglbtn.h>

namespace UlvoEditor
{
// Drawn as the platform's push button, pressed while its value is true; the bitmap sits at
// x = 8 and the label after it. A left press toggles the value at once; while the press is
// followed, the value is the toggled one only with the pointer inside, and a release inside
// sends the toggle-button event with the new value. Space toggles and sends it too.
class wxToggleButtonWithBitmap : public wxToggleButtonBase
{
public:
    wxToggleButtonWithBitmap(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& label,
                             const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                             long style = 0, const wxValidator& validator = wxDefaultValidator,
                             const wxString& name = "check");

    // The window is made with identifier -1, default position and style 0, whatever is given;
    // a width or height of -1 comes from the best size.
    bool Create(wxWindow* parent, wxWindowID id, const wxBitmap& bitmap, const wxString& label,
                const wxPoint& position = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0,
                const wxValidator& validator = wxDefaultValidator, const wxString& name = "check");

    bool GetValue() const override { return m_bValue; }
    // Ignored while a press is followed.
    void SetValue(bool value) override;
    void SetBitmap(const wxBitmap& bitmap);
    // Refused (false) while a press is followed.
    bool Enable(bool enable = true) override;
    bool IsTracking() const { return m_bTracking; }

protected:
    // The bitmap and 8 pixels each way; 16 x 16 without a bitmap.
    wxSize DoGetBestSize() const override;
    // The button is a plain window, not the toolkit's button widget.
    GdkWindow* GTKGetWindow(wxArrayGdkWindows& windows) const override;
    void DoEnable(bool enable) override;

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);
    void OnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnSize(wxSizeEvent& event);
    void SendToggled();

    wxBitmap m_Bitmap;
    wxBitmap m_DisabledBitmap; // made on first need
    wxString m_sLabel;
    bool m_bTracking = false;
    bool m_bValue = false;
    bool m_bValueAtPress = false;

    wxDECLARE_EVENT_TABLE();
};
} // namespace UlvoEditor
