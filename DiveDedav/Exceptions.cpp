// The composed text of the XML exception, and the texts that tell a user what a file lacks.
#include "DiveDedav/Exceptions.h"

#include <tinyxml.h>

namespace Ulvo
{
// Composes what is said about faulty XML files, in two versions: the text that what() returns and
// a description for the user. ExceptionXML carries both, and UserText picks between them. For a
// document that did not parse, the description follows from the parser's error code; for one that
// parsed but lacks something, it is put together from line, element and problem.
ExceptionXML::ExceptionXML(const std::string& message)
    : std::runtime_error(""), FileContentProblem(std::string()), m_sText(message)
{
}

ExceptionXML::ExceptionXML(const std::string& message, const TiXmlDocument* document)
    : ExceptionXML(message, document, document ? XmlErrorText(*document) : std::string())
{
}

// The runtime_error base gets an empty text because what() is overridden to return m_sText, which
// can still grow in the body.
ExceptionXML::ExceptionXML(const std::string& message, const TiXmlDocument* document, std::string userText)
    : std::runtime_error(""), FileContentProblem(std::move(userText)), m_sText(message)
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
    // FileContentProblem does not derive from std::exception, so this casts across to a sibling
    // base; it gives null when the exception carries no description.
    const auto* problem = dynamic_cast<const FileContentProblem*>(&exception);
    return problem && !problem->GetDescription().empty() ? problem->GetDescription() : exception.what();
}

std::string XmlErrorText(const TiXmlDocument& document)
{
    if (!document.Error())
        return {};
    // What the parser was reading when it stopped, as a user would name it.
    std::string missed;
    switch (document.ErrorId())
    {
    // This case and the next concern the file as a whole, so they return at once and skip the line
    // prefix added at the end.
    case TiXmlBase::TIXML_ERROR_OPENING_FILE: return "the file cannot be opened.";
    case TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY: return "the file is not an XML file: it holds no XML element.";
    case TiXmlBase::TIXML_ERROR_PARSING_ELEMENT:
    case TiXmlBase::TIXML_ERROR_FAILED_TO_READ_ELEMENT_NAME:
        missed = "expected an element, as <Name ...>; it is broken.";
        break;
    case TiXmlBase::TIXML_ERROR_READING_ELEMENT_VALUE: missed = "expected the text of an element; it is broken."; break;
    case TiXmlBase::TIXML_ERROR_READING_ATTRIBUTES:
        missed = "expected attributes, as name=\"value\"; one is broken.";
        break;
    case TiXmlBase::TIXML_ERROR_PARSING_EMPTY: missed = "expected the end \"/>\" of an element; it is broken."; break;
    case TiXmlBase::TIXML_ERROR_READING_END_TAG:
        missed = "expected the end tag of an element; it is missing or names another element.";
        break;
    case TiXmlBase::TIXML_ERROR_EMBEDDED_NULL: missed = "the file ends inside an element."; break;
    // Codes without a wording of their own fall back on the parser's description, closed with a
    // full stop.
    default: missed = std::string(document.ErrorDesc() ? document.ErrorDesc() : "") + "."; break;
    }
    return document.ErrorRow() > 0 ? "Line " + std::to_string(document.ErrorRow()) + ": " + missed : missed;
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
    // A null node is treated like the document itself, so the callers below need no check of their
    // own.
    if (!node || node->Type() == TiXmlNode::TINYXML_DOCUMENT)
        return "the file";
    return "<" + node->ValueStr() + ">";
}
} // namespace

std::string MissingElementText(const TiXmlNode* parent, const std::string& name)
{
    // For the document as parent and the name Scene this gives "expected an element <Scene> inside
    // the file; there is none."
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
