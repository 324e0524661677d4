// The composed text of the XML exception, and the texts that tell a user what a file lacks.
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

std::string UserText(const std::exception& exception)
{
    if (const auto* problem = dynamic_cast<const FileContentProblem*>(&exception))
        return problem->GetDescription();
    return exception.what();
}

namespace
{
// "Line 12: " for an element of a parsed file; nothing for the document itself or for a node
// that has no line (made in memory).
std::string LinePrefix(const TiXmlNode* node)
{
    if (!node || node->Type() == TiXmlNode::TINYXML_DOCUMENT || node->Row() <= 0)
        return {};
    return "Line " + std::to_string(node->Row()) + ": ";
}

std::string ElementName(const TiXmlNode* node)
{
    if (!node || node->Type() == TiXmlNode::TINYXML_DOCUMENT)
        return "the file";
    return "<" + node->ValueStr() + ">";
}
} // namespace

std::string MissingElementText(const TiXmlNode* parent, const std::string& name)
{
    return LinePrefix(parent) + "expected an element <" + name + "> inside " + ElementName(parent) + "; there is none.";
}

std::string MissingAttributeText(const TiXmlNode* element, const std::string& attribute)
{
    return LinePrefix(element) + "expected the attribute " + attribute + "=\"...\" on " + ElementName(element) +
           "; there is none.";
}

std::string ElementText(const TiXmlNode* element, const std::string& problem)
{
    return LinePrefix(element) + ElementName(element) + ": " + problem;
}
} // namespace Ulvo
