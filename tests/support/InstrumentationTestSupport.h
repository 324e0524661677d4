// Test helpers for parameter panes: a shown frame around a panel, finding the controls
// of a widget, and driving them with the UI simulator and injected toolkit events.
#pragma once

#include "support/WxToolkit.h"

#include "DiveDedav/Instrumentable.h"
#include "EditorKit/Instrumentation/InstrumenterWxPanel.h"

#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

namespace UlvoTest
{
// Every window of class T below root (root itself excluded), depth first, each window's
// children in creation order.
template <typename T>
std::vector<T*> Descendants(wxWindow* root)
{
    std::vector<T*> found;
    for (wxWindow* child : root->GetChildren())
    {
        if (T* match = dynamic_cast<T*>(child))
            found.push_back(match);
        for (T* below : Descendants<T>(child))
            found.push_back(below);
    }
    return found;
}

inline wxWindow* WindowOf(void* handle)
{
    return static_cast<wxWindow*>(handle);
}

// The first text control of a widget.
inline wxTextCtrl* TextOf(void* handle)
{
    const std::vector<wxTextCtrl*> texts = Descendants<wxTextCtrl>(WindowOf(handle));
    return texts.empty() ? nullptr : texts.front();
}

// The captions that a widget shows itself ("X:", "R0C1", "G:"), in creation order.
inline std::vector<std::string> OwnCaptions(void* handle)
{
    std::vector<std::string> captions;
    for (wxStaticText* caption : Descendants<wxStaticText>(WindowOf(handle)))
        captions.push_back(caption->GetLabel().utf8_string());
    return captions;
}

// A wheel step over the target as the toolkit delivers it, with the given modifier keys
// (wxMOD_CONTROL, wxMOD_SHIFT); returns whether a handler consumed it.
inline bool InjectWheel(wxWindow* target, int rotation, int modifiers)
{
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.SetEventObject(target);
    wheel.SetId(target->GetId());
    wheel.m_wheelRotation = rotation;
    wheel.m_wheelDelta = 120;
    wheel.m_linesPerAction = 3;
    wheel.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
    wheel.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
    wheel.m_altDown = (modifiers & wxMOD_ALT) != 0;
    return target->GetEventHandler()->ProcessEvent(wheel);
}

// One parameter of type T, offered through the given add operation; counts its callbacks.
template <typename T>
struct OneParameter : Ulvo::Instrumentable
{
    using AddOperation = std::function<void*(Ulvo::Instrumenter&, T*, std::function<void()>)>;

    OneParameter(T value, AddOperation add) : m_Value(value), m_Add(std::move(add)) {}
    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        m_Handle = m_Add(instrumenter, &m_Value, [this] { ++m_iCalls; });
    }

    T m_Value;
    AddOperation m_Add;
    int m_iCalls = 0;
    void* m_Handle = nullptr;
};

// Tests of widgets: an assertion of the toolkit fails the test.
class WidgetTest : public ::testing::Test
{
protected:
    void SetUp() override { FailOnToolkitAsserts(); }
};

// A shown top-level frame whose client area is filled by a parameter panel. The frame
// goes with the fixture.
class PanelFrame
{
public:
    explicit PanelFrame(const wxSize& size = wxSize(420, 600))
    {
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Parameters", wxPoint(0, 0), size);
        m_pPanel = new UlvoEditor::Instrumentation::InstrumenterWxPanel(m_pFrame, "Some Instruments",
                                                                        [this] { ++m_iLayoutChanges; });
        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_pPanel, 1, wxEXPAND, 0);
        m_pFrame->SetSizer(sizer);
    }
    ~PanelFrame()
    {
        wxFrame* frame = m_pFrame;
        frame->Destroy();
        WaitFor([frame] { return wxTopLevelWindows.Find(frame) == nullptr; });
    }

    // Instruments the object, shows the frame and waits until it is on the screen.
    void Show(Ulvo::Instrumentable& object)
    {
        m_pPanel->InstrumentObject(object);
        ShowFrame();
    }
    // The frame grows to the panel's minimum size, so that no widget is squeezed.
    void ShowFrame()
    {
        wxSize size = m_pFrame->GetClientSize();
        size.IncTo(m_pPanel->GetMinSize());
        m_pFrame->SetClientSize(size);
        m_pFrame->Layout();
        m_pFrame->Show();
        m_pFrame->Raise();
        EXPECT_TRUE(WaitFor(
            [this] { return m_pFrame->IsShownOnScreen() && m_pPanel->GetSize() == m_pFrame->GetClientSize(); }));
    }

    UlvoEditor::Instrumentation::InstrumenterWxPanel& Panel() { return *m_pPanel; }
    wxFrame& Frame() { return *m_pFrame; }
    int LayoutChanges() const { return m_iLayoutChanges; }

private:
    wxFrame* m_pFrame;
    UlvoEditor::Instrumentation::InstrumenterWxPanel* m_pPanel;
    int m_iLayoutChanges = 0;
};

// The panel's grid of rows: caption and widget cells, two per row.
inline wxFlexGridSizer* RowGrid(UlvoEditor::Instrumentation::InstrumenterWxPanel& panel)
{
    return dynamic_cast<wxFlexGridSizer*>(panel.GetSizer()->GetItem(static_cast<size_t>(0))->GetSizer());
}

// The cells of the rows in order: caption, widget, caption, widget ...
inline std::vector<wxWindow*> GridWindows(UlvoEditor::Instrumentation::InstrumenterWxPanel& panel)
{
    std::vector<wxWindow*> windows;
    for (wxSizerItem* item : RowGrid(panel)->GetChildren())
        windows.push_back(item->GetWindow());
    return windows;
}

// The caption cell of the row whose widget is the handle's window (null when none).
inline wxStaticText* CaptionOf(UlvoEditor::Instrumentation::InstrumenterWxPanel& panel, void* handle)
{
    const std::vector<wxWindow*> cells = GridWindows(panel);
    for (size_t i = 1; i < cells.size(); i += 2)
        if (cells[i] == handle)
            return dynamic_cast<wxStaticText*>(cells[i - 1]);
    return nullptr;
}

// A click of the simulator at the middle of a rectangle on the screen.
inline void ClickAt(const wxRect& screenArea, int button = wxMOUSE_BTN_LEFT)
{
    wxUIActionSimulator simulator;
    simulator.MouseMove(screenArea.GetLeft() + screenArea.GetWidth() / 2,
                        screenArea.GetTop() + screenArea.GetHeight() / 2);
    simulator.MouseClick(button);
}

// Clicks into a control with the simulator so that it has the keyboard focus (X sends
// the keys to the window under the pointer).
inline bool ClickInto(wxWindow* control)
{
    wxUIActionSimulator simulator;
    const wxRect area = control->GetScreenRect();
    simulator.MouseMove(area.GetLeft() + area.GetWidth() / 2, area.GetTop() + area.GetHeight() / 2);
    simulator.MouseClick();
    return WaitFor([control] { return wxWindow::FindFocus() == control; });
}
} // namespace UlvoTest
