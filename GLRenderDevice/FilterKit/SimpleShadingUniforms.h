// The uniforms of the lit mesh shaders that take one light, a material and the camera by name
// ("LightSources[0]." + member, "u_Material." + member, "CameraPosition"), as the mesh renderers
// set them.
#pragma once

#include "DiveDedav/LightSource.h"
#include "DiveDedav/MatrixT.h"
#include "GLRenderDevice/FilterKit/SimpleMaterial.h"

#include <GL/glew.h>

#include <functional>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// Draws the group's range of the bound 32-bit index buffer as triangles; a group without indices
// is skipped, since its empty range (smallest above largest) is an invalid draw.
void DrawMaterialGroup(const SimpleMaterialGroup& group);

// The locations of the five material members and the camera position in one program, looked up
// when the program is built.
struct SimpleShadingUniforms
{
    GLint m_iEmission = -1;
    GLint m_iAmbient = -1;
    GLint m_iDiffuse = -1;
    GLint m_iSpecular = -1;
    GLint m_iShininess = -1;
    GLint m_iCameraPosition = -1;

    // "u_Material.m_vEmission", "u_Material.m_vAmbient", "u_Material.m_vDiffuse",
    // "u_Material.m_vSpecular", "u_Material.m_fShininess" and "CameraPosition", in that order.
    static SimpleShadingUniforms Find(GLuint program);

    // The material at the index, or, for an index below 0 or not below the number of materials,
    // the default one: emission and ambient (0, 0, 0, 1), diffuse (0.8, 0.8, 0.8, 1), specular
    // (1, 1, 1, 1), shininess 0.4.
    void SetMaterial(GLuint program, int materialIndex, const std::vector<SimpleMaterial>& materials) const;

    // The camera where the inverse view matrix takes the origin: its translation column divided
    // by its last element (not divided when that is 0).
    void SetCameraPosition(GLuint program, const Matrix44f& viewInverse) const;

    // With the program in use: binds the index buffer to GL_ELEMENT_ARRAY_BUFFER and draws each
    // group with its material (SetMaterial, then beforeDraw when given, then DrawMaterialGroup).
    // Nothing is drawn from an index buffer named 0, whose draws would read indices from client
    // memory at address 0.
    void DrawGroups(GLuint program, GLuint indexBuffer, const std::vector<SimpleMaterialGroup>& groups,
                    const std::vector<SimpleMaterial>& materials, const std::function<void()>& beforeDraw = {}) const;
};

// The light's members, each looked up by name in the program: "m_iLightType" (int),
// "m_vPosition" (vec4), "m_vColor" (vec4), "m_vAttenuation" (vec3), "m_fSpotCutoff" (float) and
// "m_vSpotDirection" (vec3) after "LightSources[0].".
void SetLightUniforms(GLuint program, const GFX::LightSource& light);
} // namespace OpenGL
} // namespace Ulvo
