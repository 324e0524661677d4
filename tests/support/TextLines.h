// Test helper: a text's lines, for comparing generated sources line by line.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace UlvoTest
{
// The lines of the text without their line feeds; a last line without one counts too.
inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}
} // namespace UlvoTest
