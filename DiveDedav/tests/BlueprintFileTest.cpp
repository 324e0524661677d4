// Blueprint files: the element tree, round trips of nested scopes and chains, and recovery from what cannot be read.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/Serializer.h"
#include "Singleton/DependentSingleton.h"
#include "support/FlowGraphTestSupport.h"
#include "support/XmlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>

namespace
{
using namespace FlowGraphTest;
using Ulvo::DiveDedav::Serialization::SaveInfo;
using Ulvo::DiveDedav::Serialization::Serializer;

std::unique_ptr<Port> MakeFloatPort(PortType type, const std::string& name, bool optional = false)
{
    return std::unique_ptr<Port>(new Ulvo::FloatPort(PortSettings(type, name, optional)));
}

// An optional float input, a float output, and settings; a negative scale fails Initialize.
class ValueFilter : public Filter
{
public:
    ValueFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hIn, MakeFloatPort(PortType::Receiving, "fIn", true));
        AddPort(m_hOut, MakeFloatPort(PortType::Source, "fOut"));
    }
    void Initialize() override
    {
        if (m_fScale < 0)
            throw std::runtime_error("negative scale");
    }
    void Serialize(Serializer& serializer) override
    {
        serializer.Serialize("fScale", m_fScale);
        if (m_bWriteFails && serializer.IsWriter())
            throw std::runtime_error("cannot write");
        serializer.Serialize("sFileName", m_sFileName);
        serializer.Serialize("hOut", m_hOut);
    }

    bool m_bWriteFails = false;
    float m_fScale = 1.0f;
    std::wstring m_sFileName;
    PortHandle<Port> m_hIn;
    PortHandle<Ulvo::FloatPort> m_hOut;
};

class LoopFilter : public ControlFlowFilter
{
public:
    LoopFilter(Ulvo::Core& core, const std::string& name) : ControlFlowFilter(core, name, name) {}
    void CreatePorts() override { AddScope(std::make_unique<Scope>("Body")); }
    void Serialize(Serializer& serializer) override
    {
        serializer.Serialize("iIterations", m_iIterations);
        if (m_bWriteFails && serializer.IsWriter())
            throw std::runtime_error("cannot write");
    }

    bool m_bWriteFails = false;
    int m_iIterations = 1;
};

// A float input and a list of float outputs, two in a fresh instance; both stored as members.
class ListFilter : public Filter
{
public:
    ListFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hIn, MakeFloatPort(PortType::Receiving, "in"));
        AddOutputs(2);
    }
    void AddOutputs(size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            m_vOut.emplace_back();
            AddPort(m_vOut.back(), MakeFloatPort(PortType::Source, "out " + std::to_string(m_vOut.size() - 1)));
        }
    }
    void Serialize(Serializer& serializer) override
    {
        serializer.Serialize("hIn", m_hIn);
        serializer.SerializeVector("Outputs", m_vOut, "PortHandle");
    }

    PortHandle<Ulvo::FloatPort> m_hIn;
    std::vector<PortHandle<Ulvo::FloatPort>> m_vOut;
};

// Two float inputs and an output, stored after a name that a filter made for no name cannot write
// (as a window filter made for no window): a fresh instance writes none of its members.
class NamedFilter : public Filter
{
public:
    NamedFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hA, MakeFloatPort(PortType::Receiving, "a"));
        AddPort(m_hB, MakeFloatPort(PortType::Receiving, "b"));
        AddPort(m_hOut, MakeFloatPort(PortType::Source, "out"));
    }
    void Serialize(Serializer& serializer) override
    {
        if (serializer.IsWriter() && m_sName.empty())
            throw std::runtime_error("No name to write.");
        serializer.Serialize("sName", m_sName);
        serializer.Serialize("hA", m_hA);
        serializer.Serialize("hB", m_hB);
        serializer.Serialize("hOut", m_hOut);
    }

    std::string m_sName;
    PortHandle<Ulvo::FloatPort> m_hA;
    PortHandle<Ulvo::FloatPort> m_hB;
    PortHandle<Ulvo::FloatPort> m_hOut;
};

// Two lists whose entries have the same name at places of the same length: "Ins" names the
// input, "Out" the output, each in its single entry. The member "Ins_STL_Item_PortHandle", whose
// name is the place of the entries of "Ins" ("Ins/STL_Item/PortHandle") with "_" for each "/",
// names a second output; it is written before the lists and read after them.
class TwoListsFilter : public Filter
{
public:
    TwoListsFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        m_vIns.emplace_back();
        AddPort(m_vIns.back(), MakeFloatPort(PortType::Receiving, "in"));
        m_vOut.emplace_back();
        AddPort(m_vOut.back(), MakeFloatPort(PortType::Source, "out"));
        AddPort(m_hLookAlike, MakeFloatPort(PortType::Source, "look-alike"));
    }
    void Serialize(Serializer& serializer) override
    {
        if (serializer.IsWriter())
            serializer.Serialize("Ins_STL_Item_PortHandle", m_hLookAlike);
        serializer.SerializeVector("Ins", m_vIns, "PortHandle");
        serializer.SerializeVector("Out", m_vOut, "PortHandle");
        if (serializer.IsReader())
            serializer.Serialize("Ins_STL_Item_PortHandle", m_hLookAlike);
    }

    std::vector<PortHandle<Ulvo::FloatPort>> m_vIns;
    std::vector<PortHandle<Ulvo::FloatPort>> m_vOut;
    PortHandle<Ulvo::FloatPort> m_hLookAlike;
};

// A control-flow filter with a float output "y" of its own and one in its scope "Inside" (which
// feeds the items inside), both stored as members: ports that differ only in their owner.
class GateFilter : public ControlFlowFilter
{
public:
    GateFilter(Ulvo::Core& core, const std::string& name) : ControlFlowFilter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hOuter, MakeFloatPort(PortType::Source, "y"));
        AddScopePortTo(AddScope(std::make_unique<Scope>("Inside")), m_hInner, MakeFloatPort(PortType::Source, "y"));
    }
    void Serialize(Serializer& serializer) override
    {
        serializer.Serialize("hOuter", m_hOuter);
        serializer.Serialize("hInner", m_hInner);
    }

    PortHandle<Ulvo::FloatPort> m_hOuter;
    PortHandle<Ulvo::FloatPort> m_hInner;
};

// A control-flow filter with two scopes, "First" and "Second", whose handles it stores as members.
class TwoScopesFilter : public ControlFlowFilter
{
public:
    TwoScopesFilter(Ulvo::Core& core, const std::string& name) : ControlFlowFilter(core, name, name) {}
    void CreatePorts() override
    {
        m_hFirst = AddScope(std::make_unique<Scope>("First"));
        m_hSecond = AddScope(std::make_unique<Scope>("Second"));
    }
    void Serialize(Serializer& serializer) override
    {
        serializer.Serialize("hFirst", m_hFirst);
        serializer.Serialize("hSecond", m_hSecond);
    }

    ScopeHandle m_hFirst;
    ScopeHandle m_hSecond;
};

// A graph's contents as sorted lines that name owners by their settings, not by address.
class Describer
{
public:
    explicit Describer(Blueprint& blueprint) : m_Blueprint(blueprint) {}

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        Blueprint::FilterMap filters;
        Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_Blueprint.GetFilterSets(filters, controlFlowFilters);
        for (const auto& filter : filters)
        {
            auto* pValue = dynamic_cast<ValueFilter*>(filter.first.get());
            lines.push_back(Owner(pValue) + " file=" + Ulvo::WStringToString(pValue->m_sFileName) + " hOut=" +
                            PortName(pValue->m_hOut) + " in " + ScopeName(filter.second) + Ports(*pValue));
        }
        for (const auto& controlFlowFilter : controlFlowFilters)
        {
            ControlFlowFilter& loop = *controlFlowFilter.first;
            std::string line = Owner(&loop) + " in " + ScopeName(controlFlowFilter.second) + Ports(loop);
            for (const ScopeHandle& hScope : loop.GetScopeHandles())
                line += " {" + hScope.GetScope()->GetName() + Ports(*hScope.GetScope()) + "}";
            for (const auto& chains : loop.GetChains())
                for (const auto& chain : chains.second)
                    line += " chain " + ScopeName(chains.first) + ": " + PortName(chain.m_OuterReceiving) + "," +
                            PortName(chain.m_OuterSource) + "," + PortName(chain.m_InnerSource) + "," +
                            PortName(chain.m_InnerReceiving);
            lines.push_back(line);
        }
        for (const auto& pEdge : m_Blueprint.GetEdges())
            lines.push_back("edge " + PortName(pEdge->GetSource()) + " -> " + PortName(pEdge->GetDestination()));
        std::sort(lines.begin(), lines.end());
        return lines;
    }

