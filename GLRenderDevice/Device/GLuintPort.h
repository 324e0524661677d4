// A port carrying one bare OpenGL object name, such as a sampler.
#pragma once

#include "DiveDedav/Port.h"

#include <GL/glew.h>

namespace Ulvo
{
namespace OpenGL
{
// Behaves as a simple port over GLuint; the producer keeps the name it points to.
class GLuintPort : public Ulvo::DiveDedav::Port
{
public:
    GLuintPort(Ulvo::DiveDedav::PortType type, const std::string& name);
    explicit GLuintPort(const Ulvo::DiveDedav::PortSettings& settings);
    // Same name, the given direction, not optional, no data.
    GLuintPort(const GLuintPort& other, Ulvo::DiveDedav::PortType type);

    std::string GetNameOfClass() const override;
    std::string GetNameOfBaseClass() const override;
    bool IsClassDerivedFrom(const std::string& name) const override;
    std::unique_ptr<Ulvo::DiveDedav::Port> Clone(Ulvo::DiveDedav::PortType type) const override;
    std::string GetTransportedType() const override;
    std::string GetStoredType() const override;

    // A false valid argument keeps the flag as it is.
    void SetData(GLuint* data, bool valid) { SetDataPointer(data, valid); }
    GLuint* GetData() { return static_cast<GLuint*>(GetDataPointer()); }
    const GLuint* GetData() const { return static_cast<const GLuint*>(GetDataPointer()); }
};
} // namespace OpenGL
} // namespace Ulvo
