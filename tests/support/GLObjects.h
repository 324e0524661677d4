// GL objects in tests: textures made with storage and data, their levels' parameters, read back
// as floats, bytes or depths and written out as PNG images to be looked at; the names a step added to those of GL objects alive
// (LivingNames, support/GLBuffers.h); and what the driver counted during a step.
#pragma once

#include "support/GLBuffers.h"
#include "support/PngFile.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace UlvoTest
{
// A texture of the size with storage of the format; level 0 filled from the RGBA floats when
// given (width x height x 4 of them). Unbound afterwards.
inline GLuint MakeTexture2D(GLenum internalFormat, int width, int height, const std::vector<float>& rgba = {},
                            int levels = 1)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, levels, internalFormat, width, height);
    if (!rgba.empty())
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// A parameter of a level of a texture (GL_TEXTURE_WIDTH, GL_TEXTURE_DEPTH,
// GL_TEXTURE_INTERNAL_FORMAT ...), through the texture's name alone.
inline GLint LevelParameter(GLuint texture, GLenum parameter, GLint level = 0)
{
    GLint value = 0;
    glGetTextureLevelParameteriv(texture, level, parameter, &value);
    return value;
}

// The RGBA bytes of level 0 of a 2D texture, row by row from the bottom.
inline std::vector<std::uint8_t> ReadTextureBytes(GLuint texture)
{
    std::vector<std::uint8_t> bytes(static_cast<size_t>(LevelParameter(texture, GL_TEXTURE_WIDTH)) *
                                    static_cast<size_t>(LevelParameter(texture, GL_TEXTURE_HEIGHT)) * 4u);
    glGetTextureImage(texture, 0, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(bytes.size()), bytes.data());
    return bytes;
}

// The RGBA floats of a level of a 2D texture, row by row from the bottom.
inline std::vector<float> ReadTexture2D(GLuint texture, int level = 0)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<float> texels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    glGetTextureImage(texture, level, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(texels.size() * sizeof(float)),
                      texels.data());
    return texels;
}

// A texture's level 0 as a PNG under the name (".png" added) in the current directory, to be
// looked at: each texel a square of scale x scale pixels, each colour channel clamped to [0, 1],
// shown opaque (alpha is data a viewer would blend away), top row first.
inline bool SaveTexturePng(GLuint texture, const std::string& name, int scale = 8)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    const std::vector<float> texels = ReadTexture2D(texture);
    std::vector<std::uint8_t> rgba;
    for (GLint y = height * scale - 1; y >= 0; --y)
        for (GLint x = 0; x < width * scale; ++x)
        {
            for (GLint c = 0; c < 3; ++c)
            {
                const float value = texels[size_t(4 * (width * (y / scale) + x / scale) + c)];
                rgba.push_back(static_cast<std::uint8_t>(std::min(1.0f, std::max(0.0f, value)) * 255.0f + 0.5f));
            }
            rgba.push_back(255);
        }
    return WritePng(name + ".png", width * scale, height * scale, rgba);
}

// The depths of level 0 of a depth texture, row by row from the bottom.
inline std::vector<float> ReadDepth2D(GLuint texture)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    std::vector<float> depths(static_cast<size_t>(width) * static_cast<size_t>(height));
    glGetTextureImage(texture, 0, GL_DEPTH_COMPONENT, GL_FLOAT, static_cast<GLsizei>(depths.size() * sizeof(float)),
                      depths.data());
    return depths;
}

// The result of a query of the target (GL_PRIMITIVES_GENERATED, GL_SAMPLES_PASSED,
// GL_COMPUTE_SHADER_INVOCATIONS_ARB ...) around the step (a graph run, say).
inline GLuint64 QueryResultOf(GLenum target, const std::function<void()>& step)
{
    GLuint query = 0;
    glGenQueries(1, &query);
    glBeginQuery(target, query);
    step();
    glEndQuery(target);
    GLuint64 result = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &result);
    glDeleteQueries(1, &query);
    return result;
}

// The primitives the driver assembled during the step (no draw: 0).
inline GLuint64 PrimitivesDrawnBy(const std::function<void()>& step)
{
    return QueryResultOf(GL_PRIMITIVES_GENERATED, step);
}
} // namespace UlvoTest