private:
    std::string Owner(const PortOwner* pOwner) const
    {
        if (auto* pValue = dynamic_cast<const ValueFilter*>(pOwner))
            return "filter(" + std::to_string(pValue->m_fScale) + ")";
        if (auto* pLoop = dynamic_cast<const LoopFilter*>(pOwner))
            return "loop(" + std::to_string(pLoop->m_iIterations) + ")";
        return ScopeName(m_Blueprint.GetScopeOfPortOwner(const_cast<PortOwner*>(pOwner)));
    }
    std::string ScopeName(const ScopeHandle& hScope) const
    {
        if (hScope == m_Blueprint.GetGlobalScope())
            return "Global";
        const Scope* pScope = hScope.GetScope();
        return pScope ? pScope->GetName() + " of " + Owner(dynamic_cast<ControlFlowFilter*>(hScope.GetOwner()))
                      : "no scope";
    }
    template <typename T>
    std::string PortName(const PortHandle<T>& hPort) const
    {
        if (hPort.IsEmpty() || !hPort.GetOwner()->GetPort(hPort.GetIndex()))
            return "-";
        return Owner(hPort.GetOwner()) + "." + hPort.GetOwner()->GetPort(hPort.GetIndex())->GetName();
    }
    static std::string Ports(const PortOwner& owner)
    {
        std::string text;
        for (const auto& hPort : owner.GetPortHandles())
        {
            const Port* pPort = owner.GetPort(hPort.GetIndex());
            text += " [" + pPort->GetName() + " " + pPort->GetNameOfClass() + (pPort->IsSourcePort() ? " out" : " in") +
                    (pPort->IsOptional() ? " optional" : "") + "]";
        }
        return text;
    }

    Blueprint& m_Blueprint;
};

class BlueprintFileTest : public ::testing::Test
{
protected:
    BlueprintFileTest() : m_Registry(Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core))
    {
        Ulvo::DiveDedav::RegisterDefaultPorts(m_Core);
        m_Registry.RegisterFilter("Test.Value", [](Ulvo::Core& core, const std::string& name) -> Filter* {
            return new ValueFilter(core, name);
        });
        m_Registry.RegisterControlFlowFilter("Test.Loop", [](Ulvo::Core& core, const std::string& name) -> ControlFlowFilter* { return new LoopFilter(core, name); });
        m_Registry.RegisterFilter("Test.List", [](Ulvo::Core& core, const std::string& name) -> Filter* {
            return new ListFilter(core, name);
        });
        m_Registry.RegisterFilter("Test.TwoLists", [](Ulvo::Core& core, const std::string& name) -> Filter* {
            return new TwoListsFilter(core, name);
        });
        m_Registry.RegisterFilter("Test.Named", [](Ulvo::Core& core, const std::string& name) -> Filter* {
            return new NamedFilter(core, name);
        });
        m_Registry.RegisterControlFlowFilter("Test.Gate", [](Ulvo::Core& core, const std::string& name) -> ControlFlowFilter* { return new GateFilter(core, name); });
        m_Registry.RegisterControlFlowFilter("Test.TwoScopes", [](Ulvo::Core& core, const std::string& name) -> ControlFlowFilter* {
            return new TwoScopesFilter(core, name);
        });
        m_Registry.RegisterControlFlowFilter("Test.Null",
                                             [](Ulvo::Core&, const std::string&) -> ControlFlowFilter* { return nullptr; });
    }
    ~BlueprintFileTest() override
    {
        m_Blueprints.clear();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    std::shared_ptr<Blueprint> NewBlueprint()
    {
        auto pBlueprint = std::make_shared<Blueprint>(&m_Registry, &m_Logger);
        pBlueprint->CreateGlobalScope();
        m_Blueprints.push_back(pBlueprint);
        return pBlueprint;
    }

    std::shared_ptr<ValueFilter> AddValue(Blueprint& blueprint, float fScale, ScopeHandle hScope)
    {
        auto pFilter = std::dynamic_pointer_cast<ValueFilter>(blueprint.CreateFilter("Test.Value", hScope));
        pFilter->m_fScale = fScale;
        return pFilter;
    }

    std::shared_ptr<LoopFilter> AddLoop(Blueprint& blueprint, int iIterations, ScopeHandle hScope)
    {
        auto pLoop = std::dynamic_pointer_cast<LoopFilter>(blueprint.CreateControlFlowFilter("Test.Loop", hScope));
        pLoop->m_iIterations = iIterations;
        return pLoop;
    }

    // Global: values 2, 3, 6 and loop 10 whose Body holds value 5 and loop 20, whose Body
    // holds value 4. Loop 10 chains "x" into its Body; edges 2 -> 3, 2 -> loop, Body -> 5 ->
    // Body, loop -> 6.
    std::shared_ptr<Blueprint> SampleGraph()
    {
        auto pBlueprint = NewBlueprint();
        Blueprint& blueprint = *pBlueprint;
        const ScopeHandle hGlobal = blueprint.GetGlobalScope();
        auto pOuter = AddLoop(blueprint, 10, hGlobal);
        const ScopeHandle hOuterBody = pOuter->GetScopeHandles().at(0);
        auto pInner = AddLoop(blueprint, 20, hOuterBody);
        auto pTwo = AddValue(blueprint, 2, hGlobal);
        auto pThree = AddValue(blueprint, 3, hGlobal);
        auto pSix = AddValue(blueprint, 6, hGlobal);
        auto pFive = AddValue(blueprint, 5, hOuterBody);
        auto pFour = AddValue(blueprint, 4, pInner->GetScopeHandles().at(0));
        pTwo->m_sFileName = L"Content/caf\u00e9/\u6587.obj";

        ControlFlowFilter::Chain chain;
        pOuter->AddPort(chain.m_OuterReceiving, MakeFloatPort(PortType::Receiving, "x"));
        pOuter->AddPort(chain.m_OuterSource, MakeFloatPort(PortType::Source, "x"));
        pOuter->AddScopePortTo(hOuterBody, chain.m_InnerSource, MakeFloatPort(PortType::Source, "x"));
        pOuter->AddScopePortTo(hOuterBody, chain.m_InnerReceiving, MakeFloatPort(PortType::Receiving, "x"));
        pOuter->AddChain(hOuterBody, chain);

        EXPECT_TRUE(blueprint.Connect(pTwo->m_hOut, pThree->m_hIn));
        EXPECT_TRUE(blueprint.Connect(pTwo->m_hOut, chain.m_OuterReceiving));
        EXPECT_TRUE(blueprint.Connect(chain.m_InnerSource, pFive->m_hIn));
        EXPECT_TRUE(blueprint.Connect(pFive->m_hOut, chain.m_InnerReceiving));
        EXPECT_TRUE(blueprint.Connect(chain.m_OuterSource, pSix->m_hIn));
        return pBlueprint;
    }

    std::string SaveText(Blueprint& blueprint)
    {
        TiXmlDocument document;
        SaveInfo saveInfo;
        blueprint.Save(saveInfo, &document);
        return UlvoTest::PrintXml(document, false);
    }

    // Loads the text into a new blueprint.
    std::shared_ptr<Blueprint> LoadText(const std::string& text)
    {
        TiXmlDocument document;
        document.Parse(text.c_str());
        EXPECT_FALSE(document.Error()) << document.ErrorDesc();
        auto pBlueprint = NewBlueprint();
        SaveInfo saveInfo;
        pBlueprint->Load(saveInfo, &document);
        return pBlueprint;
    }

    Ulvo::Core m_Core;
    FilterRegistry& m_Registry;
    RecordingLogger m_Logger;
    std::vector<std::shared_ptr<Blueprint>> m_Blueprints;
};

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(std::string::npos, at) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST_F(BlueprintFileTest, EmptyBlueprintIsTheVersionBlockOnly)
{
    auto pBlueprint = NewBlueprint();
    const std::string text = SaveText(*pBlueprint);
    EXPECT_EQ("<?xml version=\"1.0\" ?>\n<root>\n    <DiveDedav>\n        <Blueprint>\n"
              "            <Architecture value=\"32\" />\n            <VersionMajor value=\"0\" />\n"
              "            <VersionMinor value=\"4\" />\n            <VersionPatch value=\"3\" />\n"
              "        </Blueprint>\n    </DiveDedav>\n</root>\n",
              text);
    auto pLoaded = LoadText(text);
    EXPECT_TRUE(Describer(*pLoaded).Lines().empty());
    EXPECT_TRUE(m_Logger.m_Errors.empty());
}

