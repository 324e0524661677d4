// The four work textures of "Ombrix.SSAO", found among the textures a frame made and told apart by
// format: the two GL_RG8 ones (this frame's occlusion and its history, in either order), the GL_R8
// invalidation mask and the depth history.
#pragma once

#include "support/GLObjects.h"

#include <GL/glew.h>

#include <set>
#include <vector>

namespace TemporalOcclusionTest
{
struct WorkTextures
{
    std::vector<GLuint> occlusion;
    GLuint invalidation = 0;
    GLuint depthHistory = 0;
};

inline WorkTextures WorkTexturesOf(const std::set<GLuint>& textures)
{
    WorkTextures work;
    for (GLuint texture : textures)
    {
        const GLint format = UlvoTest::LevelParameter(texture, GL_TEXTURE_INTERNAL_FORMAT);
        if (format == GL_RG8)
            work.occlusion.push_back(texture);
        else if (format == GL_R8)
            work.invalidation = texture;
        else
            work.depthHistory = texture;
    }
    return work;
}
} // namespace TemporalOcclusionTest
