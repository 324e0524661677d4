// Checks around OpenGL work: pending errors, extensions, the GLSL version, framebuffer
// completeness and program linking. All of them need a current context.
#pragma once

#include <GL/glew.h>

#include <string>
#include <utility>

namespace Ulvo
{
class LoggerInterface;

namespace OpenGL
{
// Drains every pending OpenGL error, writing two lines per error to the library's debug
// log; true when none was pending.
bool GetOpenGLError(const char* file, const char* function, int line);

// Watches a filter's GL work in each run, so that work that failed is never handed on as valid.
// Begin() drains the errors raised before the work, which are not the owner's, and reports them
// as GetOpenGLError does; Succeeded() drains the errors the work raised and is true when there
// were none. The first failure after a success is written to the debug log under the owner's
// name; further failures in a row are drained without a word, so a filter that fails in every
// frame says why once.
class GLWorkCheck
{
public:
    explicit GLWorkCheck(std::string owner) : m_sOwner(std::move(owner)) {}
    void Begin() const;
    bool Succeeded();

private:
    std::string m_sOwner;
    bool m_bReported = false;
};

// True when the current context lists an extension of exactly this name.
bool HasExtension(const std::string& name);

// The shading-language version of the current context; the minor number is read as
// written ("4.30" gives 4 and 30). Values the text does not hold are left as they were.
void GetGLSLVersion(int& major, int& minor);

// The text logged for a framebuffer status that is not complete.
std::string GetFrameBufferStatusMessage(GLenum status);

// True when the framebuffer bound to GL_FRAMEBUFFER is complete; otherwise logs the
// status's message as an error when a logger is given. The name is not used.
bool CheckFrameBufferStatus(GLuint frameBuffer, LoggerInterface* logger);

// True when the program is linked; otherwise reports its info log to the logger, or
// to the debug log without one.
bool CheckProgram(GLuint program, LoggerInterface* logger);
} // namespace OpenGL
} // namespace Ulvo
