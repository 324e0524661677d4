// Shared fixtures of the flow-graph plug-in tests: a staged plug-in loaded as the host loads it,
// what it exports, test sources and probes of any value type, and a fixture that builds graphs of
// the plug-in's filters in a blueprint, runs them and takes them through a blueprint file.
#pragma once

#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/DefaultScopeExecuter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/File.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/PluginDescription.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/Serializer.h"
#include "Platform/Library.h"
#include "Platform/Utf8.h"
#include "support/FlowGraphTestSupport.h"

#include <cxxabi.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

namespace UlvoTest
{
using namespace Ulvo::DiveDedav;

// The staged plug-in directory: bin/Win32/Plugins/ beside the test programs' bin/Tests/.
inline std::wstring StagedPluginDirectory()
{
    return Ulvo::GetExecutableDirectory() + L"../Win32/Plugins/";
}

// The staged plug-in <stem>.so.
inline std::wstring StagedPluginPath(const std::wstring& stem)
{
    return StagedPluginDirectory() + stem + L".so";
}

// The staged plug-in (or the one of that stem in another directory) loaded by path as the host
// loads it, unloaded with the object.
class StagedPlugin
{
public:
    explicit StagedPlugin(const std::wstring& stem, const std::wstring& directory = StagedPluginDirectory())
        : m_sName(Ulvo::Platform::EncodeUtf8(stem) + ".so"),
          m_hLibrary(Ulvo::Platform::LoadLibraryFile(directory + stem + L".so"))
    {
        if (!m_hLibrary)
            throw std::runtime_error(m_sName + ": " + Ulvo::Platform::GetLastLibraryError());
        m_GetDescription = reinterpret_cast<Ulvo::GetPluginDescriptionFunction>(
            Ulvo::Platform::GetLibrarySymbol(m_hLibrary, "GetPluginDescription"));
        if (!m_GetDescription)
        {
            Ulvo::Platform::FreeLibraryFile(m_hLibrary);
            throw std::runtime_error(m_sName + " has no GetPluginDescription");
        }
    }
    ~StagedPlugin() { Ulvo::Platform::FreeLibraryFile(m_hLibrary); }
    StagedPlugin(const StagedPlugin&) = delete;
    StagedPlugin& operator=(const StagedPlugin&) = delete;

    Ulvo::PluginDescription* Description() const { return m_GetDescription(); }
    Ulvo::Platform::LibraryHandle Handle() const { return m_hLibrary; }

private:
    std::string m_sName;
    Ulvo::Platform::LibraryHandle m_hLibrary;
    Ulvo::GetPluginDescriptionFunction m_GetDescription = nullptr;
};

// The functions and objects a 64-bit ELF shared object defines in its dynamic symbol table.
inline std::vector<std::string> ExportedSymbols(const std::wstring& path)
{
    std::ifstream file(Ulvo::Platform::PathFromWide(path), std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof(Elf64_Ehdr))
        throw std::runtime_error("not an ELF file");
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
    std::vector<std::string> names;
    for (int i = 0; i < header->e_shnum; ++i)
    {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        const char* strings = bytes.data() + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
        for (size_t s = 0; s < sections[i].sh_size / sizeof(Elf64_Sym); ++s)
        {
            const int type = ELF64_ST_TYPE(symbols[s].st_info);
            if (symbols[s].st_shndx != SHN_UNDEF && (type == STT_FUNC || type == STT_OBJECT))
                names.push_back(strings + symbols[s].st_name);
        }
    }
    return names;
}

// A mangled name with the address of an array as template argument in one form for every compiler.
// Clang writes &array (decayed to its first element) as a subobject, "Xadso<type>L_Z<name>E<offset>E",
// which the library's demangler does not read; the same argument as GCC writes it is
// "XadL_Z<name>EE". Nested names here are "N", then lengths with identifiers or "S<n>_", then "E".
inline std::string PortableMangledName(std::string name)
{
    for (size_t at = name.find("adso"); at != std::string::npos; at = name.find("adso", at + 2))
    {
        const size_t symbol = name.find("L_Z", at);
        if (symbol == std::string::npos)
            break;
        size_t end = symbol + 3;
        if (end < name.size() && name[end] == 'N')
        {
            ++end;
            while (end < name.size() && name[end] != 'E')
            {
                if (name[end] == 'S')
                    end = name.find('_', end) + 1;
                else
                {
                    size_t digits = end;
                    while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
                        ++digits;
                    if (digits == end)
                        return name;
                    end = digits + std::stoul(name.substr(end, digits - end));
                }
            }
            ++end; // the nested name's "E"
        }
        // The literal's "E", then the subobject's: the address keeps the first only.
        if (end + 1 >= name.size() || name[end] != 'E' || name[end + 1] != 'E')
            return name;
        name = name.substr(0, at + 2) + name.substr(symbol, end + 1 - symbol) + name.substr(end + 2);
    }
    return name;
}

// The demangled name of the object's dynamic class, as "Namespace::Class<Ulvo::VectorT<float, 2> >",
// the same with every compiler.
template <typename T>
std::string ClassOf(const T& object)
{
    const std::type_info& type = typeid(object);
    int status = 0;
    char* demangled = abi::__cxa_demangle(PortableMangledName(type.name()).c_str(), nullptr, nullptr, &status);
    const std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

inline std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// Hands on a pointer to its value with a chosen valid flag every run; a null m_pHandOn hands on
// no data (a producer that delivered nothing). Its value is not stored. A port class other than
// the simple port of T may carry it (a bare GL name's port, for instance).
template <typename T, typename PortClass = SimplePortT<T>>
class SourceFilterT : public Filter
{
public:
    SourceFilterT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override { AddPort(m_hOut, std::make_unique<PortClass>(PortSettings(Source, "Out"))); }
    void Serialize(Serialization::Serializer& serializer) override { serializer.Serialize("hOut", m_hOut); }
    void Execute(ScopeExecuter&) override { m_hOut->SetData(m_pHandOn, m_bValid); }

    T m_Value{};
    T* m_pHandOn = &m_Value;
    bool m_bValid = true;
    PortHandle<PortClass> m_hOut;
};

// Records, every run, what its input "In" carries; like the source, another port class may carry it.
template <typename T, typename PortClass = SimplePortT<T>>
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
        AddPort(m_hIn, std::make_unique<PortClass>(PortSettings(Receiving, "In")));
    }
    void Serialize(Serialization::Serializer& serializer) override { serializer.Serialize("hIn", m_hIn); }
    void Execute(ScopeExecuter&) override
    {
        const T* data = m_hIn->GetData();
        m_vSeen.push_back({data, m_hIn->IsValid(), data ? *data : T{}});
    }

