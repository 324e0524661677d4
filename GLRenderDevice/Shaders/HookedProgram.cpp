// A linked program together with the hooks that its shaders' annotations made on a filter.
#include "GLRenderDevice/Shaders/HookedProgram.h"

#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"

#include <string>
#include <utility>

namespace Ulvo
{
namespace OpenGL
{
HookedProgram::HookedProgram(GLSLShaderPortHooker& hooker, OwnedProgram program) noexcept
    : m_pHooker(&hooker), m_Program(std::move(program))
{
}

HookedProgram::HookedProgram(HookedProgram&& other) noexcept
    : m_pHooker(other.m_pHooker), m_Program(std::move(other.m_Program))
{
    other.m_pHooker = nullptr;
}

HookedProgram& HookedProgram::operator=(HookedProgram&& other) noexcept
{
    if (this != &other)
    {
        Reset();
        m_pHooker = other.m_pHooker;
        m_Program = std::move(other.m_Program);
        other.m_pHooker = nullptr;
    }
    return *this;
}

void HookedProgram::Reset() noexcept
{
    if (m_pHooker && m_Program.Get() != 0)
        m_pHooker->RemoveHooks(m_Program);
    m_pHooker = nullptr;
    m_Program.Reset();
}

namespace
{
// Takes the new program over and hooks each source's annotations to it, so that a throw while
// hooking sets the new hooks aside and deletes the program.
template <typename Source, typename AddPorts>
HookedProgram Hook(GLSLShaderPortHooker& hooker, GLuint program, const std::vector<Source>& sources,
                   const AddPorts& addPorts)
{
    HookedProgram hooked(hooker, OwnedProgram(program));
    hooker.RemoveAllShaderPorts();
    for (const Source& source : sources)
        addPorts(hooked.Get(), source);
    return hooked;
}
} // namespace

HookedProgram BuildHookedProgram(GLSLShaderPortHooker& hooker, const std::vector<ShaderFile>& shaders)
{
    return Hook(hooker, BuildProgramFromFiles(shaders), shaders, [&hooker](GLuint program, const ShaderFile& shader) {
        hooker.AddPortsFromShaderFile(program, shader.m_sPath, std::wstring());
    });
}

HookedProgram BuildHookedProgramFromMemory(GLSLShaderPortHooker& hooker, const std::vector<ShaderText>& shaders)
{
    return Hook(hooker, BuildProgramFromMemory(shaders), shaders, [&hooker](GLuint program, const ShaderText& shader) {
        hooker.AddPortsFromShaderMemory(program, shader.m_sSource, std::wstring());
    });
}
} // namespace OpenGL
} // namespace Ulvo
