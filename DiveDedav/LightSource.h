// The light value that light-source ports carry.
#pragma once

#include "DiveDedav/VectorT.h"

#include <cstdint>

namespace Ulvo
{
namespace GFX
{
// A plain value; the member names are also the GLSL names under which shading filters pass a light.
class LightSource
{
public:
    enum LightType : std::int32_t
    {
        PointLight = 0,
        SpotLight = 1,
        DirectionalLight = 2,
        Unknown = 3
    };

    std::int32_t m_iLightType = PointLight;
    VectorT<float, 4> m_vPosition = {{0.0f, 0.0f, 0.0f, 1.0f}};
    VectorT<float, 4> m_vColor = {{1.0f, 1.0f, 1.0f, 1.0f}};
    VectorT<float, 3> m_vAttenuation = {{0.0f, 1.0f, 0.0f}};
    float m_fSpotCutoff = 1.0f; // full vertical field of view of a spot light, in degrees
    VectorT<float, 3> m_vSpotDirection = {{0.0f, 0.0f, 0.0f}};
};
} // namespace GFX
} // namespace Ulvo
