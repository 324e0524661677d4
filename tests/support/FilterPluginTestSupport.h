// Shared fixtures of the flow-graph plug-in tests: staged plug-ins loaded by path as the host loads
// them, test sources and probes, port lookup, and a blueprint to build, run, save and load graphs in.
#pragma once

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/File.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/PluginDescription.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/SimplePortT.h"
#include "DiveDedav/StringConversion.h"
#include "Platform/Library.h"
#include "support/FlowGraphTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace PluginTest
{
using namespace Ulvo::DiveDedav;

// The staged plug-in directory, bin/Win32/Plugins/ beside the test programs' bin/Tests/.
inline std::wstring StagedPluginDirectory()
{
    return Ulvo::GetExecutableDirectory() + L"../Win32/Plugins/";
}

// The staged plug-in of that name ("GLFilterPack" -> bin/Win32/Plugins/GLFilterPack.so).
inline std::wstring StagedPluginPath(const std::wstring& name)
{
    return StagedPluginDirectory() + name + L".so";
}

// The staged plug-in loaded by path as the host loads it, unloaded with the object.
class StagedPlugin
{
public:
    explicit StagedPlugin(const std::wstring& name) : m_hLibrary(Ulvo::Platform::LoadLibraryFile(StagedPluginPath(name)))
    {
        const std::string file = Ulvo::WStringToString(name) + ".so";
        if (!m_hLibrary)
            throw std::runtime_error(file + ": " + Ulvo::Platform::GetLastLibraryError());
        m_GetDescription = reinterpret_cast<Ulvo::GetPluginDescriptionFunction>(
            Ulvo::Platform::GetLibrarySymbol(m_hLibrary, "GetPluginDescription"));
        if (!m_GetDescription)
        {
            Ulvo::Platform::FreeLibraryFile(m_hLibrary);
            throw std::runtime_error(file + " has no GetPluginDescription");
        }
    }
    ~StagedPlugin() { Ulvo::Platform::FreeLibraryFile(m_hLibrary); }
    StagedPlugin(const StagedPlugin&) = delete;
    StagedPlugin& operator=(const StagedPlugin&) = delete;

    Ulvo::PluginDescription* Description() const { return m_GetDescription(); }
    Ulvo::Platform::LibraryHandle Handle() const { return m_hLibrary; }

private:
    Ulvo::Platform::LibraryHandle m_hLibrary;
    Ulvo::GetPluginDescriptionFunction m_GetDescription = nullptr;
};

// Hands on a pointer to its value with a chosen valid flag every run; a null m_pHandOn hands on
// no data (a producer that delivered nothing). Registered as "Test.Source.<kind>".
template <typename T>
class SourceFilterT : public Filter
{
public:
    SourceFilterT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hOut, std::make_unique<SimplePortT<T>>(PortSettings(Source, "Out")));
    }
    void Serialize(Serialization::Serializer& serializer) override { serializer.Serialize("hOut", m_hOut); }
    void Execute(ScopeExecuter&) override { m_hOut->SetData(m_pHandOn, m_bValid); }

    T m_Value{};
    T* m_pHandOn = &m_Value;
    bool m_bValid = true;
    PortHandle<SimplePortT<T>> m_hOut;
};

// Records, every run, what its input "In" carries. Registered as "Test.Probe.<kind>".
template <typename T>
class ProbeFilterT : public Filter
{
public:
    struct Seen
    {
        const T* m_pData;
        bool m_bValid;
        T m_Value; // a copy when there was data
    };

    ProbeFilterT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hIn, std::make_unique<SimplePortT<T>>(PortSettings(Receiving, "In")));
    }
    void Serialize(Serialization::Serializer& serializer) override { serializer.Serialize("hIn", m_hIn); }
    void Execute(ScopeExecuter&) override
    {
        const T* data = m_hIn->GetData();
        m_vSeen.push_back({data, m_hIn->IsValid(), data ? *data : T{}});
    }

    std::vector<Seen> m_vSeen;
    PortHandle<SimplePortT<T>> m_hIn;
};

template <typename F>
FilterDesc::Factory FactoryOf()
{
    return [](Ulvo::Core& core, const std::string& name) -> Filter* { return new F(core, name); };
}

inline PortHandle<Port> FindPort(const Filter& filter, const std::string& name)
{
    for (const auto& handle : filter.GetPortHandles())
        if (handle->GetName() == name)
            return handle;
    throw std::logic_error("no port \"" + name + "\" on " + filter.GetTypeName());
}

// What a port of the filter points at (an output: the value it hands on), null when nothing.
template <typename T>
T* DataAt(const Filter& filter, const std::string& port)
{
    return static_cast<T*>((*FindPort(filter, port)).GetDataPointer());
}

inline std::vector<std::string> PortNames(const Filter& filter)
{
    std::vector<std::string> names;
    for (const auto& handle : filter.GetPortHandles())
        names.push_back(handle->GetName());
    return names;
}

// A core with a blueprint to build graphs in. A derived fixture registers the port types and
// loads its plug-ins (LoadStagedPlugin) in SetUp, then makes m_pBlueprint with NewBlueprint().
// At the end the blueprint goes first, then the core's singletons (the registry holds the
// plug-ins' factories), then the plug-ins.
class BlueprintTest : public ::testing::Test
{
protected:
    ~BlueprintTest() override { ReleaseCore(); }
    void TearDown() override { ReleaseCore(); }

