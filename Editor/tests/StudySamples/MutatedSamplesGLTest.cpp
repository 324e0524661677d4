// Every sample, mutated one stored thing at a time, loaded through the graph pane and run for a few
// frames with every plug-in staged: each file ends in a clean load or in error rows, never in a
// crash, a run that does not return, or a runaway allocation. Member port handles are pointed at
// other ports of their own item and of other items, and control-flow filters' scope handles at the
// root, at the scope the filter stands in and at every other scope; a reference that is not exactly
// what the same member of a fresh instance names fails its item's load with a row naming the member. An item whose load failed runs with nothing the file stored for
// it: it is skipped, or stands in with its type's off-the-shelf ports and settings and no edge.
#include "StudySampleFixture.h"

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/XMLDocumentFile.h"
#include "DiveDedav/RunWatchdog.h"
#include "support/Sanitizers.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
::testing::Environment* const g_MutatedSamplesEnvironment =
    ::testing::AddGlobalTestEnvironment(new UlvoTest::WxEnvironment(L"../../../UlvoEngine"));

using namespace StudySample;
using Ulvo::DiveDedav::RunWatchdog;

// The samples mutated (a spread over the plug-ins; every sample would take too long).
const SampleFiles kSamples[] = {
    SampleOf(L"ImageEffects.xml"),
    SampleOf(L"MeshAndCamera.xml"),
    SampleOf(L"DeferredShading.xml"),
    SampleOf(L"GenericDeferred.xml"),
    SampleOf(L"CubeMap.xml"),
    SampleOf(L"Volume.xml"),
    SampleOf(L"ControlFlowBlueprint.xml"),
    SampleOf(L"TutorialsBlueprint.xml"),
    SampleOf(L"StochasticBlueprint.xml"),
    SampleOf(L"OcclusionBlueprint.xml"),
    SampleOf(L"LayeredTexturedBlueprint.xml"),
    SampleOf(L"MultiObjectBlueprint.xml"),
    SampleOf(L"WalkBlueprint.xml"),
    SampleOf(L"RecordingBlueprint.xml"),
};