TEST_F(BlueprintFileTest, ExistingDocumentContentStays)
{
    TiXmlDocument document;
    document.Parse("<root><Configuration /><DiveDedav><GUI /></DiveDedav></root>");
    SaveInfo saveInfo;
    NewBlueprint()->Save(saveInfo, &document);
    EXPECT_EQ("<?xml version=\"1.0\" ?><root><Configuration /><DiveDedav><GUI /><Blueprint>"
              "<Architecture value=\"32\" /><VersionMajor value=\"0\" /><VersionMinor value=\"4\" />"
              "<VersionPatch value=\"3\" /></Blueprint></DiveDedav></root>",
              UlvoTest::PrintXml(document));
}

TEST_F(BlueprintFileTest, RoundTripReproducesScopesChainsEdgesAndSettings)
{
    auto pOriginal = SampleGraph();
    const std::vector<std::string> expected = Describer(*pOriginal).Lines();
    ASSERT_EQ(12u, expected.size());
    const std::string text = SaveText(*pOriginal);
    EXPECT_EQ(text, SaveText(*pOriginal)) << "a second save gives the same text";

    auto pLoaded = LoadText(text);
    EXPECT_EQ(expected, Describer(*pLoaded).Lines());
    EXPECT_TRUE(m_Logger.m_Errors.empty()) << m_Logger.m_Errors.front();
    auto pReloaded = LoadText(SaveText(*pLoaded));
    EXPECT_EQ(expected, Describer(*pReloaded).Lines());

    // Control-flow filters come breadth first, the outer one before the one in its scope.
    const size_t outer = text.find("<iIterations value=\"10\"");
    const size_t inner = text.find("<iIterations value=\"20\"");
    const size_t firstFilter = text.find("<Filter>");
    EXPECT_LT(outer, inner);
    EXPECT_LT(inner, firstFilter);
    EXPECT_LT(firstFilter, text.find("<Edge>"));
    EXPECT_NE(std::string::npos, text.find("value=\"Content/caf\xC3\xA9/\xE6\x96\x87.obj\""));
}

// Edges are saved in the order of their ports' save numbers, source first, then destination,
// whatever the order they were made in: two sources fanning out to six filters each, their
// edges made anew in reverse and in a shuffled order, save to the same text.
TEST_F(BlueprintFileTest, EdgesAreSavedByTheirPortsNumbersWhateverTheOrderTheyWereMadeIn)
{
    auto pBlueprint = NewBlueprint();
    Blueprint& blueprint = *pBlueprint;
    const ScopeHandle hGlobal = blueprint.GetGlobalScope();
    std::vector<std::shared_ptr<ValueFilter>> sources{AddValue(blueprint, 1, hGlobal), AddValue(blueprint, 2, hGlobal)};
    std::vector<std::pair<PortHandle<Port>, PortHandle<Port>>> pairs;
    for (int i = 0; i < 12; ++i)
    {
        auto pTarget = AddValue(blueprint, float(10 + i), hGlobal);
        pairs.emplace_back(sources[size_t(i % 2)]->m_hOut, pTarget->m_hIn);
    }
    // The edges' (source, destination) port numbers in file order.
    const auto edgeNumbers = [](const std::string& text) {
        TiXmlDocument document;
        document.Parse(text.c_str());
        std::vector<std::pair<int, int>> numbers;
        const TiXmlElement* pDiveDedav = document.RootElement()->FirstChildElement("DiveDedav");
        for (const TiXmlElement* pEdge = pDiveDedav->FirstChildElement("Edge"); pEdge;
             pEdge = pEdge->NextSiblingElement("Edge"))
            numbers.emplace_back(std::stoi(pEdge->FirstChildElement("Source")->Attribute("PortID")),
                                 std::stoi(pEdge->FirstChildElement("Destination")->Attribute("PortID")));
        return numbers;
    };
    const auto connectAll = [&](const std::vector<size_t>& order) {
        for (const auto& pair : pairs)
            blueprint.Disconnect(pair.first, pair.second);
        ASSERT_TRUE(blueprint.GetEdges().empty());
        for (size_t i : order)
            ASSERT_TRUE(blueprint.Connect(pairs[i].first, pairs[i].second));
    };

    connectAll({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const std::string text = SaveText(blueprint);
    const std::vector<std::pair<int, int>> numbers = edgeNumbers(text);
    ASSERT_EQ(12u, numbers.size());
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end())) << text;
    EXPECT_EQ(2u, std::set<int>({numbers.front().first, numbers.back().first}).size());
    for (const std::vector<size_t>& order : {std::vector<size_t>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
                                             std::vector<size_t>{5, 0, 9, 3, 11, 7, 1, 10, 2, 8, 4, 6}})
    {
        connectAll(order);
        EXPECT_EQ(text, SaveText(blueprint)) << order.front();
    }
}

// An item that cannot write its settings does not stop the save: it is saved with an empty
// "UserData" and named in one error row each, the rest is saved whole, and the item loads with
// its default settings.
TEST_F(BlueprintFileTest, AnItemThatCannotWriteItsSettingsIsSavedWithoutThemAndNamed)
{
    auto pOriginal = SampleGraph();
    Blueprint::FilterMap filters;
    Blueprint::ControlFlowFilterMap loops;
    pOriginal->GetFilterSets(filters, loops);
    for (const auto& filter : filters)
    {
        auto& value = dynamic_cast<ValueFilter&>(*filter.first);
        value.m_bWriteFails = value.m_fScale == 3;
    }
    AddLoop(*pOriginal, 30, pOriginal->GetGlobalScope())->m_bWriteFails = true;
    const std::string text = SaveText(*pOriginal);
    EXPECT_EQ((std::vector<std::string>{
                  "Exception during serialization (save) of controlflow filter \"Test.Loop\":\ncannot write\n"
                  "Its settings are not saved: it loads with off-the-shelf settings.\n",
                  "Exception during serialization (save) of filter \"Test.Value\":\ncannot write\n"
                  "Its settings are not saved: it loads with off-the-shelf settings.\n"}),
              m_Logger.m_Errors);
    EXPECT_EQ(std::string::npos, text.find("<fScale value=\"3\""));
    EXPECT_EQ(std::string::npos, text.find("<iIterations value=\"30\""));
    std::size_t emptyUserData = 0;
    for (std::size_t at = text.find("<UserData />"); at != std::string::npos; at = text.find("<UserData />", at + 1))
        ++emptyUserData;
    EXPECT_EQ(2u, emptyUserData);

    auto pLoaded = LoadText(text);
    Blueprint::FilterMap loadedFilters;
    Blueprint::ControlFlowFilterMap loadedLoops;
    pLoaded->GetFilterSets(loadedFilters, loadedLoops);
    std::multiset<float> scales;
    for (const auto& filter : loadedFilters)
        scales.insert(dynamic_cast<ValueFilter&>(*filter.first).m_fScale);
    std::multiset<int> iterations;
    for (const auto& loop : loadedLoops)
        iterations.insert(dynamic_cast<LoopFilter&>(*loop.first).m_iIterations);
    EXPECT_EQ((std::multiset<float>{1, 2, 4, 5, 6}), scales);
    EXPECT_EQ((std::multiset<int>{1, 10, 20}), iterations);
}

