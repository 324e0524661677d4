// The symmetric XML serializer: one call per member writes or reads a named child element of the current node.
#pragma once

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/QuaternionT.h"
#include "DiveDedav/StringConversion.h"
#include "DiveDedav/VectorT.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace Serialization
{
// Value text: a string stream with its default settings (6 significant digits, booleans as numbers).
std::string ToString(bool value);
std::string ToString(int value);
std::string ToString(unsigned int value);
std::string ToString(float value);
std::string ToString(double value);
// Text that does not convert leaves the value the stream gives it; nothing is reported.
void FromString(const char* text, bool& value);
void FromString(const char* text, int& value);
void FromString(const char* text, unsigned int& value);
void FromString(const char* text, float& value);
void FromString(const char* text, double& value);

// The first element of that name among the node and the siblings after it, with lengths
// compared before bytes: a load asks for every member by name, and most of the names a member
// passes on the way differ in length.
inline TiXmlElement* NamedElementFrom(const TiXmlNode* pNode, const char* pName, std::size_t uiLength)
{
    for (; pNode; pNode = pNode->NextSibling())
    {
        const std::string& value = pNode->ValueStr();
        if (pNode->Type() == TiXmlNode::TINYXML_ELEMENT && value.size() == uiLength &&
            std::memcmp(value.data(), pName, uiLength) == 0)
            return const_cast<TiXmlElement*>(static_cast<const TiXmlElement*>(pNode));
    }
    return nullptr;
}

// The first child element of the node with that name, as TiXmlNode::FirstChildElement finds it.
inline TiXmlElement* FindChildElement(const TiXmlNode* pNode, const char* pName, std::size_t uiLength)
{
    return NamedElementFrom(pNode->FirstChild(), pName, uiLength);
}
inline TiXmlElement* FindChildElement(const TiXmlNode* pNode, const std::string& strName)
{
    return FindChildElement(pNode, strName.data(), strName.size());
}
template <std::size_t N>
TiXmlElement* FindChildElement(const TiXmlNode* pNode, const char (&name)[N])
{
    return FindChildElement(pNode, name, N - 1);
}

// The next sibling element after pElement with that name, as TiXmlNode::NextSiblingElement finds it.
inline TiXmlElement* NextSiblingElementNamed(const TiXmlElement* pElement, const char* pName, std::size_t uiLength)
{
    return NamedElementFrom(pElement->NextSibling(), pName, uiLength);
}
template <std::size_t N>
TiXmlElement* NextSiblingElementNamed(const TiXmlElement* pElement, const char (&name)[N])
{
    return NextSiblingElementNamed(pElement, name, N - 1);
}

// The text of the element's attribute of that name, null without one, as TiXmlElement::Attribute
// finds it.
inline const char* FindAttribute(const TiXmlElement* pElement, const char* pName, std::size_t uiLength)
{
    for (const TiXmlAttribute* pAttribute = pElement->FirstAttribute(); pAttribute; pAttribute = pAttribute->Next())
    {
        const std::string& name = pAttribute->NameTStr();
        if (name.size() == uiLength && std::memcmp(name.data(), pName, uiLength) == 0)
            return pAttribute->Value();
    }
    return nullptr;
}
template <std::size_t N>
const char* FindAttribute(const TiXmlElement* pElement, const char (&name)[N])
{
    return FindAttribute(pElement, name, N - 1);
}

// The first child element of the node with that name; without one it creates and appends one
// when bCreate is set, and otherwise throws std::invalid_argument "XML Element does not exist".
TiXmlElement* GetOrCreateChildElement(TiXmlNode* pNode, const std::string& strName, bool bCreate);

// Adds the declaration version "1.0" (no encoding, no standalone) in front of the document's
// children when none of them is a declaration yet.
void EnsureXMLDeclaration(TiXmlNode* pDocument);

// Makes the saved current node current again when it goes, so no call moves the serializer,
// also one that throws.
template <typename S>
class CurrentNodeGuard
{
public:
    explicit CurrentNodeGuard(S& serializer) : m_Serializer(serializer), m_pSavedNode(serializer.GetCurrentNode()) {}
    ~CurrentNodeGuard() { m_Serializer.SetCurrentNode(m_pSavedNode); }
    CurrentNodeGuard(const CurrentNodeGuard&) = delete;
    CurrentNodeGuard& operator=(const CurrentNodeGuard&) = delete;

private:
    S& m_Serializer;
    TiXmlNode* m_pSavedNode;
};

template <typename S, typename O>
void Serialize(S& serializer, const std::string& strName, O& object);

namespace Detail
{
// An item inside a composite form takes the serializer's own operation for its type when it
// has one, and the object form otherwise.
template <typename S, typename V>
auto SerializeItem(S& serializer, const std::string& strName, V& value, int)
    -> decltype(serializer.Serialize(strName, value), void())
{
    serializer.Serialize(strName, value);
}

template <typename S, typename V>
void SerializeItem(S& serializer, const std::string& strName, V& value, long)
{
    Serialize(serializer, strName, value);
}
} // namespace Detail

// T is the derived serializer, whose own operations (port and scope handles) serve the items of
// vectors and maps.
template <typename T>
class BasicXMLSerializer
{
public:
    BasicXMLSerializer(bool bWriting, TiXmlNode* pDocument, TiXmlNode* pCurrentNode)
        : m_bWriting(bWriting), m_pDocument(pDocument), m_pCurrentNode(pCurrentNode)
    {
    }
    virtual ~BasicXMLSerializer() {}

    bool IsReader() const { return !m_bWriting; }
    bool IsWriter() const { return m_bWriting; }
    TiXmlNode* GetCurrentNode() const { return m_pCurrentNode; }
    void SetCurrentNode(TiXmlNode* pNode) { m_pCurrentNode = pNode; }
    TiXmlNode* GetDocument() const { return m_pDocument; }

    // True when the node has a child element of exactly that name; other kinds of node are passed over.
    static bool HasNodeElement(const TiXmlNode* pNode, const std::string& strName)
    {
        return pNode && FindChildElement(pNode, strName) != nullptr;
    }
    bool HasNodeElement(const std::string& strName) const { return HasNodeElement(m_pCurrentNode, strName); }

    TiXmlElement* GetCurrentElement() const
    {
        TiXmlElement* pElement = m_pCurrentNode ? m_pCurrentNode->ToElement() : nullptr;
        if (!pElement)
            throw ExceptionXML("Could not get the XML Element of the current node.\n");
        return pElement;
    }

    // The named-value form: element strName with the value's text in its attribute "value".
    void Serialize(const std::string& strName, bool& value) { SerializeScalar(strName, value); }
    void Serialize(const std::string& strName, int& value) { SerializeScalar(strName, value); }
    void Serialize(const std::string& strName, unsigned int& value) { SerializeScalar(strName, value); }
    void Serialize(const std::string& strName, float& value) { SerializeScalar(strName, value); }
    void Serialize(const std::string& strName, double& value) { SerializeScalar(strName, value); }

    void Serialize(const std::string& strName, std::string& value)
    {
        if (IsWriter())
        {
            // TinyXML writes bytes as they are and reads the document as UTF-8: a byte that is
            // no valid UTF-8 would end the attribute inside a sequence, and the whole file would
            // not read back. Such a byte is written as the character of its value. Plain ASCII,
            // most names, is its own UTF-8 and goes as it is.
            const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
            if (std::all_of(value.begin(), value.end(), ascii))
                WriteNamedValue(strName, value);
            else
                WriteNamedValue(strName, WStringToString(StringToWString(value)));
            return;
        }
        const TiXmlElement* pElem = FindElement(strName);
        if (!pElem)
            throw DescribedException<ExceptionParsing>("Could not find matching xml node: " + strName + "\n",
                                                       MissingElementText(m_pCurrentNode, strName));
        value = ValueAttribute(pElem);
    }

    // Wide text as UTF-8 in the named-value form, after the mode check.
    void Serialize(const std::string& strName, std::wstring& value);

    // The vector form: element strName with one "STL_Item" per entry, the entry inside under strItemName.
    template <typename V, typename A>
    void SerializeVector(const std::string& strName, std::vector<V, A>& values, const std::string& strItemName)
    {
        SerializeEachItem(strName, values, [&](V& item) { Detail::SerializeItem(Derived(), strItemName, item, 0); });
    }

    // The record-list form: element strName with one "STL_Item" per entry, which holds the entry's
    // content (its SerializeContent( serializer, record )) itself.
    template <typename V, typename A>
    void SerializeRecords(const std::string& strName, std::vector<V, A>& values)
    {
        SerializeEachItem(strName, values, [&](V& item) { SerializeContent(Derived(), item); });
    }

    template <typename V, typename A>
    void Serialize(const std::string& strName, std::vector<V, A>& values, const std::string& strItemName)
    {
        SerializeVector(strName, values, strItemName);
    }

    // The map form: element strName with one "STL_Item" per entry in key order, whose
    // "STL_Pair_First" holds the key under strKeyName and "STL_Pair_Second" the value under
    // strValueName. Reading clears the map; a key read twice keeps its later value.
    template <typename K, typename V, typename C, typename A>
    void Serialize(const std::string& strName, std::map<K, V, C, A>& map, const std::string& strKeyName,
                   const std::string& strValueName)
    {
        CheckMode(strName);
        CurrentNodeGuard<T> guard(Derived());
        if (IsWriter())
        {
            TiXmlNode* pContainer = AppendElement(strName);
            for (auto& entry : map)
            {
                TiXmlNode* pItem = pContainer->LinkEndChild(new TiXmlElement("STL_Item"));
                K key = entry.first;
                m_pCurrentNode = pItem->LinkEndChild(new TiXmlElement("STL_Pair_First"));
                Detail::SerializeItem(Derived(), strKeyName, key, 0);
                m_pCurrentNode = pItem->LinkEndChild(new TiXmlElement("STL_Pair_Second"));
                Detail::SerializeItem(Derived(), strValueName, entry.second, 0);
            }
            return;
        }
        map.clear();
        TiXmlElement* pContainer = FindElement(strName);
        for (TiXmlElement* pItem = FindChildElement(pContainer, "STL_Item"); pItem;
             pItem = NextSiblingElementNamed(pItem, "STL_Item"))
        {
            K key{};
            V value{};
            m_pCurrentNode = GetOrCreateChildElement(pItem, "STL_Pair_First", false);
            Detail::SerializeItem(Derived(), strKeyName, key, 0);
            m_pCurrentNode = GetOrCreateChildElement(pItem, "STL_Pair_Second", false);
            Detail::SerializeItem(Derived(), strValueName, value, 0);
            map.insert_or_assign(std::move(key), std::move(value));
        }
    }

    // A map without item names (the dictionary, nested maps of chains): keys under "STL_Key",
    // values under "STL_Value".
    template <typename K, typename V, typename C, typename A>
    void Serialize(const std::string& strName, std::map<K, V, C, A>& map)
    {
        Serialize(strName, map, "STL_Key", "STL_Value");
    }

    // A render-window reference: element strName holding the window's name as "ResourceName";
    // reading looks the name up in the device configuration (null when it holds no such window).
    // A template so that the flow-graph library needs none of the engine's classes.
    template <typename Configuration, typename Window>
    void Serialize(const std::string& strName, Configuration& configuration, Window*& pRenderWindow)
    {
        if (!(pRenderWindow != nullptr || !IsWriter()))
            throw std::runtime_error("pRenderWindow != nullptr || !IsWriter()");
        std::string strResourceName = IsWriter() ? pRenderWindow->GetName() : std::string();
        SerializeRenderWindowName(strName, strResourceName);
        if (IsReader())
            pRenderWindow = configuration.FindRenderWindow(strResourceName);
    }

    // The same reference by the window's name alone, for a window that may not exist (any more).
    void SerializeRenderWindowName(const std::string& strName, std::string& strResourceName)
    {
        CheckMode(strName);
        CurrentNodeGuard<T> guard(Derived());
        m_pCurrentNode = IsWriter() ? AppendElement(strName) : FindElement(strName);
        Serialize("ResourceName", strResourceName);
    }

protected:
    // Writing into a node that already has the element, or reading from one that lacks it.
    void CheckMode(const std::string& strName) const
    {
        if (HasNodeElement(strName) == IsReader())
            return;
        if (IsReader())
            throw DescribedException<std::runtime_error>("HasNodeElement( strName ) == IsReader()",
                                                         MissingElementText(m_pCurrentNode, strName));
        throw std::runtime_error("HasNodeElement( strName ) == IsReader()");
    }

    TiXmlElement* FindElement(const std::string& strName) const
    {
        return m_pCurrentNode ? FindChildElement(m_pCurrentNode, strName) : nullptr;
    }

    // Appends a new element as the last child of the current node.
    TiXmlElement* AppendElement(const std::string& strName)
    {
        return static_cast<TiXmlElement*>(m_pCurrentNode->LinkEndChild(new TiXmlElement(strName.c_str())));
    }

    void WriteNamedValue(const std::string& strName, const std::string& strText)
    {
        if (HasNodeElement(strName))
            throw std::runtime_error("!HasNodeElement( strName )");
        AppendElement(strName)->SetAttribute("value", strText.c_str());
    }

    static const char* ValueAttribute(const TiXmlElement* pElem)
    {
        const char* pStr = FindAttribute(pElem, "value");
        if (pStr == nullptr)
            throw DescribedException<std::runtime_error>("pStr != nullptr", MissingAttributeText(pElem, "value"));
        return pStr;
    }

    const char* ReadNamedValue(const std::string& strName) const
    {
        const TiXmlElement* pElem = FindElement(strName);
        if (pElem == nullptr)
            throw DescribedException<std::runtime_error>("pElem != nullptr", MissingElementText(m_pCurrentNode, strName));
        return ValueAttribute(pElem);
    }

private:
    T& Derived() { return static_cast<T&>(*this); }

    template <typename V>
    void SerializeScalar(const std::string& strName, V& value)
    {
        if (IsWriter())
            WriteNamedValue(strName, ToString(value));
        else
            FromString(ReadNamedValue(strName), value);
    }

    // Element strName with one "STL_Item" per entry, made current while serializeItem writes or
    // reads the entry. Reading requires the element, empties the list and appends one entry per
    // "STL_Item".
    template <typename V, typename A, typename SerializeOne>
    void SerializeEachItem(const std::string& strName, std::vector<V, A>& values, SerializeOne serializeItem)
    {
        if (HasNodeElement(GetCurrentNode(), strName) == IsWriter())
            throw DescribedException<std::runtime_error>("HasNodeElement( GetCurrentNode(), strName ) == IsReader()",
                                                         IsReader() ? MissingElementText(m_pCurrentNode, strName)
                                                                    : std::string("<" + strName + "> written twice."));
        CurrentNodeGuard<T> guard(Derived());
        if (IsWriter())
        {
            TiXmlNode* pContainer = AppendElement(strName);
            for (std::size_t i = 0; i < values.size(); ++i)
            {
                m_pCurrentNode = pContainer->LinkEndChild(new TiXmlElement("STL_Item"));
                if constexpr (std::is_same<V, bool>::value)
                {
                    bool item = values[i];
                    serializeItem(item);
                }
                else
                    serializeItem(values[i]);
            }
            return;
        }
        values.clear();
        TiXmlElement* pContainer = FindElement(strName);
        for (TiXmlElement* pItem = FindChildElement(pContainer, "STL_Item"); pItem;
             pItem = NextSiblingElementNamed(pItem, "STL_Item"))
        {
            m_pCurrentNode = pItem;
            V item{};
            serializeItem(item);
            values.push_back(std::move(item));
        }
    }

    bool m_bWriting;
    TiXmlNode* m_pDocument;
    TiXmlNode* m_pCurrentNode;
};

// Wide text to UTF-8; ExceptionParsing when a character is no Unicode scalar value.
std::string WideToUtf8Text(const std::wstring& text);
// UTF-8 to wide text; ExceptionParsing for malformed UTF-8, so a file never reads as other text.
std::wstring Utf8TextToWide(const char* text);

template <typename T>
void BasicXMLSerializer<T>::Serialize(const std::string& strName, std::wstring& value)
{
    CheckMode(strName);
    if (IsWriter())
        WriteNamedValue(strName, WideToUtf8Text(value));
    else
        value = Utf8TextToWide(ReadNamedValue(strName));
}

// The object form for records that provide SerializeContent( serializer, record ): element strName,
// made current while the record's content is written or read.
template <typename S, typename O>
void Serialize(S& serializer, const std::string& strName, O& object)
{
    if (serializer.HasNodeElement(strName) != serializer.IsReader())
        throw DescribedException<std::runtime_error>("serializer.HasNodeElement( strName ) == serializer.IsReader()",
                                                     serializer.IsReader()
                                                         ? MissingElementText(serializer.GetCurrentNode(), strName)
                                                         : std::string("<" + strName + "> written twice."));
    CurrentNodeGuard<S> guard(serializer);
    TiXmlNode* pCurrent = serializer.GetCurrentNode();
    TiXmlNode* pElement = serializer.IsWriter() ? pCurrent->LinkEndChild(new TiXmlElement(strName.c_str()))
                                                : FindChildElement(pCurrent, strName);
    serializer.SetCurrentNode(pElement);
    SerializeContent(serializer, object);
}

// Vectors: the first N components as "x", "y", "z", "w".
template <typename S, typename V, int N>
void SerializeContent(S& serializer, VectorT<V, N>& vector)
{
    static const char* const names[] = {"x", "y", "z", "w"};
    for (int i = 0; i < N; ++i)
        serializer.Serialize(names[i], vector[i]);
}

// Quaternions: the four components as "x", "y", "z", "w", in this order.
template <typename S, typename V>
void SerializeContent(S& serializer, QuaternionT<V>& quaternion)
{
    serializer.Serialize("x", quaternion.x);
    serializer.Serialize("y", quaternion.y);
    serializer.Serialize("z", quaternion.z);
    serializer.Serialize("w", quaternion.w);
}

// Matrices: the elements in storage order as "m0", "m1", ...
template <typename S, typename V, int R, int C>
void SerializeContent(S& serializer, MatrixT<V, R, C>& matrix)
{
    for (int i = 0; i < R * C; ++i)
        serializer.Serialize("m" + std::to_string(i), matrix[i]);
}
} // namespace Serialization
} // namespace Ulvo
