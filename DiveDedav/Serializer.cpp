// Port, scope and port-pair references of the blueprint's serializer.
#include "DiveDedav/Serializer.h"

#include "DiveDedav/PortOwner.h"
#include "DiveDedav/Scope.h"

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
    // Both parsers stop at the first character that is not a digit, so "12x" gives 12. The cast to
    // unsigned turns "-1" into the same value as a cast of -1, which is how a written "none" comes
    // back as ms_uiNoNumber.
    long long value = 0;
    // A number as a save writes it; white space, a plus sign or a number out of range go to strtoll.
    if (std::from_chars(pText, pText + std::strlen(pText), value).ec == std::errc())
        return static_cast<unsigned int>(value);
    char* pEnd = nullptr;
    value = std::strtoll(pText, &pEnd, 10);
    // strtoll leaves pEnd at the start when it found no digits; its result of 0 would otherwise
    // pass for the save number 0.
    if (pEnd == pText)
        return SaveInfo::ms_uiNoNumber;
    return static_cast<unsigned int>(value);
}
} // namespace

// The save info is used without a null test wherever a port or scope reference is read or written,
// so it must be set before the first of them.
Serializer::Serializer(bool bWriting, TiXmlNode* pDocument, TiXmlNode* pCurrentNode, SaveInfo* pSaveInfo)
    : BasicXMLSerializer(bWriting, pDocument, pCurrentNode), m_pSaveInfo(pSaveInfo)
{
}

const char* Serializer::ReferenceAttribute(const std::string& strName, const char* pAttribute) const
{
    const TiXmlElement* pElement = FindElement(strName);
    // Only a missing element gets to the mode check, and the throw there is what keeps a null
    // element from the attribute lookup below.
    if (!pElement)
        CheckMode(strName); // throws the mode check's error
    const char* pText = Ulvo::Serialization::FindAttribute(pElement, pAttribute, std::strlen(pAttribute));
    if (!pText)
        throw DescribedException<ExceptionParsing>("Could not find matching value xml node.",
                                                   MissingAttributeText(pElement, pAttribute));
    return pText;
}

void Serializer::WriteReference(const std::string& strName, const char* pAttribute, unsigned int uiNumber)
{
    // The cast to int makes ms_uiNoNumber appear as "-1" in the document. SaveNumberFromText
    // reverses it, so a number keeps its value through a save and a load.
    AppendElement(strName)->SetAttribute(pAttribute, static_cast<int>(uiNumber));
}

void Serializer::Serialize(const std::string& strName, PortHandle<Port>& hPort)
{
    // The problem arrives as text so that the typed form in the header can share ReadOrWritePort
    // and still empty its own handle before it throws.
    const std::string problem = ReadOrWritePort(strName, hPort);
    if (!problem.empty())
        throw std::runtime_error(problem);
}

// Writing stores the save number and reports no problem. Reading looks the number up, and only
// while a member check is set does it go on to judge the port with MemberPortProblem. A caller
// must treat a non-empty result as a failed read.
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
    // For a number that is unknown or means none, only the index is emptied; the handle keeps the
    // owner it came with.
    if (uiNumber != SaveInfo::ms_uiNoNumber && it != m_pSaveInfo->m_IDToPort.end())
        hPort = it->second;
    else
        hPort.SetIndex(PortHandle<Port>::ms_EmptyIndex);
    if (!m_pMemberPortCheck)
        return {};
    if (hPort.IsEmpty() || !hPort.operator->())
    {
        // An entry naming nothing still takes its place in its list.
        const std::size_t uiPlace = FreshPlaceOf(strName);
        // If the second of three entries names nothing, the count still goes from 1 to 2, and the
        // third is compared with the fresh entry of index 2.
        if (uiPlace != ms_uiNoPlace)
            ++m_pMemberPortCheck->m_Read[uiPlace];
        return {};
    }
    std::string problem = MemberPortProblem(strName, hPort);
    if (!problem.empty())
        hPort.SetIndex(PortHandle<Port>::ms_EmptyIndex);
    return problem;
}