TEST_F(BlueprintFileTest, SavingALoadedBlueprintNumbersTheGlobalScopeZero)
{
    auto pLoaded = LoadText(SaveText(*SampleGraph()));
    SaveInfo saveInfo;
    pLoaded->CreateSaveInfo(saveInfo);
    EXPECT_EQ(0u, saveInfo.GetScopeID(pLoaded->GetGlobalScope()));
    std::vector<unsigned int> numbers;
    for (const auto& entry : saveInfo.m_IDToScope)
        numbers.push_back(entry.first);
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 2}), numbers);
}

// The saved sample graph with the "Type" of the item whose settings hold the marker replaced.
std::string RetypeItem(const std::string& text, const std::string& marker, const std::string& type)
{
    const size_t typeAt = text.rfind("<Type value=\"", text.find(marker));
    const size_t valueAt = typeAt + std::string("<Type value=\"").size();
    return text.substr(0, valueAt) + type + text.substr(text.find('"', valueAt));
}

// The saved sample graph with the class of the last port of that name before the marker replaced.
std::string RetypePort(const std::string& text, const std::string& marker, const std::string& portName,
                       const std::string& className)
{
    const size_t nameAt = text.rfind("<Name value=\"" + portName + "\"", text.find(marker));
    const size_t classAt = text.rfind("<ClassName value=\"", nameAt) + std::string("<ClassName value=\"").size();
    return text.substr(0, classAt) + className + text.substr(text.find('"', classAt));
}

// The saved sample graph with the direction of the last port of that name before the marker flipped.
std::string TurnPort(const std::string& text, const std::string& marker, const std::string& portName)
{
    const size_t nameAt = text.rfind("<Name value=\"" + portName + "\"", text.find(marker));
    const std::string flag = "<IsSourcePort value=\"";
    const size_t valueAt = text.find(flag, nameAt) + flag.size();
    return text.substr(0, valueAt) + (text[valueAt] == '1' ? "0" : "1") + text.substr(valueAt + 1);
}

// The saved sample graph with the member "hOut" of the filter before the marker naming the outer
// source port "x" of the loop before the other marker (a float port too; loops load first).
std::string MemberOfOtherItem(const std::string& text, const std::string& marker, const std::string& loopMarker)
{
    const size_t loopAt = text.rfind("<ControlFlowFilter>", text.find(loopMarker));
    size_t portAt = text.find("<Name value=\"x\"", loopAt);
    while (text.compare(text.find("<IsSourcePort value=\"", portAt) + 21, 1, "1") != 0)
        portAt = text.find("<Name value=\"x\"", portAt + 1);
    const std::string idTag = "<ID value=\"";
    const size_t idAt = text.rfind(idTag, portAt) + idTag.size();
    const std::string number = text.substr(idAt, text.find('"', idAt) - idAt);
    const std::string member = "<hOut PortID=\"";
    const size_t ownAt = text.find(member, text.find(marker)) + member.size();
    return text.substr(0, ownAt) + number + text.substr(text.find('"', ownAt));
}

// The file's number of the port of that name of the filter before the marker.
std::string PortNumberBefore(const std::string& text, const std::string& marker, const std::string& portName)
{
    const size_t nameAt = text.rfind("<Name value=\"" + portName + "\"", text.find(marker));
    const std::string idTag = "<ID value=\"";
    const size_t idAt = text.rfind(idTag, nameAt) + idTag.size();
    return text.substr(idAt, text.find('"', idAt) - idAt);
}

// The saved sample graph with two more edges: from value 2's output to a port number no item
// lists, and between two such numbers.
std::string EdgesToUnlistedPorts(const std::string& text)
{
    const std::string edges = "<Edge><Source PortID=\"" + PortNumberBefore(text, "<fScale value=\"2\"", "fOut") +
                              "\" /><Destination PortID=\"999\" /></Edge>"
                              "<Edge><Source PortID=\"998\" /><Destination PortID=\"999\" /></Edge>";
    return Replace(text, "</DiveDedav>", edges + "</DiveDedav>");
}

// The saved sample graph with two more edges that the connection rules refuse: from value 2's
// output to its own input, and a second edge into value 3's input, which its edge from value 2
// takes already.
std::string EdgesTheRulesRefuse(const std::string& text)
{
    const std::string out = PortNumberBefore(text, "<fScale value=\"2\"", "fOut");
    const std::string edges =
        "<Edge><Source PortID=\"" + out + "\" /><Destination PortID=\"" +
        PortNumberBefore(text, "<fScale value=\"2\"", "fIn") + "\" /></Edge><Edge><Source PortID=\"" + out +
        "\" /><Destination PortID=\"" + PortNumberBefore(text, "<fScale value=\"3\"", "fIn") + "\" /></Edge>";
    return Replace(text, "</DiveDedav>", edges + "</DiveDedav>");
}

// The saved sample graph with the member "hOut" of the filter before the marker naming that
// filter's own port of the given name.
std::string MemberOfOwnPort(const std::string& text, const std::string& marker, const std::string& portName)
{
    const std::string number = PortNumberBefore(text, marker, portName);
    const std::string member = "<hOut PortID=\"";
    const size_t ownAt = text.find(member, text.find(marker)) + member.size();
    return text.substr(0, ownAt) + number + text.substr(text.find('"', ownAt));
}

// The saved sample graph with the first port reference of the chains (the outer receiving port of
// the outer loop's chain) naming the port of the third (the chain's inner source port instead).
std::string ChainOuterPortFromItsScope(const std::string& text)
{
    const std::string attribute = "PortID=\"";
    size_t at = text.find(attribute, text.find("<Chains>"));
    const size_t first = at + attribute.size();
    for (int i = 0; i < 2; ++i)
        at = text.find(attribute, at + 1);
    const size_t third = at + attribute.size();
    const std::string number = text.substr(third, text.find('"', third) - third);
    return text.substr(0, first) + number + text.substr(text.find('"', first));
}

struct RecoveryCase
{
    const char* what;
    std::function<std::string(const std::string&)> edit;
    // The items' messages in document order, then the dropped edges' in any order.
    std::vector<std::string> errors;
    std::vector<std::string> edgeErrors;
    // The start of a line of the loaded graph's description.
    std::string line;
    size_t filters;
    size_t controlFlowFilters;
    size_t edges;
};