// One mutation: what it changes, and the edit of the parsed graph, which answers the element it
// changed (null when it found none). `oneItem`: the edit leaves one item at each stored place.
struct Mutation
{
    std::string what;
    std::function<TiXmlElement*(TiXmlElement& diveDedav)> edit;
    bool oneItem = true;
    // The edit makes a reference that is not exactly the member's own: the item's load must fail.
    bool refused = false;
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

bool IsScopeHandle(TiXmlElement& element)
{
    return element.Attribute("ScopeID") && IsInUserData(element);
}

bool IsPort(TiXmlElement& element)
{
    return element.ValueStr() == "Port" && element.FirstChildElement("IsSourcePort");
}

// The item ("Filter" or "ControlFlowFilter") that holds the element; null when none does.
TiXmlElement* ItemOf(TiXmlElement& element)
{
    TiXmlElement* item = element.Parent() ? element.Parent()->ToElement() : nullptr;
    while (item && item->ValueStr() != "Filter" && item->ValueStr() != "ControlFlowFilter")
        item = item->Parent() ? item->Parent()->ToElement() : nullptr;
    return item;
}

// The text of the port's named value (its "ID", "ClassName", "IsSourcePort").
std::string PortText(const TiXmlElement& port, const char* name)
{
    const TiXmlElement* value = port.FirstChildElement(name);
    return value && value->Attribute("value") ? value->Attribute("value") : "";
}

// The first port of the item (its own, then its scopes'), in document order, that the predicate picks.
TiXmlElement* FirstPort(TiXmlElement* item, const std::function<bool(TiXmlElement&)>& pick)
{
    TiXmlElement* found = nullptr;
    if (item)
        ForEachElement(*item, [&](TiXmlElement& port) {
            if (!found && IsPort(port) && pick(port))
                found = &port;
        });
    return found;
}

// The port of its own item that the member names; null when it names none of them.
TiXmlElement* NamedPort(TiXmlElement& member)
{
    const std::string id = member.Attribute("PortID");
    return FirstPort(ItemOf(member), [&](TiXmlElement& port) { return PortText(port, "ID") == id; });
}

// The port now points the other way.
void Turn(TiXmlElement& port)
{
    TiXmlElement* source = port.FirstChildElement("IsSourcePort");
    source->SetAttribute("value", std::string(source->Attribute("value")) == "1" ? "0" : "1");
}

// The member names the port from now on; nothing changes without a port.
void PointAt(TiXmlElement& member, const TiXmlElement* port)
{
    if (port)
        member.SetAttribute("PortID", PortText(*port, "ID"));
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
                         const std::function<void(TiXmlElement&)>& edit, bool oneItem = true) {
        for (size_t n : Spread(CountElements(diveDedav, pick), count))
            mutations.push_back({kind + " #" + std::to_string(n),
                                 [=](TiXmlElement& root) {
                                     TiXmlElement* element = NthElement(root, pick, n);
                                     if (element)
                                         edit(*element);
                                     return element;
                                 },
                                 oneItem});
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
        if (TiXmlElement* port = NamedPort(e))
            Turn(*port);
    });
    // A member naming another port of its own item or of another item. Of its own class and the
    // other direction, it passes the class check and must fail on the direction.
    add(IsMemberHandle, 8, "member names its item's port of the other direction", [](TiXmlElement& e) {
        const TiXmlElement* named = NamedPort(e);
        PointAt(e, named ? FirstPort(ItemOf(e), [&](TiXmlElement& port) {
                    return PortText(port, "ClassName") == PortText(*named, "ClassName") &&
                           PortText(port, "IsSourcePort") != PortText(*named, "IsSourcePort");
                })
                         : nullptr);
    });
    add(IsMemberHandle, 4, "member names the next port of its item", [](TiXmlElement& e) {
        const TiXmlElement* named = NamedPort(e);
        bool passed = false;
        TiXmlElement* next = FirstPort(ItemOf(e), [&](TiXmlElement& port) {
            const bool after = passed;
            passed = passed || &port == named;
            return after;
        });
        PointAt(e, next ? next : FirstPort(ItemOf(e), [](TiXmlElement&) { return true; }));
    });
    add(IsMemberHandle, 4, "member names a port of its class of another item", [](TiXmlElement& e) {
        const TiXmlElement* named = NamedPort(e);
        TiXmlElement* item = ItemOf(e);
        TiXmlElement* other = nullptr;
        for (TiXmlElement* sibling = item ? item->Parent()->FirstChildElement() : nullptr; sibling && !other;
             sibling = sibling->NextSiblingElement())
            if (sibling != item && named)
                other = FirstPort(sibling, [&](TiXmlElement& port) {
                    return PortText(port, "ClassName") == PortText(*named, "ClassName");
                });
        PointAt(e, other);
    });
    add(IsPort, 4, "port turned", Turn);
    add(IsPort, 3, "port of another class",
        [](TiXmlElement& e) { e.FirstChildElement("ClassName")->SetAttribute("value", "Ulvo::StringPort"); });
    add(IsPort, 2, "port of an unknown class",
        [](TiXmlElement& e) { e.FirstChildElement("ClassName")->SetAttribute("value", "Ulvo::NoSuchPort"); });
    const auto isItem = [](TiXmlElement& e) { return e.ValueStr() == "Filter" && e.Parent()->ValueStr() == "DiveDedav"; };
    add(
        isItem, 2, "filter twice", [](TiXmlElement& e) { e.Parent()->InsertAfterChild(&e, e); }, false);
    add(isItem, 2, "unknown filter", [](TiXmlElement& e) { e.FirstChildElement("Type")->SetAttribute("value", "No.Such"); });
    add([](TiXmlElement& e) { return e.ValueStr() == "InScope"; }, 2, "scope unknown",
        [](TiXmlElement& e) { e.SetAttribute("ScopeID", "77"); });
    add([](TiXmlElement& e) { return e.ValueStr() == "Edge"; }, edgeCopies ? 1 : 0, "20,000 copies of an edge", [](TiXmlElement& e) {
        for (int i = 0; i < 20000; ++i)
            e.Parent()->InsertAfterChild(&e, e); });

    // References that are not exactly the member's own, each refused: a member pointed at every
    // other port of its own item of its class and direction, and a control-flow filter's scope
    // handle pointed at the root, at the scope the filter stands in and at every other scope.
    const auto refused = [&](const std::function<bool(TiXmlElement&)>& pick, size_t n, const std::string& what,
                             const std::function<void(TiXmlElement&)>& edit) {
        mutations.push_back({what,
                             [=](TiXmlElement& root) {
                                 TiXmlElement* element = NthElement(root, pick, n);
                                 if (element)
                                     edit(*element);
                                 return element;
                             },
                             true, true});
    };
    // Every such member of a sample would take minutes: an even spread of them, every scope handle.
    struct OwnPort
    {
        size_t member;
        std::string name;
        std::string id;
    };
    std::vector<OwnPort> ownPorts;
    const size_t members = CountElements(diveDedav, IsMemberHandle);
    for (size_t n = 0; n < members; ++n)
    {
        TiXmlElement& member = *NthElement(diveDedav, IsMemberHandle, n);
        const TiXmlElement* named = NamedPort(member);
        if (!named)
            continue;
        std::vector<std::string> others;
        FirstPort(ItemOf(member), [&](TiXmlElement& port) {
            if (&port != named && PortText(port, "ClassName") == PortText(*named, "ClassName") &&
                PortText(port, "IsSourcePort") == PortText(*named, "IsSourcePort"))
                others.push_back(PortText(port, "ID"));
            return false;
        });
        for (const std::string& id : others)
            ownPorts.push_back({n, member.ValueStr(), id});
    }
    for (size_t k : Spread(ownPorts.size(), 16))
    {
        const OwnPort& own = ownPorts[k];
        const std::string id = own.id;
        refused(IsMemberHandle, own.member, "member " + own.name + " #" + std::to_string(own.member) + " names its item's port " + id,
                [id](TiXmlElement& e) { e.SetAttribute("PortID", id); });
    }
    std::vector<std::string> scopeIds;
    ForEachElement(diveDedav, [&](TiXmlElement& element) {
        if (element.ValueStr() == "Scope" && element.FirstChildElement("ScopeID"))
            scopeIds.push_back(element.FirstChildElement("ScopeID")->Attribute("value"));
    });
    const size_t scopeHandles = CountElements(diveDedav, IsScopeHandle);
    for (size_t n = 0; n < scopeHandles; ++n)
    {
        TiXmlElement& handle = *NthElement(diveDedav, IsScopeHandle, n);
        const TiXmlElement* inScope = ItemOf(handle) ? ItemOf(handle)->FirstChildElement("InScope") : nullptr;
        std::vector<std::string> targets = {"0"};
        if (inScope && inScope->Attribute("ScopeID"))
            targets.push_back(inScope->Attribute("ScopeID"));
        for (const std::string& id : scopeIds)
            if (id != handle.Attribute("ScopeID") && std::find(targets.begin(), targets.end(), id) == targets.end())
                targets.push_back(id);
        for (const std::string& id : targets)
            refused(IsScopeHandle, n, "scope handle " + handle.ValueStr() + " #" + std::to_string(n) + " names scope " + id,
                    [id](TiXmlElement& e) { e.SetAttribute("ScopeID", id); });
    }
    return mutations;
}

