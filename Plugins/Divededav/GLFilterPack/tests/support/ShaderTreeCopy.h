// The GL filter plug-in's staged tree with edited shaders (see support/ShaderTreeCopy.h).
#pragma once

#include "support/ShaderTreeCopy.h"

#include <string>

namespace GLFilterPackTest
{
using UlvoTest::ReadText;

// The GL filter plug-in and a copy of "Content/Shader/", each shader file passed through the edit.
class ShaderTreeCopy : public UlvoTest::ShaderTreeCopy
{
public:
    ShaderTreeCopy(const std::string& name, const Edit& edit)
        : UlvoTest::ShaderTreeCopy(name, "GLFilterPack", "Content/Shader", edit)
    {
    }
};
} // namespace GLFilterPackTest
