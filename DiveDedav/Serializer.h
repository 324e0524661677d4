// The blueprint's serializer: the XML forms plus port and scope references through save numbers.
#pragma once

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/Port.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/ScopeHandle.h"

#include <cstddef>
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
    // Reading a number the save info does not know gives the empty index, silently.
    void Serialize(const std::string& strName, PortHandle<Port>& hPort);
    // Element strName with the attribute "ScopeID"; reading a number the save info does not
    // know throws std::runtime_error "hMap != m_pSaveInfo->m_IDToScope.end()".
    void Serialize(const std::string& strName, ScopeHandle& hScope);
    // Element strName whose "STL_Pair_First" holds the first handle as "Key" and whose
    // "STL_Pair_Second" holds the second as "Value".
    void Serialize(const std::string& strName, std::pair<PortHandle<Port>, PortHandle<Port>>& pair);

    // One owner whose ports the members of the item being read may name, with the same owner of
    // a fresh instance of the item's type (null when there is none): the fresh owner's port of
    // the same name has the direction that the member's port must have.
    struct MemberPortOwner
    {
        const PortOwner* m_pOwner;
        const PortOwner* m_pFresh;
    };
    // Set while an item's own members are read (the item, then each of its scopes); empty, as
    // it is at first, checks neither owner nor direction. The owners are not copied: the list
    // must outlive the reading, and is set empty again after it.
    void SetMemberPortOwners(const MemberPortOwner* pOwners, std::size_t uiCount)
    {
        m_pMemberPortOwners = pOwners;
        m_uiMemberPortOwners = uiCount;
    }

    // A filter's typed port member: read through the untyped form; an unknown number leaves
    // the empty index and the handle's owner as it was. A file can name any port: one that is
    // not a T, that belongs to another item, or whose direction is not the member's leaves the
    // handle empty and throws std::runtime_error, which fails the item's load (a filter would
    // otherwise read an input that nothing feeds, or another item's value).
    template <typename T>
    void Serialize(const std::string& strName, PortHandle<T>& hPort)
    {
        PortHandle<Port> hUntyped;
        hUntyped.SetOwner(hPort.GetOwner());
        hUntyped.SetIndex(hPort.GetIndex());
        Serialize(strName, hUntyped);
        hPort.SetOwner(hUntyped.GetOwner());
        hPort.SetIndex(hUntyped.GetIndex());
        if (IsWriter() || hUntyped.IsEmpty())
            return;
        const Port* pPort = hUntyped.operator->();
        if (!pPort)
            return;
        const std::string problem = MemberPortProblem(hUntyped, *pPort, dynamic_cast<const T*>(pPort) != nullptr);
        if (!problem.empty())
        {
            hPort.SetIndex(PortHandle<T>::ms_EmptyIndex);
            throw std::runtime_error(strName + problem);
        }
    }

    SaveInfo* GetSaveInfo() const { return m_pSaveInfo; }

private:
    // Why the port read for a member does not fit it (the text after the member's name), or empty.
    std::string MemberPortProblem(const PortHandle<Port>& hPort, const Port& port, bool bOfMemberClass) const;
    // The attribute's text of the element strName, after the mode check; std::runtime_error-derived
    // Ulvo::ExceptionParsing when it is missing.
    const char* ReferenceAttribute(const std::string& strName, const char* pAttribute) const;
    void WriteReference(const std::string& strName, const char* pAttribute, unsigned int uiNumber);

    SaveInfo* m_pSaveInfo;
    const MemberPortOwner* m_pMemberPortOwners = nullptr;
    std::size_t m_uiMemberPortOwners = 0;
};
} // namespace Serialization
} // namespace DiveDedav
} // namespace Ulvo
