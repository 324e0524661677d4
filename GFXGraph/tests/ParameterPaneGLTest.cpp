// A filter's floating parameter pane: opened by a double click on its view (input simulator),
// shown again by the next one, rebuilt after a failed instrumentation, gone with its filter.
#include "GFXGraph/tests/PanelTestSupport.h"
#include "GFXGraph/tests/TestApplication.h"

#include "EditorKit/Instrumentation/InstrumenterWxScrolledPanel.h"
#include "GFXGraph/src/FilterController.h"
#include "GFXGraph/src/FilterView.h"

#include <wx/stattext.h>
#include <wx/weakref.h>

#include <functional>

namespace
{
::testing::Environment* const g_ParameterPaneEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace PanelTest;

// A filter with one parameter; its instrumentation can be made to fail. Its input is optional,
// so the idle run reports nothing.
class GainFilter : public CanvasTest::PortFilter
{
public:
    GainFilter(Ulvo::Core& core, const std::string& name) : PortFilter(core, "Test.Pane.Gain", name, {"In?"}, {"Out"})
    {
    }
    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        ++m_iInstrumented;
        if (m_Failure)
        {
            const std::function<void()> failure = m_Failure;
            m_Failure = nullptr; // only once
            failure();
        }
        instrumenter.AddValue("Gain", &m_fGain, nullptr);
        instrumenter.AddCallback("Apply", [this] {
            ++m_iApplied;
            if (m_ApplyFailure)
                m_ApplyFailure();
        });
    }
    float m_fGain = 0.5f;
    int m_iInstrumented = 0;
    std::function<void()> m_Failure;
    int m_iApplied = 0;
    std::function<void()> m_ApplyFailure; // what "Apply" does after counting
};

class ParameterPane : public PaneFixture
{
protected:
    std::shared_ptr<GainFilter> AddGainFilter(const std::string& name, const wxPoint& world)
    {
        auto filter = std::make_shared<GainFilter>(Core(), name);
        filter->CreatePorts();
        Controller().AddFilterAt(world, filter);
        return filter;
    }

    FilterController& ControllerOf(const std::shared_ptr<Filter>& filter)
    {
        return *Controller().GetFilterMap().at(filter).second;
    }

    // A double click on the filter's title, as the user makes it. Successive double clicks
    // alternate between two points of the title, so that the toolkit never joins their
    // clicks into one triple click.
    void DoubleClickTitle(const std::shared_ptr<Filter>& filter)
    {
        const FilterView& view = *Controller().GetFilterMap().at(filter).first;
        const wxRect title = view.GetHeaderBox()->GetWorldRect();
        const int shift = (m_iDoubleClicks++ % 2) * 12;
        const wxPoint screen = Canvas().ClientToScreen(
            Style().ToScreen(wxPoint(title.x + title.width / 2 - 6 + shift, title.y + title.height / 2)));
        wxUIActionSimulator simulator;
        simulator.MouseMove(screen);
        UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen; }, 1000);
        simulator.MouseDblClick();
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 500);
    }

    int m_iDoubleClicks = 0;

    // Closes the floating pane of the window with its frame's close button, as the user does.
    void ClosePane(wxWindow* window)
    {
        wxWindow* floatingFrame = m_pFrame->Manager().GetPane(window).frame;
        ASSERT_NE(nullptr, floatingFrame);
        floatingFrame->Close();
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(floatingFrame); }));
    }

    // The docking manager's panes with this caption.
    std::vector<wxAuiPaneInfo*> PanesCaptioned(const std::string& caption)
    {
        std::vector<wxAuiPaneInfo*> panes;
        wxAuiPaneInfoArray& all = m_pFrame->Manager().GetAllPanes();
        for (size_t i = 0; i < all.GetCount(); ++i)
            if (all[i].caption.utf8_string() == caption)
                panes.push_back(&all[i]);
        return panes;
    }
};

TEST_F(ParameterPane, ADoubleClickOpensOneFloatingPaneAndTheNextShowsItAgain)
{
    CreatePanel();
    auto filter = AddGainFilter("Gain Stage", wxPoint(60, 60));
    DoubleClickTitle(filter);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ControllerOf(filter).GetParameterPane() != nullptr; }));
    UlvoEditor::Instrumentation::InstrumenterWxScrolledPanel* window = ControllerOf(filter).GetParameterPane();
    EXPECT_EQ(1, filter->m_iInstrumented);

    std::vector<wxAuiPaneInfo*> panes = PanesCaptioned("Gain Stage");
    ASSERT_EQ(1u, panes.size());
    const wxAuiPaneInfo& pane = *panes.front();
    EXPECT_EQ(window, pane.window);
    EXPECT_TRUE(pane.IsFloating());
    EXPECT_TRUE(pane.IsShown());
    EXPECT_TRUE(pane.HasMinimizeButton());
    EXPECT_TRUE(pane.HasMaximizeButton());
    EXPECT_EQ(wxSize(600, 800), pane.best_size);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return window->IsShownOnScreen(); }));
    // The filter's parameter is a row of the pane.
    bool captioned = false;
    for (wxWindow* child : window->m_pInstrumenter->GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child))
            captioned = captioned || text->GetLabel() == "Gain";
    EXPECT_TRUE(captioned);
    EXPECT_EQ(0.5f, filter->m_fGain);

    // Closed by the user, the pane comes back with the next double click, not built again.
    ClosePane(window);
    EXPECT_FALSE(m_pFrame->Manager().GetPane(window).IsShown());
    DoubleClickTitle(filter);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return m_pFrame->Manager().GetPane(window).IsShown(); }));
    EXPECT_EQ(window, ControllerOf(filter).GetParameterPane());
    EXPECT_EQ(1u, PanesCaptioned("Gain Stage").size());
    EXPECT_EQ(1, filter->m_iInstrumented);
    EXPECT_EQ(0, ErrorRows());
}