// The item that holds an edited element, as the mutated file stores it: its type, whether it is a
// control-flow filter, and its place on the canvas ("GUI"), where the load puts it or its stand-in.
struct StoredItem
{
    std::string type;
    bool controlFlow = false;
    wxPoint place;
};

std::optional<StoredItem> ItemAround(TiXmlElement* element)
{
    for (TiXmlNode* node = element; node && node->Parent(); node = node->Parent())
    {
        TiXmlElement* item = node->ToElement();
        if (!item || node->Parent()->ValueStr() != "DiveDedav" ||
            (item->ValueStr() != "Filter" && item->ValueStr() != "ControlFlowFilter"))
            continue;
        const TiXmlElement* type = item->FirstChildElement("Type");
        const TiXmlElement* layout = item->FirstChildElement("GUI");
        StoredItem stored{type && type->Attribute("value") ? type->Attribute("value") : "",
                          item->ValueStr() == "ControlFlowFilter", wxPoint()};
        if (!layout || !layout->FirstChildElement("x") || !layout->FirstChildElement("y") ||
            layout->FirstChildElement("x")->QueryIntAttribute("value", &stored.place.x) != TIXML_SUCCESS ||
            layout->FirstChildElement("y")->QueryIntAttribute("value", &stored.place.y) != TIXML_SUCCESS)
            return std::nullopt;
        return stored;
    }
    return std::nullopt;
}

