// Value text of the XML serializer and child elements on demand.
#include "DiveDedav/BasicXMLSerializer.h"

#include <sstream>

namespace Ulvo
{
namespace Serialization
{
namespace
{
// One stream per thread, reset for each value: building a stream per value would cost more than
// the conversion, and a file holds thousands of values.
template <typename V>
std::string FormatThroughStream(V value)
{
    thread_local std::ostringstream stream;
    stream.str(std::string());
    stream.clear();
    stream << value;
    return stream.str();
}

template <typename V>
void ParseThroughStream(const char* text, V& value)
{
    thread_local std::istringstream stream;
    stream.str(text);
    stream.clear();
    stream >> value;
}
} // namespace

std::string ValueToText(bool value) { return value ? "1" : "0"; }
std::string ValueToText(int value) { return std::to_string(value); }
std::string ValueToText(unsigned int value) { return std::to_string(value); }
std::string ValueToText(float value) { return FormatThroughStream(value); }
std::string ValueToText(double value) { return FormatThroughStream(value); }

void TextToValue(const char* text, bool& value) { ParseThroughStream(text, value); }
void TextToValue(const char* text, int& value) { ParseThroughStream(text, value); }
void TextToValue(const char* text, unsigned int& value) { ParseThroughStream(text, value); }
void TextToValue(const char* text, float& value) { ParseThroughStream(text, value); }
void TextToValue(const char* text, double& value) { ParseThroughStream(text, value); }

TiXmlElement* GetOrCreateChildElement(TiXmlNode* pNode, const std::string& strName, bool bCreate)
{
    if (pNode)
    {
        if (TiXmlElement* pElement = pNode->FirstChildElement(strName.c_str()))
            return pElement;
        if (bCreate)
            return static_cast<TiXmlElement*>(pNode->LinkEndChild(new TiXmlElement(strName.c_str())));
    }
    throw std::invalid_argument("XML Element does not exist");
}
} // namespace Serialization
} // namespace Ulvo
