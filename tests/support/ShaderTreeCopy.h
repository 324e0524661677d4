// A staged tree of its own beside the build's, for tests that need other shaders than the staged
// ones: the running test program (hard-linked, or copied where that fails), a plug-in (by default
// the GL filter plug-in) and a copy of a folder of the staged shaders (by default Content/Shader),
// each shader file passed through an edit. The program finds the plug-in and the shaders relative
// to its own directory, as in the build's tree; a test runs one of its DISABLED_ tests there with
// RunDisabledTestInChild(test, "", tree.Program()).
#pragma once

#include "DiveDedav/File.h"
#include "Platform/Utf8.h"

#include <unistd.h>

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

class ShaderTreeCopy
{
public:
    // edit(path, text) returns the new text of the shader file (.comp, .vert, .geom, .frag) at path.
    ShaderTreeCopy(const std::string& name,
                   const std::function<std::string(const std::filesystem::path&, const std::string&)>& edit,
                   const std::string& plugin = "GLFilterPack", const std::string& shaderFolder = "Content/Shader")
    {
        namespace fs = std::filesystem;
        const fs::path program = Ulvo::Platform::PathFromWide(Ulvo::GetExecutableDirectory()) /
                                 fs::read_symlink("/proc/self/exe").filename();
        const fs::path staged = fs::weakly_canonical(program.parent_path() / "../..");
        m_Top = staged.parent_path() / (name + "-" + std::to_string(::getpid()));
        const fs::path root = m_Top / "UlvoEngine";
        fs::remove_all(m_Top);
        fs::create_directories(root / "bin/Tests");
        fs::create_directories(root / "bin/Win32/Plugins");
        fs::create_directories((root / shaderFolder).parent_path());
        m_Program = root / "bin/Tests" / program.filename();
        std::error_code linkFailed;
        fs::create_hard_link(program, m_Program, linkFailed);
        if (linkFailed)
            fs::copy_file(program, m_Program);
        const std::string library = "bin/Win32/Plugins/" + plugin + ".so";
        fs::create_symlink(staged / library, root / library);
        fs::copy(staged / shaderFolder, root / shaderFolder, fs::copy_options::recursive);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / shaderFolder))
        {
            const fs::path extension = entry.path().extension();
            if (extension == ".comp" || extension == ".vert" || extension == ".geom" || extension == ".frag")
            {
                const std::string text = edit(entry.path(), ReadText(entry.path()));
                std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << text;
            }
        }
    }
    ~ShaderTreeCopy()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_Top, ignored);
    }
    ShaderTreeCopy(const ShaderTreeCopy&) = delete;
    ShaderTreeCopy& operator=(const ShaderTreeCopy&) = delete;

    const std::filesystem::path& Program() const { return m_Program; }

private:
    std::filesystem::path m_Top;
    std::filesystem::path m_Program;
};
} // namespace UlvoTest
