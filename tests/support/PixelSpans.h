// Small render targets in tests: colour and depth textures made and cleared, RGBA bytes read back,
// rows flipped for image files, the box of covered pixels and its comparison with a span computed
// on the CPU, and the uniforms of the program that drew them.
#pragma once

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

namespace UlvoTest
{
// A texture of the size to draw into, level 0 only, nearest filtering: RGBA8 colour, or a 32-bit
// float depth. Unbound afterwards.
inline GLuint MakeDrawTarget(int width, int height, bool depth)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, depth ? GL_DEPTH_COMPONENT32F : GL_RGBA8, width, height, 0,
                 depth ? GL_DEPTH_COMPONENT : GL_RGBA, depth ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}
inline void ClearColorTarget(GLuint texture)
{
    const float zero[4] = {0, 0, 0, 0};
    glClearTexImage(texture, 0, GL_RGBA, GL_FLOAT, zero);
}
inline void ClearDepthTarget(GLuint texture, float depth = 1.0f)
{
    glClearTexImage(texture, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
}

// The count floats of a program's uniform at the location (-99 where nothing was read).
inline std::vector<float> UniformFloats(GLuint program, int location, int count)
{
    std::vector<float> values(static_cast<size_t>(count), -99.0f);
    glGetnUniformfv(program, location, count * static_cast<GLsizei>(sizeof(float)), values.data());
    return values;
}
inline int UniformInteger(GLuint program, int location)
{
    GLint value = -99;
    glGetUniformiv(program, location, &value);
    return value;
}

// The pixels of level 0 as RGBA bytes, row 0 at the bottom.
inline std::vector<std::uint8_t> ReadRgba(GLuint texture, int width, int height)
{
    std::vector<std::uint8_t> bytes(4 * static_cast<size_t>(width) * static_cast<size_t>(height));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return bytes;
}

// The same bytes with the top row first, as an image file wants them.
inline std::vector<std::uint8_t> TopRowFirst(const std::vector<std::uint8_t>& bytes, int width, int height)
{
    std::vector<std::uint8_t> flipped;
    const size_t row = 4 * static_cast<size_t>(width);
    for (int y = height - 1; y >= 0; --y)
        flipped.insert(flipped.end(), bytes.begin() + static_cast<long>(row * static_cast<size_t>(y)),
                       bytes.begin() + static_cast<long>(row * static_cast<size_t>(y + 1)));
    return flipped;
}

// The smallest box holding every pixel whose alpha is 255, per axis (x, y); empty (maximum -1)
// when there is none.
struct PixelBox
{
    int minimum[2] = {1 << 30, 1 << 30};
    int maximum[2] = {-1, -1};
    bool Empty() const { return maximum[0] < 0; }
};
inline PixelBox CoveredBox(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    PixelBox box;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (rgba[4 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) + 3] == 255)
            {
                const int at[2] = {x, y};
                for (int axis = 0; axis < 2; ++axis)
                {
                    box.minimum[axis] = std::min(box.minimum[axis], at[axis]);
                    box.maximum[axis] = std::max(box.maximum[axis], at[axis]);
                }
            }
    return box;
}

// The covered box spans the pixel range from low to high (window coordinates, per axis) within a
// pixel, in its centre and in its size.
inline void ExpectSpans(const PixelBox& box, const std::array<float, 2>& low, const std::array<float, 2>& high)
{
    ASSERT_FALSE(box.Empty()) << "nothing drawn";
    for (size_t axis = 0; axis < 2; ++axis)
    {
        EXPECT_NEAR((low[axis] + high[axis]) / 2, (box.minimum[axis] + box.maximum[axis] + 1) / 2.0f, 1.0f)
            << "axis " << axis;
        EXPECT_NEAR(high[axis] - low[axis], float(box.maximum[axis] + 1 - box.minimum[axis]), 1.0f)
            << "axis " << axis;
    }
}


// The RGBA bytes of the pixel (x, y) of a width x height texture.
inline std::array<int, 4> PixelOf(GLuint texture, int width, int height, int x, int y)
{
    const std::vector<std::uint8_t> bytes = ReadRgba(texture, width, height);
    const size_t at = 4 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}
} // namespace UlvoTest
