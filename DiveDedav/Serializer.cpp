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
        throw ExceptionParsing("Could not find matching value xml node.");
    return pText;
}

void Serializer::WriteReference(const std::string& strName, const char* pAttribute, unsigned int uiNumber)
{
    AppendElement(strName)->SetAttribute(pAttribute, static_cast<int>(uiNumber));
}

void Serializer::Serialize(const std::string& strName, PortHandle<Port>& hPort)
{
    if (IsWriter())
    {
        CheckMode(strName);
        WriteReference(strName, "PortID", hPort.IsEmpty() ? SaveInfo::ms_uiNoNumber : m_pSaveInfo->GetPortID(hPort));
        return;
    }
    const unsigned int uiNumber = SaveNumberFromText(ReferenceAttribute(strName, "PortID"));
    const auto it = m_pSaveInfo->m_IDToPort.find(uiNumber);
    if (uiNumber != SaveInfo::ms_uiNoNumber && it != m_pSaveInfo->m_IDToPort.end())
        hPort = it->second;
    else
        hPort.SetIndex(PortHandle<Port>::ms_EmptyIndex);
}

std::string Serializer::MemberPortProblem(const PortHandle<Port>& hPort, const Port& port, bool bOfMemberClass) const
{
    const std::string quotedName = "\"" + port.GetName() + "\"";
    if (!bOfMemberClass)
        return " names the port " + quotedName + " of class " + port.GetNameOfClass() +
               ", which is not the class of that member.";
    if (m_uiMemberPortOwners == 0)
        return {};
    const MemberPortOwner* const pEnd = m_pMemberPortOwners + m_uiMemberPortOwners;
    const MemberPortOwner* const owner = std::find_if(
        m_pMemberPortOwners, pEnd, [&](const MemberPortOwner& entry) { return entry.m_pOwner == hPort.GetOwner(); });
    if (owner == pEnd)
        return " names the port " + quotedName + " of another item.";
    if (!owner->m_pFresh)
        return {};
    // The directions of the ports of this class the type itself makes under this name; a name it
    // does not make (a port that a setting or a shader declares, perhaps beside a port of another
    // class of the same name), or makes both ways, decides nothing.
    bool bSource = false;
    bool bReceiving = false;
    for (unsigned int uiIndex = 0, uiEnd = owner->m_pFresh->GetNextPortID(); uiIndex < uiEnd; ++uiIndex)
    {
        const Port* pFresh = owner->m_pFresh->GetPort(uiIndex);
        if (pFresh && pFresh->GetName() == port.GetName() && pFresh->GetNameOfClass() == port.GetNameOfClass())
            (pFresh->IsSourcePort() ? bSource : bReceiving) = true;
    }
    if (bSource == bReceiving || bSource == port.IsSourcePort())
        return {};
    return port.IsSourcePort() ? " names the source port " + quotedName + ", which the filter makes as an input."
                               : " names the receiving port " + quotedName + ", which the filter makes as an output.";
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
        throw std::runtime_error("hMap != m_pSaveInfo->m_IDToScope.end()");
    hScope = hMap->second;
}

void Serializer::Serialize(const std::string& strName, std::pair<PortHandle<Port>, PortHandle<Port>>& pair)
{
    if (HasNodeElement(GetCurrentNode(), strName) == IsWriter())
        throw std::runtime_error("HasNodeElement( GetCurrentNode(), strName ) == IsReader()");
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
