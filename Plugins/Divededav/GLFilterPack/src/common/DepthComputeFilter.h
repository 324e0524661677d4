// The compute filters that turn a depth texture and a projection matrix into another screen-space
// quantity.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "GLRenderDevice/FilterKit/HookedComputeFilter.h"

namespace DivededavGLFilterPack
{
// A hooked compute operator with the input "Projection Matrix" (receiving, required) between
// "Target Texture" and the output, stored as "hProjectionMatrix" after "hTextureOut". Each run
// writes the matrix's frustum values to the program (ProjectionValues.h) before it dispatches; a
// matrix whose values are not finite makes the run do no work. The depth texture is a port that
// the shader declares. The target is bound on image unit 2 in its own format.
class DepthComputeFilter : public Ulvo::OpenGL::HookedComputeFilter
{
public:
    DepthComputeFilter(Ulvo::Core& core, const std::string& name, const Ulvo::OpenGL::HookedOperatorLayout& layout)
        : HookedComputeFilter(core, name, layout)
    {
    }

protected:
    void CreateFurtherInputs() override;
    void SerializeFurtherState(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    bool SetFurtherUniforms(GLuint program) override;

private:
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hProjectionMatrix;
};
} // namespace DivededavGLFilterPack