TEST_F(BlueprintFileTest, RecoveryItemByItemAndEdgeByEdge)
{
    const std::string skipFilter = "I will try to skip this filter.\n";
    const std::string skipLoop = "I will try to skip this controlflow filter.\n";
    // The rows name the line of the element at fault, written here as "Line ?"; the lines
    // themselves are checked by the graph pane's file tests.
    const std::string unknownScope = "Line ?: <InScope>: ScopeID names no scope of a control-flow filter loaded before it.\n";
    const std::string freshFilter = "I will try to create the filter with off-the-shelf settings.\n";
    // An edge whose end was not loaded is left out; its row names the end that was (its item, the
    // port) and what the other pointed at in the file. The sample's edges: value 2 -> value 3,
    // value 2 -> loop 10, Body -> value 5 -> Body, loop 10 -> value 6.
    const auto lost = [](const std::string& made, const std::string& toOrFrom, const std::string& other) {
        return made + " lost its edge " + toOrFrom + " " + other + ", which was not loaded.\n";
    };
    const auto neither = [](const std::string& from, const std::string& to) {
        return "The edge from " + from + " to " + to + " is left out: neither end was loaded.\n";
    };
    const std::string valueIn = "port \"fIn\" of \"Test.Value\"";
    const std::string valueOut = "port \"fOut\" of \"Test.Value\"";
    const std::string loopX = "port \"x\" of \"Test.Loop\"";
    const std::string bodyX = "port \"x\" of scope \"Body\" of \"Test.Loop\"";
    const std::string untypedX = "port \"x\" of a control-flow filter without a type";
    const std::string untypedBodyX = "port \"x\" of scope \"Body\" of a control-flow filter without a type";
    // Value 6 loaded afresh, without the file's ports.
    const std::string toSix = lost("Test.Loop: Port \"x\"", "to", valueIn);
    // Loop 10 loaded afresh: its own and its Body's ports are gone.
    const std::vector<std::string> aroundLoop = {
        lost("Test.Value: Port \"fOut\"", "to", loopX), lost("Test.Value: Port \"fIn\"", "from", bodyX),
        lost("Test.Value: Port \"fOut\"", "to", bodyX), lost("Test.Value: Port \"fIn\"", "from", loopX)};
    // Items inside the scope of a control-flow filter that was not read are logged and
    // skipped, so that later items still load.
    const RecoveryCase cases[] = {
        {"unregistered filter type", [](const std::string& t) { return RetypeItem(t, "<fScale value=\"3\"", "Test.Missing"); }, {"Exception during creation of filter \"Test.Missing\":\nFailed to create filter \"Test.Missing\" because no "
                                                                                                                                 "creator method was found!\n" +
                                                                                                                                 skipFilter},
         {lost("Test.Value: Port \"fOut\"", "to", "port \"fIn\" of \"Test.Missing\"")},
         "edge filter(2.000000).fOut -> loop(10).x",
         4,
         2,
         4},
        {"edges naming port numbers that no item lists",
         EdgesToUnlistedPorts,
         {},
         {"Test.Value: Port \"fOut\" lost its edge to port number 999 (no item of the file lists it).\n",
          neither("port number 998 (no item of the file lists it)", "port number 999 (no item of the file lists it)")},
         "edge filter(2.000000).fOut -> loop(10).x",
         5,
         2,
         5},
        {"edges that the connection rules refuse",
         EdgesTheRulesRefuse,
         {},
         {"Self Connection not allowed.\n", "Destination port \"fIn\" has already an edge assigned.\n"},
         "edge filter(2.000000).fOut -> loop(10).x",
         5,
         2,
         5},
        {"user data that fails to read", [](const std::string& t) { return Replace(t, "<fScale value=\"5\" />", ""); }, {"Exception during serialization (load) of filter \"Test.Value\":\nLine ?: expected an element <fScale> inside "
                                                                                                                         "<UserData>; there is none.\n" +
                                                                                                                         freshFilter},
         {lost("Test.Loop, scope Body: Port \"x\"", "to", valueIn), lost("Test.Loop, scope Body: Port \"x\"", "from", valueOut)},
         "filter(1.000000) file= hOut=filter(1.000000).fOut in Body of loop(10)",
         5,
         2,
         3},
        {"failed initialisation",
         [](const std::string& t) { return Replace(t, "<fScale value=\"6\" />", "<fScale value=\"-6\" />"); },
         {"Exception during initialization of filter \"Test.Value\":\nnegative scale\n" + freshFilter},
         {toSix},
         "filter(1.000000) file= hOut=filter(1.000000).fOut in Global",
         5,
         2,
         4},
        {"empty control-flow type, the items inside lost with it",
         [](const std::string& t) { return RetypeItem(t, "<iIterations value=\"10\"", ""); },
         {"Exception during loading of controlflow filter \"Test.Loop\":\n" + unknownScope + skipLoop,
          "Exception during loading of filter \"Test.Value\":\n" + unknownScope + skipFilter,
          "Exception during loading of filter \"Test.Value\":\n" + unknownScope + skipFilter},
         {lost("Test.Value: Port \"fOut\"", "to", untypedX), neither(untypedBodyX, valueIn),
          neither(valueOut, untypedBodyX), lost("Test.Value: Port \"fIn\"", "from", untypedX)},
         "edge filter(2.000000).fOut -> filter(3.000000).fIn",
         3,
         0,
         1},
        {"unregistered control-flow type skips only its own items",
         [](const std::string& t) { return RetypeItem(t, "<iIterations value=\"20\"", "Test.MissingLoop"); },
         {"Exception during loading of controlflow filter \"Test.MissingLoop\":\nNo creational method for creating a "
          "ControlFlowFilter registered by \"Test.MissingLoop\" exists.\n" +
              skipLoop,
          "Exception during loading of filter \"Test.Value\":\n" + unknownScope + skipFilter},
         {},
         "edge loop(10).x -> filter(6.000000).fIn",
         4,
         1,
         5},
        {"control-flow factory that yields nothing",
         [](const std::string& t) { return RetypeItem(t, "<iIterations value=\"20\"", "Test.Null"); },
         {"Exception during loading of controlflow filter \"Test.Null\":\n" + skipLoop,
          "Exception during loading of filter \"Test.Value\":\n" + unknownScope + skipFilter},
         {},
         "edge filter(2.000000).fOut -> loop(10).x",
         4,
         1,
         5},
        {"typed member naming a port of another class",
         [](const std::string& t) { return RetypePort(t, "<fScale value=\"6\"", "fOut", "Ulvo::StringPort"); },
         {"Exception during serialization (load) of filter \"Test.Value\":\nhOut names the port \"fOut\" of class "
          "Ulvo::StringPort, which is not the class of that member.\n" +
          freshFilter},
         {toSix},
         "filter(1.000000) file= hOut=filter(1.000000).fOut in Global",
         5,
         2,
         4},
        {"typed member naming a port of the other direction",
         [](const std::string& t) { return TurnPort(t, "<fScale value=\"6\"", "fOut"); },
         {"Exception during serialization (load) of filter \"Test.Value\":\nhOut names the receiving port \"fOut\", "
          "but that member is an output.\n" +
          freshFilter},
         {toSix},
         "filter(1.000000) file= hOut=filter(1.000000).fOut in Global",
         5,
         2,
         4},
        {"typed member naming its item's own port of the other direction",
         [](const std::string& t) { return MemberOfOwnPort(t, "<fScale value=\"6\"", "fIn"); },
         {"Exception during serialization (load) of filter \"Test.Value\":\nhOut names the receiving port \"fIn\", "
          "but that member is an output.\n" +
          freshFilter},
         {toSix},
         "filter(1.000000) file= hOut=filter(1.000000).fOut in Global",
         5,
         2,
         4},
        {"typed member naming a port of another item",
         [](const std::string& t) { return MemberOfOtherItem(t, "<fScale value=\"6\"", "<iIterations value=\"10\""); },
         {"Exception during serialization (load) of filter \"Test.Value\":\nhOut names the port \"x\" of another "
          "item.\n" +
          freshFilter},
         {toSix},
         "filter(1.000000) file= hOut=filter(1.000000).fOut in Global",
         5,
         2,
         4},
        {"chain joining ports of two types",
         [](const std::string& t) { return RetypePort(t, "<iIterations value=\"10\"", "x", "Ulvo::StringPort"); },
         {"ExceptionParsing during serialization (load) of filter \"Test.Loop\":\nA chain joins the port \"x\" of type "
          "std::string with the port \"x\" of type float.\nTrying to initialize without serialization.\n"},
         aroundLoop,
         "loop(20) in Body of loop(1) {Body}",
         5,
         2,
         1},
        {"chain whose outer port belongs to its scope", ChainOuterPortFromItsScope, {"ExceptionParsing during serialization (load) of filter \"Test.Loop\":\nThe outer receiving port of a chain "
                                                                                     "of \"Test.Loop\" is not one of its ports.\nTrying to initialize without serialization.\n"},
         aroundLoop,
         "loop(20) in Body of loop(1) {Body}",
         5,
         2,
         1},
        {"control-flow filter replaced by a fresh one keeps the items of its scopes",
         [](const std::string& t) { return Replace(t, "<iIterations value=\"10\" />", ""); },
         {"ExceptionParsing during serialization (load) of filter \"Test.Loop\":\nLine ?: expected an element "
          "<iIterations> inside <UserData>; there is none.\n"
          "Trying to initialize without serialization.\n"},
         aroundLoop,
         "loop(20) in Body of loop(1) {Body}",
         5,
         2,
         1},
    };
    for (const auto& c : cases)
    {
        m_Logger.m_Errors.clear();
        auto pLoaded = LoadText(c.edit(SaveText(*SampleGraph())));
        for (std::string& row : m_Logger.m_Errors)
            row = std::regex_replace(row, std::regex("Line [0-9]+: "), "Line ?: ");
        Blueprint::FilterMap filters;
        Blueprint::ControlFlowFilterMap controlFlowFilters;
        pLoaded->GetFilterSets(filters, controlFlowFilters);
        std::vector<std::string> itemErrors(m_Logger.m_Errors.begin(),
                                            m_Logger.m_Errors.begin() + std::min(c.errors.size(), m_Logger.m_Errors.size()));
        std::vector<std::string> edgeErrors(m_Logger.m_Errors.begin() + itemErrors.size(), m_Logger.m_Errors.end());
        std::vector<std::string> expectedEdgeErrors = c.edgeErrors;
        std::sort(edgeErrors.begin(), edgeErrors.end());
        std::sort(expectedEdgeErrors.begin(), expectedEdgeErrors.end());
        EXPECT_EQ(c.errors, itemErrors) << c.what;
        EXPECT_EQ(expectedEdgeErrors, edgeErrors) << c.what;
        const std::vector<std::string> lines = Describer(*pLoaded).Lines();
        const auto startsWithLine = [&](const std::string& line) { return line.compare(0, c.line.size(), c.line) == 0; };
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), startsWithLine))
            << c.what << "\n"
            << ::testing::PrintToString(lines);
        EXPECT_EQ(c.filters, filters.size()) << c.what;
        EXPECT_EQ(c.controlFlowFilters, controlFlowFilters.size()) << c.what;
        EXPECT_EQ(c.edges, pLoaded->GetEdges().size()) << c.what;
    }
}
TEST_F(BlueprintFileTest, FailuresThatStopTheLoad)
{
    const std::string text = SaveText(*SampleGraph());
    const struct
    {
        const char* what;
        std::string text;
        std::string error;
        std::string userText; // what a user reads (Ulvo::UserText), lines as "Line ?"
    } cases[] = {
        {"no root", "<other><DiveDedav /></other>", "XML Element does not exist",
         "expected an element <root> inside the file; there is none."},
        {"no DiveDedav", "<root><Other /></root>", "XML Element does not exist",
         "Line ?: expected an element <DiveDedav> inside <root>; there is none."},
        {"empty filter type", RetypeItem(text, "<fScale value=\"3\"", ""), "Empty filter name!",
         "Line ?: <Type>: the filter's type name is empty."},
        {"item without Type", Replace(text, "<Type value=\"Test.Loop\" />", ""),
         "Could not find matching xml node: Type\n",
         "Line ?: expected an element <Type> inside <ControlFlowFilter>; there is none."},
        {"item without PortOwnerID", Replace(text, "<PortOwnerID value=", "<Other value="), "pElem != nullptr",
         "Line ?: expected an element <PortOwnerID> inside <ControlFlowFilter>; there is none."},
    };
    for (const auto& c : cases)
    {
        TiXmlDocument document;
        document.Parse(c.text.c_str());
        auto pBlueprint = LoadText(text);
        const std::vector<std::string> before = Describer(*pBlueprint).Lines();
        SaveInfo saveInfo;
        EXPECT_EQ(c.error, ErrorText<std::exception>([&] { pBlueprint->Load(saveInfo, &document); })) << c.what;
        try
        {
            Blueprint::CheckLoadable(&document);
            ADD_FAILURE() << c.what << ": accepted";
        }
        catch (const std::exception& e)
        {
            EXPECT_EQ(c.userText, std::regex_replace(Ulvo::UserText(e), std::regex("Line [0-9]+: "), "Line ?: "))
                << c.what;
        }
        // Refused before anything is replaced.
        EXPECT_EQ(before, Describer(*pBlueprint).Lines()) << c.what;
    }
    TiXmlDocument noRoot;
    noRoot.Parse("<other />");
    SaveInfo saveInfo;
    EXPECT_THROW(NewBlueprint()->Load(saveInfo, &noRoot), std::invalid_argument);
}

