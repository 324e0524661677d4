// Port, scope and port-pair references of the blueprint's serializer.
#include "DiveDedav/Serializer.h"

#include "DiveDedav/PortOwner.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace Ulvo
{
namespace DiveDedav
{
namespace Serialization
{
namespace
{
// A save number as written: signed decimal, read as strtoll reads it. Text without a number
// stays -1.
unsigned int SaveNumberFromText(const char* pText)
{
    long long value = 0;
    // A number as a save writes it; white space, a plus sign or a number out of range go to strtoll.
    if (std::from_chars(pText, pText + std::strlen(pText), value).ec == std::errc())
        return static_cast<unsigned int>(value);
    char* pEnd = nullptr;
    value = std::strtoll(pText, &pEnd, 10);
    if (pEnd == pText)
        return SaveInfo::ms_uiNoNumber;
    return static_cast<unsigned int>(value);
}
} // namespace

Serializer::Serializer(bool bWriting, TiXmlNode* pDocument, TiXmlNode* pCurrentNode, SaveInfo* pSaveInfo)
    : BasicXMLSerializer(bWriting, pDocument, pCurrentNode), m_pSaveInfo(pSaveInfo)
{
}

const char* Serializer::ReferenceAttribute(const std::string& strName, const char* pAttribute) const
{
    const TiXmlElement* pElement = FindElement(strName);
    if (!pElement)
        CheckMode(strName); // throws the mode check's error
    const char* pText = pElement->Attribute(pAttribute);
    if (!pText)
        throw DescribedException<ExceptionParsing>("Could not find matching value xml node.",
                                                   MissingAttributeText(pElement, pAttribute));
    return pText;
}

void Serializer::WriteReference(const std::string& strName, const char* pAttribute, unsigned int uiNumber)
{
    AppendElement(strName)->SetAttribute(pAttribute, static_cast<int>(uiNumber));
}

void Serializer::Serialize(const std::string& strName, PortHandle<Port>& hPort)
{
    const std::string problem = ReadOrWritePort(strName, hPort);
    if (!problem.empty())
        throw std::runtime_error(problem);
}

std::string Serializer::ReadOrWritePort(const std::string& strName, PortHandle<Port>& hPort)
{
    if (IsWriter())
    {
        CheckMode(strName);
        WriteReference(strName, "PortID", hPort.IsEmpty() ? SaveInfo::ms_uiNoNumber : m_pSaveInfo->GetPortID(hPort));
        return {};
    }
    const unsigned int uiNumber = SaveNumberFromText(ReferenceAttribute(strName, "PortID"));
    const auto it = m_pSaveInfo->m_IDToPort.find(uiNumber);
    if (uiNumber != SaveInfo::ms_uiNoNumber && it != m_pSaveInfo->m_IDToPort.end())
        hPort = it->second;
    else
        hPort.SetIndex(PortHandle<Port>::ms_EmptyIndex);
    if (!m_pMemberPortCheck || hPort.IsEmpty() || !hPort.operator->())
        return {};
    std::string problem = MemberPortProblem(strName, hPort);
    if (!problem.empty())
        hPort.SetIndex(PortHandle<Port>::ms_EmptyIndex);
    return problem;
}

std::string Serializer::MemberPortProblem(const std::string& strName, const PortHandle<Port>& hPort) const
{
    const Port& port = *hPort;
    const std::string names = strName + " names the port \"" + port.GetName() + "\" of ";
    const std::vector<MemberPortOwner>& owners = m_pMemberPortCheck->m_Owners;
    const auto owner = std::find_if(owners.begin(), owners.end(),
                                    [&](const MemberPortOwner& entry) { return entry.m_pOwner == hPort.GetOwner(); });
    if (owner == owners.end())
        return names + "another item.";
    if (!m_pMemberPortCheck->m_pPlaces)
        return {};
    // The member's place: the names from below "UserData" down to its own element.
    std::string place = strName;
    for (const TiXmlNode* pNode = GetCurrentNode(); pNode && pNode != m_pMemberPortCheck->m_pUserData;
         pNode = pNode->Parent())
        place = pNode->ValueStr() + '/' + place;
    const auto fresh = m_pMemberPortCheck->m_pPlaces->find(place);
    if (fresh == m_pMemberPortCheck->m_pPlaces->end())
        return {};
    const std::vector<MemberPort>& expected = fresh->second;
    const MemberPort actual{owner->m_uiScopeIndex, port.IsSourcePort()};
    if (std::find(expected.begin(), expected.end(), actual) != expected.end())
        return {};
    const bool bItself = actual.m_uiScopeIndex == MemberPortOwner::ms_uiItemItself;
    const bool bSameOwner = std::any_of(expected.begin(), expected.end(), [&](const MemberPort& member) {
        return member.m_uiScopeIndex == actual.m_uiScopeIndex;
    });
    if (bSameOwner)
        return strName + " names the " + (actual.m_bSource ? "source" : "receiving") + " port \"" + port.GetName() +
               "\", but that member is " + (actual.m_bSource ? "an input." : "an output.");
    const bool bExpectedItself = expected.front().m_uiScopeIndex == MemberPortOwner::ms_uiItemItself;
    return names + (bItself ? "the item itself" : "its scope \"" + owner->m_pOwner->GetName() + "\"") +
           ", but that member names a port of " +
           (bExpectedItself ? "the item itself." : bItself ? "one of its scopes."
                                                           : "another of its scopes.");
}

namespace
{
void FindMemberPortsBelow(const TiXmlElement& parent, const std::string& prefix, const SaveInfo& numbers,
                          const std::vector<Serializer::MemberPortOwner>& owners,
                          Serializer::MemberPortPlaces& places)
{
    for (const TiXmlElement* pChild = parent.FirstChildElement(); pChild; pChild = pChild->NextSiblingElement())
    {
        const std::string place = prefix + pChild->ValueStr();
        if (const char* pText = pChild->Attribute("PortID"))
        {
            const unsigned int uiNumber = SaveNumberFromText(pText);
            const auto number = numbers.m_IDToPort.find(uiNumber);
            const Port* pPort = uiNumber != SaveInfo::ms_uiNoNumber && number != numbers.m_IDToPort.end()
                                    ? number->second.operator->()
                                    : nullptr;
            const auto owner = std::find_if(owners.begin(), owners.end(), [&](const Serializer::MemberPortOwner& entry) {
                return pPort && entry.m_pOwner == number->second.GetOwner();
            });
            if (owner != owners.end())
            {
                const Serializer::MemberPort member{owner->m_uiScopeIndex, pPort->IsSourcePort()};
                std::vector<Serializer::MemberPort>& members = places[place];
                if (std::find(members.begin(), members.end(), member) == members.end())
                    members.push_back(member);
            }
        }
        FindMemberPortsBelow(*pChild, place + '/', numbers, owners, places);
    }
}
} // namespace

Serializer::MemberPortPlaces Serializer::FindMemberPorts(const TiXmlElement& userData, const SaveInfo& numbers,
                                                         const std::vector<MemberPortOwner>& owners)
{
    MemberPortPlaces places;
    FindMemberPortsBelow(userData, "", numbers, owners, places);
    return places;
}

void Serializer::Serialize(const std::string& strName, ScopeHandle& hScope)
{
    if (IsWriter())
    {
        CheckMode(strName);
        WriteReference(strName, "ScopeID", hScope.IsEmpty() ? SaveInfo::ms_uiNoNumber : m_pSaveInfo->GetScopeID(hScope));
        return;
    }
    const unsigned int uiNumber = SaveNumberFromText(ReferenceAttribute(strName, "ScopeID"));
    const auto hMap = m_pSaveInfo->m_IDToScope.find(uiNumber);
    if (hMap == m_pSaveInfo->m_IDToScope.end())
        throw DescribedException<std::runtime_error>(
            "hMap != m_pSaveInfo->m_IDToScope.end()",
            ElementText(FindElement(strName), "ScopeID names no scope of a control-flow filter loaded before it."));
    hScope = hMap->second;
}

void Serializer::Serialize(const std::string& strName, std::pair<PortHandle<Port>, PortHandle<Port>>& pair)
{
    if (HasNodeElement(GetCurrentNode(), strName) == IsWriter())
        throw DescribedException<std::runtime_error>("HasNodeElement( GetCurrentNode(), strName ) == IsReader()",
                                                     IsReader() ? MissingElementText(GetCurrentNode(), strName)
                                                                : std::string("<" + strName + "> written twice."));
    Ulvo::Serialization::CurrentNodeGuard<Serializer> guard(*this);
    TiXmlNode* pElement = IsWriter() ? AppendElement(strName) : FindElement(strName);
    SetCurrentNode(Ulvo::Serialization::GetOrCreateChildElement(pElement, "STL_Pair_First", IsWriter()));
    Serialize("Key", pair.first);
    SetCurrentNode(Ulvo::Serialization::GetOrCreateChildElement(pElement, "STL_Pair_Second", IsWriter()));
    Serialize("Value", pair.second);
}
} // namespace Serialization
} // namespace DiveDedav
} // namespace Ulvo