// Finds the port's owner among those allowed, then the fresh entry the member has to match, then
// whether another member already names the port, and words the first misfit. Although const, it
// advances m_Read and appends to m_Named, so it must run exactly once for each member, in reading
// order.
std::string Serializer::MemberPortProblem(const std::string& strName, const PortHandle<Port>& hPort) const
{
    const Port& port = *hPort;
    // The texts are made only for a member that fails: most members of a load fit.
    const auto names = [&] { return strName + " names the port \"" + port.GetName() + "\" of "; };
    const std::vector<MemberPortOwner>& owners = m_pMemberPortCheck->m_Owners;
    const auto owner = std::find_if(owners.begin(), owners.end(),
                                    [&](const MemberPortOwner& entry) { return entry.m_pOwner == hPort.GetOwner(); });
    // Returns before the entry is counted or recorded; the callers turn the text into an
    // exception.
    if (owner == owners.end())
        return names() + "another item.";
    const bool bItself = owner->m_uiScopeIndex == MemberPortOwner::ms_uiItemItself;
    const auto ownerText = [&] {
        return bItself ? std::string("the item itself") : "its scope \"" + owner->m_pOwner->GetName() + "\"";
    };
    const MemberPort actual{owner->m_uiScopeIndex, port.IsSourcePort(), hPort.GetIndex()};

    // The entries of a list come in order: the fresh instance's entry of the same number pins the
    // port. It pins none for an entry beyond its own (a list longer than at first), for an entry
    // that names nothing there and for a place it does not write (ports made from settings, such
    // as a shader's): such a member must name a port that no other member of the item names.
    const std::size_t uiPlace = FreshPlaceOf(strName);
    const std::vector<MemberPort>* pExpected = FreshMembersAt(uiPlace);
    // The count before the increment is this entry's index. With two fresh entries, the third
    // member read gets index 2, which is not below the size, so it is not pinned. Without a place
    // there is no counter to advance, and the 0 is not used.
    const std::size_t uiEntry = pExpected ? m_pMemberPortCheck->m_Read[uiPlace]++ : 0;
    const bool bPinned = pExpected && uiEntry < pExpected->size() &&
                         (*pExpected)[uiEntry].m_uiScopeIndex != MemberPort::ms_uiNone;
    std::vector<std::pair<MemberPort, bool>>& named = m_pMemberPortCheck->m_Named;
    // Two pinned members may share a port, because the fresh instance then shares it in the same
    // way. As soon as one of the two is not pinned, the same port counts as taken.
    const bool bTaken = std::any_of(named.begin(), named.end(), [&](const std::pair<MemberPort, bool>& other) {
        return other.first == actual && !(bPinned && other.second);
    });
    // Recorded only after the search, or the member would find itself and count as a duplicate.
    named.emplace_back(actual, bPinned);

    // pOwn is the entry the member is held against. Null means that nothing is demanded beyond a
    // port no other member names.
    const MemberPort* pOwn = bPinned ? &(*pExpected)[uiEntry] : nullptr;
    if (!bPinned && pExpected)
    {
        // Beyond the fresh instance's entries: the owner and the direction of an entry it has.
        const auto known = std::find_if(pExpected->begin(), pExpected->end(), [&](const MemberPort& entry) {
            return entry.m_uiScopeIndex != MemberPort::ms_uiNone;
        });
        // A longer list is held to the kinds of entry it already has. If the fresh entries are two
        // receiving ports of the item, a third receiving port of the item fits, while a source
        // port or a port of a scope does not. The first entry that names something then serves for
        // the message. If the fresh entries all name nothing, there is no such entry and no
        // demand.
        const bool bFits = std::any_of(pExpected->begin(), pExpected->end(), [&](const MemberPort& entry) {
            return entry.m_uiScopeIndex == actual.m_uiScopeIndex && entry.m_bSource == actual.m_bSource;
        });
        if (known != pExpected->end() && uiEntry >= pExpected->size() && !bFits)
            pOwn = &*known;
    }
    // This case is noted and not refused: the member still loads. It needs a place the fresh
    // instance did not write and a recorded failure of its writing; a member already refused as
    // taken is left out.
    if (!pOwn && !bTaken && !m_pMemberPortCheck->m_sFreshFailure.empty() && !pExpected)
    {
        // Written after the fresh instance's failure: nothing pins it. When another port of the
        // owner has the same kind and direction, the member might have named that one instead.
        for (const PortHandle<Port>& hOther : hPort.GetOwner()->GetPortHandles())
            if (hOther.GetIndex() != hPort.GetIndex() && hOther->IsSourcePort() == port.IsSourcePort() &&
                hOther->GetNameOfClass() == port.GetNameOfClass())
            {
                // One other candidate is enough to make the member doubtful, so the search stops
                // and the member is noted once.
                m_pMemberPortCheck->m_Unconfirmed.push_back(strName + " names the port \"" + port.GetName() + "\"");
                break;
            }
    }
    // A pinned member that matches can still be refused here, when an unpinned member read earlier
    // took its port.
    if (!pOwn || (bPinned && *pOwn == actual))
        return bTaken ? names() + ownerText() + ", which another of its members names." : std::string();
    const MemberPort& own = *pOwn;
    // From here on the member does not match its entry. The directions differ in this branch, so
    // the port's own direction also tells what the member is: a source port here means that the
    // member is an input.
    if (own.m_uiScopeIndex == actual.m_uiScopeIndex && own.m_bSource != actual.m_bSource)
        return strName + " names the " + (actual.m_bSource ? "source" : "receiving") + " port \"" + port.GetName() +
               "\", but that member is " + (actual.m_bSource ? "an input." : "an output.");
    // Only a pinned member gets here: an entry beyond the fresh list has pOwn set only when owner
    // or direction differs. The expected port is looked up by its index in the owner at hand,
    // which may hold no port there; the text then does without its name.
    if (own.m_uiScopeIndex == actual.m_uiScopeIndex)
    {
        const Port* pOwnPort = hPort.GetOwner()->GetPort(own.m_uiPort);
        return names() + ownerText() + ", but that member names " +
               (pOwnPort ? "its port \"" + pOwnPort->GetName() + "\"." : "another of its ports.");
    }
    const bool bExpectedItself = own.m_uiScopeIndex == MemberPortOwner::ms_uiItemItself;
    // The last two texts depend on where the port was found: coming from the item itself, the
    // expected one is in "one of its scopes"; coming from a scope, it is in "another".
    return names() + ownerText() + ", but that member names a port of " +
           (bExpectedItself ? "the item itself." : bItself ? "one of its scopes."
                                                           : "another of its scopes.");
}

