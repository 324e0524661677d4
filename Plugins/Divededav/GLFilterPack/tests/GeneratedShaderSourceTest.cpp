// The compute shaders that filters generate, byte for byte: the channel-to-greyscale filter's for
// every channel with and without the copy to w, and its refusal of any other channel; the channel
// selection's for every set of kept channels.
#include "Plugins/Divededav/GLFilterPack/src/common/ChannelSelectShaderSource.h"
#include "Plugins/Divededav/GLFilterPack/src/common/GreyscaleShaderSource.h"
#include "support/ErrorText.h"

#include <gtest/gtest.h>

namespace
{
// The text a filter must generate, written out line by line, around the lines of its body (each
// ending in a line feed).
std::string Expected(const std::string& body)
{
    // The entries carry no line feed; the loop below adds one to each. The comparison is byte for
    // byte, so the doubled spaces, the tabs and the single space before the last entry all count.
    const char* lines[] = {"#version 430 core",
                           "#extension GL_ARB_compute_shader : require",
                           "#extension GL_ARB_shader_storage_buffer_object : require",
                           "// Tiling Settings",
                           "#define TILE_WIDTH 16",
                           "#define TILE_HEIGHT 16",
                           "// Port hooks",
                           "#pragma ULVO_PORT_UNIFORM(InColor,\"Color In\");",
                           "layout( local_size_x = TILE_WIDTH, local_size_y = TILE_HEIGHT ) in;",
                           "// in/out textures",
                           "layout(binding = 0) uniform sampler2D InColor;",
                           "layout(binding = 1) writeonly uniform image2D OutColor;",
                           "ivec2 GetSamplePos()",
                           "{",
                           "\tivec2 tile_xy   = ivec2( gl_WorkGroupID );",
                           "\tivec2 thread_xy = ivec2( gl_LocalInvocationID );",
                           "\tivec2 tileSize  = ivec2( TILE_WIDTH, TILE_HEIGHT );",
                           "\treturn ( tile_xy * tileSize + thread_xy );",
                           "}",
                           "void main()",
                           "{",
                           "\tconst ivec2 uv = GetSamplePos();",
                           "\tvec4 vColOrg = texelFetch( InColor, uv, 0 );",
                           " vec4 vCol = vec4( 0 );"};
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n";
    // The body lands between the declaration of vCol and the store. An empty body therefore still
    // gives a whole shader, one that writes vec4( 0 ) to each texel.
    return text + body + "\timageStore( OutColor, uv, vCol );\n" + "}\n";
}

TEST(GreyscaleShaderSource, EveryChannelWithAndWithoutTheCopyToWIsGeneratedExactly)
{
    // With copyToW the one channel fills all four components; without it the channel fills x, y
    // and z, and w is the constant 1.0. The text in line has no line feed, which the loop adds.
    const struct
    {
        int channel;
        bool copyToW;
        const char* line;
    } cases[] = {
        {0, true, "vCol = vec4( vColOrg.x );"},
        {0, false, "vCol = vec4( vec3( vColOrg.x ), 1.0 );"},
        {1, true, "vCol = vec4( vColOrg.y );"},
        {1, false, "vCol = vec4( vec3( vColOrg.y ), 1.0 );"},
        {2, true, "vCol = vec4( vColOrg.z );"},
        {2, false, "vCol = vec4( vec3( vColOrg.z ), 1.0 );"},
        {3, true, "vCol = vec4( vColOrg.w );"},
        {3, false, "vCol = vec4( vec3( vColOrg.w ), 1.0 );"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Expected(std::string(c.line) + "\n"),
                  DivededavGLFilterPack::GreyscaleShaderSource(c.channel, c.copyToW))
            << c.channel << (c.copyToW ? " copied to w" : "");
}

TEST(GreyscaleShaderSource, AnyOtherChannelIsInvalid)
{
    // -1 and 4 lie just outside either end of the accepted range 0 to 3, and 7 lies further out.
    // Both values of copyToW are tried because the refusal must not depend on it.
    for (int channel : {-1, 4, 7})
        for (bool copyToW : {false, true})
            EXPECT_EQ("Invalid", UlvoTest::ErrorText<std::runtime_error>(
                                     [&] { DivededavGLFilterPack::GreyscaleShaderSource(channel, copyToW); }));
}
TEST(ChannelSelectShaderSource, EverySetOfKeptChannelsCopiesThemInTheOrderRedGreenBlueAlpha)
{
    // Indexed by channel, 0 for x to 3 for w. Unlike the greyscale cases, these lines already end
    // in their line feed, so they can be joined as they are.
    const char* const lines[] = {"vCol.x = vColOrg.x;\n", "vCol.y = vColOrg.y;\n", "vCol.z = vColOrg.z;\n",
                                 "vCol.w = vColOrg.w;\n"};
    // Bit n of flags keeps channel n, so 0 to 15 covers each set once. For example, flags 5 is
    // binary 0101: it keeps channels 0 and 2, and the body is the x line followed by the z line.
    // Flags 0 gives the empty body.
    for (unsigned flags = 0; flags < 16; ++flags)
    {
        std::array<bool, 4> keep{};
        std::string body;
        for (unsigned channel = 0; channel < 4; ++channel)
        {
            // The shift binds tighter than the mask, so this reads bit number channel of flags.
            keep[channel] = (flags >> channel & 1u) != 0;
            if (keep[channel])
                body += lines[channel];
        }
        EXPECT_EQ(Expected(body), DivededavGLFilterPack::ChannelSelectShaderSource(keep)) << "flags " << flags;
    }
}
} // namespace
