// A small geometry pass for the tests of screen-space filters: triangles given in world space are
// drawn through a projection and a view into the targets a deferred renderer fills (colour,
// world-space position, world-space normal and depth), on the real driver. Two test scenes: a
// plane facing the camera and a right-angled crease.
#pragma once

#include "DiveDedav/MatrixT.h"

#include <GL/glew.h>

#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace UlvoTest
{
// One triangle in world space, the normal of its surface and its colour (multiples of 1/255 are
// held exactly by the colour target).
struct SceneTriangle
{
    std::array<std::array<float, 3>, 3> corners;
    std::array<float, 3> normal;
    std::array<float, 4> color;
};

// The targets at width x height: "Color" RGBA8 (the triangle's colour; 0 where nothing was
// drawn), "Position" RGBA32F (the world position, w = 1 where covered), "Normal" RGBA16F (the
// world-space unit normal, w = 0) and "Depth" in the given depth format (window depth, 1 where
// nothing was drawn), as the deferred renderers write them. Every Draw clears them first.
class SceneTargets
{
public:
    SceneTargets(int width, int height, GLenum depthFormat = GL_DEPTH_COMPONENT32F)
        : m_iWidth(width), m_iHeight(height)
    {
        color = MakeTarget(GL_RGBA8);
        position = MakeTarget(GL_RGBA32F);
        normal = MakeTarget(GL_RGBA16F);
        depth = MakeTarget(depthFormat);
        m_uiProgram = LinkProgram();
        glCreateFramebuffers(1, &m_uiFrameBuffer);
        glNamedFramebufferTexture(m_uiFrameBuffer, GL_COLOR_ATTACHMENT0, color, 0);
        glNamedFramebufferTexture(m_uiFrameBuffer, GL_COLOR_ATTACHMENT1, position, 0);
        glNamedFramebufferTexture(m_uiFrameBuffer, GL_COLOR_ATTACHMENT2, normal, 0);
        glNamedFramebufferTexture(m_uiFrameBuffer, GL_DEPTH_ATTACHMENT, depth, 0);
        const GLenum buffers[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
        glNamedFramebufferDrawBuffers(m_uiFrameBuffer, 3, buffers);
        if (glCheckNamedFramebufferStatus(m_uiFrameBuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("The scene targets are incomplete");
        glCreateBuffers(1, &m_uiVertices);
    }
    ~SceneTargets()
    {
        glDeleteBuffers(1, &m_uiVertices);
        glDeleteFramebuffers(1, &m_uiFrameBuffer);
        glDeleteProgram(m_uiProgram);
        for (GLuint texture : {color, position, normal, depth})
            glDeleteTextures(1, &texture);
    }
    SceneTargets(const SceneTargets&) = delete;
    SceneTargets& operator=(const SceneTargets&) = delete;

    // Clears the targets and draws the triangles seen through projection x view (depth test
    // GL_LESS); the GL state it changes is put back.
    void Draw(const std::vector<SceneTriangle>& triangles, const Ulvo::Matrix44f& projection,
              const Ulvo::Matrix44f& view)
    {
        std::vector<float> vertices;
        for (const SceneTriangle& triangle : triangles)
            for (const auto& corner : triangle.corners)
            {
                vertices.insert(vertices.end(), corner.begin(), corner.end());
                vertices.insert(vertices.end(), triangle.normal.begin(), triangle.normal.end());
                vertices.insert(vertices.end(), triangle.color.begin(), triangle.color.end());
            }
        glNamedBufferData(m_uiVertices, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);

        GLint frameBuffer = 0, program = 0, arrayBuffer = 0, depthFunction = GL_LESS, viewport[4] = {};
        GLboolean depthMask = GL_TRUE;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &frameBuffer);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
        const GLboolean blend = glIsEnabled(GL_BLEND);

        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_uiFrameBuffer);
        glViewport(0, 0, m_iWidth, m_iHeight);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const float far = 1.0f;
        for (GLint buffer = 0; buffer < 3; ++buffer)
            glClearBufferfv(GL_COLOR, buffer, zero);
        glClearBufferfv(GL_DEPTH, 0, &far);

        glUseProgram(m_uiProgram);
        const Ulvo::Matrix44f viewProjection = projection * view;
        glUniformMatrix4fv(0, 1, GL_FALSE, viewProjection.GetData());
        glBindBuffer(GL_ARRAY_BUFFER, m_uiVertices);
        const GLsizei stride = 10 * sizeof(float);
        const GLint sizes[3] = {3, 3, 4};
        size_t offset = 0;
        for (GLuint attribute = 0; attribute < 3; ++attribute)
        {
            glEnableVertexAttribArray(attribute);
            glVertexAttribPointer(attribute, sizes[attribute], GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(offset * sizeof(float)));
            offset += size_t(sizes[attribute]);
        }
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices.size() / 10));
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glDisableVertexAttribArray(attribute);

        glBindBuffer(GL_ARRAY_BUFFER, GLuint(arrayBuffer));
        glUseProgram(GLuint(program));
        glDepthMask(depthMask);
        glDepthFunc(GLenum(depthFunction));
        if (!depthTest)
            glDisable(GL_DEPTH_TEST);
        if (blend)
            glEnable(GL_BLEND);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(frameBuffer));
    }

    int Width() const { return m_iWidth; }
    int Height() const { return m_iHeight; }

    GLuint color = 0;
    GLuint position = 0;
    GLuint normal = 0;
    GLuint depth = 0;

