// The names of the light types a light source carries, as the plug-in's filters show them.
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
