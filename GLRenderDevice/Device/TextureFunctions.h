// Textures from images, image codes to OpenGL enumerants, internal-format classes and texture queries.
#pragma once

#include "DiveDedav/ImageData.h"
#include "DiveDedav/VectorT.h"

#include <GL/glew.h>

namespace Ulvo
{
namespace OpenGL
{
// All functions expect a current context and report failures as std::runtime_error. GL errors
// are left in the GL error state for the caller's checks. Every name returned belongs to the caller.

// Image codes to OpenGL; a value outside its enumeration gives GL_INVALID_ENUM.
GLenum GFXImageFormatToOpenGL(const Ulvo::GFX::ImageFormat& format);
GLenum GFXImageTypeToOpenGL(const Ulvo::GFX::ImageType& type);

// Pixel format for uploading into the internal format; the channel order matters for three- and
// four-component formats only ("Parameter mismatch"); "Invalid OpenGL enum" outside the known classes.
GLenum GFXChannelFormatToOpenGL(Ulvo::GFX::ImageChannelFormat channelFormat, GLenum internalFormat);
GLenum GetPotentialChannelFormat(GLenum internalFormat);
GLenum GetPotentialPixelDataTransferType(GLenum internalFormat);
int GetNumberOfComponents(GLenum internalFormat);
unsigned int GetBpp(GLenum internalFormat);

// Upload level 0 of the image into a new texture without changing any texture binding. The
// storage is always mutable; with bCreateMipMaps the maximum level is 1000 (the caller generates
// the further levels), otherwise 0.
GLuint LoadTexture1D(const Ulvo::GFX::ImageData& image, bool bMutable, bool bCreateMipMaps);
GLuint LoadTexture2D(const Ulvo::GFX::ImageData& image, bool bMutable, bool bCreateMipMaps);
GLuint LoadTexture3D(const Ulvo::GFX::ImageData& image, bool bMutable, bool bCreateMipMaps);
// The image is a cross four faces wide and three high; the middle band holds -X, +Z, +X, -Z,
// +Y and -Y sit in the second column of the first and last band. Immutable storage when bMutable
// is false. The cube map stays bound on texture unit 0.
GLuint LoadTextureCubeMap(const Ulvo::GFX::ImageData& image, bool bMutable, bool bCreateMipMaps);

// Level 0 queries. Each binds the texture to its target on the active unit and leaves 0 bound there.
int GetImageSize1D(GLuint texture);
Ulvo::VectorT<int, 2> GetImageSize2D(GLuint texture);
Ulvo::VectorT<int, 3> GetImageSize3D(GLuint texture);
GLenum GetInternalFormat(GLenum target, GLuint texture);
GLenum GetInternalFormat1D(GLuint texture);
GLenum GetInternalFormat2D(GLuint texture);
GLenum GetInternalFormat3D(GLuint texture);

// A new texture of the source's size and internal format (1D, 2D or 3D targets only, else
// "Invalid Parameter"), filled from data when given; it stays bound to the target.
GLuint CreateSimilarTexture(GLenum target, GLuint source, void* data);

// A sampler taking the nearest texel within a level and blending between levels, repeating in
// every direction.
GLuint CreateDefaultSamplerState();
} // namespace OpenGL
} // namespace Ulvo
