// Checks around OpenGL work.
#include "GLRenderDevice/Device/GLChecks.h"

#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/StringConversion.h"
#include "GLRenderDevice/Device/DebugLogGL.h"

#include <GL/glu.h>

#include <cstring>
#include <sstream>

namespace Ulvo
{
namespace OpenGL
{
// Turns OpenGL's error flags and status queries into bools, log text and version numbers. The
// error checks call glGetError until it gives GL_NO_ERROR, since GL can hold several flags and
// each call clears one. GLWorkCheck brackets a piece of work: Begin empties the flags, so what
// Succeeded finds was raised in between. The framebuffer and program checks read the status of the
// object instead of the error flags.
bool GetOpenGLError(const char* file, const char* function, int line)
{
    bool result = true;
    DebugLog& log = GetDebugLog();
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    {
        result = false;
        // gluErrorString gives null for a code it does not know; the error then still counts and
        // is logged with an empty text.
        const GLubyte* text = gluErrorString(error);
        const std::wstring errorText = StringToWString(text ? reinterpret_cast<const char*>(text) : "");
        // The log drops each piece itself while it is disabled.
        log << "OpenGL-Error: " << errorText << "\n"
            << (file ? file : "") << "(" << line << "): function: "
            << (function ? function : "") << "\n";
    }
    return result;
}

void GLWorkCheck::Begin() const
{
    GetOpenGLError(nullptr, ("before " + m_sOwner).c_str(), 0);
}

bool GLWorkCheck::Succeeded()
{
    // The errors are collected even when they will not be logged, because the flags must be empty
    // before the next work starts.
    std::string errors;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
    {
        const GLubyte* text = gluErrorString(error);
        errors += "OpenGL-Error: " + std::string(text ? reinterpret_cast<const char*>(text) : "") + "\n";
    }
    if (errors.empty())
    {
        // A success arms the report again: the runs fail, fail, succeed, fail write to the log at
        // the first and the fourth.
        m_bReported = false;
        return true;
    }
    if (!m_bReported)
        GetDebugLog() << errors << m_sOwner << ": the output is not valid\n";
    m_bReported = true;
    return false;
}

bool HasExtension(const std::string& name)
{
    // The count stays 0 if the query fails. glGetStringi is a function pointer that GLEW fills in,
    // null where the driver does not offer it, so it is tested before the loop calls it.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    if (count < 1 || !glGetStringi)
        return false;
    for (GLint i = 0; i < count; ++i)
    {
        const GLubyte* extension = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i));
        // Compares the whole name, so a name that is only the beginning of a listed extension does
        // not match.
        if (extension && name == reinterpret_cast<const char*>(extension))
            return true;
    }
    return false;
}

void GetGLSLVersion(int& major, int& minor)
{
    // "4.60 build 7" reads 4, the separator '.' and 60, and the rest stays unread. "4" alone sets
    // major and leaves minor. Text that begins with a word fails at the first number and changes
    // neither.
    const GLubyte* version = glGetString(GL_SHADING_LANGUAGE_VERSION);
    std::istringstream stream(version ? reinterpret_cast<const char*>(version) : "");
    int readMajor = 0;
    int readMinor = 0;
    char separator = 0;
    // Each number is taken only when it was read, so text that does not hold the
    // expected form leaves the caller's values alone.
    if (!(stream >> readMajor))
        return;
    major = readMajor;
    if (stream >> separator >> readMinor)
        minor = readMinor;
}

std::string GetFrameBufferStatusMessage(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_UNDEFINED:
        return "OpenGL Error: GL_FRAMEBUFFER_UNDEFINED\nYou are trying to access the default framebuffer, but it "
               "does not exist.\n";
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT\nYour missed to bind an important attachment. "
               "Either for the drawbuffer or readbuffer.\n";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT\nAt least one image must be attached to "
               "the drawbuffer or readbuffer.\nOr OpenGL 4.3: GL_FRAMEBUFFER_DEFAULT_WIDTH and "
               "GL_FRAMEBUFFER_DEFAULT_HEIGHT must be greater than zero.\n";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER:
        return "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER\nAn attachment for the draw buffer is missing.\n";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER:
        return "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER\nAn attachment for the read buffer is missing.\n";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "OpenGL Error: GL_FRAMEBUFFER_UNSUPPORTED\nThe framebuffer format you set up is not supported.\n";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE\nOne of your images has different multisample "
               "settings.\n";
    case GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS:
        return "OpenGL Error: GL_FRAMEBUFFER_INCOMPLETE_LAYER_TARGETS\nYou bound a layered target, then all targets "
               "must be layered.\n";
    default:
    {
        std::ostringstream stream;
        // The "0x" is literal text, and uppercase affects only the digits: a status of 255 ends in
        // "0xFF".
        stream << "OpenGL Error: Unknown Error: 0x" << std::uppercase << std::hex << status;
        return stream.str();
    }
    }
}

bool CheckFrameBufferStatus(GLuint /*frameBuffer*/, LoggerInterface* logger)
{
    // GL_FRAMEBUFFER means the draw binding here, so the caller must bind the framebuffer in
    // question first; a different one bound for reading is not looked at.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE)
        return true;
    if (!logger)
        return false;
    logger->LogError(GetFrameBufferStatusMessage(status));
    return false;
}

bool CheckProgram(GLuint program, LoggerInterface* logger)
{
    // 0 names no program; returning early avoids a GL error from the query, and nothing is logged.
    if (program == 0)
        return false;
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked)
        return true;
    // The length counts the terminating null, so a log of 10 characters gives 11 and the buffer
    // has room for all that GL writes. 0 means that there is no log, and the failure is then
    // returned without a message.
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 0)
        return false;
    std::string infoLog(static_cast<size_t>(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, &infoLog[0]);
    if (logger)
    {
        logger->LogError(infoLog);
        return false;
    }
    GetDebugLog() << infoLog << "\n";
    return false;
}
} // namespace OpenGL
} // namespace Ulvo