namespace
{
// The members written at the place, added to the places when it is new.
std::vector<Serializer::MemberPort>& MembersAt(Serializer::MemberPortPlaces& places, const std::string& place)
{
    // A linear search in a vector keeps the places in the order they are first written, which a
    // sorted map would lose.
    const auto found = std::find_if(places.begin(), places.end(),
                                    [&](const Serializer::MemberPortPlace& entry) { return entry.m_Place == place; });
    if (found != places.end())
        return found->m_Members;
    places.push_back({place, {}});
    // The reference holds only until another place is added, since push_back may move the entries.
    // The callers use it at once.
    return places.back().m_Members;
}

void FindMemberPortsBelow(const TiXmlElement& parent, const std::string& prefix, const SaveInfo& numbers,
                          const std::vector<Serializer::MemberPortOwner>& owners,
                          Serializer::MemberPortPlaces& places)
{
    // Goes through the elements depth first in document order, which gives the members of a place
    // the order in which reading will count them.
    for (const TiXmlElement* pChild = parent.FirstChildElement(); pChild; pChild = pChild->NextSiblingElement())
    {
        // An element Key inside an element List has the place "List/Key". A second List with its
        // own Key gives the same place, and its member becomes the next entry there.
        const std::string place = prefix + pChild->ValueStr();
        if (const char* pText = pChild->Attribute("PortID"))
        {
            const unsigned int uiNumber = SaveNumberFromText(pText);
            const auto number = numbers.m_IDToPort.find(uiNumber);
            const Port* pPort = uiNumber != SaveInfo::ms_uiNoNumber && number != numbers.m_IDToPort.end()
                                    ? number->second.operator->()
                                    : nullptr;
            // pPort is tested first in the search: when the number was not found, the iterator is
            // at the end and must not be dereferenced. No owner matches then, and the entry
            // becomes one that names nothing.
            const auto owner = std::find_if(owners.begin(), owners.end(), [&](const Serializer::MemberPortOwner& entry) {
                return pPort && entry.m_pOwner == number->second.GetOwner();
            });
            // An entry naming nothing keeps its place, so that the entries after it are matched in order.
            const Serializer::MemberPort named =
                owner != owners.end()
                    ? Serializer::MemberPort{owner->m_uiScopeIndex, pPort->IsSourcePort(), number->second.GetIndex()}
                    : Serializer::MemberPort{Serializer::MemberPort::ms_uiNone, false, 0};
            MembersAt(places, place).push_back(named);
        }
        else if (const char* pScopeText = pChild->Attribute("ScopeID"))
        {
            const auto number = numbers.m_IDToScope.find(SaveNumberFromText(pScopeText));
            const Scope* pScope = number != numbers.m_IDToScope.end() ? number->second.GetScope() : nullptr;
            const auto owner = std::find_if(owners.begin(), owners.end(), [&](const Serializer::MemberPortOwner& entry) {
                return pScope && entry.m_pOwner == pScope &&
                       entry.m_uiScopeIndex != Serializer::MemberPortOwner::ms_uiItemItself;
            });
            // A scope that is not one of the item's leaves no entry, unlike a port.
            // MemberScopeProblem looks for a scope anywhere in the place and counts no entries, so
            // there is no order to keep.
            if (owner != owners.end())
                MembersAt(places, place).push_back({owner->m_uiScopeIndex, false, Serializer::MemberPort::ms_uiScope});
        }
        FindMemberPortsBelow(*pChild, place + '/', numbers, owners, places);
    }
}
} // namespace

