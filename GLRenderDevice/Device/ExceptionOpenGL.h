// The exception class the GL plug-ins throw for OpenGL failures.
#pragma once

#include "DiveDedav/Exceptions.h"

#include <string>

namespace Ulvo
{
namespace OpenGL
{
class ExceptionOpenGL : public ExceptionRenderer
{
public:
    explicit ExceptionOpenGL(const std::string& message) : ExceptionRenderer(message) {}
    ExceptionOpenGL(const ExceptionOpenGL& other) = default;
    ExceptionOpenGL& operator=(const ExceptionOpenGL& other) = default;
    ~ExceptionOpenGL() override {}
};
} // namespace OpenGL
} // namespace Ulvo