    // Loads the staged plug-in, keeps it loaded until the core's singletons are gone, and calls
    // its init callback with the core.
    Ulvo::PluginDescription& LoadStagedPlugin(const std::wstring& name)
    {
        m_vPlugins.push_back(std::make_unique<StagedPlugin>(name));
        Ulvo::PluginDescription& description = *m_vPlugins.back()->Description();
        description.m_InitCallback(m_Core);
        return description;
    }

    // A source "Test.Source.<kind>" and a probe "Test.Probe.<kind>" of values of T.
    template <typename T>
    void RegisterSourceAndProbe(const std::string& kind)
    {
        Registry().RegisterFilter("Test.Source." + kind, FactoryOf<SourceFilterT<T>>());
        Registry().RegisterFilter("Test.Probe." + kind, FactoryOf<ProbeFilterT<T>>());
    }

    FilterRegistry& Registry() { return Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core); }

    std::shared_ptr<Blueprint> NewBlueprint()
    {
        auto blueprint = std::make_shared<Blueprint>(&Registry(), &m_Logger);
        blueprint->CreateGlobalScope();
        return blueprint;
    }

    // A filter made through the registry (ports made, initialised) in the blueprint's global scope.
    template <typename F = Filter>
    std::shared_ptr<F> Add(const std::string& name)
    {
        std::shared_ptr<Filter> filter = m_pBlueprint->CreateFilter(name, m_pBlueprint->GetGlobalScope());
        if (!filter)
            throw std::logic_error("the registry made no " + name);
        return std::dynamic_pointer_cast<F>(filter);
    }

    void Connect(const Filter& from, const std::string& output, const Filter& to, const std::string& input)
    {
        ASSERT_TRUE(m_pBlueprint->Connect(FindPort(from, output), FindPort(to, input))) << output << " -> " << input;
    }

    // Validates and runs the blueprint once, as the editor does.
    void Run()
    {
        ASSERT_TRUE(m_pBlueprint->Validate(&m_Logger)) << (m_Logger.m_Errors.empty() ? "" : m_Logger.m_Errors.back());
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
    }

    // Saves the blueprint into the document, then replaces it by a new blueprint loaded from it;
    // loading must report nothing.
    void SaveAndLoad(TiXmlDocument& document)
    {
        Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        m_pBlueprint.reset();
        m_pBlueprint = NewBlueprint();
        Serialization::SaveInfo loadInfo;
        m_pBlueprint->Load(loadInfo, &document);
        EXPECT_TRUE(m_Logger.m_Errors.empty()) << m_Logger.m_Errors.front();
    }

    // The blueprint's only filter of the type.
    template <typename F = Filter>
    std::shared_ptr<F> FilterOfType(const std::string& type) const
    {
        Blueprint::FilterMap filters;
        Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
        for (const auto& entry : filters)
            if (entry.first->GetTypeName() == type)
                return std::dynamic_pointer_cast<F>(entry.first);
        throw std::logic_error("no filter of type " + type);
    }

    // The filter at the other end of the first edge of the port (a loaded graph's sources and
    // probes are found this way).
    template <typename F = Filter>
    std::shared_ptr<F> Neighbour(const Filter& filter, const std::string& port) const
    {
        const PortHandle<Port> handle = FindPort(filter, port);
        const std::vector<std::shared_ptr<Edge>> edges = m_pBlueprint->GetEdgesOfPort(handle);
        if (edges.empty())
            throw std::logic_error("no edge at " + port);
        const PortHandle<Port>& other =
            edges.front()->GetSource() == handle ? edges.front()->GetDestination() : edges.front()->GetSource();
        Blueprint::FilterMap filters;
        Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
        for (const auto& entry : filters)
            if (static_cast<PortOwner*>(entry.first.get()) == other.GetOwner())
                return std::dynamic_pointer_cast<F>(entry.first);
        throw std::logic_error("no filter at the other end of " + port);
    }

    // The element names under "UserData" of the saved filter of the type, in document order.
    static std::vector<std::string> SavedKeys(const TiXmlDocument& document, const std::string& type)
    {
        std::vector<std::string> keys;
        const TiXmlElement* found = nullptr;
        FindFilterElement(document.RootElement(), type, found);
        if (!found)
            throw std::logic_error("no saved filter of type " + type);
        const TiXmlElement* userData = found->FirstChildElement("UserData");
        for (const TiXmlElement* key = userData ? userData->FirstChildElement() : nullptr; key;
             key = key->NextSiblingElement())
            keys.push_back(key->Value());
        return keys;
    }

    // Empties the blueprint and releases the core's singletons; the plug-ins stay loaded.
    void ReleaseCore()
    {
        m_pBlueprint.reset();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

private:
    std::vector<std::unique_ptr<StagedPlugin>> m_vPlugins; // goes after the core's singletons

protected:
    Ulvo::Core m_Core;
    FlowGraphTest::RecordingLogger m_Logger;
    std::shared_ptr<Blueprint> m_pBlueprint;

private:
    // The "Filter" element whose "Type" child or attribute names the type.
    static void FindFilterElement(const TiXmlElement* element, const std::string& type, const TiXmlElement*& found)
    {
        for (; element && !found; element = element->NextSiblingElement())
        {
            if (std::string(element->Value()) == "Filter" && NamesType(*element, type))
                found = element;
            else
                FindFilterElement(element->FirstChildElement(), type, found);
        }
    }
    static bool NamesType(const TiXmlElement& filter, const std::string& type)
    {
        for (const TiXmlElement* child = filter.FirstChildElement(); child; child = child->NextSiblingElement())
            if (child->Attribute("value") && type == child->Attribute("value"))
                return true;
        return false;
    }
};
} // namespace PluginTest
