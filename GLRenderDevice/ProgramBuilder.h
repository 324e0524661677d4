// Building the GL filters' programs from shader files or from generated sources.
#pragma once

#include <GL/glew.h>

#include <string>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// The full path of a file below the content root: the program's directory, then "../../", then
// the relative path ("Content/Shader/NegativeImage/NegativeImage.comp").
std::wstring ShaderPath(const std::wstring& relativePath);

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
// is left behind on failure; the caller owns the program it gets and deletes it in
// ReleaseResources. A file that cannot be read throws the file reader's exception.
GLuint BuildProgramFromFiles(const std::vector<ShaderFile>& shaders);
// The same for sources in memory, tagged "<From Memory>" in the compiler's texts.
GLuint BuildProgramFromMemory(const std::vector<ShaderText>& shaders);
} // namespace OpenGL
} // namespace Ulvo
