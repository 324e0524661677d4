// Tests of the GL state scope on the real driver: what its mask names comes back as found, at the
// end of the scope and after a throw; what it keeps stays as the work set it.
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include "GLDeviceTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace Ulvo::OpenGL;

namespace
{
// Reads a state of exactly one integer; a query with several values would write past the variable.
// If GL refuses the query the result stays 0, and the error shows in the glGetError check of the
// test.
GLint Integer(GLenum what)
{
    GLint value = 0;
    glGetIntegerv(what, &value);
    return value;
}

// The query writes four integers, x, y, width and height, so the array must hold all four.
std::array<GLint, 4> Viewport()
{
    std::array<GLint, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    return viewport;
}

// Leaves unit 0 active whatever was active before, so a test that cares about the active unit has
// to read it before calling this.
GLint Bound2D(GLuint unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    const GLint texture = Integer(GL_TEXTURE_BINDING_2D);
    glActiveTexture(GL_TEXTURE0);
    return texture;
}

// Gives each test a context of its own with a known state. Change moves that state away, and
// ExpectAsFound and Attached tell what the scope put back.
struct StateScope : ::testing::Test
{
    // Members are built in this order and destroyed in reverse, so the context is there before the
    // first GL name is made and outlives the last one.
    Ulvo::GFX::BaseContextPtr context = UlvoTest::MakeCreatedGLContext("Context");
    OwnedTexture texture = OwnedTexture::Make(GL_TEXTURE_2D);
    OwnedFrameBuffer frameBuffer = OwnedFrameBuffer::Make();
    OwnedProgram program = OwnedProgram::Make();

    // The viewport, depth function and clear colour get values that differ from GL's defaults, so
    // a scope that merely reset them to the defaults would fail.
    StateScope()
    {
        glViewport(1, 2, 3, 4);
        glDisable(GL_DEPTH_TEST);
        glDepthFunc(GL_GREATER);
        glDisable(GL_BLEND);
        glClearColor(0.25f, 0.5f, 0.75f, 1.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, 0);
        // The texture needs storage before it can serve as a colour attachment.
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
        // Unit 2 stays active with a texture bound, so the scope has two things to undo: the
        // binding of that unit and the choice of the active unit.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0);
    }

