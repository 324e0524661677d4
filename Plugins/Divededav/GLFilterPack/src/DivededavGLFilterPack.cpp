// The GL filter plug-in's entry: its description record and the registration of its filters.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/PluginDescription.h"
#include "DiveDedav/VectorT.h"
#include "FilterMakeBufferFromVec.h"
#include "FilterMakeTextureFromVecT.h"

namespace DivededavGLFilterPack
{
// Every filter source file adds its record to the library's list while the library loads, and
// every control-flow filter source its name and factory; this hands both lists to the core's
// registry: the records first, then the control-flow filters by name. It does no GL work.
void RegisterFilters(Ulvo::Core& core)
{
    Ulvo::DiveDedav::RegisterLibraryFilters(core);
}

namespace
{
Ulvo::PluginDescription g_Description{"DivededavGLFilterPack",
                                      16,
                                      "Divededav filter regarding OpenGL",
                                      RegisterFilters,
                                      {},
                                      [] {},
                                      0};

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

ULVO_PLUGIN_EXPORT Ulvo::PluginDescription* GetPluginDescription()
{
    return &DivededavGLFilterPack::g_Description;
}
