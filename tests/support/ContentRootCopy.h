// A content root of its own for tests that need other shaders than the staged ones: a temporary
// folder holding a copy of one folder of the staged content (by default Content/Shader), each
// shader file passed through an edit, made the render device's content root while the object
// lives. The plug-ins still load from the staged tree; only the files they read through
// Ulvo::OpenGL::ShaderPath come from the copy.
#pragma once

#include "DiveDedav/File.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "Platform/Utf8.h"
#include "support/TempDirectory.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>

namespace UlvoTest
{
inline std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The shader text with the line inserted after its "#version" line (a line that breaks a copy, say).
inline std::string WithLineAfterVersion(const std::string& text, const std::string& inserted)
{
    std::istringstream lines(text);
    std::string edited;
    for (std::string line; std::getline(lines, line);)
    {
        edited += line + "\n";
        if (line.rfind("#version", 0) == 0)
            edited += inserted + "\n";
    }
    return edited;
}

// Where a compiler's text points at the first line of the shader file that starts with the
// line (a broken line inserted into a copy): "FILE:LINE(", as the compiler names file, line and
// column. Empty when the file holds no such line.
inline std::string LocationOfLine(const std::filesystem::path& shader, const std::string& line)
{
    const std::string text = ReadText(shader);
    for (size_t at = 0, number = 1; at < text.size(); ++number)
    {
        if (text.compare(at, line.size(), line) == 0)
            return shader.string() + ":" + std::to_string(number) + "(";
        const size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return std::string();
}

// The shader files of a copy pass through unchanged.
inline std::string Unedited(const std::filesystem::path&, const std::string& text)
{
    return text;
}

// The staged tree's engine root, two levels above the test programs.
inline std::filesystem::path StagedEngineRoot()
{
    return std::filesystem::weakly_canonical(Ulvo::Platform::PathFromWide(Ulvo::GetExecutableDirectory()) / "../..");
}

class ContentRootCopy
{
public:
    // edit(path, text) returns the new text of the shader file (.comp, .vert, .geom, .frag) at path.
    ContentRootCopy(const std::string& name,
                    const std::function<std::string(const std::filesystem::path&, const std::string&)>& edit,
                    const std::string& folder = "Content/Shader")
        : m_Directory(name)
    {
        namespace fs = std::filesystem;
        const fs::path copy = m_Directory.Path() / folder;
        fs::create_directories(copy.parent_path());
        fs::copy(StagedEngineRoot() / folder, copy, fs::copy_options::recursive);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(copy))
        {
            const fs::path extension = entry.path().extension();
            if (extension == ".comp" || extension == ".vert" || extension == ".geom" || extension == ".frag")
            {
                const std::string text = edit(entry.path(), ReadText(entry.path()));
                std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
            }
        }
        m_sPrevious = Ulvo::OpenGL::SetContentRoot(m_Directory.Wide());
    }
    ~ContentRootCopy() { Ulvo::OpenGL::SetContentRoot(m_sPrevious); }
    ContentRootCopy(const ContentRootCopy&) = delete;
    ContentRootCopy& operator=(const ContentRootCopy&) = delete;

    // The folder that stands for the engine root ("Content/..." below it).
    const std::filesystem::path& Root() const { return m_Directory.Path(); }

private:
    TempDirectory m_Directory;
    std::wstring m_sPrevious;
};
} // namespace UlvoTest
