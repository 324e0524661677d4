// The uniforms of the lit mesh shaders: light, material and camera.
#include "GLRenderDevice/FilterKit/SimpleShadingUniforms.h"

#include <cstdint>
#include <string>

namespace Ulvo
{
namespace OpenGL
{
// glGetUniformLocation gives -1 for a name that is not an active uniform of the program, and the
// glProgramUniform calls ignore location -1. A shader that leaves out some members therefore still
// works with the setters below.
SimpleShadingUniforms SimpleShadingUniforms::Find(GLuint program)
{
    SimpleShadingUniforms uniforms;
    uniforms.m_iEmission = glGetUniformLocation(program, "u_Material.m_vEmission");
    uniforms.m_iAmbient = glGetUniformLocation(program, "u_Material.m_vAmbient");
    uniforms.m_iDiffuse = glGetUniformLocation(program, "u_Material.m_vDiffuse");
    uniforms.m_iSpecular = glGetUniformLocation(program, "u_Material.m_vSpecular");
    uniforms.m_iShininess = glGetUniformLocation(program, "u_Material.m_fShininess");
    uniforms.m_iCameraPosition = glGetUniformLocation(program, "CameraPosition");
    return uniforms;
}

void SimpleShadingUniforms::SetMaterial(GLuint program, int materialIndex,
                                        const std::vector<SimpleMaterial>& materials) const
{
    // With two materials, indices 0 and 1 take this branch, while -1 and 2 fall through to the
    // default material.
    if (materialIndex >= 0 && static_cast<size_t>(materialIndex) < materials.size())
    {
        const SimpleMaterial& material = materials[static_cast<size_t>(materialIndex)];
        // The glProgramUniform calls write to the named program, so it need not be the one in use.
        glProgramUniform4fv(program, m_iEmission, 1, material.m_vEmission.GetData());
        glProgramUniform4fv(program, m_iAmbient, 1, material.m_vAmbient.GetData());
        glProgramUniform4fv(program, m_iDiffuse, 1, material.m_vDiffuse.GetData());
        glProgramUniform4fv(program, m_iSpecular, 1, material.m_vSpecular.GetData());
        glProgramUniform1f(program, m_iShininess, material.m_fShininess);
    }
    else
    {
        // Uniform values persist in the program between draws, so the default sets the same five
        // members; otherwise the colours of the group drawn before would show through.
        glProgramUniform4f(program, m_iEmission, 0.0f, 0.0f, 0.0f, 1.0f);
        glProgramUniform4f(program, m_iAmbient, 0.0f, 0.0f, 0.0f, 1.0f);
        glProgramUniform4f(program, m_iDiffuse, 0.8f, 0.8f, 0.8f, 1.0f);
        glProgramUniform4f(program, m_iSpecular, 1.0f, 1.0f, 1.0f, 1.0f);
        glProgramUniform1f(program, m_iShininess, 0.4f);
    }
}

void SimpleShadingUniforms::SetCameraPosition(GLuint program, const Matrix44f& viewInverse) const
{
    // Elements 12 to 14 hold the translation and 15 its divisor: (2, 4, 6) with w = 2 puts the
    // camera at (1, 2, 3).
    const float w = viewInverse[15];
    VectorT<float, 3> camera;
    for (int i = 0; i < 3; ++i)
        camera[i] = w != 0.0f ? viewInverse[12 + i] / w : viewInverse[12 + i];
    glProgramUniform3fv(program, m_iCameraPosition, 1, camera.GetData());
}

void SimpleShadingUniforms::DrawGroups(GLuint program, GLuint indexBuffer, const std::vector<SimpleMaterialGroup>& groups,
                                       const std::vector<SimpleMaterial>& materials,
                                       const std::function<void()>& beforeDraw) const
{
    // Binding comes before the test, so a call with buffer 0 also clears the element array
    // binding. A non-zero buffer stays bound after the last group.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    if (indexBuffer == 0)
        return;
    for (const SimpleMaterialGroup& group : groups)
    {
        // The callback runs after the material is set and can therefore override its uniforms for
        // this group. A group without indices still gets both steps; only its draw is skipped.
        SetMaterial(program, group.m_iMaterialIndex, materials);
        if (beforeDraw)
            beforeDraw();
        DrawMaterialGroup(group);
    }
}

void SetLightUniforms(GLuint program, const GFX::LightSource& light)
{
    // Joins the prefix and the member, for example "LightSources[0].m_vColor". Nothing is stored,
    // so the names are looked up again on every call.
    auto location = [program](const char* member) {
        return glGetUniformLocation(program, (std::string("LightSources[0].") + member).c_str());
    };
    glProgramUniform1i(program, location("m_iLightType"), light.m_iLightType);
    glProgramUniform4fv(program, location("m_vPosition"), 1, light.m_vPosition.GetData());
    glProgramUniform4fv(program, location("m_vColor"), 1, light.m_vColor.GetData());
    glProgramUniform3fv(program, location("m_vAttenuation"), 1, light.m_vAttenuation.GetData());
    glProgramUniform1f(program, location("m_fSpotCutoff"), light.m_fSpotCutoff);
    glProgramUniform3fv(program, location("m_vSpotDirection"), 1, light.m_vSpotDirection.GetData());
}

void DrawMaterialGroup(const SimpleMaterialGroup& group)
{
    if (group.m_uiIndexCount == 0)
        return;
    // The smallest and largest index promise GL the range of values in this part of the buffer, so
    // they must enclose them. A first index of 6 becomes byte offset 24; it is widened before the
    // multiplication so that a 64-bit build does not wrap at large values.
    glDrawRangeElements(GL_TRIANGLES, group.m_uiMinIndex, group.m_uiMaxIndex, static_cast<GLsizei>(group.m_uiIndexCount),
                        GL_UNSIGNED_INT, reinterpret_cast<const void*>(static_cast<std::uintptr_t>(group.m_uiFirstIndex) * 4u));
}
} // namespace OpenGL
} // namespace Ulvo
