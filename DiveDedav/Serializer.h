// The blueprint's serializer: the XML forms plus port and scope references through save numbers.
#pragma once

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/Port.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/ScopeHandle.h"

#include <string>
#include <utility>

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

    // A filter's typed port member: read through the untyped form; an unknown number leaves
    // the empty index and the handle's owner as it was. A file can name a port of any class:
    // one that is not a T leaves the handle empty and throws std::runtime_error, which fails
    // the item's load.
    template <typename T>
    void Serialize(const std::string& strName, PortHandle<T>& hPort)
    {
        CheckMode(strName);
        PortHandle<Port> hUntyped;
        hUntyped.SetOwner(hPort.GetOwner());
        hUntyped.SetIndex(hPort.GetIndex());
        Serialize(strName, hUntyped);
        hPort.SetOwner(hUntyped.GetOwner());
        hPort.SetIndex(hUntyped.GetIndex());
        if (IsWriter() || hUntyped.IsEmpty())
            return;
        const Port* pPort = hUntyped.operator->();
        if (pPort && !dynamic_cast<const T*>(pPort))
        {
            hPort.SetIndex(PortHandle<T>::ms_EmptyIndex);
            ThrowPortOfOtherClass(strName, *pPort);
        }
    }

    SaveInfo* GetSaveInfo() const { return m_pSaveInfo; }

private:
    [[noreturn]] static void ThrowPortOfOtherClass(const std::string& strName, const Port& port);
    // The attribute's text; std::runtime_error-derived Ulvo::ExceptionParsing when it is missing.
    const char* ReferenceAttribute(const std::string& strName, const char* pAttribute) const;
    void WriteReference(const std::string& strName, const char* pAttribute, unsigned int uiNumber);

    SaveInfo* m_pSaveInfo;
};
} // namespace Serialization
} // namespace DiveDedav
} // namespace Ulvo