    // Compares with the values set in the constructor. It must run before Attached, which binds
    // framebuffers itself.
    void ExpectAsFound()
    {
        EXPECT_EQ((std::array<GLint, 4>{1, 2, 3, 4}), Viewport());
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_EQ(GL_GREATER, Integer(GL_DEPTH_FUNC));
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        GLfloat clear[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        // One component tells the two colours apart: green is 0.5 before the scope and 0 after
        // Change. The value is exact in binary, so equality is fine.
        EXPECT_EQ(0.5f, clear[1]);
        // Read before Bound2D, which makes unit 0 active and would hide a wrong unit.
        EXPECT_EQ(GL_TEXTURE0, Integer(GL_ACTIVE_TEXTURE));
        EXPECT_EQ(0, Bound2D(2));
        EXPECT_EQ(0, Integer(GL_DRAW_FRAMEBUFFER_BINDING));
    }

    // Gives the name of the texture on colour attachment 0, or 0 when nothing is attached. It ends
    // with framebuffer 0 bound, so the bindings have to be checked before it is called.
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

// The parts of the state that Change touches, not the whole of GLState.
constexpr GLState Everything = GLState::Depth | GLState::Viewport | GLState::Blend | GLState::ClearValues |
                               GLState::FrameBuffers | GLState::Textures;

TEST_F(StateScope, PutsBackWhatItsMaskNamesAtTheEndAndAfterAThrowAndDetachesAsAsked)
{
    {
        // The second argument is the number of texture units to save: 4 covers units 0 to 3, and
        // with them unit 2, which Change uses.
        GLStateScope state(Everything, 4);
        // Asks for the attachment to be removed even when the work ends normally; DetachOnThrow
        // below asks for it in the case of a throw.
        state.DetachAtEnd(frameBuffer);
        Change();
    }
    // The inner block has closed, so the destructor of the scope has already run.
    ExpectAsFound();
    EXPECT_EQ(0, Attached());

    // The exception leaves the inner block before EXPECT_THROW catches it, so the scope is
    // destroyed during unwinding and the checks below see the state it left.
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
        // Blending, the clear values and the textures are left out of the mask on purpose, so what
        // Change does to them must stay.
        GLStateScope state(GLState::Depth | GLState::Viewport | GLState::FrameBuffers);
        state.DetachOnThrow(frameBuffer);
        Change();
        // Takes the depth state out of what is put back at a normal end. Viewport and framebuffers
        // are not kept and still come back.
        state.Keep(GLState::Depth);
    }
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GL_LEQUAL, Integer(GL_DEPTH_FUNC));
    EXPECT_EQ((std::array<GLint, 4>{1, 2, 3, 4}), Viewport());
    // Has to come before Attached, which would set this binding to 0 itself.
    EXPECT_EQ(0, Integer(GL_DRAW_FRAMEBUFFER_BINDING));
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "blending is not in the mask";
    EXPECT_EQ(GLint(texture.Get()), Attached()) << "detached only by a throw";
}

TEST_F(StateScope, ImageUnitsWriteMasksAndTheProgramComeBack)
{
    // Texture, access and format all differ from the binding made inside the scope, so a change to
    // any of them would have to be undone.
    glBindImageTexture(6, texture, 0, GL_FALSE, 0, GL_READ_ONLY, GL_RGBA8);
    // Only green is off. The work turns it on, and finding it off again shows that the mask came
    // back.
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    glUseProgram(0);
    {
        // No texture units are asked for here; the list names the image units to save, 6 and 7.
        GLStateScope state(GLState::ImageUnits | GLState::WriteMasks | GLState::Program, 0, {6, 7});
        glBindImageTexture(6, 0, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_R32F);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Puts the state back before the end of the block, so it can be read while the scope
        // object still exists.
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
    // Red was on before the scope and after Restore, and was turned off only by the last call in
    // the block. Finding it off shows that the destructor did not put the mask back a second time.
    EXPECT_FALSE(mask[0]);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(StateScope, EmptiesAVertexArrayOfTheWorkAtTheEndAlsoAfterAThrowWithoutChangingBindings)
{
    // This is the array the work fills and the scope must empty; found is the one bound
    // beforehand, whose binding must survive.
    OwnedVertexArray vertexArray = OwnedVertexArray::Make();
    OwnedBuffer buffer = OwnedBuffer::Make();
    OwnedVertexArray found = OwnedVertexArray::Make();
    glBindVertexArray(found);
    // Binding gives the buffer its object and storage. It is unbound again so that the scope finds
    // no array buffer.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Leaves its own vertex array and buffer bound, as drawing code might. The enabled attributes
    // 0 and 3 and the index buffer belong to the vertex array object, so restoring the bindings
    // alone would leave them in it.
    const auto fill = [&] {
        glBindVertexArray(vertexArray);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(3);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    };
    // Reads the filled array by name, without binding it, so the check does not disturb the
    // binding it has just tested.
    const auto expectEmpty = [&] {
        EXPECT_EQ(GLint(found.Get()), Integer(GL_VERTEX_ARRAY_BINDING)) << "the binding is the scope's to keep";
        for (GLuint attribute : {0u, 3u})
        {
            // Starts at the failing value, so a query that writes nothing cannot pass for a
            // disabled attribute; elements below starts at -1 for the same reason.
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
        // Registered before the work runs, so the array is emptied even if the work throws
        // halfway.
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
        // With an empty mask no state is saved, and emptying the array is all that is asked of
        // this scope.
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
        // Two units, 0 and 1, so the sampler on unit 1 is among those saved.
        GLStateScope state(GLState::LineWidth | GLState::FixedFunction | GLState::Samplers, 2);
        glLineWidth(3.0f);
        glMatrixMode(GL_MODELVIEW);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBindSampler(1, 0);
        // Binds a texture on unit 1 that the mask does not cover; it must still be there
        // afterwards, which shows that Samplers does not touch textures.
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
    // The components are sums of powers of two, so they survive the trip through GL's floats and
    // can be compared exactly.
    EXPECT_EQ((std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1.0f}), (std::array<GLfloat, 4>{colour[0], colour[1], colour[2], colour[3]}));
    // GL_SAMPLER_BINDING is read for the active unit, so unit 1 has to be active first.
    glActiveTexture(GL_TEXTURE1);
    EXPECT_EQ(GLint(sampler.Get()), Integer(GL_SAMPLER_BINDING));
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(GLint(texture.Get()), Bound2D(1)) << "the textures are not in the mask";
    EXPECT_EQ(GL_TEXTURE0, Integer(GL_ACTIVE_TEXTURE));
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// With both Textures and Samplers saved, keeping Samplers keeps the samplers a pass leaves for
// the next filter and still puts the textures back; a throw puts both back.
TEST_F(StateScope, KeepingTheSamplersAmongTheTexturesKeepsTheSamplersAlone)
{
    // The sampler in place before the pass; left is the one the pass leaves behind. Two different
    // names tell a kept binding from a restored one.
    const OwnedSampler found = OwnedSampler::Make();
    const OwnedSampler left = OwnedSampler::Make();
    glBindSampler(0, found);
    const auto change = [&] {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindSampler(0, left);
    };
    {
        GLStateScope state(GLState::Textures | GLState::Samplers, 1);
        change();
        // The texture of unit 0 is saved too but not kept, so the two bits, although they share
        // units, have to be told apart.
        state.Keep(GLState::Samplers);
    }
    EXPECT_EQ(0, Bound2D(0));
    // Relies on Bound2D having left unit 0 active.
    EXPECT_EQ(GLint(left.Get()), Integer(GL_SAMPLER_BINDING));

    // The block above kept the other sampler, so the starting state is set up again before the
    // throwing case.
    glBindSampler(0, found);
    EXPECT_THROW(
        {
            GLStateScope state(GLState::Textures | GLState::Samplers, 1);
            state.Keep(GLState::Samplers);
            change();
            throw std::runtime_error("failed pass");
        },
        std::runtime_error);
    EXPECT_EQ(0, Bound2D(0));
    EXPECT_EQ(GLint(found.Get()), Integer(GL_SAMPLER_BINDING));
    glBindSampler(0, 0);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// No unit count is given to the scope here, so the test rests on the unit that is active when the
// scope begins, which is unit 3.
TEST_F(StateScope, TheActiveUnitsOneTwoAndThreeDimensionalTexturesComeBack)
{
    const OwnedTexture texture1D = OwnedTexture::Make(GL_TEXTURE_1D);
    const OwnedTexture texture3D = OwnedTexture::Make(GL_TEXTURE_3D);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_1D, texture1D);
    glBindTexture(GL_TEXTURE_2D, texture);
    // One unit holds a separate binding for each target, so the three textures sit on unit 3 side
    // by side.
    glBindTexture(GL_TEXTURE_3D, texture3D);
    {
        GLStateScope state(GLState::Textures);
        glActiveTexture(GL_TEXTURE0);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_1D, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindTexture(GL_TEXTURE_3D, 0);
        // Ends the work on another unit. To put the textures back the scope has to return to unit
        // 3 first, or it would bind them on unit 0.
        glActiveTexture(GL_TEXTURE0);
    }
    // Checked first, since the three binding queries below read whichever unit is active.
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
    // GL allows 1, 2, 4 and 8 and starts with 4. Using 2 and 8 here and 1 inside tells a restored
    // value from the default and from the change.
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
    // Back to GL's default of 4 for both alignments.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// The objects a row of the mask table binds: the first set before the scope, the second inside.
struct ScopeRowObjects
{
    // Each texture target needs a texture of its own, as a texture keeps the target it was made
    // with.
    OwnedTexture texture1D = OwnedTexture::Make(GL_TEXTURE_1D);
    OwnedTexture texture2D = OwnedTexture::Make(GL_TEXTURE_2D);
    OwnedTexture texture3D = OwnedTexture::Make(GL_TEXTURE_3D);
    OwnedTexture array2D = OwnedTexture::Make(GL_TEXTURE_2D_ARRAY);
    // Gets no storage: the rows only bind it, and binding needs no more than the matching target.
    OwnedTexture multisample2D = OwnedTexture::Make(GL_TEXTURE_2D_MULTISAMPLE);
    OwnedTexture cube = OwnedTexture::Make(GL_TEXTURE_CUBE_MAP);
    OwnedSampler sampler = OwnedSampler::Make();
    OwnedFrameBuffer frameBuffer = OwnedFrameBuffer::Make();
    OwnedVertexArray vertexArray = OwnedVertexArray::Make();
    OwnedBuffer buffer = OwnedBuffer::Make();
    // glUseProgram accepts only a program that has linked, and an empty compute shader is enough
    // for that without further stages.
    OwnedProgram program{BuildProgramFromMemory(
        {{GL_COMPUTE_SHADER, "#version 430 core\nlayout(local_size_x = 1) in;\nvoid main() {}\n"}})};

    // Two levels of three layers, so that an image binding can name level 1 and layer 2.
    ScopeRowObjects() { glTextureStorage3D(array2D, 2, GL_RGBA8, 4, 4, 3); }
};
using ScopeRowSets = std::array<ScopeRowObjects, 2>;

// One part of the mask: what the row sets before the scope (phase 0, never GL's default) and
// what the work changes inside it (phase 1), and the values that must come back.
struct ScopeMaskPart
{
    // Names the row in the failure output.
    std::string name;
    GLState mask;
    // The phase also picks the set of objects: sets[0] is bound before the scope and sets[1]
    // inside it.
    std::function<void(const ScopeRowSets&, int phase)> set;
    // Doubles hold GL's integers, floats and booleans exactly, so a single comparison of vectors
    // serves every row.
    std::function<std::vector<double>()> read;
};

// The count must match the number of values GL writes for this query, 4 for a viewport for
// example; a smaller one would let GL write past the vector.
std::vector<double> IntegersOf(GLenum what, int count = 1)
{
    std::vector<GLint> values(static_cast<size_t>(count));
    glGetIntegerv(what, values.data());
    return std::vector<double>(values.begin(), values.end());
}
// The same rule for the count holds here. It is for state that would lose its fraction when read
// as integers, such as a clear depth of 0.25.
std::vector<double> FloatsOf(GLenum what, int count = 1)
{
    std::vector<GLfloat> values(static_cast<size_t>(count));
    glGetFloatv(what, values.data());
    return std::vector<double>(values.begin(), values.end());
}
// Gives 1 or 0 in a vector, so that switches compare like the other values.
std::vector<double> EnabledOf(GLenum capability)
{
    return {double(glIsEnabled(capability))};
}
void SetEnabled(GLenum capability, bool enabled)
{
    if (enabled)
        glEnable(capability);
    else
        glDisable(capability);
}
// A binding of a texture unit, read with that unit active; the active unit is put back.
std::vector<double> OnUnit(GLuint unit, GLenum binding)
{
    // Reading must not change the state under test: the test reads between setting the state and
    // opening a scope, and another active unit would alter what the scope finds.
    const GLint active = Integer(GL_ACTIVE_TEXTURE);
    glActiveTexture(GL_TEXTURE0 + unit);
    const std::vector<double> value = IntegersOf(binding);
    glActiveTexture(static_cast<GLenum>(active));
    return value;
}

// The scope's texture units are 0 to 3: unit 2 lies among them, unit 4 is the first beyond them.
// Its image units are 2 and 5.
constexpr GLuint ScopeTextureUnits = 4;
// Saved because it is below the unit count, even though it is not the active unit.
constexpr GLuint UnitInside = 2;
// Beyond the count, so it is saved only when it is the active unit as the scope begins.
constexpr GLuint UnitBeyond = 4;
// The scopes are given the list 2 and 5; the rows use the last one, so a scope that saved only the
// first unit of its list would fail.
constexpr GLuint ScopeImageUnit = 5;

// A row of state that is one value of each phase (what the lambda does with the phase).
ScopeMaskPart Valued(std::string name, GLState mask, std::function<void(int phase)> set,
                     std::function<std::vector<double>()> read)
{
    // Wraps a setter that needs no objects into the general form and drops the sets. The setter is
    // captured by copy because the row outlives this call.
    return {std::move(name), mask, [set](const ScopeRowSets&, int phase) { set(phase); }, std::move(read)};
}

// Builds the table with one row for each single value, so a failure names the very value that was
// not put back.
std::vector<ScopeMaskPart> ScopeMaskParts()
{
    // Multisampling has its phases the other way round: GL starts with it on, so the state before
    // the scope is off. The depth write mask belongs to both Depth and WriteMasks and the samplers
    // to both Textures and Samplers, so each has a row under either bit.
    std::vector<ScopeMaskPart> parts = {
        Valued(
            "depth test", GLState::Depth, [](int phase) { SetEnabled(GL_DEPTH_TEST, phase == 0); },
            [] { return EnabledOf(GL_DEPTH_TEST); }),
        Valued(
            "depth function", GLState::Depth, [](int phase) { glDepthFunc(phase == 0 ? GL_GREATER : GL_LEQUAL); },
            [] { return IntegersOf(GL_DEPTH_FUNC); }),
        Valued(
            "depth write mask", GLState::Depth, [](int phase) { glDepthMask(phase == 0 ? GL_FALSE : GL_TRUE); },
            [] { return IntegersOf(GL_DEPTH_WRITEMASK); }),
        Valued(
            "viewport", GLState::Viewport,
            [](int phase) { phase == 0 ? glViewport(1, 2, 3, 4) : glViewport(0, 0, 16, 8); },
            [] { return IntegersOf(GL_VIEWPORT, 4); }),
        Valued(
            "blending", GLState::Blend, [](int phase) { SetEnabled(GL_BLEND, phase == 0); },
            [] { return EnabledOf(GL_BLEND); }),
        Valued(
            "clear colour", GLState::ClearValues,
            [](int phase) {
                // The four components differ within phase 0, so components put back in the wrong
                // order would be noticed.
                phase == 0 ? glClearColor(0.25f, 0.5f, 0.75f, 0.125f) : glClearColor(1.0f, 0.0f, 0.5f, 1.0f);
            },
            [] { return FloatsOf(GL_COLOR_CLEAR_VALUE, 4); }),
        Valued(
            "clear depth", GLState::ClearValues, [](int phase) { glClearDepth(phase == 0 ? 0.25 : 0.75); },
            [] { return FloatsOf(GL_DEPTH_CLEAR_VALUE); }),
        Valued(
            "clear stencil", GLState::ClearValues, [](int phase) { glClearStencil(phase == 0 ? 3 : 7); },
            [] { return IntegersOf(GL_STENCIL_CLEAR_VALUE); }),
        Valued(
            "colour mask of draw buffer 0", GLState::WriteMasks,
            [](int phase) {
                // The mask inside is the exact opposite of the one before, so each of the four
                // channels has to come back.
                phase == 0 ? glColorMaski(0, GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE)
                           : glColorMaski(0, GL_FALSE, GL_TRUE, GL_FALSE, GL_TRUE);
            },
            [] { return IntegersOf(GL_COLOR_WRITEMASK, 4); }),
        Valued(
            "colour mask of draw buffer 3", GLState::WriteMasks,
            [](int phase) {
                // Draw buffers have separate colour masks. A scope that saved only the mask of
                // buffer 0 and applied it to all would give this one the wrong value.
                phase == 0 ? glColorMaski(3, GL_FALSE, GL_TRUE, GL_TRUE, GL_FALSE)
                           : glColorMaski(3, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            },
            [] {
                GLboolean mask[4] = {};
                // The indexed query is needed because the plain one reports draw buffer 0.
                glGetBooleani_v(GL_COLOR_WRITEMASK, 3, mask);
                return std::vector<double>{double(mask[0]), double(mask[1]), double(mask[2]), double(mask[3])};
            }),
        Valued(
            "depth write mask among the write masks", GLState::WriteMasks,
            [](int phase) { glDepthMask(phase == 0 ? GL_FALSE : GL_TRUE); },
            [] { return IntegersOf(GL_DEPTH_WRITEMASK); }),
        Valued(
            "stencil write mask of front faces", GLState::WriteMasks,
            [](int phase) { glStencilMaskSeparate(GL_FRONT, phase == 0 ? 0x5Au : 0x0Fu); },
            [] { return IntegersOf(GL_STENCIL_WRITEMASK); }),
        Valued(
            "stencil write mask of back faces", GLState::WriteMasks,
            [](int phase) { glStencilMaskSeparate(GL_BACK, phase == 0 ? 0xA5u : 0xF0u); },
            [] { return IntegersOf(GL_STENCIL_BACK_WRITEMASK); }),
        Valued(
            "scissor test", GLState::Scissor, [](int phase) { SetEnabled(GL_SCISSOR_TEST, phase == 0); },
            [] { return EnabledOf(GL_SCISSOR_TEST); }),
        Valued(
            "scissor box", GLState::Scissor,
            [](int phase) { phase == 0 ? glScissor(1, 2, 3, 4) : glScissor(0, 0, 8, 8); },
            [] { return IntegersOf(GL_SCISSOR_BOX, 4); }),
        {"read framebuffer", GLState::FrameBuffers,
         [](const ScopeRowSets& sets, int phase) {
             // Bound on its own target, since GL_FRAMEBUFFER would set the read and the draw
             // binding together and hide a scope that restores only one.
             glBindFramebuffer(GL_READ_FRAMEBUFFER, sets[size_t(phase)].frameBuffer);
         },
         [] { return IntegersOf(GL_READ_FRAMEBUFFER_BINDING); }},
        {"draw framebuffer", GLState::FrameBuffers,
         [](const ScopeRowSets& sets, int phase) {
             // The counterpart for drawing; the read binding is left alone.
             glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sets[size_t(phase)].frameBuffer);
         },
         [] { return IntegersOf(GL_DRAW_FRAMEBUFFER_BINDING); }},
        {"program", GLState::Program,
         [](const ScopeRowSets& sets, int phase) { glUseProgram(sets[size_t(phase)].program); },
         [] { return IntegersOf(GL_CURRENT_PROGRAM); }},
        {"vertex array", GLState::VertexArray,
         [](const ScopeRowSets& sets, int phase) { glBindVertexArray(sets[size_t(phase)].vertexArray); },
         [] { return IntegersOf(GL_VERTEX_ARRAY_BINDING); }},
        {"array buffer", GLState::ArrayBuffer,
         [](const ScopeRowSets& sets, int phase) { glBindBuffer(GL_ARRAY_BUFFER, sets[size_t(phase)].buffer); },
         [] { return IntegersOf(GL_ARRAY_BUFFER_BINDING); }},
        Valued(
            "attribute 0", GLState::Attribute0,
            [](int phase) { phase == 0 ? glEnableVertexAttribArray(0) : glDisableVertexAttribArray(0); },
            [] {
                // The switch belongs to the bound vertex array, which this row leaves as it is.
                // Starting at -1 keeps a failed query from looking like either state.
                GLint enabled = -1;
                glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
                return std::vector<double>{double(enabled)};
            }),
        Valued(
            "active texture unit", GLState::Textures,
            [](int phase) { glActiveTexture(phase == 0 ? GL_TEXTURE3 : GL_TEXTURE1); },
            [] { return IntegersOf(GL_ACTIVE_TEXTURE); }),
        {"sampler of unit 2, with the textures", GLState::Textures,
         [](const ScopeRowSets& sets, int phase) { glBindSampler(UnitInside, sets[size_t(phase)].sampler); },
         [] { return OnUnit(UnitInside, GL_SAMPLER_BINDING); }},
        {"sampler of unit 2, alone", GLState::Samplers,
         [](const ScopeRowSets& sets, int phase) { glBindSampler(UnitInside, sets[size_t(phase)].sampler); },
         [] { return OnUnit(UnitInside, GL_SAMPLER_BINDING); }},
        Valued(
            "point size", GLState::Points, [](int phase) { glPointSize(phase == 0 ? 3.0f : 5.0f); },
            [] { return FloatsOf(GL_POINT_SIZE); }),
        Valued(
            "multisampling", GLState::Multisample, [](int phase) { SetEnabled(GL_MULTISAMPLE, phase == 1); },
            [] { return EnabledOf(GL_MULTISAMPLE); }),
        Valued(
            "sample shading", GLState::Multisample, [](int phase) { SetEnabled(GL_SAMPLE_SHADING, phase == 0); },
            [] { return EnabledOf(GL_SAMPLE_SHADING); }),
        Valued(
            "minimum sample shading", GLState::Multisample,
            [](int phase) { glMinSampleShading(phase == 0 ? 0.5f : 0.25f); },
            [] { return FloatsOf(GL_MIN_SAMPLE_SHADING_VALUE); }),
        Valued(
            "line width", GLState::LineWidth, [](int phase) { glLineWidth(phase == 0 ? 2.0f : 3.0f); },
            [] { return FloatsOf(GL_LINE_WIDTH); }),
        Valued(
            "matrix mode", GLState::FixedFunction,
            [](int phase) { glMatrixMode(phase == 0 ? GL_PROJECTION : GL_TEXTURE); },
            [] { return IntegersOf(GL_MATRIX_MODE); }),
        Valued(
            "current colour", GLState::FixedFunction,
            [](int phase) {
                // Alpha is changed as well, so a scope that put back only the three colours would
                // fail.
                phase == 0 ? glColor4f(0.25f, 0.5f, 0.75f, 0.125f) : glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
            },
            [] { return FloatsOf(GL_CURRENT_COLOR, 4); }),
        Valued(
            "pack alignment", GLState::PixelStore,
            [](int phase) { glPixelStorei(GL_PACK_ALIGNMENT, phase == 0 ? 2 : 8); },
            [] { return IntegersOf(GL_PACK_ALIGNMENT); }),
        Valued(
            "unpack alignment", GLState::PixelStore,
            [](int phase) { glPixelStorei(GL_UNPACK_ALIGNMENT, phase == 0 ? 8 : 1); },
            [] { return IntegersOf(GL_UNPACK_ALIGNMENT); }),
    };

    // The blend functions and equations: all of them non-default before, only the row's one
    // changed inside.
    using Functions = std::array<GLenum, 4>;
    // The first array is the state before the scope, the second supplies the replacements. The
    // lambdas copy both, because the rows are used after this function has returned.
    const std::array<Functions, 2> functions = {
        Functions{GL_SRC_COLOR, GL_DST_COLOR, GL_SRC_ALPHA, GL_DST_ALPHA},
        Functions{GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_CONSTANT_ALPHA, GL_ONE_MINUS_DST_ALPHA}};
    // The order must be that of the arguments of glBlendFuncSeparate, since one index picks both
    // the query and the argument to change.
    const std::array<std::pair<const char*, GLenum>, 4> functionRows = {
        std::pair{"blend source function of colour", GL_BLEND_SRC_RGB},
        std::pair{"blend destination function of colour", GL_BLEND_DST_RGB},
        std::pair{"blend source function of alpha", GL_BLEND_SRC_ALPHA},
        std::pair{"blend destination function of alpha", GL_BLEND_DST_ALPHA}};
    for (size_t changed = 0; changed < 4; ++changed)
        parts.push_back(Valued(
            functionRows[changed].first, GLState::Blend,
            [functions, changed](int phase) {
                // Starts from the state before and swaps in one entry. For changed = 1, phase 1
                // gives GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA, GL_DST_ALPHA; phase 0
                // writes the same entry back and changes nothing.
                Functions f = functions[0];
                f[changed] = functions[size_t(phase)][changed];
                glBlendFuncSeparate(f[0], f[1], f[2], f[3]);
            },
            [query = functionRows[changed].second] { return IntegersOf(query); }));
    using Equations = std::array<GLenum, 2>;
    // Colour and alpha have different equations in both phases, so a scope that saved one and used
    // it for both would be caught.
    const std::array<Equations, 2> equations = {Equations{GL_FUNC_SUBTRACT, GL_MAX},
                                                Equations{GL_MIN, GL_FUNC_REVERSE_SUBTRACT}};
    const std::array<std::pair<const char*, GLenum>, 2> equationRows = {
        std::pair{"blend equation of colour", GL_BLEND_EQUATION_RGB},
        std::pair{"blend equation of alpha", GL_BLEND_EQUATION_ALPHA}};
    for (size_t changed = 0; changed < 2; ++changed)
        parts.push_back(Valued(
            equationRows[changed].first, GLState::Blend,
            [equations, changed](int phase) {
                // Works like the functions above: for changed = 1, phase 1 keeps GL_FUNC_SUBTRACT
                // for colour and sets GL_FUNC_REVERSE_SUBTRACT for alpha.
                Equations e = equations[0];
                e[changed] = equations[size_t(phase)][changed];
                glBlendEquationSeparate(e[0], e[1]);
            },
            [query = equationRows[changed].second] { return IntegersOf(query); }));

    // Each texture target on a unit among the scope's, and on the active unit beyond them.
    const struct
    {
        const char* name;
        GLenum target;
        // The query that belongs to the target; GL has a separate one for each.
        GLenum binding;
        // A pointer to the member rather than to a texture, so the same row can take its texture
        // from either set.
        OwnedTexture ScopeRowObjects::*texture;
    } targets[] = {
        {"1D texture", GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D, &ScopeRowObjects::texture1D},
        {"2D texture", GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D, &ScopeRowObjects::texture2D},
        {"3D texture", GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D, &ScopeRowObjects::texture3D},
        {"2D array texture", GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY, &ScopeRowObjects::array2D},
        {"2D multisample texture", GL_TEXTURE_2D_MULTISAMPLE, GL_TEXTURE_BINDING_2D_MULTISAMPLE,
         &ScopeRowObjects::multisample2D},
        {"cube map", GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP, &ScopeRowObjects::cube},
    };
    // Six targets on two units make twelve rows.
    for (const auto& t : targets)
        for (const GLuint unit : {UnitInside, UnitBeyond})
        {
            // Copied out of the table, since the lambdas outlive both the loop variable and the
            // local array.
            const GLenum target = t.target, binding = t.binding;
            const auto texture = t.texture;
            const bool active = unit == UnitBeyond;
            parts.push_back({std::string(t.name) + " of " + (active ? "the active unit " : "unit ") +
                                 std::to_string(unit),
                             GLState::Textures,
                             [target, texture, unit, active](const ScopeRowSets& sets, int phase) {
                                 // Unit 4 stays active, so the scope finds it as the active unit.
                                 // For unit 2 the active unit goes back to 0, so it can be saved
                                 // only as one of the counted units.
                                 glActiveTexture(GL_TEXTURE0 + unit);
                                 glBindTexture(target, (sets[size_t(phase)].*texture).Get());
                                 if (!active)
                                     glActiveTexture(GL_TEXTURE0);
                             },
                             [binding, unit] { return OnUnit(unit, binding); }});
        }
    parts.push_back({"sampler of the active unit", GLState::Textures,
                     [](const ScopeRowSets& sets, int phase) {
                         // Leaves unit 4 active for the same reason: beyond the count, only the
                         // active unit is covered.
                         glActiveTexture(GL_TEXTURE0 + UnitBeyond);
                         glBindSampler(UnitBeyond, sets[size_t(phase)].sampler);
                     },
                     [] { return OnUnit(UnitBeyond, GL_SAMPLER_BINDING); }});

    // Each part of an image binding: all of them set before, only the row's one changed inside.
    const std::array<std::pair<const char*, GLenum>, 6> imageRows = {
        std::pair{"image texture", GL_IMAGE_BINDING_NAME}, std::pair{"image level", GL_IMAGE_BINDING_LEVEL},
        std::pair{"image layering", GL_IMAGE_BINDING_LAYERED}, std::pair{"image layer", GL_IMAGE_BINDING_LAYER},
        std::pair{"image access", GL_IMAGE_BINDING_ACCESS}, std::pair{"image format", GL_IMAGE_BINDING_FORMAT}};
    // The index picks the query and, inside the lambda, the one argument that differs.
    for (size_t changed = 0; changed < imageRows.size(); ++changed)
        parts.push_back({imageRows[changed].first, GLState::ImageUnits,
                         [changed](const ScopeRowSets& sets, int phase) {
                             const bool change = phase == 1;
                             // A single call sets the whole binding, so each argument is chosen
                             // separately. For changed = 3, phase 1 gives layer 1 instead of 2,
                             // while the texture of the first set, level 1, no layering,
                             // read-write access and GL_RGBA8 stay as before.
                             glBindImageTexture(ScopeImageUnit, sets[change && changed == 0 ? 1 : 0].array2D,
                                                change && changed == 1 ? 0 : 1,
                                                change && changed == 2 ? GL_TRUE : GL_FALSE,
                                                change && changed == 3 ? 1 : 2,
                                                change && changed == 4 ? GL_WRITE_ONLY : GL_READ_WRITE,
                                                change && changed == 5 ? GL_R32UI : GL_RGBA8);
                         },
                         [query = imageRows[changed].second] {
                             GLint value = 0;
                             glGetIntegeri_v(query, ScopeImageUnit, &value);
                             return std::vector<double>{double(value)};
                         }});
    return parts;
}

// Every part of every mask bit, each in a context of its own: set before the scope, changed
// inside it, and found as it was set after the scope ends, after Restore, and after a throw (also
// when the work meant to keep it); kept, it stays as the work changed it.
TEST(StateScopeMask, EveryPartOfEveryMaskBitComesBackAtTheEndAfterRestoreAndAfterAThrowAndStaysWhenKept)
{
    // The blocks below depend on their order: each one relies on the state that the one before it
    // left or set up again.
    for (const ScopeMaskPart& part : ScopeMaskParts())
    {
        SCOPED_TRACE(part.name);
        // A fresh context for each row keeps the state left by one row from reaching the next.
        const Ulvo::GFX::BaseContextPtr context = UlvoTest::MakeCreatedGLContext("Row");
        // Made after the context and so destroyed before it, while the GL names can still be
        // deleted.
        const ScopeRowSets sets;

        // A dry run without a scope: it records what both phases read as, for the comparisons
        // below.
        part.set(sets, 0);
        const std::vector<double> found = part.read();
        part.set(sets, 1);
        const std::vector<double> changed = part.read();
        // Without a difference between the phases the later checks would pass whatever the scope
        // did. ASSERT ends the whole test here, not only this row.
        ASSERT_NE(found, changed) << "the row changes nothing";
        part.set(sets, 0);

        {
            // Four texture units, 0 to 3, and the image units 2 and 5, the same for every row
            // whatever its mask.
            GLStateScope state(part.mask, ScopeTextureUnits, {2, ScopeImageUnit});
            part.set(sets, 1);
        }
        EXPECT_EQ(found, part.read()) << "at the end of the scope";

        {
            GLStateScope state(part.mask, ScopeTextureUnits, {2, ScopeImageUnit});
            part.set(sets, 1);
            state.Restore();
            EXPECT_EQ(found, part.read()) << "after Restore";
            // Changes the state again after Restore, so that a destructor that restored a second
            // time would show in the next check.
            part.set(sets, 1);
        }
        EXPECT_EQ(changed, part.read()) << "a scope that has ended puts nothing back";

        // The block above ended with the changed state, so the row goes back to phase 0 before the
        // next scope.
        part.set(sets, 0);
        // Keep is called before the throw and for the whole mask, yet it counts only when the
        // scope ends normally.
        EXPECT_THROW(
            {
                GLStateScope state(part.mask, ScopeTextureUnits, {2, ScopeImageUnit});
                state.Keep(part.mask);
                part.set(sets, 1);
                throw std::runtime_error("failed work");
            },
            std::runtime_error);
        EXPECT_EQ(found, part.read()) << "after a throw";

        {
            // Starts from the state that the throwing scope has just put back, which the check
            // above has confirmed.
            GLStateScope state(part.mask, ScopeTextureUnits, {2, ScopeImageUnit});
            part.set(sets, 1);
            state.Keep(part.mask);
        }
        EXPECT_EQ(changed, part.read()) << "kept";
        // Read once for each row, while its context still exists, so a GL error is reported under
        // the name of the row that caused it.
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}
} // namespace