    std::vector<Seen> m_vSeen;
    PortHandle<PortClass> m_hIn;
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

// The output (source true) or the input of that name: a filter may have one of each.
inline PortHandle<Port> FindPort(const Filter& filter, const std::string& name, bool source)
{
    for (const auto& handle : filter.GetPortHandles())
        if (handle->GetName() == name && handle->IsSourcePort() == source)
            return handle;
    throw std::logic_error("no " + std::string(source ? "output" : "input") + " \"" + name + "\" on " +
                           filter.GetTypeName());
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

// The staged plug-in (or the one of that stem in another directory) and two cores whose
// registries a test fills through its init callback.
class PluginRegistryTest : public ::testing::Test
{
protected:
    explicit PluginRegistryTest(const std::wstring& pluginStem,
                                const std::wstring& directory = StagedPluginDirectory())
        : m_Plugin(pluginStem, directory)
    {}

    // The registries go before the plug-in whose factories they hold.
    void TearDown() override
    {
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
        Ulvo::DependentSingletonBase::ReleaseInstances(m_OtherCore);
    }

    FilterRegistry& RegistryOf(Ulvo::Core& core) { return Ulvo::DependentSingleton<FilterRegistry>::GetInstance(core); }

    StagedPlugin m_Plugin;
    Ulvo::Core m_Core;
    Ulvo::Core m_OtherCore;
};

// A core with the built-in port types that has loaded the staged plug-in and called its init
// callback, and a blueprint to build graphs in. A fixture that needs more in the core (devices,
// contexts) adds it before calling SetUp, and registers its test filters after.
class PluginGraphTest : public ::testing::Test
{
protected:
    explicit PluginGraphTest(const std::wstring& pluginStem) : m_Plugin(pluginStem) {}

    void SetUp() override
    {
        RegisterDefaultPorts(m_Core);
        m_Plugin.Description()->m_InitCallback(m_Core);
        m_pBlueprint = NewBlueprint();
    }

    // The filters go before the registry, the registry (holding the plug-in's factories) before
    // the plug-in.
    void TearDown() override
    {
        m_pBlueprint.reset();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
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

    // From the output of that name to the input of that name.
    void Connect(const Filter& from, const std::string& output, const Filter& to, const std::string& input)
    {
        ASSERT_TRUE(m_pBlueprint->Connect(FindPort(from, output, true), FindPort(to, input, false)))
            << output << " -> " << input;
    }

    // A probe "Test.Probe.<kind>" on the filter's output port. A new edge makes its input read
    // as new in the first run; that is forgotten, so the probe sees only what the filter flags.
    template <typename P>
    std::shared_ptr<P> ProbeOn(const Filter& filter, const std::string& output, const std::string& kind)
    {
        std::shared_ptr<P> probe = Add<P>("Test.Probe." + kind);
        Connect(filter, output, *probe, "In");
        FindPort(*probe, "In")->SetValid(false);
        return probe;
    }

    // Validates and runs the blueprint once, as the editor does.
    void Run()
    {
        ASSERT_TRUE(m_pBlueprint->Validate(&m_Logger)) << (m_Logger.m_Errors.empty() ? "" : m_Logger.m_Errors.back());
        DefaultScopeExecuter executer;
        executer.ExecuteBlueprint(m_pBlueprint);
    }

    // Saves the blueprint into the document, then replaces it by a new blueprint loaded from it;
    // loading must report nothing. A test that edits the file in between passes the edit.
    void SaveAndLoad(TiXmlDocument& document, const std::function<void(TiXmlDocument&)>& editFile = {})
    {
        Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        if (editFile)
            editFile(document);
        m_pBlueprint.reset();
        Load(document);
        EXPECT_TRUE(m_Logger.m_Errors.empty()) << m_Logger.m_Errors.front();
    }

    // Replaces the blueprint by a new one loaded from the document; what loading reports goes to
    // m_Logger.
    void Load(TiXmlDocument& document)
    {
        m_pBlueprint.reset();
        m_pBlueprint = NewBlueprint();
        Serialization::SaveInfo loadInfo;
        m_pBlueprint->Load(loadInfo, &document);
    }

    // The blueprint's filters of the type.
    template <typename F = Filter>
    std::vector<std::shared_ptr<F>> FiltersOfType(const std::string& type) const
    {
        Blueprint::FilterMap filters;
        Blueprint::ControlFlowFilterMap controlFlowFilters;
        m_pBlueprint->GetFilterSets(filters, controlFlowFilters);
        std::vector<std::shared_ptr<F>> found;
        for (const auto& entry : filters)
            if (entry.first->GetTypeName() == type)
                found.push_back(std::dynamic_pointer_cast<F>(entry.first));
        return found;
    }

    // The blueprint's only filter of the type.
    template <typename F = Filter>
    std::shared_ptr<F> FilterOfType(const std::string& type) const
    {
        const std::vector<std::shared_ptr<F>> found = FiltersOfType<F>(type);
        if (found.size() != 1)
            throw std::logic_error(std::to_string(found.size()) + " filters of type " + type);
        return found.front();
    }

    // The filter at the other end of the first edge of the port (a loaded graph's sources and
    // probes are found this way); of its output (source true) or input of that name when the
    // filter has both.
    template <typename F = Filter>
    std::shared_ptr<F> Neighbour(const Filter& filter, const std::string& port) const
    {
        return NeighbourAt<F>(FindPort(filter, port), port);
    }
    template <typename F = Filter>
    std::shared_ptr<F> Neighbour(const Filter& filter, const std::string& port, bool source) const
    {
        return NeighbourAt<F>(FindPort(filter, port, source), port);
    }

    // The "UserData" element of the saved filter of the type.
    static const TiXmlElement& SavedUserData(const TiXmlDocument& document, const std::string& type)
    {
        const TiXmlElement* found = nullptr;
        FindFilterElement(document.RootElement(), type, found);
        if (!found)
            throw std::logic_error("no saved filter of type " + type);
        const TiXmlElement* userData = found->FirstChildElement("UserData");
        if (!userData)
            throw std::logic_error("the saved filter of type " + type + " has no UserData");
        return *userData;
    }
    // The same, to be changed (a test that spoils a saved file).
    static TiXmlElement& SavedUserData(TiXmlDocument& document, const std::string& type)
    {
        return const_cast<TiXmlElement&>(SavedUserData(static_cast<const TiXmlDocument&>(document), type));
    }

    // The element names under "UserData" of the saved filter of the type, in document order.
    static std::vector<std::string> SavedKeys(const TiXmlDocument& document, const std::string& type)
    {
        std::vector<std::string> keys;
        for (const TiXmlElement* key = SavedUserData(document, type).FirstChildElement(); key;
             key = key->NextSiblingElement())
            keys.push_back(key->Value());
        return keys;
    }

    Ulvo::Core m_Core;
    StagedPlugin m_Plugin;
    FlowGraphTest::RecordingLogger m_Logger;
    std::shared_ptr<Blueprint> m_pBlueprint;

private:
    template <typename F>
    std::shared_ptr<F> NeighbourAt(const PortHandle<Port>& handle, const std::string& port) const
    {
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

    // The "Filter" (or "ControlFlowFilter") element whose "Type" child or attribute names the type.
    static void FindFilterElement(const TiXmlElement* element, const std::string& type, const TiXmlElement*& found)
    {
        for (; element && !found; element = element->NextSiblingElement())
        {
            const std::string kind = element->Value();
            if ((kind == "Filter" || kind == "ControlFlowFilter") && NamesType(*element, type))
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
} // namespace UlvoTest
