// The light types a light source carries, by name and number.
#pragma once

#include "DiveDedav/LightSource.h"

namespace DivededavSceneFilterPack
{
struct LightTypeName
{
    const char* m_sName;
    int m_iType;
};

inline constexpr LightTypeName LightTypeNames[] = {
    {"PointLight", Ulvo::GFX::LightSource::PointLight},
    {"SpotLight", Ulvo::GFX::LightSource::SpotLight},
    {"DirectionalLight", Ulvo::GFX::LightSource::DirectionalLight},
    {"Unknown", Ulvo::GFX::LightSource::Unknown},
};
} // namespace DivededavSceneFilterPack
