// The engine's exception classes; all derive from std::runtime_error.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

class TiXmlDocument;
class TiXmlNode;

namespace Ulvo
{
class ExceptionParsing : public std::runtime_error
{
public:
    explicit ExceptionParsing(const std::string& message) : std::runtime_error(message) {}
};

// What a reader found wrong in a file, in a user's words: the line, the element and what was
// expected there. It rides along with a reader's exception, which keeps its own type and short
// text (what() is what other code matches on).
class FileContentProblem
{
public:
    explicit FileContentProblem(std::string description) : m_sDescription(std::move(description)) {}
    virtual ~FileContentProblem() = default;
    const std::string& GetDescription() const noexcept { return m_sDescription; }

private:
    std::string m_sDescription;
};

// Keeps its own text, composed from the message and the document's parse error.
class ExceptionXML : public std::runtime_error, public FileContentProblem
{
public:
    explicit ExceptionXML(const std::string& message);
    // With a document that reports an error the text continues with its file, line and description,
    // and the user's text (UserText) says what is wrong where (XmlErrorText).
    ExceptionXML(const std::string& message, const TiXmlDocument* document);
    // The same text, with a user's text of the caller's.
    ExceptionXML(const std::string& message, const TiXmlDocument* document, std::string userText);
    const char* what() const noexcept override { return m_sText.c_str(); }

private:
    std::string m_sText;
};

// What is wrong in a document that did not parse, in a user's words: "the file is not an XML file:
// it holds no XML element." for one that holds no element (an image, say, or nothing), else the
// line and what the parser missed there, as "Line 12: expected the end tag of an element; it is
// missing or names another element." Empty for a document without error.
std::string XmlErrorText(const TiXmlDocument& document);

class ExceptionFileSystem : public std::runtime_error
{
public:
    explicit ExceptionFileSystem(const std::string& message) : std::runtime_error(message) {}
};

class ExceptionFileMissing : public ExceptionFileSystem
{
public:
    explicit ExceptionFileMissing(const std::string& message) : ExceptionFileSystem(message) {}
};

class ExceptionFileIO : public ExceptionFileSystem
{
public:
    explicit ExceptionFileIO(const std::string& message) : ExceptionFileSystem(message) {}
};

class ExceptionInvalidArgument : public std::runtime_error
{
public:
    explicit ExceptionInvalidArgument(const std::string& message) : std::runtime_error(message) {}
};

class ExceptionApplication : public std::runtime_error
{
public:
    explicit ExceptionApplication(const std::string& message) : std::runtime_error(message) {}
};

class ExceptionRenderer : public std::runtime_error
{
public:
    explicit ExceptionRenderer(const std::string& message) : std::runtime_error(message) {}
};

template <typename Base>
class DescribedException : public Base, public FileContentProblem
{
public:
    DescribedException(const std::string& text, std::string description)
        : Base(text), FileContentProblem(std::move(description))
    {
    }
};

// The text to show a user: the description of what was wrong in a file when the exception
// carries one (not empty), its what() otherwise.
std::string UserText(const std::exception& exception);

// "Line 12: expected an element <Visible> inside <UserData>; there is none." The document itself
// (no line) reads "the file".
std::string MissingElementText(const TiXmlNode* parent, const std::string& name);
// "Line 13: expected the attribute value="..." on <Visible>; there is none."
std::string MissingAttributeText(const TiXmlNode* element, const std::string& attribute);
// "Line 13: <InScope ScopeID="7" />: " followed by the problem, for a value that names nothing.
std::string ElementText(const TiXmlNode* element, const std::string& problem);
} // namespace Ulvo