TEST_F(BlueprintFileTest, MissingIsOptionalLoadsPortsAsRequired)
{
    auto pBlueprint = NewBlueprint();
    AddValue(*pBlueprint, 7, pBlueprint->GetGlobalScope());
    std::string text = SaveText(*pBlueprint);
    ASSERT_NE(std::string::npos, text.find("<IsOptional value=\"1\" />"));
    auto pKept = LoadText(text);
    while (text.find("<IsOptional") != std::string::npos)
        text = Replace(text, text.substr(text.find("<IsOptional"), text.find("/>", text.find("<IsOptional")) + 2 - text.find("<IsOptional")),
                       "");
    auto pLoaded = LoadText(text);
    EXPECT_EQ(std::vector<std::string>{"filter(7.000000) file= hOut=filter(7.000000).fOut in Global "
                                       "[fIn Ulvo::FloatPort in optional] [fOut Ulvo::FloatPort out]"},
              Describer(*pKept).Lines());
    EXPECT_EQ(std::vector<std::string>{"filter(7.000000) file= hOut=filter(7.000000).fOut in Global "
                                       "[fIn Ulvo::FloatPort in] [fOut Ulvo::FloatPort out]"},
              Describer(*pLoaded).Lines());
    EXPECT_TRUE(m_Logger.m_Errors.empty());
}

// The element of the path below the element, each step the first child of that name, or of the
// form "name#n" its n-th; null when there is none.
TiXmlElement* ElementAt(TiXmlElement* element, const std::vector<std::string>& path)
{
    for (const std::string& step : path)
    {
        const size_t hash = step.find('#');
        const std::string name = step.substr(0, hash);
        element = element ? element->FirstChildElement(name.c_str()) : nullptr;
        for (int n = hash == std::string::npos ? 0 : std::stoi(step.substr(hash + 1)); element && n > 0; --n)
            element = element->NextSiblingElement(name.c_str());
    }
    return element;
}

struct MemberPortCase
{
    const char* what;
    std::vector<std::string> member; // below the item element
    std::function<PortHandle<Port>(ListFilter&, GateFilter&)> port;
    std::string error; // the reason in the item's error; empty: the item loads
};