// What the load made of a broken item, from the rows naming its type: a stand-in of its type with
// off-the-shelf settings, nothing (skipped), or no report (its load did not fail).
enum class LoadOutcome
{
    NotReported,
    StandIn,
    Skipped,
};

LoadOutcome OutcomeOf(const StoredItem& item, const std::vector<std::string>& rows)
{
    const std::string quoted = "filter \"" + item.type + "\":\n";
    LoadOutcome outcome = LoadOutcome::NotReported;
    for (const std::string& row : rows)
    {
        if (row.find("Additional Create") == 0)
            return LoadOutcome::Skipped;
        if (row.find(quoted) == std::string::npos)
            continue;
        if (row.find("I will try to create the filter with off-the-shelf settings.") != std::string::npos ||
            row.find("Trying to initialize without serialization.") != std::string::npos)
            outcome = LoadOutcome::StandIn;
        else if (row.find("I will try to skip this") != std::string::npos)
            return LoadOutcome::Skipped;
    }
    return outcome;
}

// What an item keeps of itself: its ports (class, name, direction), its scopes' ports, and its
// settings as it saves them, the ports numbered by index, so that two items of a type compare.
template <typename Item>
std::string StoredContent(Item& item)
{
    Ulvo::DiveDedav::Serialization::SaveInfo numbers;
    std::string content;
    const auto listPorts = [&](const Ulvo::DiveDedav::PortOwner& owner) {
        for (const auto& handle : owner.GetPortHandles())
        {
            numbers.MapPort(static_cast<unsigned int>(numbers.m_IDToPort.size()), handle);
            const Ulvo::DiveDedav::Port& port = *handle;
            content += port.GetNameOfClass() + " " + port.GetName() + (port.IsSourcePort() ? " out\n" : " in\n");
        }
    };
    listPorts(item);
    if constexpr (std::is_base_of_v<Ulvo::DiveDedav::ScopeOwner, Item>)
        for (const auto& scope : item.GetScopeHandles())
        {
            content += "scope " + scope.GetScope()->GetName() + "\n";
            listPorts(*scope.GetScope());
        }
    TiXmlDocument document;
    TiXmlNode* settings = document.LinkEndChild(new TiXmlElement("UserData"));
    Ulvo::DiveDedav::Serialization::Serializer writer(true, &document, settings, &numbers);
    try
    {
        item.Serialize(writer);
    }
    catch (const std::exception& e)
    {
        // An item that cannot save itself (a window filter without its window): what it says.
        content += std::string("cannot save: ") + e.what() + "\n";
    }
    // A program's GL name is the driver's, different for every instance.
    std::vector<TiXmlElement*> driverNames;
    ForEachElement(*settings->ToElement(), [&](TiXmlElement& element) {
        if (element.ValueStr() == "GLSLProgramID")
            driverNames.push_back(&element);
    });
    for (TiXmlElement* element : driverNames)
        element->Parent()->RemoveChild(element);
    TiXmlPrinter printer;
    document.Accept(&printer);
    return content + printer.CStr();
}

long PeakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The watchdog's limit here: the first run of a sample compiles its shaders, which under the
// address sanitizer on a loaded machine takes longer than the plain build's two seconds.
const std::chrono::milliseconds kRunLimit(2000 * UlvoTest::DeadlineFactor);

