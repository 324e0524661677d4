// Holders of one OpenGL texture name, one class per texture kind.
#pragma once

#include <GL/glew.h>

namespace Ulvo
{
namespace OpenGL
{
// None of these holders owns its texture: copies share the name, destruction leaves the
// texture alive, and only Release deletes it (after which other copies keep a stale name).
// Whoever creates the texture stores its name in m_uiID. The class alone tells the target.

class TextureObject1D
{
public:
    TextureObject1D() = default;
    TextureObject1D(const TextureObject1D&) = default;
    TextureObject1D& operator=(const TextureObject1D&) = default;
    virtual ~TextureObject1D() = default;

    // Deletes the texture and forgets its name; does nothing when the name is 0.
    virtual void Release();

    GLuint m_uiID = 0;
};

class TextureObject2D
{
public:
    TextureObject2D() = default;
    TextureObject2D(const TextureObject2D&) = default;
    TextureObject2D& operator=(const TextureObject2D&) = default;
    virtual ~TextureObject2D() = default;

    virtual void Release();

    GLuint m_uiID = 0;
};

class TextureObject3D
{
public:
    TextureObject3D() = default;
    TextureObject3D(const TextureObject3D&) = default;
    TextureObject3D& operator=(const TextureObject3D&) = default;
    virtual ~TextureObject3D() = default;

    virtual void Release();

    GLuint m_uiID = 0;
};

class TextureObjectCube
{
public:
    TextureObjectCube() = default;
    TextureObjectCube(const TextureObjectCube&) = default;
    TextureObjectCube& operator=(const TextureObjectCube&) = default;
    virtual ~TextureObjectCube() = default;

    virtual void Release();

    GLuint m_uiID = 0;
};

class TextureArrayObject
{
public:
    TextureArrayObject() = default;
    TextureArrayObject(const TextureArrayObject&) = default;
    TextureArrayObject& operator=(const TextureArrayObject&) = default;
    virtual ~TextureArrayObject() = default;

    virtual void Release();

    GLuint m_uiID = 0;
};
} // namespace OpenGL
} // namespace Ulvo
