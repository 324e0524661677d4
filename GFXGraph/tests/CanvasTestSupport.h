// Shared fixture of the canvas tests: a frame with the graph canvas above the editor's error
// list, one blueprint with its controller, filters with ports, and the canvas's pixels as the
// X server shows them.
#pragma once

#include "support/FlowGraphTestSupport.h"
#include "support/WxTestEnvironment.h"

#include "DiveDedav/FilterRegistry.h"
#include "EditorKit/src_win/NativeToolkit.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"
#include "GFXGraph/src/ErrorOutputNotebook.h"
#include "GFXGraph/src/FilterWizard.h"
#include "GFXGraph/src/Logger.h"
#include "Platform/X11GL.h"

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace CanvasTest
{
using namespace UlvoEditor::DiveDedavEditor;
using namespace Ulvo::DiveDedav;

// A filter with the given receiving and source ports; a receiving port's name ending in '?'
// makes an optional port (the '?' is dropped).
class PortFilter : public Filter
{
public:
    PortFilter(Ulvo::Core& core, const std::string& typeName, const std::string& name,
               std::vector<std::string> receiving = {}, std::vector<std::string> source = {})
        : Filter(core, typeName, name), m_ReceivingNames(std::move(receiving)), m_SourceNames(std::move(source))
    {
    }

    void CreatePorts() override
    {
        for (std::string name : m_ReceivingNames)
        {
            const bool optional = !name.empty() && name.back() == '?';
            if (optional)
                name.pop_back();
            PortHandle<Port> handle;
            AddPort(handle, FlowGraphTest::MakeNumberPort(PortType::Receiving, name, optional));
            m_Receiving.push_back(handle);
        }
        for (const std::string& name : m_SourceNames)
        {
            PortHandle<Port> handle;
            AddPort(handle, FlowGraphTest::MakeNumberPort(PortType::Source, name));
            m_Source.push_back(handle);
        }
    }

    std::vector<PortHandle<Port>> m_Receiving;
    std::vector<PortHandle<Port>> m_Source;

private:
    std::vector<std::string> m_ReceivingNames;
    std::vector<std::string> m_SourceNames;
};

// A control-flow filter with the given number of scopes and, when asked, unchained ports of its
// own (receiving "own in", source "own out"). A port connected to it makes a chain of the kind
// chosen in the scope (the first scope for the filter's own ports); while m_bRefuse is set it
// throws instead.
class ScopeFilter : public ControlFlowFilter
{
public:
    ScopeFilter(Ulvo::Core& core, const std::string& name, int scopes = 1, bool ownPorts = false)
        : ControlFlowFilter(core, name, name), m_iScopes(scopes), m_bOwnPorts(ownPorts)
    {
    }
    void CreatePorts() override
    {
        for (int i = 0; i < m_iScopes; ++i)
            AddScope(std::unique_ptr<Scope>(new Scope("Scope" + std::to_string(i))));
        if (!m_bOwnPorts)
            return;
        AddPort(m_OwnReceiving, FlowGraphTest::MakeNumberPort(PortType::Receiving, "own in"));
        AddPort(m_OwnSource, FlowGraphTest::MakeNumberPort(PortType::Source, "own out"));
    }
    void AddScopePort(PortHandle<Port>& handle, std::unique_ptr<Port> port, int option, ScopeHandle scope) override
    {
        if (m_bRefuse)
            throw std::runtime_error("The test filter refuses new ports.");
        const ScopeHandle chainScope = scope.IsEmpty() ? GetScopeHandles().front() : scope;
        AddChainOfKind(handle, std::move(port), option, scope, chainScope);
    }

    PortHandle<Port> m_OwnReceiving;
    PortHandle<Port> m_OwnSource;
    bool m_bRefuse = false;

private:
    int m_iScopes;
    bool m_bOwnPorts;
};

// Hands the toolkit the input events the X server has sent until the condition holds, and nothing
// else: no idle time, so events posted meanwhile stay queued, as when input comes in a burst
// while the editor is busy.
inline bool DispatchInputUntil(const std::function<bool()>& done)
{
    GdkDisplay* display = gdk_display_get_default();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < end)
    {
        while (GdkEvent* event = gdk_display_get_event(display))
        {
            gtk_main_do_event(event);
            gdk_event_free(event);
        }
        if (!done())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Whether a button of the popup was pressed from the keyboard and the toolkit has not let go of
// it yet: it clicks such a button a moment after the press, which would then choose a second time.
inline bool KeyboardPressPending(const wxWindow& popup)
{
    for (wxWindow* child : popup.GetChildren())
    {
        if (dynamic_cast<wxButton*>(child) &&
            (gtk_widget_get_state_flags(static_cast<GtkWidget*>(child->GetHandle())) & GTK_STATE_FLAG_ACTIVE))
            return true;
        if (KeyboardPressPending(*child))
            return true;
    }
    return false;
}

// The editor busy (a long graph run or paint) while the user's choice closes the popup: input only,
// until the popup is hidden, so that it waits for its deletion. No part of the choice may be left
// for later then: no button of the popup is pressed from the keyboard.
inline bool StayBusyWhileThePopupCloses(const FilterWizard& popup)
{
    return DispatchInputUntil([&] { return !popup.IsShown(); }) && !KeyboardPressPending(popup);
}

// Drives the pointer over a canvas with the input simulator, each step waiting until the canvas
// has handled it; the canvas is given once it exists.
class CanvasPointer
{
protected:
    // Counts the button events the canvas receives and notes its motions; its own handlers still
    // run afterwards.
    void WatchCanvas(BlueprintView& canvas)
    {
        m_pWatchedCanvas = &canvas;
        for (const auto& type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP,
                                 wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DCLICK})
            canvas.Bind(type, [this](wxMouseEvent& event) {
                ++m_iButtonEvents;
                if (event.ButtonDClick())
                    ++m_iDoubleClicks;
                event.Skip();
            });
        canvas.Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
            m_LastMotion = event.GetPosition();
            event.Skip();
        });
    }

    // Moves the pointer to the canvas point and waits until the canvas has seen it there.
    void MoveTo(const wxPoint& point)
    {
        const wxPoint screen = m_pWatchedCanvas->ClientToScreen(point);
        // The canvas sees a motion where the pointer lands on it uncovered, or anywhere while it
        // holds the mouse (not while a search popup is open, which holds the pointer); the test
        // goes on only once it has handled that motion.
        const wxWindow* capture = wxWindow::GetCapture();
        const bool seen = wxGetMousePosition() != screen && !AnyPopupShown() &&
                          (capture == m_pWatchedCanvas || (!capture && wxFindWindowAtPoint(screen) == m_pWatchedCanvas));
        m_LastMotion = wxDefaultPosition;
        m_Simulator.MouseMove(screen);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen; }));
        if (seen)
        {
            const bool arrived = UlvoTest::WaitFor([&] { return m_LastMotion == point; });
            const wxPoint origin = m_pWatchedCanvas->ClientToScreen(wxPoint());
            ASSERT_TRUE(arrived) << "the canvas's last motion: " << m_LastMotion.x << ", " << m_LastMotion.y
                                 << " (-1, -1: none since the move); the canvas's origin is now at " << origin.x << ", "
                                 << origin.y << " on the screen, and the pointer was moved to " << screen.x << ", "
                                 << screen.y;
        }
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 500);
    }

    // A click at the canvas point, with Ctrl held when asked; waits until the canvas saw the release.
    void Click(const wxPoint& point, bool control = false, int button = wxMOUSE_BTN_LEFT)
    {
        MoveTo(point);
        if (control)
            m_Simulator.KeyDown(WXK_CONTROL);
        m_Simulator.MouseClick(button);
        if (control)
            m_Simulator.KeyUp(WXK_CONTROL);
        WaitForRelease();
    }

    // Presses the button at the first point, moves through the others and releases at the last,
    // pumping events between the steps; Ctrl is held throughout when asked.
    void Drag(const std::vector<wxPoint>& path, int button = wxMOUSE_BTN_LEFT, bool control = false)
    {
        MoveTo(path.front());
        if (control)
            m_Simulator.KeyDown(WXK_CONTROL);
        Press(button);
        for (size_t i = 1; i < path.size(); ++i)
            MoveTo(path[i]);
        Release(button);
        if (control)
            m_Simulator.KeyUp(WXK_CONTROL);
        WaitForRelease();
    }

    // A button press or release, waiting until the canvas has handled it.
    void Press(int button = wxMOUSE_BTN_LEFT)
    {
        const int seen = m_iButtonEvents;
        m_Simulator.MouseDown(button);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_iButtonEvents > seen; }));
    }
    void Release(int button = wxMOUSE_BTN_LEFT)
    {
        const int seen = m_iButtonEvents;
        m_Simulator.MouseUp(button);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_iButtonEvents > seen; }));
    }

    void WaitForRelease()
    {
        UlvoTest::WaitFor([&] { return !wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY) && !wxTheApp->Pending(); });
        UlvoTest::WaitUntilSettled();
    }

    // A double click of the button where the pointer is; returns once the canvas has handled it
    // and the toolkit has nothing left to do, so that what did not happen will not happen.
    void DoubleClickAndSettle(int button)
    {
        const int seen = m_iDoubleClicks;
        m_Simulator.MouseDblClick(button);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_iDoubleClicks > seen; }));
        WaitForRelease();
    }

    // Whether a filter search popup is shown.
    static bool AnyPopupShown()
    {
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<FilterWizard*>(window) && window->IsShown())
                return true;
        return false;
    }

    wxUIActionSimulator m_Simulator;
    int m_iButtonEvents = 0;
    int m_iDoubleClicks = 0;
    wxPoint m_LastMotion = wxDefaultPosition; // where the canvas last saw the pointer move

