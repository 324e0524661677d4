// The blueprint's serializer: the XML forms plus port and scope references through save numbers.
#pragma once

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/Port.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/ScopeHandle.h"

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
namespace Serialization
{
class Serializer : public Ulvo::Serialization::BasicXMLSerializer<Serializer>
{
public:
    // The save info is not owned; it lives with the caller for one save or load.
    Serializer(bool bWriting, TiXmlNode* pDocument, TiXmlNode* pCurrentNode, SaveInfo* pSaveInfo);

    using BasicXMLSerializer::Serialize;

    // Element strName with the attribute "PortID": the port's save number, "-1" for none.
    // Reading a number the save info does not know gives the empty index, silently. While an
    // item's members are read (SetMemberPortCheck), a port of another item, or one whose owner or
    // direction differs from that of the same member in a fresh instance, leaves the handle empty
    // and throws std::runtime_error, which fails the item's load.
    void Serialize(const std::string& strName, PortHandle<Port>& hPort);
    // Element strName with the attribute "ScopeID"; reading a number the save info does not
    // know throws std::runtime_error "hMap != m_pSaveInfo->m_IDToScope.end()". While an item's
    // members are read, a scope that is not one of the item's own scopes, or not the one the same
    // member names in a fresh instance, throws std::runtime_error, which fails the item's load.
    void Serialize(const std::string& strName, ScopeHandle& hScope);
    // Element strName whose "STL_Pair_First" holds the first handle as "Key" and whose
    // "STL_Pair_Second" holds the second as "Value".
    void Serialize(const std::string& strName, std::pair<PortHandle<Port>, PortHandle<Port>>& pair);

    // An owner whose ports the members of an item may name: the item itself, or its scope of an
    // index.
    struct MemberPortOwner
    {
        static constexpr unsigned int ms_uiItemItself = ScopeHandle::ms_EmptyIndex;

        const PortOwner* m_pOwner;
        unsigned int m_uiScopeIndex; // ms_uiItemItself for the item's own ports
    };
    // What a member names: the owner of its port (as MemberPortOwner's scope index), the port's
    // direction and its index there; a scope reference names the scope of that index (m_uiPort
    // ms_uiScope).
    struct MemberPort
    {
        static constexpr unsigned int ms_uiScope = ScopeHandle::ms_EmptyIndex;
        // The scope index of an entry that names nothing in the fresh instance.
        static constexpr unsigned int ms_uiNone = ScopeHandle::ms_EmptyIndex - 1;

        unsigned int m_uiScopeIndex;
        bool m_bSource;
        unsigned int m_uiPort;

        bool operator==(const MemberPort& other) const
        {
            return m_uiScopeIndex == other.m_uiScopeIndex && m_bSource == other.m_bSource && m_uiPort == other.m_uiPort;
        }
    };
    // What the members of a fresh instance of a type name at one place: the names of the
    // elements from below "UserData" down to the member's own, joined by '/', in the order
    // written. A member must name exactly what the same member names in the fresh instance: the
    // entries of a list share a place and are matched in order. What the fresh instance does not
    // pin (an entry beyond its own, one that names nothing there, a place it does not write) must
    // name a port no other member of the item names, and beyond a list's entries one of the owner
    // and direction of an entry it has.
    struct MemberPortPlace
    {
        std::string m_Place;
        std::vector<MemberPort> m_Members;
    };
    // The places of a fresh instance in the order it first writes them.
    using MemberPortPlaces = std::vector<MemberPortPlace>;

    // The places of the members below userData, which a fresh instance wrote with the ports of
    // the owners numbered by `numbers`.
    static MemberPortPlaces FindMemberPorts(const TiXmlElement& userData, const SaveInfo& numbers,
                                            const std::vector<MemberPortOwner>& owners);

