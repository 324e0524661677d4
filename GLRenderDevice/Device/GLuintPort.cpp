// The port of bare OpenGL object names.
#include "GLRenderDevice/Device/GLuintPort.h"

namespace Ulvo
{
namespace OpenGL
{
GLuintPort::GLuintPort(Ulvo::DiveDedav::PortType type, const std::string& name) : Port(type, name) {}

GLuintPort::GLuintPort(const Ulvo::DiveDedav::PortSettings& settings) : Port(settings) {}

GLuintPort::GLuintPort(const GLuintPort& other, Ulvo::DiveDedav::PortType type) : Port(other, type) {}

std::string GLuintPort::GetNameOfClass() const
{
    return "Ulvo::OpenGL::GLuintPort";
}

std::string GLuintPort::GetNameOfBaseClass() const
{
    return "Ulvo::DiveDedav::Port";
}

bool GLuintPort::IsClassDerivedFrom(const std::string& name) const
{
    // Only the name of the direct base matches; a port asked about its own class name answers
    // false.
    return name == "Ulvo::DiveDedav::Port";
}

std::unique_ptr<Ulvo::DiveDedav::Port> GLuintPort::Clone(Ulvo::DiveDedav::PortType type) const
{
    // The copying constructor makes the clone, so it takes over this port's name but none of its
    // data. The caller owns the result through the returned pointer and can destroy it without
    // touching this port.
    return std::unique_ptr<Ulvo::DiveDedav::Port>(new GLuintPort(*this, type));
}

std::string GLuintPort::GetTransportedType() const
{
    return "GLuint";
}

std::string GLuintPort::GetStoredType() const
{
    return "GLuint";
}
} // namespace OpenGL
} // namespace Ulvo
