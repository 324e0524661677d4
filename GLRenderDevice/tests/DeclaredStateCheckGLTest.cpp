// The check that a filter's run changes no GL state outside what its declaration leaves
// (support/GLStateCheck.h), checked itself: a filter whose run changes one value of one part is
// named by that part when its declaration leaves the part out, and passes when it leaves the part
// for the next filter or lets the base put it back; attribute arrays and units beyond the
// declared ones are named whatever the declaration says.
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/tests/GLDeviceTestSupport.h"

#include "DiveDedav/DefaultScopeExecuter.h"
#include "support/GLStateCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace Ulvo::OpenGL;

// A GL filter whose run is the given change, declared as the test says.
class ChangingFilter : public BaseFilter
{
public:
    explicit ChangingFilter(Ulvo::Core& core) : BaseFilter(core, "Test.Changing", "Changing") {}
    void CreatePorts() override {}
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override { m_Change(); }

    void Declare(GLState changes, GLState leaves, GLuint textureUnits, const std::vector<GLuint>& imageUnits)
    {
        DeclareState(changes, leaves, textureUnits, imageUnits.data(), imageUnits.size());
    }

    std::function<void()> m_Change;
};

// One part: the change a run makes to the unusual state, the units a declaration of the part needs
// to cover it, and the start of the line that names it.
struct PartChange
{
    GLState part;
    std::function<void()> change;
    GLuint textureUnits;
    std::vector<GLuint> imageUnits;
    std::string named;
};

std::vector<PartChange> PartChanges()
{
    return {
        {GLState::Depth, [] { glDepthFunc(GL_LESS); }, 0, {}, "Depth: depth function"},
        {GLState::Viewport, [] { glViewport(0, 0, 8, 8); }, 0, {}, "Viewport: viewport"},
        {GLState::Blend, [] { glBlendFunc(GL_ONE, GL_ONE); }, 0, {}, "Blend: blend functions"},
        {GLState::ClearValues, [] { glClearDepth(0.75); }, 0, {}, "ClearValues: clear depth"},
        {GLState::WriteMasks,
         [] { glColorMaski(3, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE); },
         0,
         {},
         "WriteMasks: colour mask of draw buffer 3"},
        {GLState::Scissor, [] { glDisable(GL_SCISSOR_TEST); }, 0, {}, "Scissor: scissor test"},
        {GLState::FrameBuffers, [] { glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0); }, 0, {}, "FrameBuffers: draw framebuffer"},
        {GLState::Program, [] { glUseProgram(0); }, 0, {}, "Program: program in use"},
        {GLState::VertexArray, [] { glBindVertexArray(0); }, 0, {}, "VertexArray: vertex array"},
        {GLState::ArrayBuffer, [] { glBindBuffer(GL_ARRAY_BUFFER, 0); }, 0, {}, "ArrayBuffer: array buffer"},
        {GLState::Textures,
         [] {
             glActiveTexture(GL_TEXTURE1);
             glBindTexture(GL_TEXTURE_3D, 0);
         },
         2,
         {},
         "Textures: active texture unit"},
        {GLState::Samplers, [] { glBindSampler(1, 0); }, 2, {}, "Samplers: sampler of texture unit 1"},
        {GLState::ImageUnits,
         [] { glBindImageTexture(2, 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R8); },
         0,
         {2},
         "ImageUnits: image unit 2"},
        {GLState::Points, [] { glPointSize(1.0f); }, 0, {}, "Points: point size"},
        {GLState::Multisample, [] { glEnable(GL_MULTISAMPLE); }, 0, {}, "Multisample: multisampling"},
        {GLState::LineWidth, [] { glLineWidth(1.0f); }, 0, {}, "LineWidth: line width"},
        {GLState::FixedFunction, [] { glMatrixMode(GL_MODELVIEW); }, 0, {}, "FixedFunction: matrix mode"},
        {GLState::PixelStore, [] { glPixelStorei(GL_UNPACK_ALIGNMENT, 4); }, 0, {}, "PixelStore: unpack alignment"},
    };
}

