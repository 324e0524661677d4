// A linked program together with the hooks that its shaders' annotations made on a filter.
#pragma once

#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include <GL/glew.h>

#include <vector>

namespace Ulvo
{
namespace OpenGL
{
class GLSLShaderPortHooker;

// Owns a program and sets its hooks aside (GLSLShaderPortHooker::RemoveHooks) when the program goes,
// whether it is replaced, reset or destroyed with its holder: the hooks then wait, with their ports
// and edges, for the next program of the filter. It keeps its hooker by pointer, so a filter
// declares it after its hooker, which then outlives it.
//     m_GL.program = BuildHookedProgram(m_ShaderHelper, {{GL_COMPUTE_SHADER, path}});
//     m_ShaderHelper.UpdateUniformVariables(m_GL.program, 0);   // converts to its name
//     m_GL = {};                                                // hooks set aside, program deleted
class HookedProgram
{
public:
    HookedProgram() = default;
    // Takes over a linked program whose hooks the hooker holds or is about to make.
    HookedProgram(GLSLShaderPortHooker& hooker, OwnedProgram program) noexcept;
    ~HookedProgram() { Reset(); }

    HookedProgram(HookedProgram&& other) noexcept;
    HookedProgram& operator=(HookedProgram&& other) noexcept;
    HookedProgram(const HookedProgram&) = delete;
    HookedProgram& operator=(const HookedProgram&) = delete;

    GLuint Get() const noexcept { return m_Program.Get(); }
    operator GLuint() const& noexcept { return m_Program.Get(); }
    // A temporary's program would be deleted with it.
    operator GLuint() const&& = delete;

    // Sets the program's hooks aside and deletes it; holds nothing afterwards.
    void Reset() noexcept;

private:
    GLSLShaderPortHooker* m_pHooker = nullptr;
    OwnedProgram m_Program;
};

// A filter's program of shader files, built as BuildProgramFromFiles builds it, with the ports that
// the files annotate hooked to it: the hooker's hooks are set aside first (RemoveAllShaderPorts),
// then each file's annotations are added in the order given, so that a port that comes back keeps
// its edges. A failed build throws before any hook is touched; a failure while hooking (a file that
// cannot be read) throws with the new program deleted and its hooks set aside.
HookedProgram BuildHookedProgram(GLSLShaderPortHooker& hooker, const std::vector<ShaderFile>& shaders);
// The same for sources in memory (BuildProgramFromMemory).
HookedProgram BuildHookedProgramFromMemory(GLSLShaderPortHooker& hooker, const std::vector<ShaderText>& shaders);
} // namespace OpenGL
} // namespace Ulvo
