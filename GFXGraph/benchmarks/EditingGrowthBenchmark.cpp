// The editor's edits of a whole graph timed at 10,000, 100,000 and 300,000 filters (each with one
// edge) on a shown canvas: a rectangle selection of everything as the rectangle listener makes it,
// its undo and redo, deleting everything and its undo, and a hit test on empty canvas; and as many
// ports added one by one to a filter on the canvas, as a pane's count of outputs adds them. Selecting
// 10,000 filters and its undo must each take under 50 ms. The time growth is printed beside
// plainly linear reference work, for the record: linearity is judged by instruction counts of the
// single-run mode ("--single=<operations>:<size>", scripts/linearity.sh). Each edit's result is
// checked first.
#include "GFXGraph/benchmarks/CanvasBenchmarkSupport.h"

#include "GFXGraph/src/Commands.h"
#include "GFXGraph/src/FilterView.h"
#include "support/PairedTiming.h"
#include "support/ReferenceGrowth.h"
#include "support/SingleRun.h"

#include <map>

using namespace CanvasBenchmark;

namespace
{
const std::vector<int> kSizes = {10000, 100000, 300000};
constexpr double kSelectGoalMs = 50.0;
constexpr int kColumns = 100;
constexpr int kHitTests = 100;

// One scene per size while the toolkit runs: every edit below leaves it as it found it, or the
// next preparation puts it back.
std::map<int, std::unique_ptr<Scene>> g_Scenes;

Scene& SceneOf(int n)
{
    std::unique_ptr<Scene>& scene = g_Scenes[n];
    if (!scene)
        scene = std::make_unique<Scene>(n, kColumns, false);
    return *scene;
}

// Nothing deleted, nothing selected, no commands.
Scene& Restored(int n)
{
    Scene& scene = SceneOf(n);
    BlueprintController& controller = *scene.controller;
    while (controller.GetFilterMap().size() < scene.filters.size() && !controller.GetUndoStack().empty())
        controller.Undo();
    controller.ClearCommands();
    controller.SelectAll(false);
    return scene;
}

// What the rectangle listener does when a rectangle over everything is released.
void SelectEverything(Scene& scene)
{
    const wxRect everything(-1000, -1000, 1 << 28, 1 << 28);
    scene.controller->ExecuteCommand(std::make_unique<CommandSetSelection>(
        *scene.controller, scene.canvas->GetItemViewsForRectangle(everything, false)));
}

size_t Selected(const Scene& scene)
{
    return scene.canvas->GetSelectedItemViews().size();
}

std::function<void()> PrepareSelect(int n)
{
    Scene& scene = Restored(n);
    return [&scene] { SelectEverything(scene); };
}

std::function<void()> PrepareUndoSelect(int n)
{
    Scene& scene = Restored(n);
    SelectEverything(scene);
    return [&scene] { scene.controller->Undo(); };
}

std::function<void()> PrepareRedoSelect(int n)
{
    Scene& scene = Restored(n);
    SelectEverything(scene);
    scene.controller->Undo();
    return [&scene] { scene.controller->Redo(); };
}

std::function<void()> PrepareDelete(int n)
{
    Scene& scene = Restored(n);
    scene.controller->SelectAll(true);
    return [&scene] { scene.controller->DeleteSelection(); };
}

std::function<void()> PrepareUndoDelete(int n)
{
    Scene& scene = Restored(n);
    scene.controller->SelectAll(true);
    scene.controller->DeleteSelection();
    return [&scene] { scene.controller->Undo(); };
}

// Below the grid's last row, where no view is.
wxPoint EmptySpot(int n)
{
    return wxPoint(kColumnPitch * kColumns / 2, (n / kColumns + 2) * kRowPitch);
}

std::function<void()> PrepareHitTest(int n)
{
    Scene& scene = Restored(n);
    const wxPoint spot = EmptySpot(n);
    return [&scene, spot] {
        for (int i = 0; i < kHitTests; ++i)
            benchmark::DoNotOptimize(scene.controller->FindItemViewAt(spot));
    };
}

// A filter whose outputs are added one at a time, each told to its view as it comes; their names
// repeat after a hundred, so that the canvas measures a hundred names.
class GrowingFilter : public Filter
{
public:
    explicit GrowingFilter(Ulvo::Core& core) : Filter(core, "Growing", "Growing") {}
    void CreatePorts() override {}
    void AddOutputs(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            PortHandle<Port> handle;
            AddPort(handle, std::unique_ptr<Port>(new Ulvo::FloatPort(
                                PortSettings(PortType::Source, "Texture " + std::to_string(i % 100), false))));
        }
    }
};

