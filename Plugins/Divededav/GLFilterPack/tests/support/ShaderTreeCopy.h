// The staged trees with edited shaders of the GL filter plug-in's tests (and of the plug-ins whose
// tests build on them): see support/ShaderTreeCopy.h.
#pragma once

#include "support/ShaderTreeCopy.h"

namespace GLFilterPackTest
{
using UlvoTest::LocationOfLine;
using UlvoTest::ReadText;
using UlvoTest::ShaderTreeCopy;
using UlvoTest::WithLineAfterVersion;
} // namespace GLFilterPackTest
