// Every sample, mutated one stored thing at a time, loaded through the graph pane and run for a few
// frames with every plug-in staged: each file ends in a clean load or in error rows, never in a
// crash, a run that does not return, or a runaway allocation. A port handle that names a port of
// the other direction or of another item fails its item's load with a row naming the member.
#include "StudySampleFixture.h"

#include "DiveDedav/XMLDocumentFile.h"
#include "GFXGraph/src/RunWatchdog.h"
#include "support/Sanitizers.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace
{
::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;
using UlvoEditor::DiveDedavEditor::RunWatchdog;

// A sample: its graph and, for a pair, the configuration file it runs with.
struct SampleFiles
{
    std::wstring blueprint;
    std::wstring configuration; // empty: the blueprint file holds its configuration
};

const SampleFiles kSamples[] = {
    {L"ImageEffects.xml", L""},
    {L"MeshAndCamera.xml", L""},
    {L"DeferredShading.xml", L""},
    {L"GenericDeferred.xml", L""},
    {L"CubeMap.xml", L""},
    {L"Volume.xml", L""},
    {L"ControlFlowBlueprint.xml", L"ControlFlowConfiguration.xml"},
    {L"TutorialsBlueprint.xml", L"TutorialsConfiguration.xml"},
    {L"StochasticBlueprint.xml", L"StochasticConfiguration.xml"},
    {L"OcclusionBlueprint.xml", L"OcclusionConfiguration.xml"},
    {L"LayeredTexturedBlueprint.xml", L"LayeredTexturedConfiguration.xml"},
    {L"MultiObjectBlueprint.xml", L"MultiObjectConfiguration.xml"},
    {L"WalkBlueprint.xml", L"WalkConfiguration.xml"},
    {L"RecordingBlueprint.xml", L"RecordingConfiguration.xml"},
};

// One mutation: what it changes, and the edit of the parsed graph.
struct Mutation
{
    std::string what;
    std::function<void(TiXmlElement& diveDedav)> edit;
};

// Every element below the node, depth first, in document order.
void ForEachElement(TiXmlElement& node, const std::function<void(TiXmlElement&)>& action)
{
    for (TiXmlElement* child = node.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        action(*child);
        ForEachElement(*child, action);
    }
}

// The n-th element (depth first) that the predicate picks, found again in the copy being edited.
TiXmlElement* NthElement(TiXmlElement& root, const std::function<bool(TiXmlElement&)>& pick, size_t n)
{
    TiXmlElement* found = nullptr;
    size_t seen = 0;
    ForEachElement(root, [&](TiXmlElement& element) {
        if (!found && pick(element) && seen++ == n)
            found = &element;
    });
    return found;
}

size_t CountElements(TiXmlElement& root, const std::function<bool(TiXmlElement&)>& pick)
{
    size_t count = 0;
    ForEachElement(root, [&](TiXmlElement& element) { count += pick(element) ? 1 : 0; });
    return count;
}

bool IsInUserData(const TiXmlElement& element)
{
    for (const TiXmlNode* node = element.Parent(); node; node = node->Parent())
        if (node->ValueStr() == "UserData")
            return true;
    return false;
}

bool IsSetting(TiXmlElement& element)
{
    return element.Attribute("value") && IsInUserData(element);
}

bool IsFileName(TiXmlElement& element)
{
    if (!IsSetting(element))
        return false;
    const std::string name = element.ValueStr();
    return name.find("File") != std::string::npos || name.find("Path") != std::string::npos;
}

bool IsMemberHandle(TiXmlElement& element)
{
    return element.Attribute("PortID") && IsInUserData(element);
}

bool IsPort(TiXmlElement& element)
{
    return element.ValueStr() == "Port" && element.FirstChildElement("IsSourcePort");
}

// At most `count` indices spread evenly over `size`.
std::vector<size_t> Spread(size_t size, size_t count)
{
    std::vector<size_t> picked;
    for (size_t i = 0; i < std::min(size, count); ++i)
        picked.push_back(i * size / std::min(size, count));
    return picked;
}

// The mutations of one graph: a few of each kind, spread over the file.
// The 20,000 copies of an edge only with `edgeCopies`: they fill the error list for a while.
std::vector<Mutation> MutationsOf(TiXmlElement& diveDedav, const std::string& fifo, bool edgeCopies)
{
    std::vector<Mutation> mutations;
    const auto add = [&](const std::function<bool(TiXmlElement&)>& pick, size_t count, const std::string& kind,
                         const std::function<void(TiXmlElement&)>& edit) {
        for (size_t n : Spread(CountElements(diveDedav, pick), count))
            mutations.push_back({kind + " #" + std::to_string(n),
                                 [=](TiXmlElement& root) {
                                     if (TiXmlElement* element = NthElement(root, pick, n))
                                         edit(*element);
                                 }});
    };
    const char* const values[] = {"-1", "1e+300", "-2147483648", "4294967295", "abc", "", "nan"};
    for (size_t v = 0; v < std::size(values); ++v)
    {
        const std::string value = values[v];
        add(IsSetting, 2, "setting \"" + value + "\"", [value](TiXmlElement& e) { e.SetAttribute("value", value); });
    }
    const std::string longName(5000, 'n');
    for (const std::string& name : {std::string("/dev/zero"), std::string("/tmp"), fifo, longName})
        add(IsFileName, 2, "file name " + name.substr(0, 16), [name](TiXmlElement& e) { e.SetAttribute("value", name); });
    add(IsMemberHandle, 4, "handle to no port", [](TiXmlElement& e) { e.SetAttribute("PortID", "987654"); });
    add(IsMemberHandle, 4, "handle to the next port", [](TiXmlElement& e) {
        int id = 0;
        e.QueryIntAttribute("PortID", &id);
        e.SetAttribute("PortID", id + 1);
    });
    // A port of the other direction behind a member: the member's port now points the other way.
    add(IsMemberHandle, 12, "member's port turned", [](TiXmlElement& e) {
        const std::string id = e.Attribute("PortID");
        TiXmlElement* item = e.Parent()->ToElement();
        while (item && item->ValueStr() != "Filter" && item->ValueStr() != "ControlFlowFilter")
            item = item->Parent()->ToElement();
        if (!item)
            return;
        ForEachElement(*item, [&](TiXmlElement& port) {
            TiXmlElement* number = IsPort(port) ? port.FirstChildElement("ID") : nullptr;
            if (number && number->Attribute("value") && id == number->Attribute("value"))
            {
                TiXmlElement* source = port.FirstChildElement("IsSourcePort");
                source->SetAttribute("value", std::string(source->Attribute("value")) == "1" ? "0" : "1");
            }
        });
    });
    add(IsPort, 4, "port turned", [](TiXmlElement& e) {
        TiXmlElement* source = e.FirstChildElement("IsSourcePort");
        source->SetAttribute("value", std::string(source->Attribute("value")) == "1" ? "0" : "1");
    });
    add(IsPort, 3, "port of another class",
        [](TiXmlElement& e) { e.FirstChildElement("ClassName")->SetAttribute("value", "Ulvo::StringPort"); });
    add(IsPort, 2, "port of an unknown class",
        [](TiXmlElement& e) { e.FirstChildElement("ClassName")->SetAttribute("value", "Ulvo::NoSuchPort"); });
    const auto isItem = [](TiXmlElement& e) { return e.ValueStr() == "Filter" && e.Parent()->ValueStr() == "DiveDedav"; };
    add(isItem, 2, "filter twice", [](TiXmlElement& e) { e.Parent()->InsertAfterChild(&e, e); });
    add(isItem, 2, "unknown filter", [](TiXmlElement& e) { e.FirstChildElement("Type")->SetAttribute("value", "No.Such"); });
    add([](TiXmlElement& e) { return e.ValueStr() == "InScope"; }, 2, "scope unknown",
        [](TiXmlElement& e) { e.SetAttribute("ScopeID", "77"); });
    add([](TiXmlElement& e) { return e.ValueStr() == "Edge"; }, edgeCopies ? 1 : 0, "20,000 copies of an edge", [](TiXmlElement& e) {
        for (int i = 0; i < 20000; ++i)
            e.Parent()->InsertAfterChild(&e, e);
    });
    return mutations;
}

long PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

class MutatedSamples : public StudySampleFixture
{
protected:
    void SetUp() override
    {
        StudySampleFixture::SetUp();
        CreatePanel();
        m_PreviousLimit = RunWatchdog::SetLimit(std::chrono::milliseconds(2000));
    }
    void TearDown() override
    {
        RunWatchdog::SetLimit(m_PreviousLimit);
        StudySampleFixture::TearDown();
    }

    // Runs the graph at a few idle events, as the editor does, also after an earlier run failed.
    void RunFrames()
    {
        Controller().SetExecutionStopped(false);
        for (int frame = 0; frame < 3; ++frame)
            wxTheApp->ProcessIdle();
    }

    std::chrono::milliseconds m_PreviousLimit{0};
};

// The smallest of the files that crashed the run: the image-effects sample whose negative image
// has its input "Target Texture" stored as a source port. The filter's load fails with a row that
// names the member, its fresh stand-in loses its edges, and the graph runs on.
TEST_F(MutatedSamples, AnInputStoredAsASourcePortFailsItsFiltersLoadAndTheGraphRuns)
{
    std::string text = PanelTest::ReadFile(UlvoTest::SamplePath(L"ImageEffects.xml"));
    const std::string name = "<Name value=\"Target Texture\" />";
    const size_t port = text.find(name, text.find("<Type value=\"OpenGL.NegativeImage\""));
    ASSERT_NE(std::string::npos, port);
    const std::string receiving = "<IsSourcePort value=\"0\" />";
    const size_t flag = text.find(receiving, port);
    ASSERT_NE(std::string::npos, flag);
    text.replace(flag, receiving.size(), "<IsSourcePort value=\"1\" />");
    const std::wstring path = m_Files.Write("TargetAsSource.xml", text);

    const wxString previousDirectory = wxGetCwd();
    wxSetWorkingDirectory(wxString(UlvoTest::SamplePath(L"")));
    UlvoTest::ModalDialogRecorder dialogs([](wxDialog*) { return wxID_OK; });
    const int rows = ErrorRows();
    Panel().LoadBlueprintFile(path);
    const std::vector<std::string> loadRows = ErrorRowsFrom(rows);
    ASSERT_FALSE(loadRows.empty());
    EXPECT_EQ("Exception during serialization (load) of filter \"OpenGL.NegativeImage\":\nhTargetTexture names the "
              "source port \"Target Texture\", which the filter makes as an input.\nI will try to create the filter "
              "with off-the-shelf settings.\n",
              loadRows.front());
    for (int frame = 0; frame < 5; ++frame)
        RunFrames();
    EXPECT_FALSE(Controller().IsExecutionStopped());
    wxSetWorkingDirectory(previousDirectory);
}

TEST_F(MutatedSamples, EachMutationLoadsCleanlyOrWithErrorRowsAndNeverCrashesHangsOrRunsAway)
{
    const std::string fifo = Ulvo::Platform::PathFromWide(m_Files.Write("fifo-placeholder", "")).string() + ".fifo";
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Answers every box of a failed load or run at once.
    UlvoTest::ModalDialogRecorder dialogs([](wxDialog*) { return wxID_OK; });
    const long baseline = PeakResidentMegabytes();
    // Images and meshes are named relative to the samples' folder, which the open dialog makes current.
    const wxString previousDirectory = wxGetCwd();
    wxSetWorkingDirectory(wxString(UlvoTest::SamplePath(L"")));
    size_t loads = 0;
    for (const SampleFiles& sample : kSamples)
    {
        SCOPED_TRACE(Ulvo::Platform::PathFromWide(sample.blueprint).string());
        ProcessTool(DivededavPanel::ID_NEW);
        Configuration().Clear();
        ASSERT_TRUE(UlvoTest::WaitUntilSettled());
        if (!sample.configuration.empty())
            Configuration().LoadFromFile(UlvoTest::SamplePath(sample.configuration));
        const int cleanRows = ErrorRows();
        Panel().LoadBlueprintFile(UlvoTest::SamplePath(sample.blueprint));
        RunFrames();
        ASSERT_EQ(cleanRows, ErrorRows()) << "the sample itself loads and runs cleanly\n"
                                          << ::testing::PrintToString(ErrorRowsFrom(cleanRows));

        // The mutated files hold the graph alone, so the sample's configuration stays loaded.
        TiXmlDocument original;
        ASSERT_TRUE(Ulvo::Serialization::LoadXMLDocument(original, UlvoTest::SamplePath(sample.blueprint)));
        TiXmlElement* root = original.FirstChildElement("root");
        ASSERT_NE(nullptr, root);
        if (TiXmlElement* configuration = root->FirstChildElement("Configuration"))
            root->RemoveChild(configuration);
        for (const Mutation& mutation : MutationsOf(*root->FirstChildElement("DiveDedav"), fifo, &sample == kSamples))
        {
            SCOPED_TRACE(mutation.what);
            TiXmlDocument mutated(original);
            mutation.edit(*mutated.FirstChildElement("root")->FirstChildElement("DiveDedav"));
            TiXmlPrinter printer;
            mutated.Accept(&printer);
            const std::wstring path = m_Files.Write("Mutated.xml", printer.CStr());

            try
            {
                Panel().LoadBlueprintFile(path);
            }
            catch (const std::exception& e)
            {
                // A load that stops is reported by the tool; here it must only say why.
                EXPECT_STRNE("", e.what());
            }
            const int loadRows = ErrorRows();
            const auto started = std::chrono::steady_clock::now();
            RunFrames();
            // A run that does not return is interrupted at the limit and reported.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
            if (Controller().IsExecutionStopped())
            {
                EXPECT_GT(ErrorRows(), loadRows) << "a failed run is reported";
            }
            EXPECT_LT(PeakResidentMegabytes() - baseline, UlvoTest::UnderAddressSanitizer ? 2400 : 600)
                << "MB above the start (the address sanitizer keeps freed memory in quarantine)";
            ++loads;
        }
        // Every load starts from the same configuration; its windows go with the next sample's.
        ProcessTool(DivededavPanel::ID_NEW);
    }
    wxSetWorkingDirectory(previousDirectory);
    EXPECT_GT(loads, std::size(kSamples) * 20);
}
} // namespace
