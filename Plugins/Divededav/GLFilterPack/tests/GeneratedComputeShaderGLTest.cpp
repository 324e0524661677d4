// The fixed head and tail of the generated compute shaders: their text, and a program made of
// them that copies one channel of "Color In" into the target.
#include "Plugins/Divededav/GLFilterPack/src/common/GeneratedComputeShader.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"

#include "GLRenderDevice/FilterKit/ComputeDispatch.h"
#include "GLRenderDevice/FilterKit/ImageBinding.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"
#include "support/GLTestFixture.h"
#include "support/TextLines.h"

#include <sstream>

namespace
{
using namespace DivededavGLFilterPack;
using GLFilterPackTest::MakeTexture2D;
using GLFilterPackTest::ReadTexture2D;

using UlvoTest::Lines;

// Pins the text that a filter's generated body is placed between, since such a body relies on the
// names and the line layout around it.
TEST(GeneratedComputeShader, TheHeadIsTwentyFourLinesEndingInLineFeeds)
{
    const std::string head = ComputeShaderHead;
    const std::vector<std::string> lines = Lines(head);
    // Stops on a wrong count, because the checks below index up to lines[23].
    ASSERT_EQ(24u, lines.size());
    // The body is appended straight to the head, so without this line feed its first statement
    // would join the head's last line.
    EXPECT_EQ('\n', head.back());
    EXPECT_EQ("#version 430 core", lines[0]);
    EXPECT_EQ("#pragma ULVO_PORT_UNIFORM(InColor,\"Color In\");", lines[7]);
    EXPECT_EQ("\tivec2 tile_xy   = ivec2( gl_WorkGroupID );", lines[14]);
    EXPECT_EQ("\tivec2 tileSize  = ivec2( TILE_WIDTH, TILE_HEIGHT );", lines[16]);
    // Starting from zero is what makes a channel the body never assigns come out as 0.
    EXPECT_EQ(" vec4 vCol = vec4( 0 );", lines[23]);
    EXPECT_EQ((std::vector<std::string>{"\timageStore( OutColor, uv, vCol );", "}"}), Lines(ComputeShaderTail));
}

using GeneratedComputeShaderGLTest = UlvoTest::GLTestFixture;

TEST_F(GeneratedComputeShaderGLTest, HeadBodyAndTailStoreTheChosenChannelsAtEveryTexel)
{
    const int size = 20; // two tiles along each axis, the second partly outside
    std::vector<float> input(static_cast<size_t>(size * size * 4));
    // Eighths from 0 to 12 are exact in a float, so the results can be compared with ==. The
    // period of 97 does not divide the 80 floats of a row, so swapped rows or channels show up.
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float>(i % 97) / 8.0f;
    const GLuint source = MakeTexture2D(GL_RGBA32F, size, size, input);
    const GLuint target = MakeTexture2D(GL_RGBA32F, size, size);

    // The body assigns only y, so x, z and w must keep the head's zero.
    const GLuint program = Ulvo::OpenGL::BuildProgramFromMemory(
        {{GL_COMPUTE_SHADER, std::string(ComputeShaderHead) + "vCol.y = vColOrg.y;\n" + ComputeShaderTail}});
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, source);
    Ulvo::OpenGL::BindTargetImage(1, target);
    Ulvo::OpenGL::DispatchTiles(size, size);

    const std::vector<float> output = ReadTexture2D(target);
    // The loop indexes both vectors by the output's size, so they must match.
    ASSERT_EQ(input.size(), output.size());
    // Mismatches are counted, giving one failure instead of up to 1600.
    int wrong = 0;
    for (size_t texel = 0; texel < output.size() / 4; ++texel)
        for (size_t channel = 0; channel < 4; ++channel)
            wrong += output[texel * 4 + channel] != (channel == 1 ? input[texel * 4 + 1] : 0.0f);
    EXPECT_EQ(0, wrong);

    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteProgram(program);
    glDeleteTextures(1, &source);
    glDeleteTextures(1, &target);
    // Asked last, so an error left by any earlier GL call, clean-up included, is reported.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
} // namespace
