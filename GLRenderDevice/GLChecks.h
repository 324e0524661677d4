// Checks around OpenGL work: pending errors, extensions, the GLSL version, framebuffer
// completeness and program linking. All of them need a current context.
#pragma once

#include <GL/glew.h>

#include <string>

namespace Ulvo
{
class LoggerInterface;

namespace OpenGL
{
// Drains every pending OpenGL error, writing two lines per error to the library's debug
// log; true when none was pending.
bool GetOpenGLError(const char* file, const char* function, int line);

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
