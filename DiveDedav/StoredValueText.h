// A member's value as text in the form the blueprint stores it, and back: the serializer's own
// element for the value, so that a value put back gives the saved file's bytes again.
#pragma once

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/Dictionary.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/VectorT.h"

#include <tinyxml.h>

#include <map>
#include <string>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
namespace Detail
{
using ValueSerializer = Ulvo::DiveDedav::Serialization::Serializer;

// One element "Value" under the serializer's node, in the value's own form.
template <typename T>
void SerializeValue(ValueSerializer& serializer, T& value)
{
    serializer.Serialize("Value", value);
}

template <typename T, int N>
void SerializeValue(ValueSerializer& serializer, Ulvo::VectorT<T, N>& value)
{
    Ulvo::Serialization::Serialize(serializer, "Value", value);
}

template <typename T, int R, int C>
void SerializeValue(ValueSerializer& serializer, Ulvo::MatrixT<T, R, C>& value)
{
    Ulvo::Serialization::Serialize(serializer, "Value", value);
}

inline void SerializeValue(ValueSerializer& serializer, std::vector<unsigned int>& value)
{
    serializer.SerializeVector("Value", value, "Item");
}

inline void SerializeValue(ValueSerializer& serializer, Ulvo::Dictionary& value)
{
    serializer.Serialize("Value", static_cast<std::map<std::wstring, std::wstring>&>(value));
}
} // namespace Detail

template <typename T>
std::string StoredText(const T& value)
{
    TiXmlElement holder("Parameter");
    Detail::ValueSerializer writer(true, nullptr, &holder, nullptr);
    T copy = value;
    Detail::SerializeValue(writer, copy);
    TiXmlPrinter printer;
    holder.Accept(&printer);
    return printer.CStr();
}

// Text that StoredText did not make for a value of the type throws, leaving the value as it was.
template <typename T>
void ReadStoredText(const std::string& text, T& value)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    TiXmlElement* holder = document.RootElement();
    if (document.Error() || !holder)
        throw Ulvo::ExceptionParsing("A parameter's value could not be read back: " + text);
    Detail::ValueSerializer reader(false, &document, holder, nullptr);
    T read = value;
    Detail::SerializeValue(reader, read);
    value = read;
}
} // namespace DiveDedav
} // namespace Ulvo