// A member is checked against the same member of a fresh instance of its item's type: it must name
// the same port of the same owner (the item or one of its scopes), list entries in order. The fresh
// instance (two outputs) cannot tell which output an entry beyond its own names: that one needs the
// owner and the direction of the entries it has, and a port no other member names.
TEST_F(BlueprintFileTest, AMemberNamesTheSamePortAsTheSameMemberOfAFreshInstance)
{
    const MemberPortCase cases[] = {
        {"input naming its own item's output", {"Filter", "UserData", "hIn"}, [](ListFilter& list, GateFilter&) { return PortHandle<Port>(list.m_vOut[3]); }, "hIn names the source port \"out 3\", but that member is an input."},
        {"list entry beyond the fresh instance's naming the input",
         {"Filter", "UserData", "Outputs", "STL_Item#3", "PortHandle"},
         [](ListFilter& list, GateFilter&) { return PortHandle<Port>(list.m_hIn); },
         "PortHandle names the receiving port \"in\", but that member is an output."},
        {"list entry naming another output of the item",
         {"Filter", "UserData", "Outputs", "STL_Item#0", "PortHandle"},
         [](ListFilter& list, GateFilter&) { return PortHandle<Port>(list.m_vOut[3]); },
         "PortHandle names the port \"out 3\" of the item itself, but that member names its port \"out 0\"."},
        {"list entry naming nothing, the entries after it their own outputs",
         {"Filter", "UserData", "Outputs", "STL_Item#0", "PortHandle"},
         [](ListFilter&, GateFilter&) { return PortHandle<Port>(); },
         ""},
        {"list entry beyond the fresh instance's naming an output an earlier entry names",
         {"Filter", "UserData", "Outputs", "STL_Item#3", "PortHandle"},
         [](ListFilter& list, GateFilter&) { return PortHandle<Port>(list.m_vOut[0]); },
         "PortHandle names the port \"out 0\" of the item itself, which another of its members names."},
        {"scope member naming the item's own port", {"ControlFlowFilter", "UserData", "hInner"}, [](ListFilter&, GateFilter& gate) { return PortHandle<Port>(gate.m_hOuter); }, "hInner names the port \"y\" of the item itself, but that member names a port of one of its scopes."},
        {"item member naming its scope's port", {"ControlFlowFilter", "UserData", "hOuter"}, [](ListFilter&, GateFilter& gate) { return PortHandle<Port>(gate.m_hInner); }, "hOuter names the port \"y\" of its scope \"Inside\", but that member names a port of the item itself."},
    };
    for (const MemberPortCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto pBlueprint = NewBlueprint();
        auto pList = std::dynamic_pointer_cast<ListFilter>(pBlueprint->CreateFilter("Test.List", ScopeHandle()));
        pList->AddOutputs(2);
        auto pGate =
            std::dynamic_pointer_cast<GateFilter>(pBlueprint->CreateControlFlowFilter("Test.Gate", ScopeHandle()));
        TiXmlDocument document;
        SaveInfo saved;
        pBlueprint->Save(saved, &document);
        TiXmlElement* member =
            ElementAt(document.FirstChildElement("root")->FirstChildElement("DiveDedav"), c.member);
        ASSERT_NE(nullptr, member);
        member->SetAttribute("PortID", static_cast<int>(saved.GetPortID(c.port(*pList, *pGate))));

        m_Logger.m_Errors.clear();
        SaveInfo loaded;
        NewBlueprint()->Load(loaded, &document);
        if (c.error.empty())
            EXPECT_TRUE(m_Logger.m_Errors.empty()) << ::testing::PrintToString(m_Logger.m_Errors);
        else if (c.member.front() == "Filter")
            EXPECT_EQ(std::vector<std::string>{"Exception during serialization (load) of filter \"Test.List\":\n" +
                                               c.error +
                                               "\nI will try to create the filter with off-the-shelf settings.\n"},
                      m_Logger.m_Errors);
        else
            EXPECT_EQ(std::vector<std::string>{"ExceptionParsing during serialization (load) of filter \"Test.Gate\":\n" +
                                               c.error + "\nTrying to initialize without serialization.\n"},
                      m_Logger.m_Errors);
    }
}

// A fresh instance that cannot be written (it throws before its members) cannot say which port a
// member names. A member whose item has another port of its kind it might name instead is reported
// in one row, as loaded; a member that can name only its own port is not; nothing is refused.
TEST_F(BlueprintFileTest, AMemberAFreshInstanceCouldNotConfirmIsARowAndLoadsAsStored)
{
    struct WarningLogger : FlowGraphTest::RecordingLogger
    {
        void LogWarning(const std::string& message) override { m_Warnings.push_back(message); }
        std::vector<std::string> m_Warnings;
    } logger;
    auto pBlueprint = NewBlueprint();
    auto pNamed = std::dynamic_pointer_cast<NamedFilter>(pBlueprint->CreateFilter("Test.Named", ScopeHandle()));
    pNamed->m_sName = "named";
    TiXmlDocument document;
    SaveInfo saved;
    pBlueprint->Save(saved, &document);
    TiXmlElement* hA = ElementAt(document.FirstChildElement("root")->FirstChildElement("DiveDedav"),
                                 {"Filter", "UserData", "hA"});
    ASSERT_NE(nullptr, hA);
    hA->SetAttribute("PortID", static_cast<int>(saved.GetPortID(PortHandle<Port>(pNamed->m_hB))));
    TiXmlElement* hB = ElementAt(document.FirstChildElement("root")->FirstChildElement("DiveDedav"),
                                 {"Filter", "UserData", "hB"});
    hB->SetAttribute("PortID", static_cast<int>(saved.GetPortID(PortHandle<Port>(pNamed->m_hA))));

    auto pLoaded = std::make_shared<Blueprint>(&m_Registry, &logger);
    pLoaded->CreateGlobalScope();
    SaveInfo loaded;
    pLoaded->Load(loaded, &document);
    EXPECT_TRUE(logger.m_Errors.empty()) << ::testing::PrintToString(logger.m_Errors);
    EXPECT_EQ(std::vector<std::string>{"The filter \"Test.Named\" was loaded with members that could not be checked: "
                                       "hA names the port \"b\"; hB names the port \"a\". A fresh \"Test.Named\" to "
                                       "compare them with could not be written: No name to write.\n"},
              logger.m_Warnings);
    Blueprint::FilterMap filters;
    Blueprint::ControlFlowFilterMap controlFlowFilters;
    pLoaded->GetFilterSets(filters, controlFlowFilters);
    ASSERT_EQ(1u, filters.size());
    const auto& loadedNamed = dynamic_cast<const NamedFilter&>(*filters.begin()->first);
    EXPECT_EQ("b", loadedNamed.m_hA->GetName());
    EXPECT_EQ("out", loadedNamed.m_hOut->GetName());
}

// Each item's members are checked against the places of its own type and on their own: members
// of the same name at places of the same length, a member named like another's place, and the
// same ports of another item of the type (entries beyond the fresh instance's, which it does not
// pin), load as they were saved.
TEST_F(BlueprintFileTest, EachItemsMembersAreCheckedAtTheirOwnPlaces)
{
    auto pBlueprint = NewBlueprint();
    for (int i = 0; i < 2; ++i)
    {
        std::dynamic_pointer_cast<ListFilter>(pBlueprint->CreateFilter("Test.List", ScopeHandle()))->AddOutputs(2);
        pBlueprint->CreateFilter("Test.TwoLists", ScopeHandle());
    }
    m_Logger.m_Errors.clear();
    auto pLoaded = LoadText(SaveText(*pBlueprint));
    EXPECT_TRUE(m_Logger.m_Errors.empty()) << ::testing::PrintToString(m_Logger.m_Errors);
    Blueprint::FilterMap filters;
    Blueprint::ControlFlowFilterMap controlFlowFilters;
    pLoaded->GetFilterSets(filters, controlFlowFilters);
    ASSERT_EQ(4u, filters.size());
    // Each list keeps its two outputs of a fresh instance and the two added.
    for (const auto& entry : filters)
    {
        if (const auto* pList = dynamic_cast<const ListFilter*>(entry.first.get()))
        {
            EXPECT_EQ(4u, pList->m_vOut.size());
        }
        if (const auto* pTwo = dynamic_cast<const TwoListsFilter*>(entry.first.get()))
        {
            ASSERT_EQ(1u, pTwo->m_vIns.size());
            ASSERT_FALSE(pTwo->m_vIns[0].IsEmpty());
            EXPECT_EQ("in", pTwo->m_vIns[0]->GetName());
            ASSERT_FALSE(pTwo->m_hLookAlike.IsEmpty());
            EXPECT_EQ("look-alike", pTwo->m_hLookAlike->GetName());
        }
    }
}