private:
    GLuint MakeTarget(GLenum format) const
    {
        GLuint texture = 0;
        glCreateTextures(GL_TEXTURE_2D, 1, &texture);
        glTextureStorage2D(texture, 1, format, m_iWidth, m_iHeight);
        return texture;
    }

    static GLuint Compile(GLenum type, const char* source)
    {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        if (!compiled)
        {
            char log[1024] = {};
            glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
            glDeleteShader(shader);
            throw std::runtime_error(std::string("The scene pass does not compile: ") + log);
        }
        return shader;
    }

    static GLuint LinkProgram()
    {
        const char* vertex = R"(#version 430 core
layout(location = 0) uniform mat4 ViewProjection;
layout(location = 0) in vec3 Position;
layout(location = 1) in vec3 Normal;
layout(location = 2) in vec4 Color;
out vec3 WorldPosition;
out vec3 WorldNormal;
out vec4 SurfaceColor;
void main()
{
    WorldPosition = Position;
    WorldNormal = Normal;
    SurfaceColor = Color;
    gl_Position = ViewProjection * vec4(Position, 1.0);
})";
        const char* fragment = R"(#version 430 core
in vec3 WorldPosition;
in vec3 WorldNormal;
in vec4 SurfaceColor;
layout(location = 0) out vec4 OutColor;
layout(location = 1) out vec4 OutPosition;
layout(location = 2) out vec4 OutNormal;
void main()
{
    OutColor = SurfaceColor;
    OutPosition = vec4(WorldPosition, 1.0);
    OutNormal = vec4(normalize(WorldNormal), 0.0);
})";
        const GLuint program = glCreateProgram();
        const GLuint shaders[2] = {Compile(GL_VERTEX_SHADER, vertex), Compile(GL_FRAGMENT_SHADER, fragment)};
        for (GLuint shader : shaders)
        {
            glAttachShader(program, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
        {
            glDeleteProgram(program);
            throw std::runtime_error("The scene pass does not link");
        }
        return program;
    }

    int m_iWidth;
    int m_iHeight;
    GLuint m_uiProgram = 0;
    GLuint m_uiFrameBuffer = 0;
    GLuint m_uiVertices = 0;
};

// Two triangles covering the square of half-width half around (0, 0) in the plane z, facing +z.
inline std::vector<SceneTriangle> FacingPlaneScene(float z, float half, const std::array<float, 4>& color)
{
    const std::array<float, 3> n = {0.0f, 0.0f, 1.0f};
    return {{{{{-half, -half, z}, {half, -half, z}, {half, half, z}}}, n, color},
            {{{{-half, -half, z}, {half, half, z}, {-half, half, z}}}, n, color}};
}

// A right-angled valley along y: z = |x| for |x| and |y| up to half, its fold on the line x = 0,
// z = 0. Each wall faces the other wall and +z: normal (1, 0, 1) / sqrt 2 where x < 0,
// (-1, 0, 1) / sqrt 2 where x > 0.
inline std::vector<SceneTriangle> CreaseScene(float half, const std::array<float, 4>& color)
{
    const float s = float(1.0 / std::sqrt(2.0));
    const std::array<float, 3> left = {s, 0.0f, s};
    const std::array<float, 3> right = {-s, 0.0f, s};
    return {{{{{-half, -half, half}, {0.0f, -half, 0.0f}, {0.0f, half, 0.0f}}}, left, color},
            {{{{-half, -half, half}, {0.0f, half, 0.0f}, {-half, half, half}}}, left, color},
            {{{{0.0f, -half, 0.0f}, {half, -half, half}, {half, half, half}}}, right, color},
            {{{{0.0f, -half, 0.0f}, {half, half, half}, {0.0f, half, 0.0f}}}, right, color}};
}
} // namespace UlvoTest
