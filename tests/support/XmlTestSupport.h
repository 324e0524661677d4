// XML helpers of the serializer tests: a node's text and a table of calls with their error texts.
#pragma once

#include <tinyxml.h>

#include <functional>
#include <string>

namespace UlvoTest
{
// The node as TinyXML prints it: on one line when compact, else indented as in a file.
inline std::string PrintXml(const TiXmlNode& node, bool bCompact = true)
{
    TiXmlPrinter printer;
    if (bCompact)
        printer.SetStreamPrinting();
    node.Accept(&printer);
    return printer.Str();
}

// A call and the text of the exception it is expected to throw.
struct ErrorCase
{
    const char* what;
    std::function<void()> action;
    std::string text;
};
} // namespace UlvoTest
