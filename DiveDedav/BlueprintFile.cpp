// The blueprint's XML file: save numbering, writing, and loading with recovery item by item and edge by edge.
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Edge.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistry.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/Port.h"
#include "DiveDedav/Scope.h"
#include "DiveDedav/Serializer.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
namespace
{
using Serialization::SaveInfo;
using Serialization::Serializer;
using Ulvo::Serialization::CurrentNodeGuard;
using Ulvo::Serialization::EnsureXMLDeclaration;
using Ulvo::Serialization::FindAttribute;
using Ulvo::Serialization::FindChildElement;
using Ulvo::Serialization::GetOrCreateChildElement;
using Ulvo::Serialization::NextSiblingElementNamed;
using PortPair = std::pair<PortHandle<Port>, PortHandle<Port>>;
// The chains as the file holds them: per scope, the outer pair (outer receiving, outer source)
// to the inner pair (inner source, inner receiving).
using FileChainMap = std::map<ScopeHandle, std::map<PortPair, PortPair>>;

// The names of the elements that every item, port and edge of the file has, made once rather
// than at every call: a load asks for each of them by name for every item.
struct ElementNames
{
    const std::string m_PortOwnerID{"PortOwnerID"};
    const std::string m_Type{"Type"};
    const std::string m_InScope{"InScope"};
    const std::string m_Ports{"Ports"};
    const std::string m_ID{"ID"};
    const std::string m_ClassName{"ClassName"};
    const std::string m_Name{"Name"};
    const std::string m_IsSourcePort{"IsSourcePort"};
    const std::string m_IsOptional{"IsOptional"};
    const std::string m_Source{"Source"};
    const std::string m_Destination{"Destination"};
};
const ElementNames sNames;

struct VersionBlock
{
    int m_iArchitecture = 32;
    int m_iVersionMajor = 0;
    int m_iVersionMinor = 4;
    int m_iVersionPatch = 3;
};

template <typename S>
void SerializeContent(S& serializer, VersionBlock& version)
{
    serializer.Serialize("Architecture", version.m_iArchitecture);
    serializer.Serialize("VersionMajor", version.m_iVersionMajor);
    serializer.Serialize("VersionMinor", version.m_iVersionMinor);
    serializer.Serialize("VersionPatch", version.m_iVersionPatch);
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Makes the child element current for the rest of the scope; reading without one throws
// std::invalid_argument "XML Element does not exist".
TiXmlNode* EnterChild(Serializer& serializer, const std::string& strName)
{
    TiXmlNode* pChild = serializer.IsWriter()
                            ? serializer.GetCurrentNode()->LinkEndChild(new TiXmlElement(strName.c_str()))
                            : GetOrCreateChildElement(serializer.GetCurrentNode(), strName, false);
    serializer.SetCurrentNode(pChild);
    return pChild;
}

// Every element of that name below the node, in document order.
template <typename F>
void ForEachChildElement(TiXmlNode* pNode, const char* pName, F&& action)
{
    const std::size_t uiLength = std::strlen(pName);
    for (TiXmlElement* pElement = FindChildElement(pNode, pName, uiLength); pElement;
         pElement = NextSiblingElementNamed(pElement, pName, uiLength))
        action(pElement);
}

void WritePorts(Serializer& serializer, const PortOwner& owner)
{
    CurrentNodeGuard<Serializer> guard(serializer);
    TiXmlNode* pPorts = EnterChild(serializer, sNames.m_Ports);
    for (unsigned int uiIndex = 0, uiEnd = owner.GetNextPortID(); uiIndex < uiEnd; ++uiIndex)
    {
        const Port* pPort = owner.GetPort(uiIndex);
        if (!pPort)
            continue;
        const PortHandle<Port> hPort(const_cast<PortOwner*>(&owner), uiIndex);
        unsigned int uiID = serializer.GetSaveInfo()->GetPortID(hPort);
        std::string sClassName = pPort->GetNameOfClass();
        std::string sName = pPort->GetName();
        bool bIsSourcePort = pPort->IsSourcePort();
        bool bIsOptional = pPort->IsOptional();
        serializer.SetCurrentNode(pPorts->LinkEndChild(new TiXmlElement("Port")));
        serializer.Serialize(sNames.m_ID, uiID);
        serializer.Serialize(sNames.m_ClassName, sClassName);
        serializer.Serialize(sNames.m_Name, sName);
        serializer.Serialize(sNames.m_IsSourcePort, bIsSourcePort);
        serializer.Serialize(sNames.m_IsOptional, bIsOptional);
    }
}

// A "Port" element of a port list: the file's number of the port, its class and its settings.
struct StoredPort
{
    unsigned int m_uiID;
    std::string m_sClassName;
    PortSettings m_Settings;
};

// The "Port" element that is current.
StoredPort ReadStoredPort(Serializer& serializer)
{
    unsigned int uiID = 0;
    std::string sClassName;
    std::string sName;
    bool bIsSourcePort = false;
    bool bIsOptional = false;
    serializer.Serialize(sNames.m_ID, uiID);
    serializer.Serialize(sNames.m_ClassName, sClassName);
    serializer.Serialize(sNames.m_Name, sName);
    serializer.Serialize(sNames.m_IsSourcePort, bIsSourcePort);
    if (serializer.HasNodeElement(sNames.m_IsOptional))
        serializer.Serialize(sNames.m_IsOptional, bIsOptional);
    return StoredPort{uiID, std::move(sClassName),
                      PortSettings(bIsSourcePort ? PortType::Source : PortType::Receiving, sName, bIsOptional)};
}

// Creates each port of the list through the registry, adds it with the owner's own AddPort
// and maps the file's number to the new handle.
template <typename Owner>
void ReadPorts(Serializer& serializer, FilterRegistry& registry, Owner& owner)
{
    CurrentNodeGuard<Serializer> guard(serializer);
    TiXmlNode* pPorts = EnterChild(serializer, sNames.m_Ports);
    std::size_t uiPorts = 0;
    ForEachChildElement(pPorts, "Port", [&](TiXmlElement*) { ++uiPorts; });
    owner.ReservePorts(uiPorts);
    ForEachChildElement(pPorts, "Port", [&](TiXmlElement* pPortElement) {
        serializer.SetCurrentNode(pPortElement);
        const StoredPort stored = ReadStoredPort(serializer);
        PortHandle<Port> hPort;
        owner.AddPort(hPort, registry.CreatePort(stored.m_sClassName, stored.m_Settings));
        if (!hPort.IsEmpty())
            serializer.GetSaveInfo()->MapPort(stored.m_uiID, hPort);
    });
}

// The item's own members inside "UserData". A file without the element reads from an empty
// one, so an item without members still loads and one with members fails its first read.
// Reading with a check, each member port must fit it (see Serializer::MemberPortCheck).
void SerializeUserData(Serializer& serializer, ScopeItem& item, Serializer::MemberPortCheck* pCheck = nullptr)
{
    CurrentNodeGuard<Serializer> guard(serializer);
    struct MemberPortCheckGuard
    {
        Serializer& m_Serializer;
        ~MemberPortCheckGuard() { m_Serializer.SetMemberPortCheck(nullptr); }
    } checkGuard{serializer};
    std::optional<TiXmlElement> emptyUserData;
    TiXmlElement* pUserData =
        serializer.IsReader() ? FindChildElement(serializer.GetCurrentNode(), "UserData") : nullptr;
    if (serializer.IsReader() && !pUserData)
        serializer.SetCurrentNode(&emptyUserData.emplace("UserData"));
    else if (pUserData)
        serializer.SetCurrentNode(pUserData);
    else
        EnterChild(serializer, "UserData");
    if (pCheck)
    {
        pCheck->m_pUserData = serializer.GetCurrentNode();
        serializer.SetMemberPortCheck(pCheck);
    }
    item.Serialize(serializer);
}

FileChainMap ChainsToFile(const ControlFlowFilter::ChainMap& chains)
{
    FileChainMap fileChains;
    for (const auto& scopeChains : chains)
    {
        auto& pairs = fileChains[scopeChains.first];
        for (const ControlFlowFilter::Chain& chain : scopeChains.second)
            pairs[PortPair(chain.m_OuterReceiving, chain.m_OuterSource)] =
                PortPair(chain.m_InnerSource, chain.m_InnerReceiving);
    }
    return fileChains;
}

// The scopes of a control-flow filter as the file numbered them.
struct ScopeRecord
{
    unsigned int m_uiScopeID;
    unsigned int m_uiPortOwnerID;
    ScopeHandle m_hScope;
};

// Whether a failed "InScope" read failed on its number alone: the element and its "ScopeID" are
// there, but no control-flow filter read so far created that scope (its filter was skipped).
bool IsUnknownScope(const Serializer& reader)
{
    const TiXmlElement* pInScope = FindChildElement(reader.GetCurrentNode(), "InScope");
    return pInScope && FindAttribute(pInScope, "ScopeID");
}

void LogLoadError(LoggerInterface* pLogger, const std::string& message)
{
    if (pLogger)
        pLogger->LogError(message);
}

// One row for the members of an item that a fresh instance could not confirm (see
// Serializer::MemberPortCheck::m_Unconfirmed); they are loaded as stored.
void ReportUnconfirmedMembers(LoggerInterface* pLogger, const std::string& sKind, const std::string& sType,
                              const Serializer::MemberPortCheck& check)
{
    if (check.m_Unconfirmed.empty())
        return;
    std::string sMembers;
    for (const std::string& member : check.m_Unconfirmed)
        sMembers += (sMembers.empty() ? "" : "; ") + member;
    if (pLogger)
        pLogger->LogWarning("The " + sKind + Quoted(sType) + " was loaded with members that could not be checked: " +
                            sMembers + ". A fresh " + Quoted(sType) + " to compare them with could not be written: " +
                            check.m_sFreshFailure + "\n");
}

// "PortOwnerID", "Type" and "InScope" of an item.
void WriteItemHead(Serializer& writer, PortOwner& item, const std::string& sTypeName, ScopeHandle hScope)
{
    unsigned int uiOwnerID = writer.GetSaveInfo()->GetPortOwnerID(&item);
    std::string sType = sTypeName;
    writer.Serialize(sNames.m_PortOwnerID, uiOwnerID);
    writer.Serialize(sNames.m_Type, sType);
    writer.Serialize(sNames.m_InScope, hScope);
}

// The item's own members. An item that cannot write them (the filter of a window that never
// existed) is saved with an empty "UserData", so that the rest of the graph is saved; the logger
// names it, and it loads with its default settings.
void WriteUserData(Serializer& writer, ScopeItem& item, const char* sKind, LoggerInterface* pLogger)
{
    try
    {
        SerializeUserData(writer, item);
    }
    catch (const std::exception& e)
    {
        if (TiXmlElement* pUserData = writer.GetCurrentNode()->FirstChildElement("UserData"))
            pUserData->Clear();
        if (pLogger)
            pLogger->LogError(std::string("Exception during serialization (save) of ") + sKind +
                              Quoted(item.GetName()) + ":\n" + UserText(e) +
                              "\nIts settings are not saved: it loads with off-the-shelf settings.\n");
    }
}

void WriteControlFlowFilter(Serializer& writer, ControlFlowFilter& filter, ScopeHandle hScope,
                            LoggerInterface* pLogger)
{
    CurrentNodeGuard<Serializer> guard(writer);
    EnterChild(writer, "ControlFlowFilter");
    WriteItemHead(writer, filter, filter.GetTypeName(), hScope);
    WritePorts(writer, filter);
    {
        CurrentNodeGuard<Serializer> scopesGuard(writer);
        TiXmlNode* pScopes = EnterChild(writer, "Scopes");
        for (const ScopeHandle& hInner : filter.GetScopeHandles())
        {
            Scope* pScope = filter.GetScope(hInner.GetIndex());
            unsigned int uiOwnerID = writer.GetSaveInfo()->GetPortOwnerID(pScope);
            unsigned int uiScopeID = writer.GetSaveInfo()->GetScopeID(hInner);
            std::string sName = pScope->GetName();
            writer.SetCurrentNode(pScopes->LinkEndChild(new TiXmlElement("Scope")));
            writer.Serialize(sNames.m_PortOwnerID, uiOwnerID);
            writer.Serialize("ScopeID", uiScopeID);
            writer.Serialize(sNames.m_Name, sName);
            WritePorts(writer, *pScope);
        }
    }
    FileChainMap chains = ChainsToFile(filter.GetChains());
    writer.Serialize("Chains", chains, "ScopeHandle", "ScopeMap");
    WriteUserData(writer, filter, "controlflow filter ", pLogger);
}

DescribedException<std::runtime_error> EmptyTypeError(const Serializer& reader)
{
    return DescribedException<std::runtime_error>(
        "Empty filter name!",
        ElementText(reader.GetCurrentNode()->FirstChildElement("Type"), "the filter's type name is empty."));
}

// Checks what every item's head must hold for the load to go on ("PortOwnerID", "Type" and
// "InScope" with its "ScopeID"), throwing what reading it would throw; run before the blueprint is
// cleared, so that a file the load would stop at leaves the graph as it was.
void CheckItemHead(Serializer& reader, bool bEmptyTypeFails)
{
    unsigned int uiOwnerID = 0;
    std::string sType;
    reader.Serialize(sNames.m_PortOwnerID, uiOwnerID);
    reader.Serialize(sNames.m_Type, sType);
    if (sType.empty() && bEmptyTypeFails)
        throw EmptyTypeError(reader);
    if (sType.empty())
        return;
    const TiXmlElement* pInScope = FindChildElement(reader.GetCurrentNode(), "InScope");
    if (!pInScope)
        throw DescribedException<std::runtime_error>("HasNodeElement( strName ) == IsReader()",
                                                     MissingElementText(reader.GetCurrentNode(), "InScope"));
    if (!FindAttribute(pInScope, "ScopeID"))
        throw DescribedException<ExceptionParsing>("Could not find matching value xml node.",
                                                   MissingAttributeText(pInScope, "ScopeID"));
}

// Reads the head of an item: "PortOwnerID", "Type" and "InScope". False when the item is to be
// skipped because its scope was not created (logged with the skip text).
bool ReadItemHead(Serializer& reader, LoggerInterface* pLogger, const char* sKind, const char* sSkipText,
                  unsigned int& uiOwnerID, std::string& sType, ScopeHandle& hScope, bool bEmptyTypeFails)
{
    reader.Serialize(sNames.m_PortOwnerID, uiOwnerID);
    reader.Serialize(sNames.m_Type, sType);
    if (sType.empty())
    {
        if (bEmptyTypeFails)
            throw EmptyTypeError(reader);
        return false;
    }
    try
    {
        reader.Serialize(sNames.m_InScope, hScope);
    }
    catch (const std::runtime_error& e)
    {
        if (!IsUnknownScope(reader))
            throw;
        LogLoadError(pLogger, std::string("Exception during loading of ") + sKind + Quoted(sType) + ":\n" + UserText(e) +
                                  "\n" + sSkipText);
        return false;
    }
    return true;
}

// What the members of a fresh instance of an item type name, and what writing it threw (empty when
// it wrote whole).
struct FreshMemberPortsOfType
{
    Serializer::MemberPortPlaces m_Places;
    std::string m_sFailure;
};

// What the members of a fresh instance of the item name: its user data written with the ports
// of its owners (the item, then its scopes) numbered. What it writes before a failure (a window
// filter without its window) still counts; the failure is kept, so that a member it would write
// after one is reported when the check cannot tell which port it should name.
FreshMemberPortsOfType FreshMemberPorts(ScopeItem& fresh, const std::vector<Serializer::MemberPortOwner>& owners)
{
    SaveInfo numbers;
    unsigned int uiNumber = 0;
    for (const Serializer::MemberPortOwner& owner : owners)
        for (const PortHandle<Port>& hPort : owner.m_pOwner->GetPortHandles())
            numbers.MapPort(uiNumber++, hPort);
    if (const auto* pScopeOwner = dynamic_cast<const ScopeOwner*>(&fresh))
    {
        unsigned int uiScope = 0;
        for (const ScopeHandle& hScope : pScopeOwner->GetScopeHandles())
            numbers.MapScope(uiScope++, hScope);
    }
    TiXmlDocument document;
    TiXmlElement* pUserData = static_cast<TiXmlElement*>(document.LinkEndChild(new TiXmlElement("UserData")));
    Serializer writer(true, &document, pUserData, &numbers);
    std::string sFailure;
    try
    {
        fresh.Serialize(writer);
    }
    catch (const std::exception& e)
    {
        sFailure = UserText(e);
    }
    return {Serializer::FindMemberPorts(*pUserData, numbers, owners), sFailure};
}

// The owners whose ports the item's members may name: the item, then its scopes.
void FindMemberPortOwners(const Filter& filter, std::vector<Serializer::MemberPortOwner>& owners)
{
    owners.assign(1, {&filter, Serializer::MemberPortOwner::ms_uiItemItself});
}

void FindMemberPortOwners(const ControlFlowFilter& filter, std::vector<Serializer::MemberPortOwner>& owners)
{
    owners.assign(1, {&filter, Serializer::MemberPortOwner::ms_uiItemItself});
    for (const ScopeHandle& hScope : filter.GetScopeHandles())
        owners.push_back({hScope.GetScope(), hScope.GetIndex()});
}

// What the members of each item type name in a fresh instance with the ports its type declares,
// against which the members of the file's items are checked. A type declares the same ports for
// every item of it, so one instance per type serves the whole load.
template <typename Item>
class FreshMembers
{
public:
    // Starts the check with the places of the type, found with an instance that create() makes at
    // its first item (none when it cannot be made), and what writing that instance threw.
    template <typename Create>
    void Start(Serializer::MemberPortCheck& check, const std::string& sType, Create&& create)
    {
        auto found = m_Places.find(sType);
        if (found == m_Places.end())
            found = m_Places.emplace(sType, Find(create)).first;
        if (found->second)
            check.Start(&found->second->m_Places, found->second->m_sFailure);
        else
            check.Start(nullptr);
    }

private:
    template <typename Create>
    static std::optional<FreshMemberPortsOfType> Find(Create& create)
    {
        std::shared_ptr<Item> fresh;
        try
        {
            fresh = create();
        }
        catch (const std::exception&)
        {
            // The item itself was made: only the check against its type is lost, and a failing
            // CreatePorts fails the item's own fallback to default settings, which reports it.
        }
        if (!fresh)
            return std::nullopt;
        std::vector<Serializer::MemberPortOwner> owners;
        FindMemberPortOwners(*fresh, owners);
        return FreshMemberPorts(*fresh, owners);
    }

    std::unordered_map<std::string, std::optional<FreshMemberPortsOfType>> m_Places;
};

// A port as the file lists it: its name and what holds it, written as the head of a row
// ("Test.Loop, scope Body") and as the other end of an edge ("scope "Body" of "Test.Loop"").
struct FilePort
{
    std::string m_sName;
    std::string m_sOwnerHead;
    std::string m_sOwner;
};

// The "value" of the element's child of that name; "" without one.
std::string ChildValue(const TiXmlElement& element, const char* pName)
{
    const TiXmlElement* pChild = element.FirstChildElement(pName);
    const char* pValue = pChild ? pChild->Attribute("value") : nullptr;
    return pValue ? pValue : "";
}

// The ports every item of the file lists, by their numbers as written: what the row of an edge
// left out names. Read at the first such edge, once a load.
class FilePorts
{
public:
    const FilePort* Find(const TiXmlNode& diveDedav, const std::string& sNumber)
    {
        if (!m_bRead)
            Read(diveDedav);
        const auto found = m_Ports.find(sNumber);
        return found == m_Ports.end() ? nullptr : &found->second;
    }

private:
    void Read(const TiXmlNode& diveDedav)
    {
        m_bRead = true;
        for (const TiXmlElement* pItem = diveDedav.FirstChildElement(); pItem; pItem = pItem->NextSiblingElement())
        {
            const std::string sElement = pItem->ValueStr();
            if (sElement != "Filter" && sElement != "ControlFlowFilter")
                continue;
            const std::string sType = ChildValue(*pItem, "Type");
            const std::string sItem = !sType.empty()         ? Quoted(sType)
                                      : sElement == "Filter" ? "a filter without a type"
                                                             : "a control-flow filter without a type";
            AddPorts(*pItem, sType, sItem);
            const TiXmlElement* pScopes = pItem->FirstChildElement("Scopes");
            for (const TiXmlElement* pScope = pScopes ? pScopes->FirstChildElement("Scope") : nullptr; pScope;
                 pScope = pScope->NextSiblingElement("Scope"))
            {
                const std::string sScope = ChildValue(*pScope, "Name");
                AddPorts(*pScope, sType + ", scope " + sScope, "scope " + Quoted(sScope) + " of " + sItem);
            }
        }
    }

    void AddPorts(const TiXmlElement& owner, const std::string& sOwnerHead, const std::string& sOwner)
    {
        const TiXmlElement* pPorts = owner.FirstChildElement("Ports");
        for (const TiXmlElement* pPort = pPorts ? pPorts->FirstChildElement("Port") : nullptr; pPort;
             pPort = pPort->NextSiblingElement("Port"))
            m_Ports.emplace(ChildValue(*pPort, "ID"), FilePort{ChildValue(*pPort, "Name"), sOwnerHead, sOwner});
    }

    std::unordered_map<std::string, FilePort> m_Ports;
    bool m_bRead = false;
};

// What one load keeps from item to item.
struct LoadContext
{
    FreshMembers<Filter> m_FreshFilters;
    FreshMembers<ControlFlowFilter> m_FreshControlFlowFilters;
    FilePorts m_FilePorts;
    // The check of the item being read, one item after the other.
    Serializer::MemberPortCheck m_MemberPortCheck;
};

const char* const sSkipFilter = "I will try to skip this filter.\n";
const char* const sSkipControlFlowFilter = "I will try to skip this controlflow filter.\n";

void LoadFilter(Blueprint& blueprint, Serializer& reader, LoadContext& context)
{
    LoggerInterface* pLogger = blueprint.GetLogger();
    SaveInfo& saveInfo = *reader.GetSaveInfo();
    unsigned int uiOwnerID = 0;
    std::string sType;
    ScopeHandle hScope;
    if (!ReadItemHead(reader, pLogger, "filter ", sSkipFilter, uiOwnerID, sType, hScope, true))
        return;

    std::shared_ptr<Filter> pFilter;
    try
    {
        pFilter = blueprint.CreateFilter(sType, FilterRegistry::CreateFlagSkipPorts |
                                                    FilterRegistry::CreateFlagSkipInitialize);
    }
    catch (const std::exception& e)
    {
        LogLoadError(pLogger, "Exception during creation of filter " + Quoted(sType) + ":\n" + UserText(e) + "\n" +
                                  sSkipFilter);
        return;
    }
    catch (...)
    {
        LogLoadError(pLogger, "Exception during loading of filter " + Quoted(sType) + ":\n" + sSkipFilter);
        return;
    }
    if (!pFilter)
        return;

    bool bInitializing = false;
    try
    {
        ReadPorts(reader, *blueprint.GetFilterRegistry(), *pFilter);
        Serializer::MemberPortCheck& check = context.m_MemberPortCheck;
        FindMemberPortOwners(*pFilter, check.m_Owners);
        context.m_FreshFilters.Start(check, sType, [&] {
            return blueprint.GetFilterRegistry()->CreateFilter(sType, FilterRegistry::CreateFlagSkipInitialize);
        });
        SerializeUserData(reader, *pFilter, &check);
        ReportUnconfirmedMembers(pLogger, "filter ", sType, check);
        bInitializing = true;
        pFilter->Initialize();
        blueprint.AddFilter(hScope, pFilter);
        saveInfo.MapPortOwner(uiOwnerID, pFilter.get());
        return;
    }
    catch (const std::exception& e)
    {
        LogLoadError(pLogger, std::string("Exception during ") +
                                  (bInitializing ? "initialization " : "serialization (load) ") + "of filter " +
                                  Quoted(sType) + ":\n" + UserText(e) + "\n" +
                                  "I will try to create the filter with off-the-shelf settings.\n");
    }
    catch (...)
    {
        LogLoadError(pLogger, "Unhandled exception: Failed to load filter " + sType + "\n");
        blueprint.RemoveFilter(pFilter);
        saveInfo.ForgetPortOwner(pFilter.get());
        return;
    }

    // A fresh filter with its own ports and default settings; the file's ports are gone with the
    // failed one, so its edges fail the connection check.
    blueprint.RemoveFilter(pFilter);
    saveInfo.ForgetPortOwner(pFilter.get());
    try
    {
        std::shared_ptr<Filter> pFresh = blueprint.CreateFilter(sType, 0);
        blueprint.AddFilter(hScope, pFresh);
        if (pFresh)
            saveInfo.MapPortOwner(uiOwnerID, pFresh.get());
    }
    catch (const std::exception& e)
    {
        LogLoadError(pLogger, std::string("Additional CreateFilter failed, too: \n") + UserText(e) + "\n");
    }
    catch (...)
    {
        LogLoadError(pLogger, "Additional CreateFilter failed, too: Unhandled exception\n");
    }
}

// Removes the numbers of a control-flow filter: its own ports and port-owner number, and the
// scopes read for it with their inner ports.
void ForgetControlFlowFilter(SaveInfo& saveInfo, ControlFlowFilter& filter, const std::vector<ScopeRecord>& scopes)
{
    saveInfo.ForgetPortOwner(&filter);
    for (const ScopeRecord& record : scopes)
    {
        saveInfo.ForgetPortOwner(record.m_hScope.GetScope());
        saveInfo.m_ScopeToID.erase(record.m_hScope);
        saveInfo.m_IDToScope.erase(record.m_uiScopeID);
    }
}

void LoadControlFlowFilter(Blueprint& blueprint, Serializer& reader, LoadContext& context)
{
    LoggerInterface* pLogger = blueprint.GetLogger();
    SaveInfo& saveInfo = *reader.GetSaveInfo();
    unsigned int uiOwnerID = 0;
    std::string sType;
    ScopeHandle hScope;
    if (!ReadItemHead(reader, pLogger, "controlflow filter ", sSkipControlFlowFilter, uiOwnerID, sType, hScope,
                      false))
        return;

    // Made only when needed: most filters load without it.
    const auto creationFailed = [&sType] {
        return "Exception during loading of controlflow filter " + Quoted(sType) + ":\n";
    };
    std::shared_ptr<ControlFlowFilter> pFilter;
    try
    {
        pFilter = blueprint.CreateControlFlowFilter(sType, FilterRegistry::CreateFlagSkipPorts);
    }
    catch (const std::exception& e)
    {
        LogLoadError(pLogger, creationFailed() + UserText(e) + "\n" + sSkipControlFlowFilter);
        return;
    }
    catch (...)
    {
        LogLoadError(pLogger, creationFailed() + sSkipControlFlowFilter);
        return;
    }
    // A factory that yields nothing leaves nothing to read the ports and scopes into.
    if (!pFilter)
    {
        LogLoadError(pLogger, creationFailed() + sSkipControlFlowFilter);
        return;
    }

    std::vector<ScopeRecord> scopes;
    try
    {
        ReadPorts(reader, *blueprint.GetFilterRegistry(), *pFilter);
        {
            CurrentNodeGuard<Serializer> guard(reader);
            TiXmlNode* pScopes = EnterChild(reader, "Scopes");
            ForEachChildElement(pScopes, "Scope", [&](TiXmlElement* pScopeElement) {
                reader.SetCurrentNode(pScopeElement);
                ScopeRecord record{0, 0, ScopeHandle()};
                std::string sName;
                reader.Serialize(sNames.m_PortOwnerID, record.m_uiPortOwnerID);
                reader.Serialize("ScopeID", record.m_uiScopeID);
                reader.Serialize(sNames.m_Name, sName);
                record.m_hScope = pFilter->AddScope(std::make_unique<Scope>(sName));
                Scope* pScope = record.m_hScope.GetScope();
                scopes.push_back(record);
                ReadPorts(reader, *blueprint.GetFilterRegistry(), *pScope);
                saveInfo.MapScope(record.m_uiScopeID, record.m_hScope);
                saveInfo.MapPortOwner(record.m_uiPortOwnerID, pScope);
            });
        }
        FileChainMap chains;
        reader.Serialize("Chains", chains, "ScopeHandle", "ScopeMap");
        for (const auto& scopeChains : chains)
            for (const auto& pairs : scopeChains.second)
                pFilter->AddChain(scopeChains.first, ControlFlowFilter::Chain{pairs.first.first, pairs.first.second,
                                                                              pairs.second.first, pairs.second.second});
        Serializer::MemberPortCheck& check = context.m_MemberPortCheck;
        FindMemberPortOwners(*pFilter, check.m_Owners);
        context.m_FreshControlFlowFilters.Start(check, sType, [&] {
            return blueprint.GetFilterRegistry()->CreateControlFlowFilter(sType, nullptr, 0);
        });
        SerializeUserData(reader, *pFilter, &check);
        ReportUnconfirmedMembers(pLogger, "control-flow filter ", sType, check);
        blueprint.AddControlFlowFilter(hScope, pFilter);
        saveInfo.MapPortOwner(uiOwnerID, pFilter.get());
        return;
    }
    catch (const std::exception& e)
    {
        LogLoadError(pLogger, "ExceptionParsing during serialization (load) of filter " + Quoted(sType) + ":\n" +
                                  UserText(e) + "\n" + "Trying to initialize without serialization.\n");
    }
    catch (...)
    {
        LogLoadError(pLogger, "Unhandled exception: Failed to load controlflow filter " + sType + "\n");
        blueprint.RemoveControlFlowFilter(pFilter);
        ForgetControlFlowFilter(saveInfo, *pFilter, scopes);
        return;
    }

    blueprint.RemoveControlFlowFilter(pFilter);
    ForgetControlFlowFilter(saveInfo, *pFilter, scopes);
    try
    {
        std::shared_ptr<ControlFlowFilter> pFresh = blueprint.CreateControlFlowFilter(sType, 0);
        if (!pFresh)
            return;
        blueprint.AddControlFlowFilter(hScope, pFresh);
        saveInfo.MapPortOwner(uiOwnerID, pFresh.get());
        // The file's scopes become the fresh filter's scopes of the same index, so the items
        // inside them run; their inner ports are new, so the edges to them are dropped.
        for (const ScopeRecord& record : scopes)
        {
            if (Scope* pFreshScope = pFresh->GetScope(record.m_hScope.GetIndex()))
            {
                const ScopeHandle hFresh(pFresh.get(), record.m_hScope.GetIndex());
                saveInfo.MapScope(record.m_uiScopeID, hFresh);
                saveInfo.MapPortOwner(record.m_uiPortOwnerID, pFreshScope);
            }
        }
    }
    catch (const std::exception& e)
    {
        LogLoadError(pLogger, std::string("Additional CreateControlFlowFilter failed, too: \n") + UserText(e) + "\n");
    }
    catch (...)
    {
        LogLoadError(pLogger, "Additional CreateControlFlowFilter failed, too: Unhandled exception\n");
    }
}

// The row of an edge the load leaves out because an end of it was not made (its item was skipped,
// or made afresh without the file's ports): the end that was made, and what the other pointed at.
std::string EdgeLeftOutText(const TiXmlElement& edge, FilePorts& ports, bool bSourceMade, bool bDestinationMade)
{
    // An end as the file names it: "port "fIn" of "Test.Value"", or its number where no item lists it.
    const auto end = [&](const char* pEnd, const FilePort*& pPort) {
        const TiXmlElement* pElement = edge.FirstChildElement(pEnd);
        const char* pNumber = pElement ? pElement->Attribute("PortID") : nullptr;
        const std::string sNumber = pNumber ? pNumber : "";
        pPort = ports.Find(*edge.Parent(), sNumber);
        return pPort ? "port " + Quoted(pPort->m_sName) + " of " + pPort->m_sOwner
                     : "port number " + sNumber + " (no item of the file lists it)";
    };
    const FilePort* pSource = nullptr;
    const FilePort* pDestination = nullptr;
    const std::string sSource = end("Source", pSource);
    const std::string sDestination = end("Destination", pDestination);
    if (!bSourceMade && !bDestinationMade)
        return "The edge from " + sSource + " to " + sDestination + " is left out: neither end was loaded.\n";
    const FilePort* pMade = bSourceMade ? pSource : pDestination;
    const FilePort* pLost = bSourceMade ? pDestination : pSource;
    const std::string sMade = pMade ? pMade->m_sOwnerHead + ": Port " + Quoted(pMade->m_sName)
                                    : (bSourceMade ? sSource : sDestination);
    return sMade + " lost its edge " + (bSourceMade ? "to " + sDestination : "from " + sSource) +
           (pLost ? ", which was not loaded.\n" : ".\n");
}

void LoadEdge(Blueprint& blueprint, Serializer& reader, LoadContext& context)
{
    try
    {
        PortHandle<Port> hSource;
        PortHandle<Port> hDestination;
        reader.Serialize(sNames.m_Source, hSource);
        reader.Serialize(sNames.m_Destination, hDestination);
        if (hSource.IsEmpty() || hDestination.IsEmpty())
        {
            LogLoadError(blueprint.GetLogger(),
                         EdgeLeftOutText(*reader.GetCurrentNode()->ToElement(), context.m_FilePorts,
                                         !hSource.IsEmpty(), !hDestination.IsEmpty()));
            return;
        }
        blueprint.Connect(hSource, hDestination, blueprint.GetLogger());
    }
    catch (const std::exception& e)
    {
        LogLoadError(blueprint.GetLogger(), std::string("Failed to load edge. Disconnection. Reason: ") + UserText(e) +
                                                "\n");
    }
}
} // namespace

namespace
{
// The numbers a filter's stored form refers to: the graph's scopes and owners as a save numbers
// them, and the filter's ports by their index in it, which stays while other ports of it come
// and go.
void NumberItem(const Blueprint& blueprint, Filter& filter, SaveInfo& saveInfo)
{
    blueprint.CreateSaveInfo(saveInfo);
    saveInfo.m_PortToID.clear();
    saveInfo.m_IDToPort.clear();
    for (unsigned int uiIndex = 0, uiEnd = filter.GetNextPortID(); uiIndex < uiEnd; ++uiIndex)
        if (filter.GetPort(uiIndex))
            saveInfo.MapPort(uiIndex, PortHandle<Port>(&filter, uiIndex));
}

// The port is the one the stored entry describes: its class, name and direction.
bool IsStoredPort(const Port& port, const StoredPort& stored)
{
    return port.GetNameOfClass() == stored.m_sClassName && port.GetName() == stored.m_Settings.m_sName &&
           port.IsSourcePort() == (stored.m_Settings.m_Type == PortType::Source);
}
} // namespace

std::string Blueprint::SaveItemSettings(Filter& filter) const
{
    SaveInfo saveInfo;
    NumberItem(*this, filter, saveInfo);
    TiXmlDocument document;
    TiXmlElement* holder = document.LinkEndChild(new TiXmlElement("Item"))->ToElement();
    Serializer writer(true, &document, holder, &saveInfo);
    WritePorts(writer, filter);
    SerializeUserData(writer, filter);
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.CStr();
}

void Blueprint::LoadItemSettings(Filter& filter, const std::string& settings) const
{
    TiXmlDocument document;
    document.Parse(settings.c_str());
    TiXmlElement* holder = document.RootElement();
    if (document.Error() || !holder)
        throw ExceptionParsing("An item's settings could not be read back: " + settings);
    SaveInfo saveInfo;
    Serializer reader(false, &document, holder, &saveInfo);

    // The ports as stored, by index. Those missing are made before any port changes, so that a
    // port that cannot be made leaves the filter as it was.
    std::map<unsigned int, StoredPort> stored;
    {
        CurrentNodeGuard<Serializer> guard(reader);
        ForEachChildElement(EnterChild(reader, sNames.m_Ports), "Port", [&](TiXmlElement* pPortElement) {
            reader.SetCurrentNode(pPortElement);
            StoredPort port = ReadStoredPort(reader);
            const unsigned int uiIndex = port.m_uiID;
            stored.emplace(uiIndex, std::move(port));
        });
    }
    std::vector<std::pair<unsigned int, std::unique_ptr<Port>>> missing;
    for (const auto& [uiIndex, port] : stored)
        if (const Port* pHere = filter.GetPort(uiIndex); !pHere || !IsStoredPort(*pHere, port))
            missing.emplace_back(uiIndex, GetFilterRegistry()->CreatePort(port.m_sClassName, port.m_Settings));

    // The ports that the stored form does not hold go with their edges, then the missing ones
    // come back under their indices, so that the members' references and the edges that met
    // them find them there.
    for (const PortHandle<Port>& hPort : filter.GetPortHandles())
    {
        const auto found = stored.find(hPort.GetIndex());
        if (found == stored.end() || !IsStoredPort(*hPort, found->second))
            filter.RemovePort(hPort);
    }
    for (auto& [uiIndex, pPort] : missing)
        filter.AddPortAt(uiIndex, std::move(pPort));
    NumberItem(*this, filter, saveInfo);
    SerializeUserData(reader, filter);
    // Last, since reading the members may change them (a port waiting for its variable is optional).
    for (const auto& [uiIndex, port] : stored)
        if (Port* pPort = filter.GetPort(uiIndex))
            pPort->SetOptional(port.m_Settings.m_bOptional);
}

void Blueprint::CreateSaveInfo(Serialization::SaveInfo& saveInfo) const
{
    NumberItems(saveInfo, GroupItemsByScope());
}

void Blueprint::NumberItems(Serialization::SaveInfo& saveInfo, const ItemsByScope& items) const
{
    saveInfo.Clear();
    const ScopeHandle hGlobal = GetGlobalScope();
    const ScopeMap& scopes = GetScopes();
    size_t uiPorts = 0;
    for (const auto& scope : scopes)
        if (Scope* pScope = scope.first.GetScope())
            uiPorts += pScope->GetNextPortID();
    for (const ItemsByScope::Item& item : items.m_Items)
        uiPorts += item.m_pItem->GetNextPortID();
    saveInfo.Reserve(scopes.size() + items.m_Items.size(), scopes.size() + 1, uiPorts);

    saveInfo.MapScope(0, hGlobal);
    unsigned int uiScopeID = 1;
    for (const auto& scope : scopes)
        if (scope.first != hGlobal)
            saveInfo.MapScope(uiScopeID++, scope.first);

    unsigned int uiOwnerID = 0;
    unsigned int uiPortID = 0;
    const auto numberOwner = [&](PortOwner* pOwner) {
        saveInfo.MapPortOwner(uiOwnerID++, pOwner);
        for (unsigned int uiIndex = 0, uiEnd = pOwner->GetNextPortID(); uiIndex < uiEnd; ++uiIndex)
            if (pOwner->GetPort(uiIndex))
                saveInfo.MapPort(uiPortID++, PortHandle<Port>(pOwner, uiIndex));
    };
    for (const auto& scope : scopes)
        if (Scope* pScope = scope.first.GetScope())
            numberOwner(pScope);
    // The filters, then the control-flow filters, each in map order.
    for (const ItemsByScope::Item& item : items.m_Items)
        numberOwner(item.m_pItem);
}

Serialization::SaveInfo& Blueprint::Save(Serialization::SaveInfo& saveInfo, TiXmlNode* pDocument)
{
    EnsureXMLDeclaration(pDocument);
    TiXmlElement* pRoot = GetOrCreateChildElement(pDocument, "root", true);
    TiXmlElement* pDiveDedav = GetOrCreateChildElement(pRoot, "DiveDedav", true);
    const ItemsByScope itemsByScope = GroupItemsByScope();
    NumberItems(saveInfo, itemsByScope);
    Serializer writer(true, pDocument, pDiveDedav, &saveInfo);

    VersionBlock version;
    Ulvo::Serialization::Serialize(writer, "Blueprint", version);

    // Breadth first, so that a control-flow filter follows the one whose scope holds it.
    std::deque<ScopeHandle> scopes{GetGlobalScope()};
    while (!scopes.empty())
    {
        const ScopeHandle hScope = scopes.front();
        scopes.pop_front();
        const ItemsByScope::Group* pGroup = itemsByScope.Find(hScope);
        if (!pGroup)
            continue;
        for (unsigned int i = pGroup->m_uiBegin; i < pGroup->m_uiEnd; ++i)
        {
            const ItemsByScope::Item& item = itemsByScope.m_Items[itemsByScope.m_Grouped[i]];
            if (!item.m_pControlFlowFilter)
                continue;
            ControlFlowFilter& filter = **item.m_pControlFlowFilter;
            WriteControlFlowFilter(writer, filter, hScope, GetLogger());
            for (const ScopeHandle& hInner : filter.GetScopeHandles())
                scopes.push_back(hInner);
        }
    }

    for (const ItemsByScope::Item& item : itemsByScope.m_Items)
    {
        if (!item.m_pFilter)
            continue;
        Filter& filter = **item.m_pFilter;
        CurrentNodeGuard<Serializer> guard(writer);
        EnterChild(writer, "Filter");
        WriteItemHead(writer, filter, filter.GetTypeName(), *item.m_pScope);
        WritePorts(writer, filter);
        WriteUserData(writer, filter, "filter ", GetLogger());
    }

    // In the order of their ports' save numbers rather than of the edges' addresses, so that a
    // graph whose edges were made anew (an undo, a redo) saves to the same bytes. Counted into
    // place by destination, then stably by source: the cost grows with the edges and ports alone.
    struct NumberedEdge
    {
        unsigned int m_uiSource;
        unsigned int m_uiDestination;
        PortHandle<Port> m_hSource;
        PortHandle<Port> m_hDestination;
    };
    std::vector<NumberedEdge> edges;
    edges.reserve(GetEdges().size());
    unsigned int uiLargest = 0;
    // A port without a number (none in a whole graph) comes first.
    const auto place = [&saveInfo](const PortHandle<Port>& hPort) {
        const unsigned int uiID = saveInfo.GetPortID(hPort);
        return uiID == Serialization::SaveInfo::ms_uiNoNumber ? 0u : uiID + 1;
    };
    for (const std::shared_ptr<Edge>& pEdge : GetEdges())
    {
        const NumberedEdge edge{place(pEdge->GetSource()), place(pEdge->GetDestination()), pEdge->GetSource(),
                                pEdge->GetDestination()};
        uiLargest = std::max({uiLargest, edge.m_uiSource, edge.m_uiDestination});
        edges.push_back(edge);
    }
    const auto countInto = [&](unsigned int NumberedEdge::*key) {
        std::vector<size_t> starts(size_t(uiLargest) + 2, 0);
        for (const NumberedEdge& edge : edges)
            ++starts[size_t(edge.*key) + 1];
        for (size_t i = 1; i < starts.size(); ++i)
            starts[i] += starts[i - 1];
        std::vector<NumberedEdge> ordered(edges.size());
        for (const NumberedEdge& edge : edges)
            ordered[starts[edge.*key]++] = edge;
        edges.swap(ordered);
    };
    countInto(&NumberedEdge::m_uiDestination);
    countInto(&NumberedEdge::m_uiSource);
    for (NumberedEdge& edge : edges)
    {
        CurrentNodeGuard<Serializer> guard(writer);
        EnterChild(writer, "Edge");
        writer.Serialize(sNames.m_Source, edge.m_hSource);
        writer.Serialize(sNames.m_Destination, edge.m_hDestination);
    }
    return saveInfo;
}

void Blueprint::CheckLoadable(TiXmlNode* pDocument)
{
    TiXmlElement* pRoot = GetOrCreateChildElement(pDocument, "root", false);
    TiXmlElement* pDiveDedav = GetOrCreateChildElement(pRoot, "DiveDedav", false);
    SaveInfo saveInfo;
    Serializer reader(false, pDocument, pDiveDedav, &saveInfo);
    // The version is read and compared with nothing; a file without it loads alike.
    if (reader.HasNodeElement("Blueprint"))
    {
        VersionBlock version;
        Ulvo::Serialization::Serialize(reader, "Blueprint", version);
    }
    for (const char* pName : {"ControlFlowFilter", "Filter"})
        ForEachChildElement(pDiveDedav, pName, [&](TiXmlElement* pElement) {
            reader.SetCurrentNode(pElement);
            CheckItemHead(reader, std::string(pName) == "Filter");
        });
}

Serialization::SaveInfo& Blueprint::Load(Serialization::SaveInfo& saveInfo, TiXmlNode* pDocument)
{
    CheckLoadable(pDocument);
    return LoadChecked(saveInfo, pDocument);
}

Serialization::SaveInfo& Blueprint::LoadChecked(Serialization::SaveInfo& saveInfo, TiXmlNode* pDocument)
{
    Clear();
    EnsureXMLDeclaration(pDocument);
    TiXmlElement* pDiveDedav = GetOrCreateChildElement(GetOrCreateChildElement(pDocument, "root", false), "DiveDedav", false);
    saveInfo.Clear();
    saveInfo.MapScope(0, GetGlobalScope());
    Serializer reader(false, pDocument, pDiveDedav, &saveInfo);
    LoadContext context;
    const auto forEachItem = [&](const char* pName, void (*load)(Blueprint&, Serializer&, LoadContext&)) {
        ForEachChildElement(pDiveDedav, pName, [&](TiXmlElement* pElement) {
            CurrentNodeGuard<Serializer> guard(reader);
            reader.SetCurrentNode(pElement);
            load(*this, reader, context);
        });
    };
    forEachItem("ControlFlowFilter", LoadControlFlowFilter);
    forEachItem("Filter", LoadFilter);
    forEachItem("Edge", LoadEdge);
    return saveInfo;
}
} // namespace DiveDedav
} // namespace Ulvo
