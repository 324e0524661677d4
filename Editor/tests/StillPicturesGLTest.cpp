// Every sample gives the same pictures whether the pane runs its graph when a run is due or in every
// frame ("Run every frame"): a session of opening it, a parameter edit, its undo, a resize of a
// render window and a drag in it shows, after each step, the same pixels in every window both ways.
// A sample whose graph changes by itself (a clock, a recording, a history) runs in every frame both
// ways; its pictures move with the time and are not compared.
#include "Editor/tests/SampleTestSupport.h"

#include "DiveDedav/MemberInstrumenter.h"
#include "GFXGraph/src/Commands.h"

#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_StillPicturesEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace SampleTest;
using UlvoEditor::DiveDedavEditor::CommandEditParameter;
using UlvoEditor::DiveDedavEditor::MemberValues;

// Each window's picture, by name, rows from the top.
using Pictures = std::map<std::string, std::vector<unsigned long>>;

struct Session
{
    bool changesByItself = false;
    std::vector<std::string> steps;
    std::vector<Pictures> pictures;
};

class StillPictures : public SampleFixture, public ::testing::WithParamInterface<SampleRow>
{
protected:
    // The pictures the server shows; false while a window is not shown yet or the toolkit, the
    // render window, the native window and the toolkit's window around it on the server disagree
    // on its size: a resize is on its way, and the server shows no defined picture where the
    // window around still clips the native one.
    bool Read(Pictures& pictures)
    {
        pictures.clear();
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        {
            const wxSize client = dynamic_cast<Ulvo::RenderWindowWx&>(*window).GetClientSize();
            const Ulvo::VectorT<int, 2>& size = window->GetRenderWindowDesc().Size;
            int around[2] = {0, 0};
            int width = 0;
            int height = 0;
            std::vector<unsigned long> rgb;
            if (!Ulvo::Platform::GetNativeWindowSize(Ulvo::Platform::GetParentWindow(window->GetWindowHandle()),
                                                     around[0], around[1]) ||
                !Ulvo::Platform::ReadWindowImage(window->GetWindowHandle(), width, height, rgb) ||
                width != size[0] || height != size[1] || client != wxSize(width, height) || around[0] != width ||
                around[1] != height)
                return false;
            for (unsigned long& pixel : rgb)
                pixel &= 0xFFFFFF;
            pictures[window->GetName()] = rgb;
        }
        return true;
    }

    // Whether the toolkit painted every window with a handler after the given run of the graph: a
    // run asks its windows for a paint, which the toolkit makes on its next round.
    bool PaintedAfterRun(unsigned long run)
    {
        for (Ulvo::GFX::RenderWindow* window : Configuration().GetRenderWindows())
        {
            const auto painted = m_Paints.runs.find(dynamic_cast<wxWindow*>(window));
            if (window->GetWindowHandler() && (painted == m_Paints.runs.end() || painted->second < run))
                return false;
        }
        return true;
    }

    // The pictures once what the last step made due has run and the windows show it: the same in
    // three looks, with the pane at rest, or, running in every frame, with runs between them.
    Pictures Settled(bool everyFrame)
    {
        Pictures last;
        int same = 0;
        unsigned long runs = Controller().GetRunCount();
        EXPECT_TRUE(UlvoTest::WaitFor(
            [&] {
                if (everyFrame ? Controller().GetRunCount() < runs + 2 || !PaintedAfterRun(runs + 1)
                               : Controller().IsRunDue() || Canvas().WaitsForNextRun() ||
                                     !PaintedAfterRun(Controller().GetRunCount()))
                    return false;
                runs = Controller().GetRunCount();
                Pictures now;
                if (!Read(now))
                {
                    same = 0;
                    return false;
                }
                same = now == last ? same + 1 : 0;
                last = now;
                return same >= 2;
            },
            30000));
        return last;
    }

    // Sets the first number member of the filters, by name, that holds one other than 0 to nine
    // tenths of it, as the pane's edit sets it; false when no filter has one.
    bool EditAParameter()
    {
        std::map<std::string, std::shared_ptr<Ulvo::DiveDedav::Filter>> byName;
        for (const auto& entry : Controller().GetFilterMap())
            byName.emplace(entry.first->GetName() + "#" + entry.first->GetTypeName(), entry.first);
        for (const auto& named : byName)
        {
            Ulvo::MemberInstrumenter members(*named.second);
            for (const Ulvo::MemberInstrumenter::Member* member : members.GetMembers())
            {
                if (member->m_sKind != "value float" && member->m_sKind != "ranged float")
                    continue;
                const std::string before = Ulvo::MemberInstrumenter::GetStoredValue(*member);
                const double value = std::strtod(Ulvo::MemberInstrumenter::PartsText(before).c_str(), nullptr);
                if (value == 0.0)
                    continue;
                const std::string after = members.StoredFromText(*member, std::to_string(0.9 * value));
                Controller().ExecuteCommand(std::make_unique<CommandEditParameter>(
                    Controller(), named.second, member->m_sCaption, before, after,
                    MemberValues{{member->m_sCaption, before}}, MemberValues{{member->m_sCaption, after}},
                    BlueprintController::RemovedEdges()));
                return true;
            }
        }
        return false;
    }