Serializer::MemberPortPlaces Serializer::FindMemberPorts(const TiXmlElement& userData, const SaveInfo& numbers,
                                                         const std::vector<MemberPortOwner>& owners)
{
    MemberPortPlaces places;
    // The prefix starts empty, so the name of userData itself is in no place. FreshPlaceOf stops
    // below the same element and must keep doing so for the two to agree.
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
    // The scope must be in the save info before a member refers to it, so its filter has to be
    // loaded first. A port member with an unknown number is merely emptied.
    if (hMap == m_pSaveInfo->m_IDToScope.end())
        throw DescribedException<std::runtime_error>(
            "hMap != m_pSaveInfo->m_IDToScope.end()",
            ElementText(FindElement(strName), "ScopeID names no scope of a control-flow filter loaded before it."));
    if (m_pMemberPortCheck)
    {
        const std::string problem = MemberScopeProblem(strName, hMap->second);
        if (!problem.empty())
            throw DescribedException<std::runtime_error>(problem, ElementText(FindElement(strName), problem));
    }
    // Assigned last, so a reference that fails leaves the handle as it was.
    hScope = hMap->second;
}

// Checks first that the scope belongs to the item, then that the fresh instance names it at this
// place. Order does not matter: where the fresh entries name scopes 0 and 1, either is accepted
// for any entry, and scope 2 is refused. Without a known place, any scope of the item will do.
std::string Serializer::MemberScopeProblem(const std::string& strName, const ScopeHandle& hScope) const
{
    const Scope* pScope = hScope.GetScope();
    const std::vector<MemberPortOwner>& owners = m_pMemberPortCheck->m_Owners;
    const auto owner = std::find_if(owners.begin(), owners.end(), [&](const MemberPortOwner& entry) {
        return pScope && entry.m_pOwner == pScope && entry.m_uiScopeIndex != MemberPortOwner::ms_uiItemItself;
    });
    // The scope can be null here, when the handle no longer resolves. No owner matches it, and the
    // text shows an empty name.
    const std::string names = strName + " names the scope \"" + (pScope ? pScope->GetName() : std::string()) + "\"";
    if (owner == owners.end())
        return names + ", which is not one of the item's own scopes.";
    const std::vector<MemberPort>* pExpected = FreshMembersAt(FreshPlaceOf(strName));
    const MemberPort actual{owner->m_uiScopeIndex, false, MemberPort::ms_uiScope};
    if (pExpected && std::find(pExpected->begin(), pExpected->end(), actual) == pExpected->end())
        return names + " of the item, but that member names another of its scopes.";
    return {};
}

