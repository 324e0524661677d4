// The multisample colour and depth targets of the convex-hull mode: the vendor's coverage
// textures where the driver lists them, ordinary multisample textures everywhere else.
#pragma once

#include "GLRenderDevice/Device/GLName.h"

#include <GL/glew.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Ombrix
{
// The extension that offers the coverage textures (8 coverage and 8 colour samples). Its entry
// point may be non-null without it, so only the extension list decides.
constexpr const char* CoverageTexturesExtension = "GL_NV_texture_multisample";

// Whether the extension list names the coverage textures.
inline bool ListsCoverageTextures(const std::vector<std::string>& extensions)
{
    return std::find(extensions.begin(), extensions.end(), CoverageTexturesExtension) != extensions.end();
}

// The extensions the current context lists.
std::vector<std::string> DriverExtensions();

// Makes a w by h GL_TEXTURE_2D_MULTISAMPLE texture in the format with fixed sample locations:
// 8 coverage and 8 colour samples through the coverage textures when coverage is set, else
// min(8, GL_MAX_COLOR_TEXTURE_SAMPLES, GL_MAX_DEPTH_TEXTURE_SAMPLES) samples. It stays bound to
// GL_TEXTURE_2D_MULTISAMPLE of the active unit, for the caller's state scope to put back.
Ulvo::OpenGL::OwnedTexture MakeMultisampleTarget(GLenum internalFormat, int width, int height, bool coverage);

// The number of samples a multisample texture has.
GLsizei SamplesOf(GLuint texture);
} // namespace Ombrix