// A control-flow filter's scope handle must name the scope the same member names in a fresh
// instance: the root, the scope the filter stands in, another item's scope or its own other scope
// fail its load with a row naming the member; its own loads.
TEST_F(BlueprintFileTest, AScopeHandleNamesTheScopeOfTheFilterThatTheSameMemberOfAFreshInstanceNames)
{
    const struct
    {
        const char* what;
        std::function<ScopeHandle(Blueprint&, LoopFilter&, LoopFilter&, TwoScopesFilter&)> target;
        std::string error; // empty: loads
    } cases[] = {
        {"its own", [](Blueprint&, LoopFilter&, LoopFilter&, TwoScopesFilter& two) { return two.m_hFirst; }, ""},
        {"the root", [](Blueprint& blueprint, LoopFilter&, LoopFilter&, TwoScopesFilter&) { return blueprint.GetGlobalScope(); },
         "hFirst names the scope \"%\", which is not one of the item's own scopes."},
        {"the scope it stands in", [](Blueprint&, LoopFilter& outer, LoopFilter&, TwoScopesFilter&) { return outer.GetScopeHandles().front(); },
         "hFirst names the scope \"Body\", which is not one of the item's own scopes."},
        {"another item's scope", [](Blueprint&, LoopFilter&, LoopFilter& other, TwoScopesFilter&) { return other.GetScopeHandles().front(); },
         "hFirst names the scope \"Body\", which is not one of the item's own scopes."},
        {"its other scope", [](Blueprint&, LoopFilter&, LoopFilter&, TwoScopesFilter& two) { return two.m_hSecond; },
         "hFirst names the scope \"Second\" of the item, but that member names another of its scopes."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto pBlueprint = NewBlueprint();
        auto pOuter = AddLoop(*pBlueprint, 2, pBlueprint->GetGlobalScope());
        auto pOther = AddLoop(*pBlueprint, 3, pBlueprint->GetGlobalScope());
        auto pTwo = std::dynamic_pointer_cast<TwoScopesFilter>(
            pBlueprint->CreateControlFlowFilter("Test.TwoScopes", pOuter->GetScopeHandles().front()));
        ASSERT_NE(nullptr, pTwo);
        TiXmlDocument document;
        SaveInfo saved;
        pBlueprint->Save(saved, &document);
        const ScopeHandle hTarget = c.target(*pBlueprint, *pOuter, *pOther, *pTwo);
        TiXmlElement* pFirst = nullptr;
        for (TiXmlElement* pItem = document.FirstChildElement("root")->FirstChildElement("DiveDedav")->FirstChildElement("ControlFlowFilter");
             pItem; pItem = pItem->NextSiblingElement("ControlFlowFilter"))
            if (TiXmlElement* pData = pItem->FirstChildElement("UserData"))
                if (pData->FirstChildElement("hFirst"))
                    pFirst = pData->FirstChildElement("hFirst");
        ASSERT_NE(nullptr, pFirst);
        pFirst->SetAttribute("ScopeID", static_cast<int>(saved.GetScopeID(hTarget)));

        m_Logger.m_Errors.clear();
        SaveInfo loaded;
        NewBlueprint()->Load(loaded, &document);
        if (c.error.empty())
        {
            EXPECT_TRUE(m_Logger.m_Errors.empty()) << ::testing::PrintToString(m_Logger.m_Errors);
            continue;
        }
        std::string error = c.error;
        if (error.find('%') != std::string::npos)
            error.replace(error.find('%'), 1, hTarget.GetScope()->GetName());
        ASSERT_EQ(1u, m_Logger.m_Errors.size()) << ::testing::PrintToString(m_Logger.m_Errors);
        EXPECT_EQ(0u, m_Logger.m_Errors[0].find("ExceptionParsing during serialization (load) of filter \"Test.TwoScopes\":\n"))
            << m_Logger.m_Errors[0];
        EXPECT_NE(std::string::npos, m_Logger.m_Errors[0].find("<hFirst>: " + error)) << m_Logger.m_Errors[0];
    }
}

// Each port of the owner by index: its name, direction and whether it is optional.
std::vector<std::string> PortTable(const PortOwner& owner)
{
    std::vector<std::string> table;
    for (const PortHandle<Port>& hPort : owner.GetPortHandles())
        table.push_back(std::to_string(hPort.GetIndex()) + " " + hPort->GetName() +
                        (hPort->IsSourcePort() ? " source" : " receiving") + (hPort->IsOptional() ? " optional" : ""));
    return table;
}

// A filter put back in its stored form has the ports it had under their indices (those that went
// are made again, those that came in their place go with their edges), its members naming them,
// and the optional flags stored; with the edges that met its ports connected again, the graph
// saves the same bytes.
TEST_F(BlueprintFileTest, AFilterPutBackInItsStoredFormHasItsPortsUnderTheirIndices)
{
    auto pBlueprint = NewBlueprint();
    Blueprint& blueprint = *pBlueprint;
    const ScopeHandle hGlobal = blueprint.GetGlobalScope();
    auto pList = std::dynamic_pointer_cast<ListFilter>(blueprint.CreateFilter("Test.List", hGlobal));
    pList->AddOutputs(2);
    auto pOne = AddValue(blueprint, 1, hGlobal);
    auto pThree = AddValue(blueprint, 3, hGlobal);
    const std::vector<std::pair<PortHandle<Port>, PortHandle<Port>>> edges = {
        {pList->m_vOut[1], pOne->m_hIn}, {pList->m_vOut[3], pThree->m_hIn}, {pOne->m_hOut, pList->m_hIn}};
    for (const auto& edge : edges)
        ASSERT_TRUE(blueprint.Connect(edge.first, edge.second));
    pList->m_vOut[2]->SetOptional(true);
    const std::string text = SaveText(blueprint);
    const std::vector<std::string> table = PortTable(*pList);
    const std::string stored = blueprint.SaveItemSettings(*pList);

    // "out 1" and "out 3" go with their edges, a port of another name comes under the index of
    // "out 3", and "out 2" is required.
    pList->RemovePort(pList->m_vOut[1]);
    pList->RemovePort(pList->m_vOut[3]);
    PortHandle<Ulvo::FloatPort> other;
    pList->AddPort(other, MakeFloatPort(PortType::Source, "other"));
    EXPECT_EQ(4u, other.GetIndex());
    pList->m_vOut = {pList->m_vOut[0], pList->m_vOut[2], other};
    pList->m_vOut[1]->SetOptional(false);
    ASSERT_EQ(1u, blueprint.GetEdges().size());

    blueprint.LoadItemSettings(*pList, stored);
    EXPECT_EQ(table, PortTable(*pList));
    ASSERT_EQ(4u, pList->m_vOut.size());
    for (unsigned int i = 0; i < 4; ++i)
        EXPECT_EQ(i + 1, pList->m_vOut[i].GetIndex());
    EXPECT_EQ(1u, blueprint.GetEdges().size()) << "putting a filter back connects nothing";
    EXPECT_TRUE(blueprint.Connect(edges[0].first, edges[0].second));
    EXPECT_TRUE(blueprint.Connect(edges[1].first, edges[1].second));
    EXPECT_EQ(text, SaveText(blueprint));
    EXPECT_EQ(stored, blueprint.SaveItemSettings(*pList));
}

// A stored form that does not parse, lacks its port list or names a port class that cannot be
// made is refused before anything changes: the ports, the members and the edges stay.
TEST_F(BlueprintFileTest, AStoredFormThatCannotBePutBackChangesNothing)
{
    auto pBlueprint = NewBlueprint();
    Blueprint& blueprint = *pBlueprint;
    const ScopeHandle hGlobal = blueprint.GetGlobalScope();
    auto pList = std::dynamic_pointer_cast<ListFilter>(blueprint.CreateFilter("Test.List", hGlobal));
    auto pValue = AddValue(blueprint, 1, hGlobal);
    ASSERT_TRUE(blueprint.Connect(pList->m_vOut[0], pValue->m_hIn));
    const std::string stored = blueprint.SaveItemSettings(*pList);
    pList->RemovePort(pList->m_vOut[1]);
    pList->m_vOut.pop_back();
    // A port that the stored form does not hold, which putting it back would remove.
    PortHandle<Ulvo::FloatPort> extra;
    pList->AddPort(extra, MakeFloatPort(PortType::Source, "extra"));
    const std::string text = SaveText(blueprint);
    const std::vector<std::string> table = PortTable(*pList);

    // The last port listed is "out 1", which putting the form back would make again.
    std::string unknownClass = stored;
    unknownClass.replace(unknownClass.rfind("Ulvo::FloatPort"), std::strlen("Ulvo::FloatPort"), "Test::NoSuchPort");
    const std::pair<const char*, std::string> cases[] = {
        {"not XML", "<Item><Ports>"},
        {"no port list", "<Item><UserData /></Item>"},
        {"a port class that is not registered", unknownClass},
    };
    for (const auto& [what, settings] : cases)
    {
        SCOPED_TRACE(what);
        EXPECT_THROW(blueprint.LoadItemSettings(*pList, settings), std::exception);
        EXPECT_EQ(table, PortTable(*pList));
        EXPECT_EQ(1u, pList->m_vOut.size());
        EXPECT_EQ(text, SaveText(blueprint));
    }
}
} // namespace
