// GL's sampling of a 2D texture done on the CPU by GL's own rules: nearest
// and linear filtering within a level, repeat or clamp-to-edge wrapping, and the choice and blend
// of mip-map levels for an explicit level of detail (magnification at a level of detail of 0 and
// below). Tests compare what a shader sampled with it, texel for texel (ExpectTexels).
#pragma once

#include "support/GLObjects.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

namespace GLFilterPackTest
{
using Texel = std::array<float, 4>;

// One level of a texture: RGBA floats, row by row from the bottom.
struct CpuLevel
{
    int width = 0;
    int height = 0;
    std::vector<float> rgba;

    Texel At(int x, int y) const
    {
        const size_t i = static_cast<size_t>((y * width + x) * 4);
        return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
    }
};

// A level of a 2D texture as the driver stores it.
inline CpuLevel ReadLevel(GLuint texture, int level = 0)
{
    return {UlvoTest::LevelParameter(texture, GL_TEXTURE_WIDTH, level),
            UlvoTest::LevelParameter(texture, GL_TEXTURE_HEIGHT, level), UlvoTest::ReadTexture2D(texture, level)};
}

struct CpuSampler
{
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLenum wrap = GL_REPEAT; // or GL_CLAMP_TO_EDGE, on both axes
};

// The index of a texel of a row or column of the size, wrapped.
inline int WrapTexel(int i, int size, GLenum wrap)
{
    return wrap == GL_REPEAT ? ((i % size) + size) % size : std::clamp(i, 0, size - 1);
}

// The level sampled at the texture coordinates (u, v): the texel that holds them, or the four
// texels around them weighted by their distances to the texel centres.
inline Texel SampleLevel(const CpuLevel& level, float u, float v, bool linear, GLenum wrap)
{
    const auto at = [&](int x, int y) {
        return level.At(WrapTexel(x, level.width, wrap), WrapTexel(y, level.height, wrap));
    };
    const float s = u * static_cast<float>(level.width);
    const float t = v * static_cast<float>(level.height);
    if (!linear)
        return at(static_cast<int>(std::floor(s)), static_cast<int>(std::floor(t)));
    const float x = s - 0.5f, y = t - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float a = x - static_cast<float>(x0), b = y - static_cast<float>(y0);
    const Texel t00 = at(x0, y0), t10 = at(x0 + 1, y0), t01 = at(x0, y0 + 1), t11 = at(x0 + 1, y0 + 1);
    Texel texel{};
    for (size_t c = 0; c < 4; ++c)
        texel[c] = (1 - a) * (1 - b) * t00[c] + a * (1 - b) * t10[c] + (1 - a) * b * t01[c] + a * b * t11[c];
    return texel;
}

// The texture of the levels (level 0 first; the last is its maximum level) sampled at (u, v) with
// the level of detail, as textureLod samples it.
inline Texel SampleLod(const std::vector<CpuLevel>& levels, float u, float v, float lod, const CpuSampler& sampler)
{
    if (lod <= 0.0f)
        return SampleLevel(levels[0], u, v, sampler.magFilter == GL_LINEAR, sampler.wrap);
    const GLenum filter = sampler.minFilter;
    const bool linear = filter == GL_LINEAR || filter == GL_LINEAR_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_LINEAR;
    const int last = static_cast<int>(levels.size()) - 1;
    if (filter == GL_NEAREST || filter == GL_LINEAR)
        return SampleLevel(levels[0], u, v, linear, sampler.wrap);
    if (filter == GL_NEAREST_MIPMAP_NEAREST || filter == GL_LINEAR_MIPMAP_NEAREST)
    {
        const int level = lod <= 0.5f ? 0 : std::min(last, static_cast<int>(std::ceil(lod + 0.5f)) - 1);
        return SampleLevel(levels[static_cast<size_t>(level)], u, v, linear, sampler.wrap);
    }
    if (lod >= static_cast<float>(last))
        return SampleLevel(levels[static_cast<size_t>(last)], u, v, linear, sampler.wrap);
    const int level = static_cast<int>(std::floor(lod));
    const float weight = lod - static_cast<float>(level);
    const Texel lower = SampleLevel(levels[static_cast<size_t>(level)], u, v, linear, sampler.wrap);
    const Texel upper = SampleLevel(levels[static_cast<size_t>(level + 1)], u, v, linear, sampler.wrap);
    Texel texel{};
    for (size_t c = 0; c < 4; ++c)
        texel[c] = (1 - weight) * lower[c] + weight * upper[c];
    return texel;
}

// Compares a width x height read-back with the expected texels: on RGBA8 as bytes after clamping
// and rounding the expected value, on float targets as floats. Reports the first few differences.
inline void ExpectTexels(const std::vector<float>& actual, GLenum format, int byteTolerance, float floatTolerance,
                         const std::function<Texel(int, int)>& expected, int width, int height)
{
    ASSERT_EQ(static_cast<size_t>(width * height * 4), actual.size());
    int wrong = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Texel e = expected(x, y);
            for (size_t c = 0; c < 4; ++c)
            {
                const float a = actual[static_cast<size_t>((y * width + x) * 4) + c];
                bool same = false;
                if (format == GL_RGBA8)
                    same = std::labs(std::lround(std::clamp(e[c], 0.0f, 1.0f) * 255.0f) - std::lround(a * 255.0f)) <=
                           byteTolerance;
                else
                    same = std::fabs(a - e[c]) <= floatTolerance;
                if (!same && ++wrong <= 5)
                    ADD_FAILURE() << "texel (" << x << ", " << y << ") channel " << c << ": " << a << ", expected "
                                  << e[c];
            }
        }
    EXPECT_EQ(0, wrong) << "differing channels";
}
} // namespace GLFilterPackTest
