// A synthetic G-buffer (positions and normals as RGBA32F, colours as RGBA8) for the passes that
// read a deferred renderer's surfaces, and the CPU's Lambert plus Phong value of one texel.
#pragma once

#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/SimpleShadingReference.h"

#include <cmath>
#include <functional>
#include <vector>

namespace GLFilterPackTest
{
// Texel (i, j) of a size x size G-buffer: world position (w = 1 where there is geometry),
// normal and colour (multiples of 1/255, so that RGBA8 holds them exactly).
struct GBufferTexel
{
    Vec4d position;
    Vec3d normal;
    Vec4d color;
};
using GBufferLayout = std::function<GBufferTexel(int i, int j)>;

struct GBuffer
{
    int size = 0;
    std::vector<GBufferTexel> texels; // row by row from the bottom
    GLuint position = 0;
    GLuint normal = 0;
    GLuint color = 0;
    const GBufferTexel& At(int i, int j) const { return texels[size_t(j * size + i)]; }
};

// The three textures of the layout; the caller keeps them (GLFilterPackGLTest::Keep).
inline GBuffer MakeGBuffer(int size, const GBufferLayout& layout)
{
    GBuffer buffer;
    buffer.size = size;
    std::vector<float> positions, normals, colors;
    for (int j = 0; j < size; ++j)
        for (int i = 0; i < size; ++i)
        {
            buffer.texels.push_back(layout(i, j));
            const GBufferTexel& t = buffer.texels.back();
            for (int c = 0; c < 4; ++c)
            {
                positions.push_back(float(t.position[size_t(c)]));
                normals.push_back(c < 3 ? float(t.normal[size_t(c)]) : 0.0f);
                colors.push_back(float(t.color[size_t(c)]));
            }
        }
    buffer.position = MakeTexture2D(GL_RGBA32F, size, size, positions);
    buffer.normal = MakeTexture2D(GL_RGBA32F, size, size, normals);
    buffer.color = MakeTexture2D(GL_RGBA8, size, size, colors);
    return buffer;
}

// A plane z = 0 facing the camera, from -2 to 2 in x and y, in varied colours.
inline GBufferTexel FacingPlane(int i, int j, int size)
{
    const double x = (i + 0.5) / size * 4.0 - 2.0;
    const double y = (j + 0.5) / size * 4.0 - 2.0;
    return {{x, y, 0.0, 1.0}, {0.0, 0.0, 1.0}, {(40 + 6 * i) / 255.0, (200 - 5 * j) / 255.0, 128 / 255.0, 1.0}};
}

// Lambert plus Phong of a directional light towards direction (the shader's formula for light
// type 2): Lc (C NdotL + pow(max(R.V, 0), shininess)), alpha the colour's.
inline Vec4d LambertPhong(const GBufferTexel& t, const Vec3d& towardsLight, const Vec3d& lightColor,
                          const Vec3d& camera, double shininess)
{
    const Vec3d n = Normalized(t.normal);
    const Vec3d l = Normalized(towardsLight);
    const Vec3d p = {t.position[0], t.position[1], t.position[2]};
    const Vec3d v = Normalized(Minus(camera, p));
    const double nDotL = std::max(Dot(n, l), 0.0);
    const Vec3d r = {2 * Dot(n, l) * n[0] - l[0], 2 * Dot(n, l) * n[1] - l[1], 2 * Dot(n, l) * n[2] - l[2]};
    const double s = nDotL > 0 ? std::pow(std::max(Dot(r, v), 0.0), shininess) : 0.0;
    Vec4d shaded;
    for (size_t c = 0; c < 3; ++c)
        shaded[c] = lightColor[c] * (t.color[c] * nDotL + s);
    shaded[3] = t.color[3];
    return shaded;
}
} // namespace GLFilterPackTest
