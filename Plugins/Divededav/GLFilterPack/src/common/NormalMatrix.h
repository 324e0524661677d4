// The matrix that takes normals along with a 4x4 transform (the core's).
#pragma once

#include "DiveDedav/NormalMatrix.h"

namespace DivededavGLFilterPack
{
using Ulvo::NormalMatrixOf;
} // namespace DivededavGLFilterPack
