// The internal formats the texture sources offer per texture, each with the name shown for it.
#pragma once

#include "NameTable.h"

#include <GL/glew.h>

#include <string>

namespace DivededavGLFilterPack
{
// An option's index is the index of its entry. Entry 0 is the format of every new texture.
struct TextureFormatName
{
    GLenum m_Value;
    std::string m_sName;
};

inline const TextureFormatName TextureFormatNames[] = {
    {GL_RGBA8, "GL_RGBA8"},
    {GL_RGB8, "GL_RGB8"},
    {GL_RG8, "GL_RG8"},
    {GL_R8, "GL_R8"},
    {GL_DEPTH_COMPONENT24, "GL_DEPTH_COMPONENT24"},
    {GL_DEPTH_COMPONENT32F, "GL_DEPTH_COMPONENT32F"},
    {GL_DEPTH_COMPONENT16, "GL_DEPTH_COMPONENT16"},
    {GL_DEPTH24_STENCIL8, "GL_DEPTH24_STENCIL8"},
    {GL_DEPTH32F_STENCIL8, "GL_DEPTH32F_STENCIL8"},
    {GL_R32I, "GL_R32I"},
    {GL_RG32I, "GL_RG32I"},
    {GL_RGB32I, "GL_RGB32I"},
    {GL_RGBA32I, "GL_RGBA32I"},
    {GL_RGBA16, "GL_RGBA16"},
    {GL_RGBA16F, "GL_RGBA16F"},
    {GL_R32F, "GL_R32F"},
    {GL_RG32F, "GL_RG32F"},
    {GL_RGB32F, "GL_RGB32F"},
    {GL_RGBA32F, "GL_RGBA32F"},
};

// The format a texture is made with: a value read from a file that is not in the table gives
// the default GL_RGBA8 (it stays stored as read, and its option shows no selection).
inline GLenum TextureFormatOrDefault(GLenum format)
{
    return NameTableValueOr(TextureFormatNames, format, TextureFormatNames[0].m_Value);
}
} // namespace DivededavGLFilterPack