private:
    BlueprintView* m_pWatchedCanvas = nullptr;
};

class CanvasFixture : public ::testing::Test, protected CanvasPointer
{
protected:
    static constexpr int Width = 480;
    static constexpr int Height = 360;

    void SetUp() override
    {
        UlvoTest::FailOnToolkitAsserts();
        m_pRegistry = &Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core);
        m_pFrame = new wxFrame(nullptr, wxID_ANY, "Canvas", wxPoint(0, 0), wxSize(Width, Height + 200));
        m_pCanvas = new BlueprintView(m_pFrame, wxDefaultPosition, wxSize(Width, Height));
        m_pCanvas->SetMinSize(wxSize(Width, Height));
        m_pInfo = new UlvoEditor::ErrorOutputNotebook(m_pFrame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_pCanvas, 0, wxALIGN_LEFT | wxALIGN_TOP, 0);
        sizer->Add(m_pInfo, 1, wxEXPAND, 0);
        m_pFrame->SetSizer(sizer);
        m_pLogger = std::make_unique<UlvoEditor::Logger>(m_pInfo);

        m_pBlueprint = std::make_shared<Blueprint>(m_pRegistry, m_pLogger.get());
        m_pBlueprint->CreateGlobalScope();
        auto controller = std::make_unique<BlueprintController>(m_Core, nullptr, m_pLogger.get());
        m_pController = controller.get();
        m_pCanvas->SetController(std::move(controller));
        m_pCanvas->SetBlueprint(m_pBlueprint);
        m_pController->SetCanvas(m_pCanvas);
        m_pController->SetBlueprint(m_pBlueprint);
        m_pController->Initialize();

