// The choice between the vendor's coverage textures and ordinary multisample textures: only an
// extension list that names the coverage extension picks the vendor's.
#include "Plugins/Divededav/StochasticShading/src/MultisampleTargets.h"

#include <gtest/gtest.h>

namespace
{
TEST(StochasticShadingMultisampleTest, TheCoverageTexturesAreChosenOnlyWhenTheListNamesThem)
{
    const struct
    {
        std::vector<std::string> extensions;
        bool coverage;
    } cases[] = {
        {{}, false},
        {{"GL_ARB_texture_multisample", "GL_ARB_sample_shading"}, false},
        {{"GL_NV_texture_multisample2", "GL_NV_texture_multisampl", "gl_nv_texture_multisample"}, false},
        {{"GL_NV_multisample_coverage"}, false},
        {{"GL_NV_texture_multisample"}, true},
        {{"GL_ARB_texture_multisample", "GL_NV_texture_multisample", "GL_EXT_x"}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.extensions));
        EXPECT_EQ(c.coverage, Ombrix::ListsCoverageTextures(c.extensions));
    }
}
} // namespace
