// The engine's exception classes; all derive from std::runtime_error.
#pragma once

#include <stdexcept>
#include <string>

class TiXmlDocument;

namespace Ulvo
{
class ExceptionParsing : public std::runtime_error
{
public:
    explicit ExceptionParsing(const std::string& message) : std::runtime_error(message) {}
};

// Keeps its own text, composed from the message and the document's parse error.
class ExceptionXML : public std::runtime_error
{
public:
    explicit ExceptionXML(const std::string& message);
    // With a document that reports an error the text continues with its file, line and description.
    ExceptionXML(const std::string& message, const TiXmlDocument* document);
    const char* what() const noexcept override { return m_sText.c_str(); }

private:
    std::string m_sText;
};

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
} // namespace Ulvo