struct FailureCase
{
    const char* name;
    std::function<void()> failure;
    const char* text;
};

TEST_F(ParameterPane, AFailedInstrumentationShowsItsTextAndTheNextDoubleClickTriesAgain)
{
    const FailureCase cases[] = {
        {"standard exception", [] { throw std::runtime_error("Missing OpenGL Device."); },
         "Exception: Failed to Instrument Filter: Missing OpenGL Device.."},
        {"other exception", [] { throw 42; }, "Exception: Failed to Instrument Filter: Unhandled exception."},
    };
    CreatePanel();
    int at = 0;
    for (const FailureCase& failureCase : cases)
    {
        SCOPED_TRACE(failureCase.name);
        const std::string name = std::string("Failing ") + std::to_string(at);
        auto filter = AddGainFilter(name, wxPoint(40 + 200 * at++, 200));
        filter->m_Failure = failureCase.failure;
        {
            UlvoTest::FileDialogAnswers answers;
            DoubleClickTitle(filter);
            ASSERT_TRUE(UlvoTest::WaitFor([&] { return !answers.MessageBoxes().empty(); }));
            const UlvoTest::ModalDialogRecorder::Shown box = answers.MessageBoxes().front();
            EXPECT_EQ(1u, answers.MessageBoxes().size());
            EXPECT_EQ("Error", box.title);
            EXPECT_EQ(failureCase.text, box.message);
            EXPECT_TRUE(box.style & wxICON_WARNING);
            EXPECT_TRUE(box.style & wxOK);
        }
        EXPECT_EQ(nullptr, ControllerOf(filter).GetParameterPane());
        EXPECT_TRUE(PanesCaptioned(name).empty());

        // The failure was once: the next double click builds the pane.
        DoubleClickTitle(filter);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return ControllerOf(filter).GetParameterPane() != nullptr; }));
        EXPECT_EQ(2, filter->m_iInstrumented);
        ASSERT_EQ(1u, PanesCaptioned(name).size());
        EXPECT_TRUE(PanesCaptioned(name).front()->IsShown());
        // Out of the way of the next case's clicks.
        ClosePane(ControllerOf(filter).GetParameterPane());
    }
}

TEST_F(ParameterPane, AClickAndADoubleClickOnOverlappingFiltersLandOnTheOnePaintedOnTop)
{
    CreatePanel();
    auto first = AddGainFilter("First", wxPoint(60, 60));
    auto second = AddGainFilter("Second", wxPoint(72, 68));
    // The canvas paints the filters in map order: the later one lies on top.
    std::shared_ptr<GainFilter> top = second, under = first;
    for (const auto& entry : Controller().GetFilterMap())
        if (entry.first == first)
            top = first, under = second;
        else if (entry.first == second)
            top = second, under = first;
    const wxRect title = Controller().GetFilterMap().at(top).first->GetHeaderBox()->GetWorldRect();
    // Right of where DoubleClickTitle clicks, far enough that the toolkit joins no clicks.
    const wxPoint world(title.x + title.width / 2 + 16, title.y + title.height / 2);
    ASSERT_TRUE(Controller().GetFilterMap().at(under).first->HitTest(world));
    EXPECT_EQ(Controller().GetFilterMap().at(top).first.get(), Controller().FindItemViewAt(world));

    // A click there selects the top filter only.
    const wxPoint screen = Canvas().ClientToScreen(Style().ToScreen(world));
    wxUIActionSimulator simulator;
    simulator.MouseMove(screen);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return wxGetMousePosition() == screen; }));
    simulator.MouseClick();
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetFilterMap().at(top).first->IsSelected(); }));
    EXPECT_FALSE(Controller().GetFilterMap().at(under).first->IsSelected());

    // A double click there opens the top filter's pane, not the other's.
    DoubleClickTitle(top);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return ControllerOf(top).GetParameterPane() != nullptr; }));
    EXPECT_EQ(1, top->m_iInstrumented);
    EXPECT_EQ(0, under->m_iInstrumented);
    EXPECT_EQ(nullptr, ControllerOf(under).GetParameterPane());
}

