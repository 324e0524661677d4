// Graphs of a GL plug-in's filters on the real driver: the staged plug-in loaded into a core that
// has an OpenGL device and a created, current context, test sources and probes of matrices and
// textures beside the plug-in's filters, and textures the test made, deleted at its end.
#pragma once

#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "support/GLObjects.h"
#include "support/PluginTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace UlvoTest
{
using TextureSource2D = SourceFilterT<Ulvo::OpenGL::TextureObject2D>;
using TextureProbe2D = ProbeFilterT<Ulvo::OpenGL::TextureObject2D>;
using MatrixSource = SourceFilterT<Ulvo::Matrix44f>;

// The staged plug-in's filters with "Test.Source.Texture2D", "Test.Probe.Texture2D" and
// "Test.Source.Matrix44f" registered beside them; no GL error may be pending at the end.
class GLPluginGraphTest : public PluginGraphTest
{
protected:
    explicit GLPluginGraphTest(const std::wstring& pluginStem) : PluginGraphTest(pluginStem) {}

    void SetUp() override
    {
        AddDeviceAndContext(m_Core);
        PluginGraphTest::SetUp();
        FilterRegistry& registry = Registry();
        registry.RegisterFilter("Test.Source.Texture2D", FactoryOf<TextureSource2D>());
        registry.RegisterFilter("Test.Probe.Texture2D", FactoryOf<TextureProbe2D>());
        registry.RegisterFilter("Test.Source.Matrix44f", FactoryOf<MatrixSource>());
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
    const std::vector<GLuint>& Kept() const { return m_vTextures; }

private:
    std::vector<GLuint> m_vTextures;
};
} // namespace UlvoTest
