// Tests of owned GL names on the real driver: each object is deleted once, in its own context,
// and never through a name that another context gave out.
#include "GLRenderDevice/Device/GLName.h"

#include "GLDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <utility>

using namespace Ulvo::OpenGL;

namespace
{
// Two contexts that share nothing, so that each gives out the same first names.
struct TwoContexts : ::testing::Test
{
    Ulvo::GFX::BaseContextPtr first = UlvoTest::MakeCreatedGLContext("First");
    Ulvo::GFX::BaseContextPtr second = UlvoTest::MakeCreatedGLContext("Second");
};

TEST_F(TwoContexts, ATextureIsDeletedByResetByDestructionAndAfterAMoveOnlyOnce)
{
    first->Activate();
    OwnedTexture texture = OwnedTexture::Make();
    glBindTexture(GL_TEXTURE_2D, texture);
    const GLuint name = texture;
    ASSERT_TRUE(glIsTexture(name));

    OwnedTexture moved = std::move(texture);
    EXPECT_EQ(0u, texture.Get());
    EXPECT_EQ(name, moved.Get());
    texture.Reset(); // holds nothing: deletes nothing
    EXPECT_TRUE(glIsTexture(name));

    moved.Reset();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(0u, moved.Get());

    GLuint kept = 0, buffers = 0, frameBuffers = 0;
    {
        OwnedBuffer buffer = OwnedBuffer::Make();
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        OwnedFrameBuffer frameBuffer = OwnedFrameBuffer::Make();
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        OwnedBuffer released = OwnedBuffer::Make();
        glBindBuffer(GL_ARRAY_BUFFER, released);
        kept = released.Release();
        buffers = buffer;
        frameBuffers = frameBuffer;
        ASSERT_TRUE(glIsBuffer(buffer) && glIsFramebuffer(frameBuffer));
    }
    EXPECT_FALSE(glIsBuffer(buffers)) << "the buffer went with its scope";
    EXPECT_FALSE(glIsFramebuffer(frameBuffers));
    EXPECT_TRUE(glIsBuffer(kept)) << "a released name is the caller's";
    glDeleteBuffers(1, &kept);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(TwoContexts, AnObjectIsDeletedInItsOwnContextWhicheverIsCurrent)
{
    first->Activate();
    OwnedTexture ofFirst = OwnedTexture::Make(GL_TEXTURE_2D);
    second->Activate();
    OwnedTexture ofSecond = OwnedTexture::Make(GL_TEXTURE_2D);
    ASSERT_EQ(ofFirst.Get(), ofSecond.Get()) << "unshared contexts give out the same first name";

    ofFirst.Reset(); // the second context is current, and stays so
    EXPECT_TRUE(UlvoTest::AsGLX(second).IsCurrent());
    EXPECT_TRUE(glIsTexture(ofSecond)) << "the second context's texture of the same name is untouched";
    first->Activate();
    EXPECT_FALSE(glIsTexture(ofSecond.Get())) << "the first context's texture is gone";

    ofSecond.Reset(); // the first context is current
    second->Activate();
    EXPECT_FALSE(glIsTexture(1));
}

TEST_F(TwoContexts, AnObjectWhoseContextIsGoneIsLeftAloneAndNothingElseIsDeleted)
{
    first->Activate();
    OwnedProgram program = OwnedProgram::Make();
    OwnedSampler sampler = OwnedSampler::Make();
    first.reset();

    second->Activate();
    OwnedProgram other = OwnedProgram::Make();
    OwnedSampler otherSampler = OwnedSampler::Make();
    ASSERT_EQ(program.Get(), other.Get());
    program.Reset();
    sampler.Reset();
    EXPECT_TRUE(glIsProgram(other));
    EXPECT_TRUE(glIsSampler(otherSampler));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
} // namespace
