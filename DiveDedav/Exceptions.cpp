// The composed text of the XML exception.
#include "DiveDedav/Exceptions.h"

#include <tinyxml.h>

namespace Ulvo
{
ExceptionXML::ExceptionXML(const std::string& message) : std::runtime_error(""), m_sText(message) {}

ExceptionXML::ExceptionXML(const std::string& message, const TiXmlDocument* document)
    : std::runtime_error(""), m_sText(message)
{
    if (document && document->Error())
    {
        m_sText += " Error in document ";
        m_sText += document->Value() ? document->Value() : "";
        m_sText += " In line ";
        m_sText += std::to_string(document->ErrorRow()); // TinyXML already counts rows from 1
        m_sText += ". Description: ";
        m_sText += "\n";
        m_sText += document->ErrorDesc() ? document->ErrorDesc() : "";
    }
}
} // namespace Ulvo
