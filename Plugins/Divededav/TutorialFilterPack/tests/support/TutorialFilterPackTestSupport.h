// Test support of the tutorial plug-in: the staged plug-in in a core with test sources and probes,
// a variant with a real OpenGL device and context and the TGA reader, and texture helpers.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/VectorT.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"
#include "support/GLBuffers.h"
#include "support/PluginTestSupport.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TutorialTest
{
using namespace Ulvo::DiveDedav;
using UlvoTest::Added;
using UlvoTest::DataAt;
using UlvoTest::FactoryOf;
using UlvoTest::FindPort;
using UlvoTest::LivingNames;
using UlvoTest::PortNames;

using FloatSource = UlvoTest::SourceFilterT<float>;
using FloatProbe = UlvoTest::ProbeFilterT<float>;
using Vector3Source = UlvoTest::SourceFilterT<Ulvo::Vector3f>;
using TextureSource = UlvoTest::SourceFilterT<Ulvo::OpenGL::TextureObject2D>;
using TextureProbe = UlvoTest::ProbeFilterT<Ulvo::OpenGL::TextureObject2D>;

// The staged tutorial plug-in in a core with the built-in port types and these test filters:
// "Test.Source.Float", "Test.Probe.Float", "Test.Source.Vector3f", "Test.Source.Texture2D",
// "Test.Probe.Texture2D".
class TutorialGraphTest : public UlvoTest::PluginGraphTest
{
protected:
    TutorialGraphTest() : PluginGraphTest(L"TutorialFilterPack") {}

    void SetUp() override
    {
        PluginGraphTest::SetUp();
        FilterRegistry& registry = Registry();
        registry.RegisterFilter("Test.Source.Float", FactoryOf<FloatSource>());
        registry.RegisterFilter("Test.Probe.Float", FactoryOf<FloatProbe>());
        registry.RegisterFilter("Test.Source.Vector3f", FactoryOf<Vector3Source>());
        registry.RegisterFilter("Test.Source.Texture2D", FactoryOf<TextureSource>());
        registry.RegisterFilter("Test.Probe.Texture2D", FactoryOf<TextureProbe>());
    }
};

// The same with an OpenGL device "Device" and a created, current context "Context" in the core
// (the GL filters pick them up when they are made) and the staged TGA reader registered with the
// core's image loader.
class TutorialGLTest : public TutorialGraphTest
{
protected:
    void SetUp() override
    {
        UlvoTest::AddDeviceAndContext(m_Core);
        TutorialGraphTest::SetUp();
        m_pTgaReader = std::make_unique<UlvoTest::StagedPlugin>(L"TgaImageReader");
        m_pTgaReader->Description()->m_InitCallback(m_Core);
        glGetError();
    }

    // Stays loaded until the core's loaders are gone (TearDown), since they hold its reader.
    std::unique_ptr<UlvoTest::StagedPlugin> m_pTgaReader;
};

using Rgba = std::array<std::uint8_t, 4>;

// A new RGBA8 texture of one level, filled with the colour; the caller deletes it.
inline GLuint MakeTexture(int width, int height, const Rgba& fill = {0, 0, 0, 0})
{
    std::vector<std::uint8_t> texels;
    for (int i = 0; i < width * height; ++i)
        texels.insert(texels.end(), fill.begin(), fill.end());
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// Level 0 of an RGBA8 texture, rows from the bottom up.
inline std::vector<Rgba> ReadTexture(GLuint texture, int width, int height)
{
    std::vector<Rgba> texels(static_cast<std::size_t>(width * height));
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texels;
}

// The GL objects of every kind the tutorial filters make, alive at one moment.
struct LiveObjects
{
    std::set<GLuint> framebuffers, textures, samplers, programs, buffers;

    static LiveObjects Now()
    {
        return {LivingNames(glIsFramebuffer), LivingNames(glIsTexture), LivingNames(glIsSampler),
                LivingNames(glIsProgram), LivingNames(glIsBuffer)};
    }
    bool operator==(const LiveObjects& other) const
    {
        return framebuffers == other.framebuffers && textures == other.textures && samplers == other.samplers &&
               programs == other.programs && buffers == other.buffers;
    }
};
} // namespace TutorialTest
