// Test helper: a temporary directory of shader files, removed with the object.
#pragma once

#include "support/TestFiles.h"

#include <filesystem>

namespace UlvoTest
{
class ShaderTestFiles : public TestFiles
{
public:
    ShaderTestFiles() : TestFiles("ulvo-shader") {}
};

// A vertex shader for full-screen passes: a strip of four corners without attributes.
inline const char* StripVertexShader()
{
    return "#version 430 core\n"
           "void main()\n"
           "{\n"
           "    vec2 corner = vec2((gl_VertexID & 2) != 0 ? 1.0 : -1.0,\n"
           "                       (gl_VertexID & 1) != 0 ? -1.0 : 1.0);\n"
           "    gl_Position = vec4(corner, 0.0, 1.0);\n"
           "}\n";
}

// Makes a directory the working directory for the object's life.
class ScopedWorkingDirectory
{
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& directory)
        : m_Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(directory);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(m_Previous); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path m_Previous;
};
} // namespace UlvoTest