    // What the members of the item being read may name. One check serves the items of a load in
    // turn (Start), so that its lists keep their storage from item to item.
    struct MemberPortCheck
    {
        // The item, then its scopes: a member naming a port of any other owner fails.
        std::vector<MemberPortOwner> m_Owners;
        // What the same member names in a fresh instance of the type; null when none could be made.
        const MemberPortPlaces* m_pPlaces = nullptr;
        // What writing the fresh instance threw (its members after that are not in m_pPlaces);
        // empty when it wrote whole.
        std::string m_sFreshFailure;
        // The members that the fresh instance could not confirm because its writing failed before
        // them, while their item has another port of the same kind they might have named instead:
        // "<member> names the port "<name>"", one each, in the order read.
        mutable std::vector<std::string> m_Unconfirmed{};
        // The item's "UserData" element, from which the places count.
        const TiXmlNode* m_pUserData = nullptr;
        // How many entries of each place of m_pPlaces were read so far, by the place's index.
        mutable std::vector<unsigned int> m_Read{};
        // Every port the item's members named so far, and whether the fresh instance pinned it.
        mutable std::vector<std::pair<MemberPort, bool>> m_Named{};

        // Begins the check of an item whose owners are already in m_Owners.
        void Start(const MemberPortPlaces* pPlaces, const std::string& sFreshFailure = std::string())
        {
            m_pPlaces = pPlaces;
            m_sFreshFailure = sFreshFailure;
            m_pUserData = nullptr;
            m_Read.assign(pPlaces ? pPlaces->size() : 0, 0);
            m_Named.clear();
            m_Unconfirmed.clear();
        }
    };
    // Set while an item's own members are read; null, as at first, checks no member. The check
    // is not copied: it must outlive the reading, and is set null again after it.
    void SetMemberPortCheck(const MemberPortCheck* pCheck) { m_pMemberPortCheck = pCheck; }

    // A filter's typed port member: read through the untyped form, which checks the port's owner
    // and direction; a port that is not a T fails as well (a filter would otherwise read an input
    // that nothing feeds, another item's value, or a value of another type).
    template <typename T>
    void Serialize(const std::string& strName, PortHandle<T>& hPort)
    {
        PortHandle<Port> hUntyped;
        hUntyped.SetOwner(hPort.GetOwner());
        hUntyped.SetIndex(hPort.GetIndex());
        std::string problem = ReadOrWritePort(strName, hUntyped);
        hPort.SetOwner(hUntyped.GetOwner());
        hPort.SetIndex(hUntyped.GetIndex());
        const Port* pPort = IsReader() && problem.empty() && !hUntyped.IsEmpty() ? hUntyped.operator->() : nullptr;
        if (pPort && !dynamic_cast<const T*>(pPort))
            problem = strName + " names the port \"" + pPort->GetName() + "\" of class " + pPort->GetNameOfClass() +
                      ", which is not the class of that member.";
        if (!problem.empty())
        {
            hPort.SetIndex(PortHandle<T>::ms_EmptyIndex);
            throw std::runtime_error(problem);
        }
    }

    SaveInfo* GetSaveInfo() const { return m_pSaveInfo; }

private:
    // The untyped form: why the port read does not fit the member (the handle is then empty), or empty.
    std::string ReadOrWritePort(const std::string& strName, PortHandle<Port>& hPort);
    // Why the port read for the member strName does not fit it, or empty.
    std::string MemberPortProblem(const std::string& strName, const PortHandle<Port>& hPort) const;
    // Why the scope read for the member strName does not fit it, or empty.
    std::string MemberScopeProblem(const std::string& strName, const ScopeHandle& hScope) const;
    // The index of the member's place (see MemberPortPlace) among those of the fresh instance of
    // the item being read; ms_uiNoPlace when it writes no member there or is not known.
    std::size_t FreshPlaceOf(const std::string& strName) const;
    static constexpr std::size_t ms_uiNoPlace = static_cast<std::size_t>(-1);
    // What the fresh instance's members at the place name; null for ms_uiNoPlace.
    const std::vector<MemberPort>* FreshMembersAt(std::size_t uiPlace) const;
    // The attribute's text of the element strName, after the mode check; std::runtime_error-derived
    // Ulvo::ExceptionParsing when it is missing.
    const char* ReferenceAttribute(const std::string& strName, const char* pAttribute) const;
    void WriteReference(const std::string& strName, const char* pAttribute, unsigned int uiNumber);

    SaveInfo* m_pSaveInfo;
    const MemberPortCheck* m_pMemberPortCheck = nullptr;
};
} // namespace Serialization
} // namespace DiveDedav
} // namespace Ulvo
