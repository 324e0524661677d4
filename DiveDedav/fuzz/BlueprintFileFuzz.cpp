// Fuzz target of the blueprint file: any bytes, with the built-in port types and a few test
// filters registered, load into a blueprint item by item or stop the load with an exception
// derived from std::exception; what was loaded saves, and the saved text loads again.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/XMLDocumentFile.h"

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;
using Serialization::SaveInfo;
using Serialization::Serializer;

class QuietLogger : public Ulvo::LoggerInterface
{
public:
    void LogError(const std::string&) override {}
};

template <typename P>
std::unique_ptr<Port> MakePort(PortType type, const std::string& name, bool optional = false)
{
    return std::unique_ptr<Port>(new P(PortSettings(type, name, optional)));
}

// Settings of every kind, typed port members, and outputs that point to its own values.
class ValueFilter : public Filter
{
public:
    ValueFilter(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    void CreatePorts() override
    {
        AddPort(m_hIn, MakePort<Ulvo::FloatPort>(PortType::Receiving, "fIn", true));
        AddPort(m_hOut, MakePort<Ulvo::FloatPort>(PortType::Source, "fOut"));
        AddPort(m_hText, MakePort<Ulvo::StringPort>(PortType::Source, "sText"));
        AddPort(m_hNumbers, MakePort<Ulvo::VecOfFloatPort>(PortType::Source, "vNumbers"));
    }
    void Initialize() override
    {
        // Each typed member is used as its class: a port of another class behind one would hand
        // a value on as a type it is not, and reading it would read past the value (the values
        // live on the heap of their own, so that the sanitizer sees it).
        SetOutput(m_hText, m_pText.get());
        SetOutput(m_hNumbers, m_pNumbers.get());
        SetOutput(m_hOut, m_pValue.get());
        if (!m_hText.IsEmpty() && m_hText.operator->() && m_hText->GetData())
            m_uiLength = m_hText->GetData()->size();
        if (!m_hNumbers.IsEmpty() && m_hNumbers.operator->() && m_hNumbers->GetData())
            m_uiLength += m_hNumbers->GetData()->size();
    }
    void Serialize(Serializer& serializer) override
    {
        serializer.Serialize("fValue", *m_pValue);
        serializer.Serialize("iCount", m_iCount);
        serializer.Serialize("bEnabled", m_bEnabled);
        serializer.Serialize("sText", *m_pText);
        serializer.Serialize("wsFileName", m_sFileName);
        serializer.Serialize("vNumbers", *m_pNumbers, "fNumber");
        serializer.Serialize("hOut", m_hOut);
        serializer.Serialize("hText", m_hText);
        serializer.Serialize("hNumbers", m_hNumbers);
    }

private:
    template <typename P, typename V>
    static void SetOutput(const PortHandle<P>& handle, V* value)
    {
        if (!handle.IsEmpty() && handle.operator->())
            handle->SetData(value, true);
    }

    std::unique_ptr<float> m_pValue = std::make_unique<float>(1.0f);
    int m_iCount = 0;
    bool m_bEnabled = false;
    std::unique_ptr<std::string> m_pText = std::make_unique<std::string>();
    std::wstring m_sFileName;
    std::unique_ptr<std::vector<float>> m_pNumbers = std::make_unique<std::vector<float>>();
    size_t m_uiLength = 0;
    PortHandle<Ulvo::FloatPort> m_hIn;
    PortHandle<Ulvo::FloatPort> m_hOut;
    PortHandle<Ulvo::StringPort> m_hText;
    PortHandle<Ulvo::VecOfFloatPort> m_hNumbers;
};

// One scope; a scope port makes a chain of clones around the given port, as control-flow filters do.
class LoopFilter : public ControlFlowFilter
{
public:
    LoopFilter(Ulvo::Core& core, const std::string& name) : ControlFlowFilter(core, name, name) {}
    void CreatePorts() override { AddScope(std::make_unique<Scope>("Body")); }
    void AddScopePort(PortHandle<Port>& handle, std::unique_ptr<Port> port, int, ScopeHandle scope) override
    {
        if (!scope.IsEmpty() || !port || GetScopeHandles().empty())
            return;
        const std::unique_ptr<Port> model = port->Clone(PortType::Source);
        Chain chain;
        AddPort(chain.m_OuterReceiving, model->Clone(PortType::Receiving));
        AddPort(chain.m_OuterSource, model->Clone(PortType::Source));
        AddScopePortTo(GetScopeHandles().front(), chain.m_InnerSource, model->Clone(PortType::Source));
        AddScopePortTo(GetScopeHandles().front(), chain.m_InnerReceiving, model->Clone(PortType::Receiving));
        AddChain(GetScopeHandles().front(), chain);
        handle = port->IsSourcePort() ? chain.m_OuterSource : chain.m_OuterReceiving;
    }
    void Serialize(Serializer& serializer) override { serializer.Serialize("iIterations", m_iIterations); }

private:
    int m_iIterations = 1;
};

// A fresh core with its registry and a blueprint, released in order.
class Graph
{
public:
    Graph() : m_Registry(Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core))
    {
        RegisterDefaultPorts(m_Core);
        m_Registry.RegisterFilter("Fuzz.Value", [](Ulvo::Core& core, const std::string& name) -> Filter* {
            return new ValueFilter(core, name);
        });
        m_Registry.RegisterControlFlowFilter("Fuzz.Loop", [](Ulvo::Core& core, const std::string& name) -> ControlFlowFilter* { return new LoopFilter(core, name); });
        m_pBlueprint = std::make_shared<Blueprint>(&m_Registry, &m_Logger);
        m_pBlueprint->CreateGlobalScope();
    }
    ~Graph()
    {
        m_pBlueprint.reset();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    // Loads the document; an exception that stops the load leaves what was loaded so far.
    void Load(TiXmlDocument& document)
    {
        SaveInfo saveInfo;
        try
        {
            m_pBlueprint->Load(saveInfo, &document);
        }
        catch (const std::exception&)
        {
        }
    }
    std::string Save()
    {
        TiXmlDocument document;
        SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        TiXmlPrinter printer;
        document.Accept(&printer);
        return printer.Str();
    }

private:
    Ulvo::Core m_Core;
    FilterRegistry& m_Registry;
    QuietLogger m_Logger;
    std::shared_ptr<Blueprint> m_pBlueprint;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Larger inputs find nothing new and slow every run down.
    if (size > 64 * 1024)
        return 0;
    TiXmlDocument document;
    if (!Ulvo::Serialization::ParseXMLDocument(document, reinterpret_cast<const char*>(data), size))
        return 0;
    std::string saved;
    {
        Graph graph;
        graph.Load(document);
        saved = graph.Save();
    }
    // What was saved is a file the blueprint wrote: it loads again.
    TiXmlDocument again;
    if (!Ulvo::Serialization::ParseXMLDocument(again, saved.data(), saved.size()))
        std::abort();
    Graph graph;
    graph.Load(again);
    return 0;
}