class MutatedSamples : public StudySampleFixture
{
protected:
    void SetUp() override
    {
        StudySampleFixture::SetUp();
        CreatePanel();
        m_PreviousLimit = RunWatchdog::SetLimit(kRunLimit);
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

    // Nothing the file stored for a broken item is in the graph that runs: a skipped item is
    // absent, and a stand-in has its type's off-the-shelf ports and settings and no edge, so that
    // nothing reads from it or feeds it what the broken item was fed.
    void ExpectNothingOfTheBrokenItemRuns(const StoredItem& item, LoadOutcome outcome)
    {
        if (item.controlFlow)
            ExpectNothingOfTheBrokenItemRuns(item, outcome, Controller().GetControlFlowFilterMap(), [&] {
                return Registry().CreateControlFlowFilter(item.type, nullptr, 0);
            });
        else
            ExpectNothingOfTheBrokenItemRuns(item, outcome, Controller().GetFilterMap(),
                                             [&] { return Registry().CreateFilter(item.type, 0); });
    }

    template <typename Map, typename CreateFresh>
    void ExpectNothingOfTheBrokenItemRuns(const StoredItem& item, LoadOutcome outcome, const Map& items,
                                          CreateFresh&& createFresh)
    {
        std::vector<typename Map::key_type> found;
        for (const auto& entry : items)
            if (entry.first->GetTypeName() == item.type && entry.second.first->GetPosition() == item.place)
                found.push_back(entry.first);
        if (outcome == LoadOutcome::Skipped)
        {
            EXPECT_TRUE(found.empty()) << item.type << " was skipped, yet is on the canvas";
            return;
        }
        ASSERT_EQ(1u, found.size()) << "the stand-in of " << item.type << " at its stored place";
        const auto fresh = createFresh();
        ASSERT_NE(nullptr, fresh);
        EXPECT_EQ(StoredContent(*fresh), StoredContent(*found.front())) << "the stand-in's ports and settings";
        const auto& blueprint = *Controller().GetBlueprint();
        std::vector<Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>> ports = found.front()->GetPortHandles();
        if constexpr (std::is_base_of_v<Ulvo::DiveDedav::ScopeOwner, typename Map::key_type::element_type>)
            for (const auto& scope : found.front()->GetScopeHandles())
                for (const auto& port : scope.GetScope()->GetPortHandles())
                    ports.push_back(port);
        for (const auto& port : ports)
            EXPECT_FALSE(blueprint.IsPortConnected(port)) << "the stand-in's port " << (*port).GetName();
    }

    Ulvo::DiveDedav::FilterRegistry& Registry() { return *Controller().GetBlueprint()->GetFilterRegistry(); }

    std::chrono::milliseconds m_PreviousLimit{0};
};

// The image-effects sample with one thing of the negative image changed, loaded through the pane
// and run: the filter's load fails with the row, its fresh stand-in loses its edges, and the
// graph runs on.
struct NegativeImageCase
{
    const char* what;
    std::function<void(std::string&)> edit; // of the file's text, from the negative image's "Type" on
    std::string reason;
};

// Where the tag first stands at or after `from`; a failure of the test when it is not there.
size_t ElementAfter(const std::string& text, const std::string& tag, size_t from)
{
    const size_t at = text.find(tag, from);
    EXPECT_NE(std::string::npos, at) << tag;
    return at;
}

// Both crashed the first run: the input "Target Texture" stored as a source port, and the input
// member "hTargetTexture" naming the filter's own output "Negative Image", a port of its class.
const NegativeImageCase kNegativeImageCases[] = {
    {"input stored as a source port",
     [](std::string& text) {
         const size_t port = ElementAfter(text, "<Name value=\"Target Texture\" />", 0);
         const std::string receiving = "<IsSourcePort value=\"0\" />";
         text.replace(ElementAfter(text, receiving, port), receiving.size(), "<IsSourcePort value=\"1\" />");
     },
     "hTargetTexture names the source port \"Target Texture\", but that member is an input."},
    {"input member naming its own output",
     [](std::string& text) {
         const size_t output = ElementAfter(text, "<Name value=\"Negative Image\" />", 0);
         const std::string idTag = "<ID value=\"";
         const size_t idAt = text.rfind(idTag, output) + idTag.size();
         const std::string number = text.substr(idAt, text.find('"', idAt) - idAt);
         const std::string member = "<hTargetTexture PortID=\"";
         const size_t memberAt = ElementAfter(text, member, output) + member.size();
         text.replace(memberAt, text.find('"', memberAt) - memberAt, number);
     },
     "hTargetTexture names the source port \"Negative Image\", but that member is an input."},
};

TEST_F(MutatedSamples, AnInputOfTheNegativeImageStoredAsAnOutputFailsItsLoadAndTheGraphRuns)
{
    const std::string original = PanelTest::ReadFile(UlvoTest::SamplePath(L"ImageEffects.xml"));
    const size_t type = original.find("<Type value=\"OpenGL.NegativeImage\"");
    ASSERT_NE(std::string::npos, type);
    const wxString previousDirectory = wxGetCwd();
    wxSetWorkingDirectory(wxString(UlvoTest::SamplePath(L"")));
    UlvoTest::ModalDialogRecorder dialogs([](wxDialog*) { return wxID_OK; });
    for (const NegativeImageCase& c : kNegativeImageCases)
    {
        SCOPED_TRACE(c.what);
        std::string tail = original.substr(type);
        c.edit(tail);
        const std::wstring path = m_Files.Write("NegativeImage.xml", original.substr(0, type) + tail);
        const int rows = ErrorRows();
        Panel().LoadBlueprintFile(path);
        const std::vector<std::string> loadRows = ErrorRowsFrom(rows);
        EXPECT_EQ("Exception during serialization (load) of filter \"OpenGL.NegativeImage\":\n" + c.reason +
                      "\nI will try to create the filter with off-the-shelf settings.\n",
                  loadRows.empty() ? "no row" : loadRows.front());
        for (int frame = 0; frame < 5; ++frame)
            RunFrames();
        EXPECT_FALSE(Controller().IsExecutionStopped()) << ::testing::PrintToString(ErrorRowsFrom(rows));
    }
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
    size_t brokenItems = 0;
    size_t refusedReferences = 0;
    for (const SampleFiles& sample : kSamples)
    {
        SCOPED_TRACE(Ulvo::Platform::PathFromWide(sample.blueprint).string());
        CloseGraphAndConfiguration();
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
            const std::optional<StoredItem> item =
                ItemAround(mutation.edit(*mutated.FirstChildElement("root")->FirstChildElement("DiveDedav")));
            TiXmlPrinter printer;
            mutated.Accept(&printer);
            const std::wstring path = m_Files.Write("Mutated.xml", printer.CStr());

            const int rowsBefore = ErrorRows();
            bool loaded = true;
            try
            {
                Panel().LoadBlueprintFile(path);
            }
            catch (const std::exception& e)
            {
                // A load that stops is reported by the tool; here it must only say why.
                EXPECT_STRNE("", e.what());
                loaded = false;
            }
            const int loadRows = ErrorRows();
            const LoadOutcome outcome = item ? OutcomeOf(*item, ErrorRowsFrom(rowsBefore)) : LoadOutcome::NotReported;
            if (mutation.refused)
            {
                EXPECT_NE(LoadOutcome::NotReported, outcome) << "a reference not of the member's own loaded";
                ++refusedReferences;
            }
            if (loaded && mutation.oneItem && outcome != LoadOutcome::NotReported)
            {
                ExpectNothingOfTheBrokenItemRuns(*item, outcome);
                ++brokenItems;
            }
            const auto started = std::chrono::steady_clock::now();
            RunFrames();
            // A run that does not return is interrupted at the limit and reported.
            EXPECT_LT(std::chrono::steady_clock::now() - started, 5 * kRunLimit);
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
    EXPECT_GT(brokenItems, std::size(kSamples)) << "files whose load fails an item";
    EXPECT_GT(refusedReferences, std::size(kSamples)) << "files with a reference not of the member's own";
}
} // namespace
