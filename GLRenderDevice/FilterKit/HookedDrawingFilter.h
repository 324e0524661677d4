// The base of filters that draw with one program of a vertex and a fragment shader file whose
// annotations become ports: the program, a framebuffer of the filter's own through which it draws
// into its shaders' targets, and a default sampler state, made in InitResources and deleted in
// ReleaseResources and the destructor.
#pragma once

#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"

#include <GL/glew.h>

#include <string>

namespace Ulvo
{
namespace OpenGL
{
class HookedDrawingFilter : public BaseFilter
{
public:
    // The shader files are paths below the content root ("Content/kestrune/Perspective.vert").
    HookedDrawingFilter(Ulvo::Core& core, const std::string& name, std::wstring vertexShader,
                        std::wstring fragmentShader);
    ~HookedDrawingFilter() override;

    // The base's values, then the shaders' ports under "ShaderHelper".
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;

    // The program first: a shader that fails to compile or link throws with the driver's text
    // before anything is made. Then the framebuffer and the sampler.
    void InitResources(Device&, Context&) override;
    void ReleaseResources(Device&, Context&) override;

protected:
    // Whether a run may draw: the resources are made and every required input (those the shaders
    // declare too) carries data. When it may, the shaders' uniform ports are loaded.
    bool BeginRun();

    GLuint m_uiFBO = 0;
    GLuint m_uiProgram = 0;
    GLuint m_uiSampler = 0;
    GLSLShaderPortHooker m_ShaderHelper;

private:
    std::wstring m_sVertexShader;
    std::wstring m_sFragmentShader;
};
} // namespace OpenGL
} // namespace Ulvo
