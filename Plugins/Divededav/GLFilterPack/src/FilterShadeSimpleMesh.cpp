// "OpenGL.Shade.SimpleMesh": draws the mesh buffers of "OpenGL.MeshToBuffer" in one forward pass
// with one light and each group's material colours, into the graph's depth and colour targets.
#include "DiveDedav/FilterRegistrar.h"
#include "GLRenderDevice/FilterKit/HookedDrawingFilter.h"

#include <string>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;

// The shaders (their header comments list the ports and the lighting formula) take the vertex
// buffers ("Positions", "Normals") and the colour target ("Color-Target", handed on as "Color")
// through ports they annotate; the filter sets the matrices at locations 0 (MVP), 1 (world) and
// 2 (normal matrix), the light, the camera position and each group's material.
//
// Nothing is cleared: depth testing runs against what the depth target holds. After a run the
// depth test stays enabled, the viewport stays at the depth target's size and the index buffer
// stays bound to GL_ELEMENT_ARRAY_BUFFER, for the next drawing filter; framebuffer 0 is bound and
// no program is in use, also after a run that throws (an incomplete framebuffer or a singular
// matrix), which leaves no texture attached.
//
// Groups without indices are not drawn (a material whose faces are neither triangles nor quads
// gives one), nor is anything drawn from an index buffer named 0 (an empty mesh): such a run still
// sets the framebuffer up, tests it and hands on its outputs.
class FilterShadeSimpleMesh : public Ulvo::OpenGL::MeshDrawingFilter
{
public:
    FilterShadeSimpleMesh(Ulvo::Core& core, const std::string& name)
        : MeshDrawingFilter(core, name, L"Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.vert",
                            L"Content/Shader/ShadeSimpleMesh/ShadeSimpleMesh.frag")
    {}
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Shade.SimpleMesh", "src\\FilterShadeSimpleMesh.cpp",
                                             "For shading a mesh (without textures)", "OpenGL;Mesh;Shading;",
                                             MakeFilterFactory<FilterShadeSimpleMesh>()));
} // namespace
} // namespace DivededavGLFilterPack
