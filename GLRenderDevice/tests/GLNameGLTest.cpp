// Tests of owned GL names on the real driver: each object is deleted once, in its own context,
// and never through a name that another context gave out.
#include "GLRenderDevice/Device/GLName.h"

#include "GLDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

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

TEST_F(TwoContexts, AListIsDeletedRunByRunEachInItsOwnContext)
{
    // More names of one context than one delete call takes, in three runs of both contexts (the
    // same numbers in each), and a holder of nothing among them.
    constexpr size_t kEach = 300;
    const auto make = [](Ulvo::GFX::BaseContextPtr& context, size_t count) {
        context->Activate();
        std::vector<GLuint> names(count);
        glGenBuffers(GLsizei(count), names.data());
        for (GLuint name : names)
            glBindBuffer(GL_ARRAY_BUFFER, name);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return names;
    };
    const std::vector<GLuint> ofFirst = make(first, kEach);
    const std::vector<GLuint> ofSecond = make(second, kEach + 1); // the last one stays out of the list
    ASSERT_EQ(ofFirst, std::vector<GLuint>(ofSecond.begin(), ofSecond.end() - 1));
    const auto originOf = [](const Ulvo::GFX::BaseContextPtr& context) {
        const ContextGLX& glx = UlvoTest::AsGLX(context);
        return GLNameOrigin{glx.GetSerial(), glx.GetShareGroup()};
    };
    const GLNameOrigin firstOrigin = originOf(first);
    const GLNameOrigin secondOrigin = originOf(second);
    std::vector<OwnedBuffer> owned;
    for (size_t i = 0; i < kEach / 2; ++i)
        owned.emplace_back(ofFirst[i], firstOrigin);
    owned.emplace_back();
    for (size_t i = 0; i < kEach; ++i)
        owned.emplace_back(ofSecond[i], secondOrigin);
    for (size_t i = kEach / 2; i < kEach; ++i)
        owned.emplace_back(ofFirst[i], firstOrigin);

    ResetAll(owned); // the second context is current, and stays so
    EXPECT_TRUE(owned.empty());
    EXPECT_TRUE(UlvoTest::AsGLX(second).IsCurrent());
    const auto left = [](const std::vector<GLuint>& names) {
        return std::count_if(names.begin(), names.end(), [](GLuint name) { return glIsBuffer(name) == GL_TRUE; });
    };
    EXPECT_EQ(1, left(ofSecond)) << "only the second context's name outside the list is left";
    EXPECT_TRUE(glIsBuffer(ofSecond.back()));
    glDeleteBuffers(1, &ofSecond.back());
    first->Activate();
    EXPECT_EQ(0, left(ofFirst));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// A context made to share with the first one, and a third that shares nothing: each of the two
// unshared ones gives out the same first names.
struct SharingContexts : TwoContexts
{
    Ulvo::GFX::BaseContextPtr partner = UlvoTest::MakeCreatedGLContext("Partner", nullptr, first.get());
};

// One object of each kind that a share group shares, made in the current context.
struct SharedKinds
{
    OwnedTexture texture = OwnedTexture::Make(GL_TEXTURE_2D);
    OwnedBuffer buffer = MadeBuffer();
    OwnedProgram program = OwnedProgram::Make();
    OwnedSampler sampler = OwnedSampler::Make();

    static OwnedBuffer MadeBuffer()
    {
        OwnedBuffer buffer = OwnedBuffer::Make();
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        return buffer;
    }
    std::vector<GLuint> Names() const { return {texture, buffer, program, sampler}; }
    void Reset()
    {
        texture.Reset();
        buffer.Reset();
        program.Reset();
        sampler.Reset();
    }
    // Which of the names are objects of their kind in the current context.
    static std::vector<bool> Living(const std::vector<GLuint>& names)
    {
        return {glIsTexture(names[0]) == GL_TRUE, glIsBuffer(names[1]) == GL_TRUE, glIsProgram(names[2]) == GL_TRUE,
                glIsSampler(names[3]) == GL_TRUE};
    }
};

// An object made in a context that is gone lives on while a context of its share group lives:
// the shared kinds are then deleted there, and only there; a framebuffer, which its context alone
// holds, went with it.
TEST_F(SharingContexts, ASharedObjectWhoseContextIsGoneIsDeletedInALivePartner)
{
    ASSERT_EQ(UlvoTest::AsGLX(first).GetShareGroup(), UlvoTest::AsGLX(partner).GetShareGroup());
    ASSERT_NE(UlvoTest::AsGLX(first).GetShareGroup(), UlvoTest::AsGLX(second).GetShareGroup());
    first->Activate();
    SharedKinds ofFirst;
    OwnedFrameBuffer frameBuffer = OwnedFrameBuffer::Make();
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const std::vector<GLuint> names = ofFirst.Names();
    first.reset();

    // The unshared context has objects of the same names, which stay.
    second->Activate();
    SharedKinds ofSecond;
    ASSERT_EQ(names, ofSecond.Names());
    const std::vector<bool> all = {true, true, true, true};

    partner->Activate();
    ASSERT_EQ(all, SharedKinds::Living(names)) << "the partner keeps the first context's objects";
    second->Activate();
    ofFirst.Reset();
    frameBuffer.Reset();
    EXPECT_TRUE(UlvoTest::AsGLX(second).IsCurrent()) << "the caller's context is current again";
    EXPECT_EQ(all, SharedKinds::Living(names)) << "the unshared context's objects of the same names stay";
    partner->Activate();
    EXPECT_EQ(std::vector<bool>(4, false), SharedKinds::Living(names));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// One object of every kind, each made an object in the current context (a name that was never
// bound or begun is no object yet), and which of a list of such names are objects there.
struct EveryKind
{
    OwnedTexture texture = OwnedTexture::Make(GL_TEXTURE_2D);
    OwnedBuffer buffer = SharedKinds::MadeBuffer();
    OwnedFrameBuffer frameBuffer = Bound(OwnedFrameBuffer::Make(), [](GLuint f) {
        glBindFramebuffer(GL_FRAMEBUFFER, f);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    });
    OwnedProgram program = OwnedProgram::Make();
    OwnedShader shader = OwnedShader::Make(GL_VERTEX_SHADER);
    OwnedSampler sampler = OwnedSampler::Make();
    OwnedVertexArray vertexArray = Bound(OwnedVertexArray::Make(), [](GLuint v) {
        glBindVertexArray(v);
        glBindVertexArray(0);
    });
    OwnedQuery query = Bound(OwnedQuery::Make(), [](GLuint q) {
        glBeginQuery(GL_SAMPLES_PASSED, q);
        glEndQuery(GL_SAMPLES_PASSED);
    });

    template <typename Name, typename Bind>
    static Name Bound(Name name, Bind bind)
    {
        bind(name.Get());
        return name;
    }
    std::vector<GLuint> Names() const
    {
        return {texture, buffer, frameBuffer, program, shader, sampler, vertexArray, query};
    }
    void Reset()
    {
        texture.Reset();
        buffer.Reset();
        frameBuffer.Reset();
        program.Reset();
        shader.Reset();
        sampler.Reset();
        vertexArray.Reset();
        query.Reset();
    }
    static std::vector<bool> Living(const std::vector<GLuint>& names)
    {
        return {glIsTexture(names[0]) == GL_TRUE, glIsBuffer(names[1]) == GL_TRUE,
                glIsFramebuffer(names[2]) == GL_TRUE, glIsProgram(names[3]) == GL_TRUE,
                glIsShader(names[4]) == GL_TRUE, glIsSampler(names[5]) == GL_TRUE,
                glIsVertexArray(names[6]) == GL_TRUE, glIsQuery(names[7]) == GL_TRUE};
    }
};

// Of every kind, an object whose context is gone while its partner lives: the kinds the group
// shares are deleted in the partner; the framebuffer, the vertex array and the query belong to their
// context alone, and the partner's own objects of those kinds stay, also under the numbers the
// first context gave (the partner's vertex array and query take them: their names are the
// context's own).
TEST_F(SharingContexts, OfEveryKindOnlyWhatTheGroupSharesIsDeletedInThePartner)
{
    first->Activate();
    EveryKind ofFirst;
    const std::vector<GLuint> names = ofFirst.Names();
    first.reset();

    partner->Activate();
    EveryKind ofPartner;
    ASSERT_EQ(names[6], ofPartner.vertexArray.Get());
    ASSERT_EQ(names[7], ofPartner.query.Get());
    std::vector<GLuint> partners = ofPartner.Names();
    ASSERT_EQ(std::vector<bool>(8, true), EveryKind::Living(names));

    // Let go with the unshared context current, then with the partner current.
    second->Activate();
    ofFirst.texture.Reset();
    ofFirst.buffer.Reset();
    ofFirst.frameBuffer.Reset();
    ofFirst.program.Reset();
    partner->Activate();
    ofFirst.shader.Reset();
    ofFirst.sampler.Reset();
    ofFirst.vertexArray.Reset();
    ofFirst.query.Reset();
    EXPECT_TRUE(UlvoTest::AsGLX(partner).IsCurrent());
    const std::vector<bool> living = EveryKind::Living(names);
    const std::vector<bool> shared = {living[0], living[1], living[3], living[4], living[5]};
    EXPECT_EQ(std::vector<bool>(5, false), shared) << "texture, buffer, program, shader, sampler";
    EXPECT_EQ(std::vector<bool>(8, true), EveryKind::Living(partners)) << "the partner's own";
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// A context made to share with the partner joins the group too, after the first one has gone.
TEST_F(SharingContexts, AGroupOutlivesItsFirstContext)
{
    first->Activate();
    OwnedTexture texture = OwnedTexture::Make(GL_TEXTURE_2D);
    const GLuint name = texture;
    first.reset();
    Ulvo::GFX::BaseContextPtr late = UlvoTest::MakeCreatedGLContext("Late", nullptr, partner.get());
    ASSERT_EQ(UlvoTest::AsGLX(partner).GetShareGroup(), UlvoTest::AsGLX(late).GetShareGroup());
    partner.reset();

    late->Activate();
    ASSERT_TRUE(glIsTexture(name));
    texture.Reset();
    EXPECT_FALSE(glIsTexture(name));
}
} // namespace
