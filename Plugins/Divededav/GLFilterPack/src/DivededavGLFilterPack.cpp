// The GL filter plug-in's entry: its description record, whose init callback hands the library's
// record list to the core's registry (the records first, then the control-flow filters by name; no
// GL work), and the records of the vector-to-texture and vector-to-buffer templates.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/VectorT.h"
#include "FilterMakeBufferFromVec.h"
#include "FilterMakeTextureFromVecT.h"

namespace DivededavGLFilterPack
{
namespace
{
// The vector-to-texture and vector-to-buffer templates, one record per instance.
using Ulvo::DiveDedav::FilterDesc;
using Ulvo::DiveDedav::FilterRegistrar;
using Ulvo::DiveDedav::MakeFilterFactory;
const FilterRegistrar s_TextureFromVec3f(
    FilterDesc("OpenGL.MakeTextureFromVec3f", "src\\DivededavGLFilterPack.cpp", "Fill a texture using Vec3f",
               "OpenGL;Texture;", MakeFilterFactory<FilterMakeTextureFromVecT<Ulvo::VectorT<float, 3>>>()));
const FilterRegistrar s_TextureFromVec4f(
    FilterDesc("OpenGL.MakeTextureFromVec4f", "src\\DivededavGLFilterPack.cpp", "Fill a texture using Vec4f",
               "OpenGL;Texture;", MakeFilterFactory<FilterMakeTextureFromVecT<Ulvo::VectorT<float, 4>>>()));
const FilterRegistrar s_BufferFromVec3f(
    FilterDesc("OpenGL.Buffer.FromVec3f", "src\\DivededavGLFilterPack.cpp", "Fill a buffer using Vec3f",
               "OpenGL;Buffer;", MakeFilterFactory<FilterMakeBufferFromVec<Ulvo::VectorT<float, 3>>>()));
const FilterRegistrar s_BufferFromVec4f(
    FilterDesc("OpenGL.Buffer.FromVec4f", "src\\DivededavGLFilterPack.cpp", "Fill a buffer using Vec4f",
               "OpenGL;Buffer;", MakeFilterFactory<FilterMakeBufferFromVec<Ulvo::VectorT<float, 4>>>()));
} // namespace
} // namespace DivededavGLFilterPack

ULVO_FILTER_LIBRARY_ENTRY("DivededavGLFilterPack", "Divededav filter regarding OpenGL", 16,
                          Ulvo::DiveDedav::NoShutdownWork)