// Every part a state scope knows.
constexpr GLState AllParts = static_cast<GLState>((1u << 19) - 1);

class DeclaredStateCheck : public ::testing::Test
{
protected:
    DeclaredStateCheck() { UlvoTest::AddDeviceAndContext(m_Core); }

    // What the check finds around one run of the filter declared so.
    std::string Checked(const std::function<void()>& change, GLState changes, GLState leaves, GLuint textureUnits,
                        const std::vector<GLuint>& imageUnits)
    {
        ChangingFilter filter(m_Core);
        filter.Declare(changes, leaves, textureUnits, imageUnits);
        filter.Initialize();
        filter.m_Change = change;
        Ulvo::DiveDedav::DefaultScopeExecuter executer;
        return UlvoTest::StateChangedBy([&] { filter.Execute(executer); }, filter.GetDeclaredState());
    }

    Ulvo::Core m_Core;
};

TEST_F(DeclaredStateCheck, NamesEveryPartARunChangesUndeclaredAndPassesItWhenLeftOrPutBack)
{
    for (const PartChange& c : PartChanges())
    {
        SCOPED_TRACE(c.named);
        const std::string undeclared = Checked(c.change, GLState::None, GLState::None, 0, {});
        EXPECT_EQ(0u, undeclared.find(c.named)) << undeclared;
        // Every other part left for the next filter (the textures, which cover the samplers too, but
        // for a change of a sampler): still named.
        const GLState covering = c.part == GLState::Samplers ? GLState::Samplers | GLState::Textures : c.part;
        const std::string othersLeft = Checked(c.change, GLState::None, AllParts & ~covering, 16, {0, 1, 3, 4, 5, 6, 7});
        EXPECT_NE(std::string::npos, othersLeft.find(c.named)) << othersLeft;

        EXPECT_EQ("", Checked(c.change, GLState::None, c.part, c.textureUnits, c.imageUnits)) << "left";
        EXPECT_EQ("", Checked(c.change, c.part, GLState::None, c.textureUnits, c.imageUnits)) << "put back";
    }
}

// No declaration covers a vertex array's attribute arrays or the units it does not name.
TEST_F(DeclaredStateCheck, NamesAttributeArraysAndUnitsBeyondTheDeclaredOnesWhateverIsDeclared)
{
    // The vertex array bound before the run stays bound: a filter that changes VertexArray gets one of
    // its own for its run.
    const GLState everything = AllParts & ~GLState::VertexArray;
    const std::string attribute = Checked([] { glDisableVertexAttribArray(3); }, everything, everything, 16, {0, 1, 2});
    EXPECT_EQ(0u, attribute.find("vertex attributes (no declaration may change them): vertex array ")) << attribute;
    EXPECT_NE(std::string::npos, attribute.find("attribute 3 ")) << attribute;

    const std::string defaultArray = Checked(
        [] {
            glBindVertexArray(0);
            glDisableVertexAttribArray(1);
        },
        GLState::VertexArray, GLState::None, 0, {});
    EXPECT_NE(std::string::npos, defaultArray.find("vertex array 0: attribute 1 ")) << defaultArray;

    const std::string unitBeyond = Checked(
        [] {
            glActiveTexture(GL_TEXTURE3);
            glBindTexture(GL_TEXTURE_2D, 0);
        },
        GLState::None, GLState::Textures, 2, {});
    EXPECT_EQ("Textures: 2D texture of texture unit 3: ", unitBeyond.substr(0, 40)) << unitBeyond;

    const std::string imageBeyond = Checked([] { glBindImageTexture(4, 0, 0, GL_FALSE, 0, GL_READ_ONLY, GL_R8); },
                                            GLState::ImageUnits, GLState::None, 0, {2});
    EXPECT_EQ(0u, imageBeyond.find("ImageUnits: image unit 4 ")) << imageBeyond;
}
} // namespace
