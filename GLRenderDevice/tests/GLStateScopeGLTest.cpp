// Tests of the GL state scope on the real driver: what its mask names comes back as found, at the
// end of the scope and after a throw; what it keeps stays as the work set it.
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLStateScope.h"

#include "GLDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

using namespace Ulvo::OpenGL;

namespace
{
GLint Integer(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

std::array<GLint, 4> Viewport()
{
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

GLint Bound2D(GLuint unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    const GLint texture = Integer(GL_TEXTURE_BINDING_2D);
    glActiveTexture(GL_TEXTURE0);
    return texture;
}

struct StateScope : ::testing::Test
{
    Ulvo::GFX::BaseContextPtr context = UlvoTest::MakeCreatedGLContext("Context");
    OwnedTexture texture = OwnedTexture::Make(GL_TEXTURE_2D);
    OwnedFrameBuffer frameBuffer = OwnedFrameBuffer::Make();
    OwnedProgram program = OwnedProgram::Make();

    StateScope()
    {
        glViewport(1, 2, 3, 4);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glDisable(GL_BLEND);
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glTextureStorage2D(texture, 1, GL_RGBA8, 4, 4);
    }

    // Changes everything the tests check, with a texture attached to the framebuffer.
    void Change()
    {
        glViewport(0, 0, 4, 4);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glClearColor(0, 0, 0, 0);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0);
    }

    void ExpectAsFound()
    {
        EXPECT_EQ((std::array<GLint, 4>{1, 2, 3, 4}), Viewport());
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(GL_GREATER, Integer(GL_DEPTH_FUNC));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(0.5f, clear[1]);
        EXPECT_EQ(GL_TEXTURE0, Integer(GL_ACTIVE_TEXTURE));
        EXPECT_EQ(0, Bound2D(2));
        EXPECT_EQ(0, Integer(GL_DRAW_FRAMEBUFFER_BINDING));
    }

    GLint Attached()
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        GLint attached = 0;
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return attached;
    }
};

constexpr GLState Everything = GLState::Depth | GLState::Viewport | GLState::Blend | GLState::ClearValues |
                               GLState::FrameBuffers | GLState::Textures;

TEST_F(StateScope, PutsBackWhatItsMaskNamesAtTheEndAndAfterAThrowAndDetachesAsAsked)
{
    {
        GLStateScope state(Everything, 4);
        state.DetachAtEnd(frameBuffer);
        Change();
    }
    ExpectAsFound();
    EXPECT_EQ(0, Attached());

    EXPECT_THROW(
        {
            GLStateScope state(Everything, 4);
            state.DetachOnThrow(frameBuffer);
            state.Keep(GLState::Viewport | GLState::Depth);
            Change();
            throw std::runtime_error("failed draw");
        },
        std::runtime_error);
    ExpectAsFound(); // a throw puts back also what the work meant to keep
    EXPECT_EQ(0, Attached());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(StateScope, KeepsWhatAFilterLeavesForTheNextOneAndLeavesWhatItsMaskDoesNotName)
{
    {
        GLStateScope state(GLState::Depth | GLState::Viewport | GLState::FrameBuffers);
        state.DetachOnThrow(frameBuffer);
        Change();
        state.Keep(GLState::Depth);
    }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GL_LEQUAL, Integer(GL_DEPTH_FUNC));
    EXPECT_EQ((std::array<GLint, 4>{1, 2, 3, 4}), Viewport());
    EXPECT_EQ(0, Integer(GL_DRAW_FRAMEBUFFER_BINDING));
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending is not in the mask";
    EXPECT_EQ(GLint(texture.Get()), Attached()) << "detached only by a throw";
}

TEST_F(StateScope, ImageUnitsWriteMasksAndTheProgramComeBack)
{
    glBindImageTexture(6, texture, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA8);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    glUseProgram(0);
    {
        GLStateScope state(GLState::ImageUnits | GLState::WriteMasks | GLState::Program, 0, {6, 7});
        glBindImageTexture(6, 0, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_R32F);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        state.Restore();
        GLboolean restored[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, restored);
        EXPECT_TRUE(restored[0] && !restored[1] && restored[2]);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE); // after Restore the scope does nothing
    }
    GLint image = 0, access = 0;
    glGetIntegeri_v(GL_IMAGE_BINDING_NAME, 6, &image);
    glGetIntegeri_v(GL_IMAGE_BINDING_ACCESS, 6, &access);
    EXPECT_EQ(GLint(texture.Get()), image);
    EXPECT_EQ(GL_READ_ONLY, access);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0]);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(StateScope, EmptiesAVertexArrayOfTheWorkAtTheEndAlsoAfterAThrowWithoutChangingBindings)
{
    OwnedVertexArray vertexArray = OwnedVertexArray::Make();
    OwnedBuffer buffer = OwnedBuffer::Make();
    OwnedVertexArray found = OwnedVertexArray::Make();
    glBindVertexArray(found);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const auto fill = [&] {
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(3);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    };
    const auto expectEmpty = [&] {
        EXPECT_EQ(GLint(found.Get()), Integer(GL_VERTEX_ARRAY_BINDING)) << "the binding is the scope's to keep";
        for (GLuint attribute : {0u, 3u})
        {
            GLint enabled = 1;
            glGetVertexArrayIndexediv(vertexArray, attribute, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            EXPECT_EQ(0, enabled) << attribute;
        }
        GLint elements = -1;
        glGetVertexArrayiv(vertexArray, GL_ELEMENT_ARRAY_BUFFER_BINDING, &elements);
        EXPECT_EQ(0, elements);
    };

    {
        GLStateScope state(GLState::VertexArray | GLState::ArrayBuffer);
        state.EmptyAtEnd(vertexArray);
        fill();
    }
    expectEmpty();
    EXPECT_THROW(
        {
            GLStateScope state(GLState::VertexArray | GLState::ArrayBuffer);
            state.EmptyAtEnd(vertexArray);
            fill();
            throw std::runtime_error("failed draw");
        },
        std::runtime_error);
    expectEmpty();

    // A name made but never bound is no object yet: emptying it is no error.
    OwnedVertexArray unbound = OwnedVertexArray::Make();
    {
        GLStateScope state(GLState::None);
        state.EmptyAtEnd(unbound);
    }
    glBindVertexArray(0);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// The line width, the matrix mode and current colour, and the samplers of units without their
// textures: a filter that draws fixed-function lines or binds its own sampler puts them back.
TEST_F(StateScope, LineWidthFixedFunctionStateAndSamplersComeBack)
{
    const OwnedSampler sampler = OwnedSampler::Make();
    glLineWidth(1.0f);
    glMatrixMode(GL_PROJECTION);
    glColor4f(0.25f, 0.5f, 0.75f, 1.0f);
    glBindSampler(1, sampler);
    {
        GLStateScope state(GLState::LineWidth | GLState::FixedFunction | GLState::Samplers, 2);
        glLineWidth(3.0f);
        glMatrixMode(GL_MODELVIEW);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBindSampler(1, 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, texture);
        glActiveTexture(GL_TEXTURE0);
    }
    GLfloat width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(1.0f, width);
    EXPECT_EQ(GL_PROJECTION, Integer(GL_MATRIX_MODE));
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ((std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1.0f}), (std::array<GLfloat, 4>{colour[0], colour[1], colour[2], colour[3]}));
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(GLint(sampler.Get()), Integer(GL_SAMPLER_BINDING));
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GLint(texture.Get()), Bound2D(1)) << "the textures are not in the mask";
    EXPECT_EQ(GL_TEXTURE0, Integer(GL_ACTIVE_TEXTURE));
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(StateScope, TheActiveUnitsOneTwoAndThreeDimensionalTexturesComeBack)
{
    const OwnedTexture texture1D = OwnedTexture::Make(GL_TEXTURE_1D);
    const OwnedTexture texture3D = OwnedTexture::Make(GL_TEXTURE_3D);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_1D, texture1D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindTexture(GL_TEXTURE_3D, texture3D);
    {
        GLStateScope state(GLState::Textures);
        glActiveTexture(GL_TEXTURE0);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_1D, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_3D, 0);
        glActiveTexture(GL_TEXTURE0);
    }
    EXPECT_EQ(GL_TEXTURE3, Integer(GL_ACTIVE_TEXTURE));
    EXPECT_EQ(GLint(texture1D.Get()), Integer(GL_TEXTURE_BINDING_1D));
    EXPECT_EQ(GLint(texture.Get()), Integer(GL_TEXTURE_BINDING_2D));
    EXPECT_EQ(GLint(texture3D.Get()), Integer(GL_TEXTURE_BINDING_3D));
    glBindTexture(GL_TEXTURE_1D, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindTexture(GL_TEXTURE_3D, 0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(StateScope, PixelStoreAlignmentsComeBackAlsoAfterAThrow)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 2);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    {
        GLStateScope state(GLState::PixelStore);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    EXPECT_EQ(2, Integer(GL_PACK_ALIGNMENT));
    EXPECT_EQ(8, Integer(GL_UNPACK_ALIGNMENT));
    EXPECT_THROW(
        {
            GLStateScope state(GLState::PixelStore);
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            throw std::runtime_error("failed read-back");
        },
        std::runtime_error);
    EXPECT_EQ(2, Integer(GL_PACK_ALIGNMENT));
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
} // namespace