        WatchCanvas(*m_pCanvas);
        m_pFrame->Show();
        m_pFrame->Layout();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return m_pCanvas->IsShownOnScreen(); }));
        // The first exposure handled, so that a test's paints are its own.
        ASSERT_TRUE(UlvoTest::WaitUntilMapped(m_pFrame));
        // The frame's own X window: a child made native would no longer be painted by the toolkit.
        m_uiWindow = UlvoEditor::GetNativeWindowId(m_pFrame);
        ASSERT_NE(0u, m_uiWindow);
        m_CanvasOrigin = m_pCanvas->GetScreenPosition() - m_pFrame->GetScreenPosition();
    }

    void TearDown() override
    {
        m_pBlueprint.reset();
        wxFrame* frame = m_pFrame;
        frame->Destroy();
        UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(frame); });
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    // A filter with ports, added to the blueprint with its view's top-left corner at the point.
    std::shared_ptr<PortFilter> AddFilter(const std::string& name, const wxPoint& at,
                                          std::vector<std::string> receiving = {},
                                          std::vector<std::string> source = {})
    {
        auto filter = std::make_shared<PortFilter>(m_Core, name, name, std::move(receiving), std::move(source));
        filter->CreatePorts();
        m_pController->AddFilterAt(at, filter);
        return filter;
    }

    FilterView& ViewOf(const std::shared_ptr<Filter>& filter)
    {
        return *m_pController->GetFilterMap().at(filter).first;
    }

    ViewStyle& Style() { return m_pCanvas->GetStyle(); }

    // Paints the canvas now and waits until the X server has it.
    void Repaint()
    {
        m_pCanvas->Refresh();
        m_pCanvas->Update();
        Ulvo::Platform::SyncDisplay();
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 500);
    }

    // The colour the X server shows at the canvas's client point.
    wxColour Pixel(int x, int y) const
    {
        unsigned long rgb = 0;
        if (x < 0 || y < 0 || x >= Width || y >= Height ||
            !Ulvo::Platform::ReadWindowPixel(m_uiWindow, m_CanvasOrigin.x + x, m_CanvasOrigin.y + y, rgb))
            return wxColour();
        return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }

    static bool Near(const wxColour& a, const wxColour& b, int tolerance)
    {
        return a.IsOk() && std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
               std::abs(a.Blue() - b.Blue()) <= tolerance;
    }

    // Waits (briefly) until the pixel shows the colour within the tolerance.
    bool PixelNear(int x, int y, const wxColour& colour, int tolerance = 3)
    {
        return UlvoTest::WaitFor([&] { return Near(Pixel(x, y), colour, tolerance); }, 2000);
    }

    // The filter search popups that exist, shown or not (a right click on empty canvas opens one).
    static std::vector<FilterWizard*> FilterWizards()
    {
        std::vector<FilterWizard*> wizards;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* wizard = dynamic_cast<FilterWizard*>(window))
                wizards.push_back(wizard);
        return wizards;
    }

    // Closes the open filter search popups and waits until they are gone, also from the X server:
    // a pointer event sent before it has unmapped a popup would still go to the popup.
    static bool CloseFilterWizards()
    {
        for (FilterWizard* wizard : FilterWizards())
            if (wizard->IsShown())
                wizard->Dismiss();
        if (!UlvoTest::WaitFor([] { return FilterWizards().empty(); }))
            return false;
        gdk_display_sync(gdk_display_get_default());
        return UlvoTest::WaitUntilSettled();
    }

    int ErrorRows() const { return m_pInfo->GetErrorListCtrl()->GetItemCount(); }
    std::string ErrorRow(int row) const { return m_pInfo->GetErrorListCtrl()->GetTextValue(row, 1).utf8_string(); }

    Ulvo::Core m_Core;
    FilterRegistry* m_pRegistry = nullptr;
    wxFrame* m_pFrame = nullptr;
    UlvoEditor::ErrorOutputNotebook* m_pInfo = nullptr;
    std::unique_ptr<UlvoEditor::Logger> m_pLogger;
    BlueprintView* m_pCanvas = nullptr;
    BlueprintController* m_pController = nullptr;
    std::shared_ptr<Blueprint> m_pBlueprint;
    Ulvo::Platform::NativeWindow m_uiWindow = 0;
    wxPoint m_CanvasOrigin;
};
// The live observers of a subject (the slots of removed observers stay, emptied).
template <typename T>
size_t CountObservers(const Ulvo::BaseSubjectT<T>& subject)
{
    const auto& slots = subject.GetObservers();
    return static_cast<size_t>(std::count_if(slots.begin(), slots.end(), [](T* slot) { return slot != nullptr; }));
}

} // namespace CanvasTest