// The growing filter made last, on the scene of one filter; it goes before the scenes.
std::shared_ptr<GrowingFilter> g_pGrowing;

// A new growing filter on a canvas of one other filter, in place of the last one.
std::shared_ptr<GrowingFilter> NewGrowingFilter()
{
    Scene& scene = Restored(1);
    if (g_pGrowing)
        scene.controller->RemoveFilter(g_pGrowing);
    g_pGrowing = std::make_shared<GrowingFilter>(scene.core);
    scene.controller->AddFilterAt(wxPoint(400, 20), g_pGrowing);
    return g_pGrowing;
}

std::function<void()> PrepareAddPorts(int n)
{
    std::shared_ptr<GrowingFilter> filter = NewGrowingFilter();
    return [filter, n] { filter->AddOutputs(n); };
}

// The port squares of the filter's view as a layout of the whole view places them.
std::vector<wxRect> PortSquares(const FilterView& view)
{
    std::vector<wxRect> squares;
    for (const auto& port : view.GetParameterBox()->GetSourcePortViews())
        squares.push_back(port->GetWorldRect());
    squares.push_back(view.GetParameterBox()->GetWorldRect());
    squares.push_back(view.GetHeaderBox()->GetWorldRect());
    return squares;
}

bool Check()
{
    const int n = 1000;
    Scene& scene = Restored(n);
    const size_t views = scene.filters.size() * 2 - 1;
    bool good = true;
    auto report = [&good](const char* what, bool passed) {
        std::printf("%s: %s\n", what, passed ? "as expected" : "WRONG");
        good = good && passed;
    };
    SelectEverything(scene);
    report("Rectangle over everything selects every filter", Selected(scene) == scene.filters.size());
    scene.controller->Undo();
    report("Its undo selects nothing", Selected(scene) == 0);
    scene.controller->Redo();
    report("Its redo selects every filter again", Selected(scene) == scene.filters.size());
    Restored(n).controller->SelectAll(true);
    scene.controller->DeleteSelection();
    report("Deleting everything leaves no view", scene.canvas->GetAllItemViews().empty() &&
                                                     scene.blueprint->GetEdges().empty());
    scene.controller->Undo();
    report("Its undo brings every filter and edge back", scene.canvas->GetAllItemViews().size() == views &&
                                                             scene.blueprint->GetEdges().size() == views - n);
    report("Nothing is hit on the empty spot", scene.controller->FindItemViewAt(EmptySpot(n)) == nullptr);
    Restored(n);
    const std::shared_ptr<GrowingFilter> growing = NewGrowingFilter();
    growing->AddOutputs(n);
    FilterView& view = *Restored(1).controller->GetFilterMap().at(growing).first;
    const std::vector<wxRect> added = PortSquares(view);
    view.UpdateLayout(growing.get());
    report("Ports added one by one stand where a layout of the whole view puts them",
           added.size() == size_t(n) + 2 && added == PortSquares(view));
    return good;
}

using Prepare = std::function<std::function<void()>(int)>;
const std::pair<const char*, Prepare> kOperations[] = {
    {"SelectAll", PrepareSelect},
    {"UndoSelectAll", PrepareUndoSelect},
    {"RedoSelectAll", PrepareRedoSelect},
    {"DeleteAll", PrepareDelete},
    {"UndoDeleteAll", PrepareUndoDelete},
    {"HitTestEmptySpotx100", PrepareHitTest},
    {"AddPortsOneByOne", PrepareAddPorts},
};

} // namespace

int main(int argc, char** argv)
{
    UlvoTest::KeepFreedMemory();
    UlvoTest::SingleRun single;
    const bool once = UlvoTest::FindSingleRun(argc, argv, single);
    if (!once)
        benchmark::Initialize(&argc, argv);
    if (!StartToolkit(argv[0]))
        return 1;
    int result = 0;
    if (once)
        result = UlvoTest::RunSingle(single, kOperations);
    else if (!Check())
    {
        std::printf("The outputs differ: nothing timed.\n");
        result = 1;
    }
    else
    {
        UlvoTest::PairedRatioReporter reporter;
        UlvoTest::RunGrowthRecord(kOperations, kSizes, reporter);
        for (const char* name : {"SelectAll", "UndoSelectAll"})
            if (reporter.CounterOf(std::string(name) + "/iterations:5", "t10000") > 0)
                UlvoTest::PrintGoal(std::string(name) + " of 10000 filters, ms",
                                    1e3 * reporter.CounterOf(std::string(name) + "/iterations:5", "t10000"),
                                    kSelectGoalMs);
    }
    g_pGrowing.reset();
    g_Scenes.clear();
    wxEntryCleanup();
    if (!once)
        benchmark::Shutdown();
    return result;
}