TEST_F(ParameterPane, DeletingTheFilterDestroysItsPaneWindow)
{
    CreatePanel();
    auto filter = AddGainFilter("Short-lived", wxPoint(80, 80));
    DoubleClickTitle(filter);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ControllerOf(filter).GetParameterPane() != nullptr; }));
    wxWeakRef<wxWindow> window = ControllerOf(filter).GetParameterPane();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return window->IsShownOnScreen(); }));

    Controller().RemoveFilter(filter);
    EXPECT_FALSE(window);
    EXPECT_TRUE(PanesCaptioned("Short-lived").empty());
    // The widgets pointed into the filter; nothing of the pane is left on screen.
    EXPECT_TRUE(UlvoTest::WaitFor([&] {
        for (wxWindow* top : wxTopLevelWindows)
            if (top->GetLabel() == "Short-lived")
                return false;
        return true;
    }));
}

TEST_F(ParameterPane, PanesStillOpenWhenTheFrameClosesGoWithIt)
{
    CreatePanel();
    auto first = AddGainFilter("Left open", wxPoint(40, 40));
    auto second = AddGainFilter("Closed", wxPoint(300, 40));
    ControllerOf(first).ShowParameterPane();
    ControllerOf(second).ShowParameterPane();
    ASSERT_TRUE(ControllerOf(first).GetParameterPane() && ControllerOf(second).GetParameterPane());
    ClosePane(ControllerOf(second).GetParameterPane());
    // The fixture destroys the frame with both panes: nothing may be destroyed twice.
}

TEST_F(ParameterPane, WithoutADockingManagerThereIsNoPane)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "No manager");
    auto* canvas = new BlueprintView(frame, wxDefaultPosition, wxSize(200, 200));
    auto blueprint = std::make_shared<Blueprint>(&Ulvo::DependentSingleton<FilterRegistry>::GetInstance(Core()), nullptr);
    blueprint->CreateGlobalScope();
    auto owned = std::make_unique<BlueprintController>(Core(), nullptr, nullptr);
    BlueprintController* controller = owned.get();
    canvas->SetController(std::move(owned));
    canvas->SetBlueprint(blueprint);
    controller->SetCanvas(canvas);
    controller->SetBlueprint(blueprint);
    controller->Initialize();
    auto filter = std::make_shared<GainFilter>(Core(), "Alone");
    filter->CreatePorts();
    controller->AddFilterAt(wxPoint(0, 0), filter);
    FilterController& filterController = *controller->GetFilterMap().at(filter).second;
    filterController.ShowParameterPane();
    EXPECT_EQ(nullptr, filterController.GetParameterPane());
    EXPECT_EQ(0, filter->m_iInstrumented);
    frame->Destroy();
    UlvoTest::WaitFor([&] { return !wxTopLevelWindows.Find(frame); });
}
TEST_F(ParameterPane, AButtonWhoseCallbackThrowsShowsItsTextOverThePaneAndTheEditorRunsOn)
{
    const FailureCase cases[] = {
        {"standard exception", [] { throw std::runtime_error("Compilation of the shader failed."); },
         "Compilation of the shader failed."},
        {"other exception", [] { throw 42; }, "Unknown exception."},
    };
    CreatePanel();
    auto filter = AddGainFilter("Thrower", wxPoint(60, 60));
    DoubleClickTitle(filter);
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return ControllerOf(filter).GetParameterPane() != nullptr; }));
    wxWindow* pane = ControllerOf(filter).GetParameterPane();
    ASSERT_TRUE(UlvoTest::WaitFor([&] { return pane->IsShownOnScreen(); }));
    wxWindow* apply = wxWindow::FindWindowByLabel("Apply", pane);
    ASSERT_NE(nullptr, apply);
    for (const FailureCase& failureCase : cases)
    {
        SCOPED_TRACE(failureCase.name);
        filter->m_ApplyFailure = failureCase.failure;
        const int applied = filter->m_iApplied;
        const int rows = ErrorRows();
        UlvoTest::FileDialogAnswers answers;
        ClickWindow(apply);
        ASSERT_TRUE(UlvoTest::WaitFor([&] { return !answers.MessageBoxes().empty(); }));
        EXPECT_EQ(applied + 1, filter->m_iApplied);
        ASSERT_EQ(1u, answers.MessageBoxes().size());
        EXPECT_EQ("Error", answers.MessageBoxes().front().title);
        EXPECT_EQ(failureCase.text, answers.MessageBoxes().front().message);
        ASSERT_EQ(rows + 1, ErrorRows());
        EXPECT_EQ(failureCase.text, ErrorRow(rows));
    }
    // The pane and the graph are as they were, and the button works on.
    filter->m_ApplyFailure = nullptr;
    const int applied = filter->m_iApplied;
    ClickWindow(apply);
    EXPECT_TRUE(UlvoTest::WaitFor([&] { return filter->m_iApplied == applied + 1; }));
    EXPECT_EQ(pane, ControllerOf(filter).GetParameterPane());
    EXPECT_EQ(1u, Controller().GetFilterMap().count(filter));
}
} // namespace
