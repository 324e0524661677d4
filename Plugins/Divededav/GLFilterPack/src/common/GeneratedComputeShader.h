// The fixed head and tail of the compute shaders that filters generate at run time.
#pragma once

namespace DivededavGLFilterPack
{
// Twenty-four lines, each ending in a line feed: version and extensions, 16 by 16 tiles, the
// hooked input "Color In" (sampler InColor on unit 0), the target image OutColor on unit 1, the
// invocation's texel position, and main() up to the texel read from InColor into vColOrg and the
// result vCol, cleared. A generator appends the lines that fill vCol, then ComputeShaderTail.
inline constexpr const char* ComputeShaderHead =
    "#version 430 core\n"
    "#extension GL_ARB_compute_shader : require\n"
    "#extension GL_ARB_shader_storage_buffer_object : require\n"
    "// Tiling Settings\n"
    "#define TILE_WIDTH 16\n"
    "#define TILE_HEIGHT 16\n"
    "// Port hooks\n"
    "#pragma ULVO_PORT_UNIFORM(InColor,\"Color In\");\n"
    "layout( local_size_x = TILE_WIDTH, local_size_y = TILE_HEIGHT ) in;\n"
    "// in/out textures\n"
    "layout(binding = 0) uniform sampler2D InColor;\n"
    "layout(binding = 1) writeonly uniform image2D OutColor;\n"
    "ivec2 GetSamplePos()\n"
    "{\n"
    "\tivec2 tile_xy   = ivec2( gl_WorkGroupID );\n"
    "\tivec2 thread_xy = ivec2( gl_LocalInvocationID );\n"
    "\tivec2 tileSize  = ivec2( TILE_WIDTH, TILE_HEIGHT );\n"
    "\treturn ( tile_xy * tileSize + thread_xy );\n"
    "}\n"
    "void main()\n"
    "{\n"
    "\tconst ivec2 uv = GetSamplePos();\n"
    "\tvec4 vColOrg = texelFetch( InColor, uv, 0 );\n"
    " vec4 vCol = vec4( 0 );\n";

// Stores vCol at the invocation's texel and closes main().
inline constexpr const char* ComputeShaderTail = "\timageStore( OutColor, uv, vCol );\n"
                                                 "}\n";
} // namespace DivededavGLFilterPack
