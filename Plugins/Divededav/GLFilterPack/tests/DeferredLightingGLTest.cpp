// Deferred lighting end to end on the real driver: the deferred renderer fills a G-buffer of the
// quad, buffer shading lights it and ambient occlusion works on the shaded result.
#include "Plugins/Divededav/GLFilterPack/tests/support/DeferredRendererTestSupport.h"

#include <cmath>
#include <vector>

namespace
{
using namespace GLFilterPackTest;

TEST_F(DeferredRendererGLTest, ShadingAndAmbientOcclusionWorkOnTheRenderersGBuffer)
{
    Build(Deferred);
    // Where nothing is drawn the positions keep w = 0, which the shading leaves unlit.
    const float nothing[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearTexImage(m_Surfaces[0]->m_Value.m_uiID, 0, GL_RGBA, GL_FLOAT, nothing);

    auto shade = Add("OpenGL.ShadeBuffer");
    const char* surfaces[] = {"Position", "Normal", "Color"};
    for (const char* surface : surfaces)
        Connect(*m_pFilter, surface, *shade, surface);
    Connect(*m_pView, "Out", *shade, "View Matrix");
    auto light = Add<LightSourceSource>("Test.Source.LightSource");
    light->m_Value.m_iLightType = Ulvo::GFX::LightSource::DirectionalLight;
    light->m_Value.m_vPosition = {{0.0f, 0.0f, 1.0f, 0.0f}};
    Connect(*light, "Out", *shade, "Light Source");
    auto target = Add<TextureSource2D>("Test.Source.Texture2D");
    target->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, DeferredSize, DeferredSize));
    Connect(*target, "Out", *shade, "TargetTexture");

    auto occlusion = Add("OpenGL.SSAO");
    Connect(*shade, "Shaded", *occlusion, "Color");
    Connect(*m_pFilter, "Normal", *occlusion, "Normal");
    Connect(*m_pFilter, "Position", *occlusion, "WorldSpace");
    Connect(*m_pView, "Out", *occlusion, "View Matrix");
    auto fov = Add<FloatSource>("Test.Source.Float");
    fov->m_Value = 90.0f;
    Connect(*fov, "Out", *occlusion, "Field of View");
    auto probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
    Connect(*occlusion, "Color Out", *probe, "In");

    Run();
    Run();
    ASSERT_EQ(2u, probe->m_vSeen.size());
    EXPECT_EQ(&target->m_Value, probe->m_vSeen[1].m_pData);
    EXPECT_TRUE(probe->m_vSeen[1].m_bValid);

    // The quad faces the light: lit (at least its diffuse texel) where it covers a pixel; elsewhere
    // the colour surface's background, as cleared.
    const std::vector<float> colour = ReadTexture2D(m_Surfaces[2]->m_Value.m_uiID);
    const std::vector<float> shaded = ReadTexture2D(target->m_Value.m_uiID);
    for (int j = 0; j < DeferredSize; ++j)
        for (int i = 0; i < DeferredSize; ++i)
        {
            const size_t k = size_t(4 * (j * DeferredSize + i));
            for (size_t c = 0; c < 4; ++c)
            {
                if (Covered(i, j))
                    EXPECT_GE(shaded[k + c], colour[k + c] - 2.0f / 255.0f) << i << ", " << j << " channel " << c;
                else
                    EXPECT_NEAR(colour[k + c], shaded[k + c], 2.0f / 255.0f) << i << ", " << j << " channel " << c;
            }
            if (Covered(i, j))
            {
                EXPECT_GT(shaded[k] + shaded[k + 1] + shaded[k + 2], 0.9f) << i << ", " << j;
            }
        }
    EXPECT_TRUE(SaveTexturePng(target->m_Value.m_uiID, "DeferredLighting"));
}
} // namespace
