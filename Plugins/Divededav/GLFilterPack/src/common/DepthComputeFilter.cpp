// The compute filters that turn a depth texture and a projection matrix into another screen-space
// quantity.
#include "DepthComputeFilter.h"

#include "ProjectionValues.h"

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

void DepthComputeFilter::CreateFurtherInputs()
{
    AddPort(hProjectionMatrix,
            std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "Projection Matrix", false)));
}

void DepthComputeFilter::SerializeFurtherState(Serialization::Serializer& serializer)
{
    serializer.Serialize("hProjectionMatrix", hProjectionMatrix);
}

bool DepthComputeFilter::SetFurtherUniforms(GLuint program)
{
    return SetProjectionUniforms(program, *hProjectionMatrix->GetData());
}
} // namespace DivededavGLFilterPack
