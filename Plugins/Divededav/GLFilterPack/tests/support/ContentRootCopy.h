// The content roots with edited shaders of the GL filter plug-in's tests (and of the plug-ins whose
// tests build on them): see support/ContentRootCopy.h.
#pragma once

#include "support/ContentRootCopy.h"

namespace GLFilterPackTest
{
using UlvoTest::ContentRootCopy;
using UlvoTest::LocationOfLine;
using UlvoTest::ReadText;
using UlvoTest::WithLineAfterVersion;
} // namespace GLFilterPackTest