const std::vector<Serializer::MemberPort>* Serializer::FreshMembersAt(std::size_t uiPlace) const
{
    // The index must come from FreshPlaceOf, which gives ms_uiNoPlace when there are no places, so
    // the pointer is followed only when it is set.
    return uiPlace != ms_uiNoPlace ? &(*m_pMemberPortCheck->m_pPlaces)[uiPlace].m_Members : nullptr;
}

std::size_t Serializer::FreshPlaceOf(const std::string& strName) const
{
    const MemberPortPlaces* pPlaces = m_pMemberPortCheck->m_pPlaces;
    if (!pPlaces)
        return ms_uiNoPlace;
    // The place is compared where it stands, in the elements from below "UserData" down to the
    // member's own: no text is made for it. Only a place of the same length can match.
    const TiXmlNode* pUserData = m_pMemberPortCheck->m_pUserData;
    // Each element above the member adds its name and one '/'. For Key inside List that is 3 + 4 +
    // 1 = 8, the length of "List/Key". The walk ends at m_pUserData, which Start resets to null,
    // so it has to be set before members are read.
    std::size_t uiLength = strName.size();
    for (const TiXmlNode* pNode = GetCurrentNode(); pNode && pNode != pUserData; pNode = pNode->Parent())
        uiLength += pNode->ValueStr().size() + 1;
    for (std::size_t uiPlace = 0; uiPlace < pPlaces->size(); ++uiPlace)
    {
        const std::string& place = (*pPlaces)[uiPlace].m_Place;
        if (place.size() != uiLength)
            continue;
        // The comparison runs from the back, as the nodes are walked upwards. For "List/Key", Key
        // is compared at 5, then uiEnd drops by 5 to 0, where '/' is expected at 4 and List at 0.
        // Equal total lengths keep uiEnd from going below zero.
        std::size_t uiEnd = uiLength - strName.size();
        bool bSame = place.compare(uiEnd, strName.size(), strName) == 0;
        for (const TiXmlNode* pNode = GetCurrentNode(); bSame && pNode && pNode != pUserData; pNode = pNode->Parent())
        {
            const std::string& name = pNode->ValueStr();
            uiEnd -= name.size() + 1;
            bSame = place[uiEnd + name.size()] == '/' && place.compare(uiEnd, name.size(), name) == 0;
        }
        if (bSame)
            return uiPlace;
    }
    return ms_uiNoPlace;
}

void Serializer::Serialize(const std::string& strName, std::pair<PortHandle<Port>, PortHandle<Port>>& pair)
{
    // One comparison covers both modes: a writer must not find the element yet, and a reader must
    // find it.
    if (HasNodeElement(GetCurrentNode(), strName) == IsWriter())
        throw DescribedException<std::runtime_error>("HasNodeElement( GetCurrentNode(), strName ) == IsReader()",
                                                     IsReader() ? MissingElementText(GetCurrentNode(), strName)
                                                                : std::string("<" + strName + "> written twice."));
    // Both halves move the current node and nothing below moves it back; that is left to the
    // guard, also when a handle throws.
    Ulvo::Serialization::CurrentNodeGuard<Serializer> guard(*this);
    TiXmlNode* pElement = IsWriter() ? AppendElement(strName) : FindElement(strName);
    // Both children are made from pElement and not from the current node, which the first half has
    // already moved. Their different names give the two handles separate places in the member
    // check, ending in "STL_Pair_First/Key" and "STL_Pair_Second/Value".
    SetCurrentNode(Ulvo::Serialization::GetOrCreateChildElement(pElement, "STL_Pair_First", IsWriter()));
    Serialize("Key", pair.first);
    SetCurrentNode(Ulvo::Serialization::GetOrCreateChildElement(pElement, "STL_Pair_Second", IsWriter()));
    Serialize("Value", pair.second);
}
} // namespace Serialization
} // namespace DiveDedav
} // namespace Ulvo