    // A drag with the left button across the middle of the window, as a user turns a camera: one
    // move, so that both sessions' cameras take the same motion events.
    static void Drag(Ulvo::RenderWindowWx& window)
    {
        const wxRect area = window.GetScreenRect();
        const wxPoint from(area.x + area.width / 2, area.y + area.height / 2);
        const wxPoint to = from + wxPoint(20, 12);
        wxUIActionSimulator simulator;
        simulator.MouseMove(from);
        UlvoTest::WaitFor([&] { return wxGetMousePosition() == from; }, 1000);
        simulator.MouseDown();
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 500);
        simulator.MouseMove(to);
        UlvoTest::WaitFor([&] { return wxGetMousePosition() == to; }, 1000);
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 500);
        simulator.MouseUp();
        UlvoTest::WaitFor([] { return !wxTheApp->Pending(); }, 500);
    }

    Session RunSession(const SampleRow& sample, bool everyFrame)
    {
        Session session;
        if (!m_pPanel)
            CreatePanel();
        Controller().SetRunEveryFrame(everyFrame);
        if (*sample.configuration)
            Configuration().LoadFromFile(
                UlvoTest::SamplePath(std::wstring(L"Configurations/") + sample.configuration + L"Configuration.xml"));
        OpenSample(sample.graph);
        EXPECT_TRUE(UlvoTest::WaitFor([&] { return Controller().GetRunCount() > 0; }));
        session.changesByItself = Controller().GetBlueprint()->ChangesByItself();
        if (session.changesByItself)
        {
            // It runs in every frame either way.
            const unsigned long runs = Controller().GetRunCount();
            EXPECT_TRUE(UlvoTest::RunMainLoopUntil([&] { return Controller().GetRunCount() >= runs + 5; }, 20000));
        }
        else
        {
            const auto step = [&](const std::string& name) {
                session.steps.push_back(name);
                session.pictures.push_back(Settled(everyFrame));
            };
            step("open");
            if (EditAParameter())
            {
                step("a parameter edit");
                Controller().Undo();
                step("its undo");
            }
            Ulvo::RenderWindowWx& window = dynamic_cast<Ulvo::RenderWindowWx&>(*Configuration().GetRenderWindows().front());
            const wxSize resized = window.GetClientSize() + wxSize(16, 8);
            window.GetParent()->SetClientSize(window.GetParent()->GetClientSize() + wxSize(16, 8));
            EXPECT_TRUE(UlvoTest::WaitFor([&] { return window.GetClientSize() == resized; }));
            step("a window resized");
            Drag(window);
            step("a drag in the window");
        }
        CloseGraphAndConfiguration();
        m_Paints.runs.clear();
        return session;
    }

    void SetUp() override
    {
        SampleFixture::SetUp();
        m_Paints.controller = [this]() -> const BlueprintController* { return m_pPanel ? &Controller() : nullptr; };
        wxEvtHandler::AddFilter(&m_Paints);
    }

    void TearDown() override
    {
        wxEvtHandler::RemoveFilter(&m_Paints);
        SampleFixture::TearDown();
    }

    // The run count at each render window's last paint, seen before any handler of the toolkit's: from
    // the window's first paint on, whatever asked for it.
    struct Paints : wxEventFilter
    {
        int FilterEvent(wxEvent& event) override
        {
            const BlueprintController* pane = controller();
            if (event.GetEventType() == wxEVT_PAINT && pane && dynamic_cast<Ulvo::RenderWindowWx*>(event.GetEventObject()))
                runs[static_cast<wxWindow*>(event.GetEventObject())] = pane->GetRunCount();
            return Event_Skip;
        }

        std::function<const BlueprintController*()> controller;
        std::map<wxWindow*, unsigned long> runs;
    };
    Paints m_Paints;
};

TEST_P(StillPictures, AreTheSameWithAndWithoutRunEveryFrame)
{
    const Session due = RunSession(GetParam(), false);
    const Session every = RunSession(GetParam(), true);
    EXPECT_EQ(due.changesByItself, every.changesByItself);
    ASSERT_EQ(due.steps, every.steps);
    for (size_t i = 0; i < due.steps.size(); ++i)
    {
        SCOPED_TRACE(due.steps[i]);
        ASSERT_EQ(due.pictures[i].size(), every.pictures[i].size());
        for (const auto& window : due.pictures[i])
        {
            EXPECT_FALSE(window.second.empty()) << window.first;
            const std::vector<unsigned long>& other = every.pictures[i].at(window.first);
            EXPECT_EQ(window.second.size(), other.size()) << window.first;
            const auto differ = std::mismatch(window.second.begin(), window.second.end(), other.begin(), other.end());
            EXPECT_TRUE(differ.first == window.second.end())
                << window.first << ": pixel " << (differ.first - window.second.begin()) << " of "
                << window.second.size() << " is " << std::hex
                << (differ.first == window.second.end() ? 0 : *differ.first) << " when due, "
                << (differ.second == other.end() ? 0 : *differ.second) << " in every frame";
        }
    }
    EXPECT_EQ(0, ErrorRows());
}


std::string SampleName(const ::testing::TestParamInfo<SampleRow>& info)
{
    std::string name;
    for (const wchar_t* c = info.param.graph; *c && *c != L'.'; ++c)
        name += static_cast<char>(*c);
    return name;
}

INSTANTIATE_TEST_SUITE_P(EverySample, StillPictures, ::testing::ValuesIn(AllSamples), SampleName);
} // namespace
