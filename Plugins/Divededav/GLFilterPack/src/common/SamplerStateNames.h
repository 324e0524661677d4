// The sampler-state values the parameter panes offer, each with the name shown for it.
#pragma once

#include <GL/glew.h>

#include <string>

namespace DivededavGLFilterPack
{
// An option's index is the index of its entry; an option list shows the names in table order.
struct SamplerStateName
{
    GLenum m_Value;
    std::string m_sName;
};

// "WrapS", "WrapT" and "WrapR".
inline const SamplerStateName WrapModeNames[] = {
    {GL_CLAMP_TO_EDGE, "GL_CLAMP_TO_EDGE"},
    {GL_MIRRORED_REPEAT, "GL_MIRRORED_REPEAT"},
    {GL_REPEAT, "GL_REPEAT"},
    {GL_MIRROR_CLAMP_TO_EDGE, "GL_MIRROR_CLAMP_TO_EDGE"},
    {GL_CLAMP_TO_BORDER, "GL_CLAMP_TO_BORDER"},
};

// "Min Filter".
inline const SamplerStateName MinificationFilterNames[] = {
    {GL_NEAREST, "GL_NEAREST"},
    {GL_LINEAR, "GL_LINEAR"},
    {GL_NEAREST_MIPMAP_NEAREST, "GL_NEAREST_MIPMAP_NEAREST"},
    {GL_LINEAR_MIPMAP_NEAREST, "GL_LINEAR_MIPMAP_NEAREST"},
    {GL_NEAREST_MIPMAP_LINEAR, "GL_NEAREST_MIPMAP_LINEAR"},
    {GL_LINEAR_MIPMAP_LINEAR, "GL_LINEAR_MIPMAP_LINEAR"},
};

// "Mag Filter": magnification has no mipmap filters.
inline const SamplerStateName MagnificationFilterNames[] = {
    {GL_NEAREST, "GL_NEAREST"},
    {GL_LINEAR, "GL_LINEAR"},
};
} // namespace DivededavGLFilterPack
