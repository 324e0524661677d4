// Building the GL filters' programs from shader files or from generated sources.
#pragma once

#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// The full path of a file below the content root, the folder that holds "Content/": by default
// the program's directory, then "../../"; the relative path follows
// ("Content/Shader/NegativeImage/NegativeImage.comp").
std::wstring ShaderPath(const std::wstring& relativePath);

// Replaces the content root for the whole process (tests point it at a folder that holds an
// edited copy of a shader); an empty root restores the default. A root that does not end in a
// separator gets one. Returns the previous setting (empty for the default).
std::wstring SetContentRoot(const std::wstring& root);

struct ShaderFile
{
    GLenum m_Type; // GL_COMPUTE_SHADER, GL_VERTEX_SHADER, ...
    std::wstring m_sPath;
};

struct ShaderText
{
    GLenum m_Type;
    std::string m_sSource;
};

// A new linked program of the shaders, each compiled through the ShaderCompiler (so includes
// resolve and error locations name file and line). The shader objects are deleted once
// attached. A shader that fails to compile throws std::runtime_error with the compiler's text
// ("Failed to compile shader FILE:LINE(COLUMN): error: ..."); a program that fails to link is
// deleted and throws std::runtime_error "Failed to link program " with the driver's log. Nothing
// is left behind on failure; the caller owns the program it gets and takes it over at once
// (OwnedProgram(...)). A file that cannot be read throws the file reader's exception.
// beforeLink, when given, runs on the new program with its shaders attached, just before it is
// linked (to bind attribute locations or fragment outputs by name).
GLuint BuildProgramFromFiles(const std::vector<ShaderFile>& shaders,
                             const std::function<void(GLuint)>& beforeLink = {});
// The same for sources in memory, tagged "<From Memory>" in the compiler's texts.
GLuint BuildProgramFromMemory(const std::vector<ShaderText>& shaders);
} // namespace OpenGL
} // namespace Ulvo
