// What the canvas benchmarks share: the toolkit started without an application of its own, and a
// shown canvas holding a graph of filters on a grid, each feeding the next.
#pragma once

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "GFXGraph/src/BlueprintController.h"
#include "GFXGraph/src/BlueprintView.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace CanvasBenchmark
{
using namespace Ulvo::DiveDedav;
using namespace UlvoEditor::DiveDedavEditor;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The grid's pitch in world units.
constexpr int kColumnPitch = 160;
constexpr int kRowPitch = 150;

class BenchFilter : public Filter
{
public:
    BenchFilter(Ulvo::Core& core, int index) : Filter(core, "Bench", "Filter " + std::to_string(index)) {}
    void CreatePorts() override
    {
        AddPort(m_In, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Receiving, "in", false))));
        AddPort(m_Aux, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Receiving, "aux", true))));
        AddPort(m_Out, std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(PortType::Source, "out", false))));
    }
    PortHandle<Port> m_In, m_Aux, m_Out;
};

// The graph on a shown canvas of kWidth x kHeight: n filters on a grid of the given columns, each
// feeding the next (the last the first when closed).
struct Scene
{
    Scene(int filterCount, int columns, bool closed)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "Canvas benchmark", wxPoint(0, 0), wxDefaultSize);
        canvas = new BlueprintView(frame, wxDefaultPosition, wxSize(kWidth, kHeight));
        frame->SetClientSize(kWidth, kHeight);
        frame->Show();
        while (canvas->GetClientSize() != wxSize(kWidth, kHeight) || !canvas->IsShownOnScreen())
            wxTheApp->Yield(true);

        blueprint->CreateGlobalScope();
        auto owned = std::make_unique<BlueprintController>(core, nullptr, nullptr);
        controller = owned.get();
        canvas->SetController(std::move(owned));
        canvas->SetBlueprint(blueprint);
        controller->SetCanvas(canvas);
        controller->SetBlueprint(blueprint);
        controller->Initialize();

        for (int i = 0; i < filterCount; ++i)
        {
            auto filter = std::make_shared<BenchFilter>(core, i);
            filter->CreatePorts();
            controller->AddFilterAt(wxPoint((i % columns) * kColumnPitch + 20, (i / columns) * kRowPitch + 20), filter);
            filters.push_back(filter);
        }
        for (int i = 0; i + 1 < filterCount || (closed && i < filterCount); ++i)
            blueprint->Connect(filters[i]->m_Out, filters[(i + 1) % filterCount]->m_In);
    }
    ~Scene()
    {
        filters.clear();
        blueprint.reset();
        frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    Ulvo::Core core;
    std::shared_ptr<Blueprint> blueprint = std::make_shared<Blueprint>(nullptr, nullptr);
    std::vector<std::shared_ptr<BenchFilter>> filters;
    wxFrame* frame = nullptr;
    BlueprintView* canvas = nullptr;
    BlueprintController* controller = nullptr;
};

// Starts the toolkit for the program's life; false (with a message) without an X server.
inline bool StartToolkit(char* program)
{
    wxApp::SetInstance(new wxApp());
    int argc = 1;
    char* argv[] = {program, nullptr};
    if (!wxEntryStart(argc, argv))
    {
        std::fprintf(stderr, "The toolkit needs an X server (run under scripts/with-x.sh).\n");
        return false;
    }
    wxInitAllImageHandlers();
    return true;
}
} // namespace CanvasBenchmark
