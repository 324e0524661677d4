// Test support of the GL filter plug-in: the staged plug-in loaded into a core with a real device
// and context, graphs of its filters with test sources and probes, texture read-back, and a
// blueprint save, load and run round trip.
#pragma once

#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Device.h"
#include "GLRenderDevice/GLPortTypes.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "support/PluginTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace GLFilterPackTest
{
using namespace Ulvo::DiveDedav;
using UlvoTest::FactoryOf;
using UlvoTest::FindPort;
using UlvoTest::PortNames;
using UlvoTest::ProbeFilterT;
using UlvoTest::SourceFilterT;

inline std::wstring StagedPluginPath()
{
    return UlvoTest::StagedPluginPath(L"GLFilterPack");
}

class StagedPlugin : public UlvoTest::StagedPlugin
{
public:
    StagedPlugin() : UlvoTest::StagedPlugin(L"GLFilterPack") {}
};

using TextureSource2D = SourceFilterT<Ulvo::OpenGL::TextureObject2D>;
using TextureSource3D = SourceFilterT<Ulvo::OpenGL::TextureObject3D>;
using TextureProbe2D = ProbeFilterT<Ulvo::OpenGL::TextureObject2D>;
using IntProbe = ProbeFilterT<int>;

// A texture of the size with storage of the format; level 0 filled from the RGBA floats when
// given (width x height x 4 of them). Unbound afterwards.
inline GLuint MakeTexture2D(GLenum internalFormat, int width, int height, const std::vector<float>& rgba = {},
                            int levels = 1)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, levels, internalFormat, width, height);
    if (!rgba.empty())
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

inline GLuint MakeTexture3D(GLenum internalFormat, int width, int height, int depth)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    glTexStorage3D(GL_TEXTURE_3D, 1, internalFormat, width, height, depth);
    glBindTexture(GL_TEXTURE_3D, 0);
    return texture;
}

// The RGBA floats of a level of a 2D texture, row by row from the bottom.
inline std::vector<float> ReadTexture2D(GLuint texture, int level = 0)
{
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, level, GL_TEXTURE_HEIGHT, &height);
    std::vector<float> texels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4u);
    glGetTextureImage(texture, level, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(texels.size() * sizeof(float)),
                      texels.data());
    return texels;
}

// A core that has loaded the staged plug-in, with one OpenGL device "Device" and one created,
// current context "Context" in its configuration (the GL filters pick both up), the test
// sources and probes registered beside the plug-in's filters, and a blueprint to build graphs in.
class GLFilterPackGLTest : public UlvoTest::PluginGraphTest
{
protected:
    GLFilterPackGLTest() : PluginGraphTest(L"GLFilterPack") {}

    void SetUp() override
    {
        auto& configuration = Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(m_Core);
        Ulvo::GFX::RenderDevicePtr device(new Ulvo::OpenGL::Device(m_Core, "Device", Ulvo::Dictionary()),
                                          [](Ulvo::GFX::RenderDevice* d) { delete d; });
        configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), std::move(device));
        configuration.AddContext("GLRenderDevice", nullptr, UlvoTest::MakeCreatedGLContext("Context"));
        PluginGraphTest::SetUp();

        FilterRegistry& registry = Registry();
        registry.RegisterFilter("Test.Source.Texture2D", FactoryOf<TextureSource2D>());
        registry.RegisterFilter("Test.Source.Texture3D", FactoryOf<TextureSource3D>());
        registry.RegisterFilter("Test.Probe.Texture2D", FactoryOf<TextureProbe2D>());
        registry.RegisterFilter("Test.Probe.Int", FactoryOf<IntProbe>());
        glGetError();
    }

    void TearDown() override
    {
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
        for (GLuint texture : m_vTextures)
            glDeleteTextures(1, &texture);
        PluginGraphTest::TearDown();
    }

    // Texture names the fixture deletes at the end.
    GLuint Keep(GLuint texture)
    {
        m_vTextures.push_back(texture);
        return texture;
    }

private:
    std::vector<GLuint> m_vTextures;
};
} // namespace GLFilterPackTest
