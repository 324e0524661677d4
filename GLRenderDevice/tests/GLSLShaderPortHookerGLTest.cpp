// Tests of the shader port hooker on the real driver: ports from annotations, reloads, uploads and binds.
#include "GLRenderDevice/Shaders/GLSLShaderPortHooker.h"
#include "GLRenderDevice/Shaders/GLSLShaderPortHooks.h"
#include "GLRenderDevice/tests/AnnotatedShaders.h"
#include "GLRenderDevice/tests/ShaderTestFiles.h"

#include "DiveDedav/Exceptions.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/Serializer.h"
#include "support/FlowGraphTestSupport.h"
#include "support/GLTestFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortSettings;
using Ulvo::DiveDedav::PortType;
using Ulvo::OpenGL::GLSLShaderPortHooker;
using Ulvo::OpenGL::TextureObject2D;
using namespace UlvoTest;

// Runs one hooker, attached to one filter, against really linked programs and compares the
// filter's ports, the GL state and the saved XML with the expected results. Hook links a program
// and passes its fragment text to the hooker, which adds ports to m_Filter. Tests then put data
// pointers into those ports and call the update or bind methods, where the program name selects
// the hooks. Reloads go through RemoveAllShaderPorts, Hook and RemoveTemporaryPorts in that order.
// Programs and textures from the helpers are recorded for TearDown, and texture holders live as
// long as the fixture because ports only point at them.
class GLSLShaderPortHookerGLTest : public GLTestFixture
{
protected:
    void TearDown() override
    {
        // GL objects are deleted before the base class tears down, as the delete calls need a
        // current context. This also runs when an ASSERT ends a test early.
        for (GLuint program : m_vPrograms)
            glDeleteProgram(program);
        if (!m_vTextures.empty())
            glDeleteTextures(static_cast<GLsizei>(m_vTextures.size()), m_vTextures.data());
        GLTestFixture::TearDown();
    }

    // A linked program from the two sources; the test fails when it does not link.
    GLuint Link(const char* vertex, const char* fragment)
    {
        const GLuint program = LinkProgram(vertex, fragment);
        // Recorded before the link status is checked, so a program that failed to link is deleted
        // as well.
        m_vPrograms.push_back(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_EQ(1, linked) << log;
        return program;
    }
    // A linked program whose fragment source is also handed to the hooker.
    GLuint Hook(const char* fragment)
    {
        const GLuint program = Link(FullScreenVertex, fragment);
        // The hooker needs both: the text carries the annotations, the linked program tells which
        // variables are active.
        m_Hooker.AddPortsFromShaderMemory(program, fragment, L"");
        return program;
    }

    // A 16 by 16 RGBA texture held the way producers hold theirs.
    TextureObject2D& MakeTexture()
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        m_vTextures.push_back(name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The null pointer reserves storage without filling it, so a test must draw before it
        // reads pixels.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 16, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
        // Each holder is allocated on its own, so its address stays the same when the vector
        // grows. Ports keep that address.
        m_vHolders.push_back(std::make_unique<TextureObject2D>());
        m_vHolders.back()->m_uiID = name;
        return *m_vHolders.back();
    }

    std::vector<std::string> PortNames() const
    {
        std::vector<std::string> names;
        for (const auto& handle : m_Filter.GetPortHandles())
            names.push_back(handle->GetName());
        return names;
    }
    // Returns null when no port has the name. The pointer is not owned and is valid only while the
    // filter keeps the port.
    Port* FindPort(const std::string& name) const
    {
        for (const auto& handle : m_Filter.GetPortHandles())
            if (handle->GetName() == name)
                return handle.operator->();
        return nullptr;
    }
    // The cast is not checked, so T must be the type the port transports. After a reload that
    // turns a float into an int, the same port name needs a different T.
    template <typename T>
    Ulvo::DiveDedav::SimplePortT<T>* FindPortOf(const std::string& name) const
    {
        return static_cast<Ulvo::DiveDedav::SimplePortT<T>*>(FindPort(name));
    }

    // Every port of the filter numbered by its index, as a blueprint save numbers them.
    Ulvo::DiveDedav::Serialization::SaveInfo NumberPorts() const
    {
        Ulvo::DiveDedav::Serialization::SaveInfo info;
        // A port with index 0 gets the number 100, which is the number the XML tests expect for
        // the first port.
        for (const auto& handle : m_Filter.GetPortHandles())
            info.MapPort(100 + handle.GetIndex(), handle);
        return info;
    }
    // The hooker's element of a document holding what the hooker wrote.
    void Save(GLSLShaderPortHooker& hooker, TiXmlDocument& document)
    {
        Ulvo::DiveDedav::Serialization::SaveInfo info = NumberPorts();
        // LinkEndChild gives the new element to the document, which deletes it.
        TiXmlNode* element = document.LinkEndChild(new TiXmlElement("Hooker"));
        // The first argument selects the direction: true writes, false reads, as in Load.
        Ulvo::DiveDedav::Serialization::Serializer writer(true, &document, element, &info);
        hooker.Serialize(writer);
    }
    void Load(GLSLShaderPortHooker& hooker, TiXmlDocument& document)
    {
        // The ports are numbered afresh, which gives the same numbers as in Save only while the
        // filter still has the same ports at the same indices.
        Ulvo::DiveDedav::Serialization::SaveInfo info = NumberPorts();
        Ulvo::DiveDedav::Serialization::Serializer reader(false, &document, document.FirstChildElement("Hooker"), &info);
        hooker.Serialize(reader);
    }

    // The declaration order is needed: the filter is built from the core and the hooker from the
    // filter, and they are destroyed in reverse.
    Ulvo::Core m_Core;
    HookedTestFilter m_Filter{m_Core, "Hooked"};
    GLSLShaderPortHooker m_Hooker{m_Filter};
    std::vector<GLuint> m_vPrograms;
    std::vector<GLuint> m_vTextures;
    std::vector<std::unique_ptr<TextureObject2D>> m_vHolders;
};

TEST_F(GLSLShaderPortHookerGLTest, AnnotatedUniformsBecomeReceivingPortsInTextOrder)
{
    Hook(ToyFragment);
    ASSERT_EQ(std::vector<std::string>({"Resolution", "Time"}), PortNames());
    const Port* resolution = FindPort("Resolution");
    EXPECT_EQ("Ulvo::Vector3fPort", resolution->GetNameOfClass());
    EXPECT_FALSE(resolution->IsSourcePort());
    EXPECT_FALSE(resolution->IsOptional());
    EXPECT_EQ("Ulvo::FloatPort", FindPort("Time")->GetNameOfClass());
}

// A program name without any linked code yields no ports and no hooks, and the calls that follow
// have nothing to do.
TEST_F(GLSLShaderPortHookerGLTest, AnUnlinkedProgramChangesNothing)
{
    const GLuint program = glCreateProgram();
    m_vPrograms.push_back(program);
    m_Hooker.AddPortsFromShaderMemory(program, ToyFragment, L"");
    EXPECT_TRUE(PortNames().empty());
    // The method returns the next free texture unit. With no samplers hooked, the first unit 5
    // comes back unchanged.
    EXPECT_EQ(5, m_Hooker.UpdateUniformVariables(program, 5));
    EXPECT_TRUE(m_Hooker.BindSurfaces(program, 0).empty());
}

TEST_F(GLSLShaderPortHookerGLTest, SourcesFromFilesAndMissingFiles)
{
    ShaderTestFiles files;
    const std::wstring path = files.Write("toy.frag", ToyFragment);
    const GLuint program = Link(FullScreenVertex, ToyFragment);
    // The program is already linked from memory; the file is read only for its annotations.
    m_Hooker.AddPortsFromShaderFile(program, path, L"");
    EXPECT_EQ(std::vector<std::string>({"Resolution", "Time"}), PortNames());
    // A missing file throws even though the program itself is valid and already has hooks.
    EXPECT_THROW(m_Hooker.AddPortsFromShaderFile(program, files.Path("missing.frag"), L""),
                 Ulvo::ExceptionFileMissing);
}

// Incomplete annotations, a GLSL name in quotes, a removed uniform and a commented annotation
// make no port and no error.
TEST_F(GLSLShaderPortHookerGLTest, MalformedAnnotationsAreSkipped)
{
    Hook(MalformedFragment);
    EXPECT_TRUE(PortNames().empty());
    // Skipping the bad annotations leaves the hooker usable: the next source still gives its two
    // ports.
    Hook(ScaleGainFragment);
    EXPECT_EQ(std::vector<std::string>({"Scale", "Gain"}), PortNames());
}

// Both stages annotate the same uniform. The vertex text is handed over first, so its port name
// wins and the fragment text adds no second port.
TEST_F(GLSLShaderPortHookerGLTest, TheFirstSourceToAnnotateAVariableNamesItsPort)
{
    const GLuint program = Link(SharedUniformVertex, SharedUniformFragment);
    m_Hooker.AddPortsFromShaderMemory(program, SharedUniformVertex, L"");
    m_Hooker.AddPortsFromShaderMemory(program, SharedUniformFragment, L"");
    EXPECT_EQ(std::vector<std::string>({"From Vertex"}), PortNames());
}

// In byte order the names run aTex, aaGain, bTex, since a capital T sorts before a small a. The
// float lies between the two samplers and must not use up a unit, so bTex gets unit 1 and not 2.
TEST_F(GLSLShaderPortHookerGLTest, SamplersTakeUnitsInNameOrder)
{
    const GLuint program = Hook(TwoSamplersFragment);
    TextureObject2D& a = MakeTexture();
    TextureObject2D& b = MakeTexture();
    FindPortOf<TextureObject2D>("A")->SetData(&a, true);
    FindPortOf<TextureObject2D>("B")->SetData(&b, true);
    float gain = 0.5f;
    FindPortOf<float>("Gain")->SetData(&gain, true);

    // First unit 0 plus two samplers gives 2, the next free unit.
    EXPECT_EQ(2, m_Hooker.UpdateUniformVariables(program, 0));
    GLint unit = -1;
    // The value of a sampler uniform is the number of the unit it reads from, not the name of a
    // texture.
    glGetUniformiv(program, glGetUniformLocation(program, "aTex"), &unit);
    EXPECT_EQ(0, unit);
    glGetUniformiv(program, glGetUniformLocation(program, "bTex"), &unit);
    EXPECT_EQ(1, unit);
    GLint bound = 0;
    // The binding query answers for the active unit only, so each unit is made active before it is
    // asked.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLint>(a.m_uiID), bound);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLint>(b.m_uiID), bound);
    float uploaded = 0.0f;
    glGetUniformfv(program, glGetUniformLocation(program, "aaGain"), &uploaded);
    EXPECT_EQ(0.5f, uploaded);

    // From a later first unit the samplers follow on.
    EXPECT_EQ(5, m_Hooker.UpdateUniformVariables(program, 3));
    glGetUniformiv(program, glGetUniformLocation(program, "aTex"), &unit);
    EXPECT_EQ(3, unit);
}

TEST_F(GLSLShaderPortHookerGLTest, AnInvalidFloatPortUploadsNothing)
{
    const GLuint program = Hook(ScaleGainFragment);
    float scale = 2.0f;
    auto* port = FindPortOf<float>("Scale");
    port->SetData(&scale, true);
    // Uploads 2 while the port is valid. A program keeps its uniform values until they are
    // overwritten, which gives the later check something to compare with.
    m_Hooker.UpdateUniformVariables(program, 0);
    port->Invalidate();
    // The port points at this variable, so an upload that ignored the invalid flag would bring 7
    // into the program.
    scale = 7.0f;
    EXPECT_EQ(0, m_Hooker.UpdateUniformVariables(program, 0));
    float uploaded = 0.0f;
    glGetUniformfv(program, glGetUniformLocation(program, "uScale"), &uploaded);
    EXPECT_EQ(2.0f, uploaded);
}

// Ports that are connected but carry no value yet bind nothing: the sampler keeps its unit with
// texture 0, the vertex input stays disabled, the surface gets no draw buffer.
TEST_F(GLSLShaderPortHookerGLTest, PortsWithoutDataBindName0)
{
    const GLuint samplers = Hook(TwoSamplersFragment);
    glActiveTexture(GL_TEXTURE0);
    // A real texture is put on unit 0 first. Reading back 0 then shows that the update cleared the
    // binding, which a fresh unit would not prove.
    glBindTexture(GL_TEXTURE_2D, MakeTexture().m_uiID);
    // A sampler without data still takes its unit, so the count is the same as with textures.
    EXPECT_EQ(2, m_Hooker.UpdateUniformVariables(samplers, 0));
    GLint bound = -1;
    // The update may leave another unit active, so unit 0 is selected again before the query.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(0, bound);

    const GLuint attributes = Link(AttributeVertex, AttributeFragment);
    m_Hooker.AddPortsFromShaderMemory(attributes, AttributeVertex, L"");
    m_Hooker.BindAttributes(attributes);
    // Starts at the value that would fail the check, so a query that writes nothing cannot pass as
    // disabled.
    GLint enabled = 1;
    glGetVertexAttribiv(glGetAttribLocation(attributes, "Position"), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(0, enabled);
    // Unbinding is also called for an input that was never enabled.
    m_Hooker.UnbindAttributes(attributes);

    const GLuint surface = Hook(SurfaceFragment);
    // The list holds eight entries of 0, which is GL_NONE. A program without any hooks returns an
    // empty list instead.
    EXPECT_EQ(std::vector<unsigned int>(8, 0), m_Hooker.BindSurfaces(surface, 0));
    m_Hooker.UnbindSurfaces(surface, 0);
}

TEST_F(GLSLShaderPortHookerGLTest, VertexInputsBindTheirBuffers)
{
    const GLuint program = Link(AttributeVertex, AttributeFragment);
    m_Hooker.AddPortsFromShaderMemory(program, AttributeVertex, L"");
    ASSERT_EQ(std::vector<std::string>({"Positions", "Identifiers"}), PortNames());
    EXPECT_EQ("Ulvo::OpenGL::BufferPort", FindPort("Positions")->GetNameOfClass());

    GLuint names[2] = {};
    glGenBuffers(2, names);
    Ulvo::OpenGL::BufferObject positions;
    positions.m_uiID = names[0];
    Ulvo::OpenGL::BufferObject ids;
    ids.m_uiID = names[1];
    for (GLuint name : names)
    {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        // The contents are left undefined, because this test only looks at the vertex array state
        // and never draws.
        glBufferData(GL_ARRAY_BUFFER, 64, nullptr, GL_STATIC_DRAW);
    }
    // Clears the binding point, so the buffer name read back below must come from BindAttributes.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    FindPortOf<Ulvo::OpenGL::BufferObject>("Positions")->SetData(&positions, true);
    FindPortOf<Ulvo::OpenGL::BufferObject>("Identifiers")->SetData(&ids, true);

    m_Hooker.BindAttributes(program);
    const GLint position = glGetAttribLocation(program, "Position");
    const GLint id = glGetAttribLocation(program, "Ids");
    GLint value = 0;
    glGetVertexAttribiv(position, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(1, value);
    glGetVertexAttribiv(position, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
    // The attribute remembers the buffer that was bound when its pointer was set, which is how the
    // port's buffer can be recognised here.
    EXPECT_EQ(static_cast<GLint>(names[0]), value);
    glGetVertexAttribiv(position, GL_VERTEX_ATTRIB_ARRAY_SIZE, &value);
    EXPECT_EQ(3, value);
    // An integer vector gets no float pointer into the buffer, so it stays disabled.
    glGetVertexAttribiv(id, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(0, value);
    // The port did carry names[1], yet the attribute has no buffer recorded.
    glGetVertexAttribiv(id, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &value);
    EXPECT_EQ(0, value);

    m_Hooker.UnbindAttributes(program);
    glGetVertexAttribiv(position, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    EXPECT_EQ(0, value);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, names);
}

// A mesh without normals hands on a buffer holder of name 0: the program still draws, with the
// normal's generic value (0, 0, 0, 1), and nothing reads client memory.
TEST_F(GLSLShaderPortHookerGLTest, AProgramWithAnUnfedVertexInputDrawsWithItsGenericValue)
{
    const GLuint program = Link(UnfedNormalVertex, UnfedNormalFragment);
    m_Hooker.AddPortsFromShaderMemory(program, UnfedNormalVertex, L"");
    ASSERT_EQ(std::vector<std::string>({"Positions", "Normals"}), PortNames());

    // One triangle over the whole viewport.
    const GLfloat corners[9] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};
    Ulvo::OpenGL::BufferObject positions;
    // The name is written straight into the holder and is in none of the fixture's lists, so the
    // test lets go of it itself further down.
    glGenBuffers(1, &positions.m_uiID);
    glBindBuffer(GL_ARRAY_BUFFER, positions.m_uiID);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    Ulvo::OpenGL::BufferObject noNormals; // name 0
    FindPortOf<Ulvo::OpenGL::BufferObject>("Positions")->SetData(&positions, true);
    // The port is valid here and its holder has the name 0. The hooker therefore has to look at
    // the name in the holder; the flag alone would not keep the input disabled.
    FindPortOf<Ulvo::OpenGL::BufferObject>("Normals")->SetData(&noNormals, true);

    // Drawing goes into a texture of known size and format, so the pixel can be compared without
    // depending on a window.
    TextureObject2D& target = MakeTexture();
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.m_uiID, 0);
    glViewport(0, 0, 16, 16);
    glUseProgram(program);
    m_Hooker.BindAttributes(program);
    GLint enabled = 1;
    glGetVertexAttribiv(glGetAttribLocation(program, "Normal"), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(0, enabled);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    m_Hooker.UnbindAttributes(program);
    glUseProgram(0);
    // GL keeps an error until it is read, so this covers the calls before the draw as well as the
    // draw itself.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

    unsigned char pixel[4] = {};
    // Reads one pixel near the middle of the 16 by 16 target. It has to come before the
    // framebuffer is unbound, since glReadPixels reads from the bound one.
    glReadPixels(8, 8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    positions.Release();
    // Normal (0, 0, 0) plus (0.25, 0.5, 0.75) in 8 bits.
    EXPECT_NEAR(64, pixel[0], 1);
    // 0.5 times 255 is 127.5, which may become 127 or 128, hence the tolerance of one. The other
    // channels are 63.75 and 191.25.
    EXPECT_NEAR(128, pixel[1], 1);
    EXPECT_NEAR(191, pixel[2], 1);
    EXPECT_EQ(255, pixel[3]);
}

// One annotated output makes two ports: a receiving one for the texture to draw into and a source
// one that passes the drawn texture on.
TEST_F(GLSLShaderPortHookerGLTest, ASurfaceRendersIntoItsTargetTexture)
{
    const GLuint program = Hook(SurfaceFragment);
    ASSERT_EQ(std::vector<std::string>({"Target", "Result"}), PortNames());
    auto* target = FindPortOf<TextureObject2D>("Target");
    auto* result = FindPortOf<TextureObject2D>("Result");
    EXPECT_FALSE(target->IsSourcePort());
    EXPECT_TRUE(result->IsSourcePort());
    TextureObject2D& texture = MakeTexture();
    // Only the receiving port gets data; the source port is left for SetOutputs to fill.
    target->SetData(&texture, true);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const std::vector<unsigned int> drawBuffers = m_Hooker.BindSurfaces(program, framebuffer);
    // The output has location 2, so its attachment stands at index 2 and the other seven entries
    // are 0, meaning no buffer.
    EXPECT_EQ(std::vector<unsigned int>({0, 0, GL_COLOR_ATTACHMENT2, 0, 0, 0, 0, 0}), drawBuffers);
    // GL sends the fragment output with location n to entry n of this list, so the position of an
    // entry matters as much as its value.
    glDrawBuffers(static_cast<GLsizei>(drawBuffers.size()), drawBuffers.data());
    EXPECT_EQ(static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    glViewport(0, 0, 16, 16);
    glUseProgram(program);
    // No vertex buffer is set up in this test, so the vertex shader has to supply the three
    // corners itself.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(0);
    m_Hooker.UnbindSurfaces(program, framebuffer);
    // Starts at -1, so the 0 checked below can only have come from the query.
    GLint attached = -1;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT2, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &attached);
    EXPECT_EQ(0, attached);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);

    // 16 by 16 pixels of four bytes each, 1024 bytes, matching the format asked for in
    // glGetTexImage.
    std::vector<unsigned char> pixels(16 * 16 * 4);
    glBindTexture(GL_TEXTURE_2D, texture.m_uiID);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Row 8, column 8: (8 * 16 + 8) * 4 is byte 544, the red channel of that pixel.
    const unsigned char* centre = &pixels[(8 * 16 + 8) * 4];
    EXPECT_NEAR(64, centre[0], 1);
    EXPECT_NEAR(128, centre[1], 1);
    EXPECT_NEAR(191, centre[2], 1);
    EXPECT_EQ(255, centre[3]);

    // Drawing alone does not publish the result; the output stays null until SetOutputs is called.
    EXPECT_EQ(nullptr, result->GetData());
    m_Hooker.SetOutputs();
    // The output points at the same holder that came in through the target port, so no texture is
    // copied.
    EXPECT_EQ(&texture, result->GetData());
    EXPECT_TRUE(result->IsValid());
}

// Locations beyond the eight draw buffers have no entry; the hook is skipped.
TEST_F(GLSLShaderPortHookerGLTest, SurfacesBeyondTheDrawBufferListAreSkipped)
{
    using namespace Ulvo::OpenGL::Detail;
    using PortClass = GenericGLSLPortSurfaceHook::PortClass;
    TextureObject2D& texture = MakeTexture();
    SurfaceHookMap hooks;
    // Location 2 fits the list, 8 is the first one past its last index 7, and 9 lies further out.
    for (int location : {2, 8, 9})
    {
        // The hooks are built by hand and passed to the attach function directly, so the test can
        // choose locations without a shader that uses them.
        auto hook = CreateSurfaceHook(GL_FLOAT_VEC4);
        hook->iLocation = location;
        const std::string name = "Out" + std::to_string(location);
        m_Filter.AddPort(hook->hPortIn, std::unique_ptr<Port>(new PortClass(PortSettings(PortType::Receiving, name))));
        m_Filter.AddPort(hook->hPortOut, std::unique_ptr<Port>(new PortClass(PortSettings(PortType::Source, name))));
        hook->hPortIn->SetData(&texture, true);
        // The map takes ownership, so the ports have to be added and filled through the hook
        // before this line.
        hooks[name] = std::move(hook);
    }
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Empties the error state left by earlier calls. Each glGetError returns one recorded error,
    // hence the loop, and the check after detaching then sees only errors raised from here on.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    EXPECT_EQ(std::vector<unsigned int>({0, 0, GL_COLOR_ATTACHMENT2, 0, 0, 0, 0, 0}), AttachSurfaceHooks(hooks));
    // Detaching has to pass over the same two locations as attaching did.
    DetachSurfaceHooks(hooks);
    // GL_COLOR_ATTACHMENT8 and up do not exist here: touching them would raise an error.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
}

// The program links but its text was never given to the hooker. Each call must accept such a name:
// the surface list is empty, the first unit 4 comes back as it was, and no port appears.
TEST_F(GLSLShaderPortHookerGLTest, AProgramWithoutHooksBindsNothing)
{
    const GLuint program = Link(FullScreenVertex, ScaleOnlyFragment);
    EXPECT_TRUE(m_Hooker.BindSurfaces(program, 0).empty());
    EXPECT_EQ(4, m_Hooker.UpdateUniformVariables(program, 4));
    m_Hooker.BindAttributes(program);
    m_Hooker.UnbindAttributes(program);
    m_Hooker.UnbindSurfaces(program, 0);
    m_Hooker.RemoveHooks(program);
    EXPECT_TRUE(PortNames().empty());
}

TEST_F(GLSLShaderPortHookerGLTest, AReloadKeepsTheSamePortsOfVariablesThatStayed)
{
    Hook(ScaleGainFragment);
    // The address is kept to show later that the reload gave back this very port.
    Port* scale = FindPort("Scale");
    // Ports are only set aside here and made optional. They stay on the filter, so the pointer
    // remains usable.
    m_Hooker.RemoveAllShaderPorts();
    EXPECT_TRUE(scale->IsOptional());
    Hook(ScaleOnlyFragment);
    // Same name and same type, so the port is taken back and is required again.
    EXPECT_EQ(scale, FindPort("Scale"));
    EXPECT_FALSE(scale->IsOptional());
    // The vanished variable keeps its port, optional, until the set-aside ports are removed.
    ASSERT_NE(nullptr, FindPort("Gain"));
    EXPECT_TRUE(FindPort("Gain")->IsOptional());
    // Ends the reload: Gain was not claimed by the new program and is removed now.
    m_Hooker.RemoveTemporaryPorts();
    EXPECT_EQ(std::vector<std::string>({"Scale"}), PortNames());
}

// A port is taken back only when the type matches too. The variable uScale keeps its name but
// turns from float to int, so the old port cannot serve it.
TEST_F(GLSLShaderPortHookerGLTest, AVariableWhoseTypeChangedGetsANewPort)
{
    Hook(ScaleGainFragment);
    EXPECT_EQ("Ulvo::FloatPort", FindPort("Scale")->GetNameOfClass());
    m_Hooker.RemoveAllShaderPorts();
    const GLuint program = Hook(IntScaleFragment);
    Port* scale = FindPort("Scale");
    ASSERT_NE(nullptr, scale);
    EXPECT_EQ("Ulvo::IntPort", scale->GetNameOfClass());
    EXPECT_FALSE(scale->IsOptional());
    // There is one Scale and it stands last: the float port is already gone and the int port was
    // added after Gain. Gain is still listed because the set-aside ports have not been removed
    // yet.
    EXPECT_EQ(std::vector<std::string>({"Gain", "Scale"}), PortNames());
    int value = 3;
    FindPortOf<int>("Scale")->SetData(&value, true);
    // Reading back 3 shows that the new port is tied to the new program's variable and not just
    // listed on the filter.
    m_Hooker.UpdateUniformVariables(program, 0);
    GLint uploaded = 0;
    glGetUniformiv(program, glGetUniformLocation(program, "uScale"), &uploaded);
    EXPECT_EQ(3, uploaded);
}

// RemoveHooks releases the hooks of one program but sets them aside for later use. Their ports
// stay on the filter as optional ones until another program with the same variables claims them.
TEST_F(GLSLShaderPortHookerGLTest, ReleasedProgramsHandTheirHooksToTheNextProgram)
{
    const GLuint first = Hook(ToyFragment);
    m_Hooker.RemoveHooks(first);
    EXPECT_TRUE(FindPort("Time")->IsOptional());
    EXPECT_EQ(0, m_Hooker.UpdateUniformVariables(first, 0));
    Hook(ToyFragment);
    // Still two ports: the second program reused the old ones and added none.
    EXPECT_EQ(std::vector<std::string>({"Resolution", "Time"}), PortNames());
    EXPECT_FALSE(FindPort("Time")->IsOptional());
}

// A hook whose port someone else removed is left alone.
TEST_F(GLSLShaderPortHookerGLTest, PortsRemovedByOthersAreNotTouched)
{
    const GLuint program = Hook(ToyFragment);
    for (const auto& handle : m_Filter.GetPortHandles())
        m_Filter.RemovePort(handle);
    // The hooks still refer to ports that the filter no longer has, so the update must pass over
    // them.
    EXPECT_EQ(0, m_Hooker.UpdateUniformVariables(program, 0));
    m_Hooker.RemoveAllShaderPorts();
    // The same source is hooked again, yet the ports do not come back: ports that others removed
    // are not created anew from the hooks that were set aside.
    Hook(ToyFragment);
    m_Hooker.RemoveTemporaryPorts();
    EXPECT_TRUE(PortNames().empty());
}

// Reads the value attribute of a named child. A null element, an absent child or an absent
// attribute gives the text <missing>, so a comparison fails with a readable message instead of
// using a null pointer. The returned text belongs to the document, which must outlive it.
const char* Value(const TiXmlElement* element, const char* name)
{
    const TiXmlElement* child = element ? element->FirstChildElement(name) : nullptr;
    return child && child->Attribute("value") ? child->Attribute("value") : "<missing>";
}

TEST_F(GLSLShaderPortHookerGLTest, SavingWritesOneProgramHookPerProgram)
{
    const GLuint program = Hook(InColorFragment);
    TiXmlDocument document;
    Save(m_Hooker, document);

    const TiXmlElement* hooker = document.FirstChildElement("Hooker");
    const TiXmlElement* programHook = hooker->FirstChildElement("ProgramHook");
    ASSERT_NE(nullptr, programHook);
    // No sibling of the same name follows, so one program wrote exactly one element.
    EXPECT_EQ(nullptr, programHook->NextSiblingElement("ProgramHook"));
    EXPECT_EQ(std::to_string(program), Value(programHook, "GLSLProgramID"));
    const TiXmlElement* data = programHook->FirstChildElement("ProgramHookData");
    ASSERT_NE(nullptr, data);
    const TiXmlElement* uniformHook = data->FirstChildElement("ProgramHooksUniform")->FirstChildElement("UniformHook");
    ASSERT_NE(nullptr, uniformHook);
    EXPECT_STREQ("InColor", Value(uniformHook, "GLSLVariableName"));
    EXPECT_STREQ("37601", Value(uniformHook->FirstChildElement("HookType"), "eHookType"));
    EXPECT_STREQ("35678", Value(uniformHook->FirstChildElement("HookType"), "iType"));
    const TiXmlElement* port = uniformHook->FirstChildElement("HookSpecificData")->FirstChildElement("hPort");
    ASSERT_NE(nullptr, port);
    // The port is the filter's first, index 0, and NumberPorts numbered it 100 + 0.
    EXPECT_STREQ("100", port->Attribute("PortID"));
    // Maps without hooks are still written as empty elements. Reading needs them: a document
    // without the attribute map is refused in the test of malformed XML.
    for (const char* map : {"ProgramHooksAttributes", "ProgramHooksSurfaceVariables"})
    {
        ASSERT_NE(nullptr, data->FirstChildElement(map)) << map;
        EXPECT_EQ(nullptr, data->FirstChildElement(map)->FirstChild()) << map;
    }
}

TEST_F(GLSLShaderPortHookerGLTest, LoadedHooksAreTakenBackByTheNextLinkedPrograms)
{
    Hook(ToyFragment);
    // Two programs are hooked so that the document holds two ProgramHook elements and loading has
    // to keep them apart.
    Hook(SurfaceFragment);
    const std::vector<std::string> names = PortNames();
    std::vector<Port*> ports;
    for (const std::string& name : names)
        ports.push_back(FindPort(name));
    TiXmlDocument document;
    Save(m_Hooker, document);
    const TiXmlElement* first = document.FirstChildElement("Hooker")->FirstChildElement("ProgramHook");
    ASSERT_NE(nullptr, first->NextSiblingElement("ProgramHook"));

    // A second hooker on the same filter: it refers to the existing ports through the saved
    // numbers and does not create its own.
    GLSLShaderPortHooker loaded(m_Filter);
    Load(loaded, document);
    for (Port* port : ports)
        EXPECT_TRUE(port->IsOptional() || port->IsSourcePort()) << port->GetName();
    // The first two programs still exist, so GL hands out different names here. The loaded hooks
    // must therefore be matched by their variables and not by the saved program name.
    const GLuint toy = Link(FullScreenVertex, ToyFragment);
    loaded.AddPortsFromShaderMemory(toy, ToyFragment, L"");
    const GLuint surface = Link(FullScreenVertex, SurfaceFragment);
    loaded.AddPortsFromShaderMemory(surface, SurfaceFragment, L"");
    // Nothing may be left over at this point: had a hook not been claimed, its port would vanish
    // and the name list below would be shorter.
    loaded.RemoveTemporaryPorts();
    EXPECT_EQ(names, PortNames());
    for (std::size_t i = 0; i < ports.size(); ++i)
    {
        EXPECT_EQ(ports[i], FindPort(names[i]));
        // Each receiving port has to be required again, which shows that its hook was claimed.
        EXPECT_FALSE(ports[i]->IsOptional() && !ports[i]->IsSourcePort()) << names[i];
    }
    TextureObject2D& texture = MakeTexture();
    FindPortOf<TextureObject2D>("Target")->SetData(&texture, true);
    // The loaded hook still works for drawing: location 2 is found again through the newly linked
    // program.
    EXPECT_EQ(std::vector<unsigned int>({0, 0, GL_COLOR_ATTACHMENT2, 0, 0, 0, 0, 0}), loaded.BindSurfaces(surface, 0));
    loaded.UnbindSurfaces(surface, 0);
}

// One row of the table of refused documents; the error text is compared in full with what the
// exception says.
struct BadHookerXML
{
    // Printed when a check fails, to tell which row it was.
    const char* description;
    const char* xml;
    const char* error;
};

TEST_F(GLSLShaderPortHookerGLTest, MalformedHookerXMLIsRefused)
{
    // Gives the filter the port numbered 100, to which the rows with an otherwise valid hook
    // refer.
    Hook(InColorFragment);
    // Each row leaves out or changes one piece, so the expected message belongs to that piece. The
    // unknown type is 35679 where the saved form has 35678, and the absent port is 999 where only
    // 100 exists.
    const BadHookerXML cases[] = {
        {"no ProgramHookData", "<Hooker><ProgramHook><GLSLProgramID value=\"3\"/></ProgramHook></Hooker>",
         "serializer.HasNodeElement( strName ) == serializer.IsReader()"},
        {"no attribute map",
         "<Hooker><ProgramHook><GLSLProgramID value=\"3\"/><ProgramHookData><ProgramHooksUniform/>"
         "<ProgramHooksSurfaceVariables/></ProgramHookData></ProgramHook></Hooker>",
         "XML Element does not exist"},
        {"no hook data",
         "<Hooker><ProgramHook><GLSLProgramID value=\"3\"/><ProgramHookData><ProgramHooksUniform><UniformHook>"
         "<GLSLVariableName value=\"InColor\"/><HookType><eHookType value=\"37601\"/><iType value=\"35678\"/>"
         "</HookType></UniformHook></ProgramHooksUniform><ProgramHooksAttributes/><ProgramHooksSurfaceVariables/>"
         "</ProgramHookData></ProgramHook></Hooker>",
         "XML Element does not exist"},
        {"unknown uniform type",
         "<Hooker><ProgramHook><GLSLProgramID value=\"3\"/><ProgramHookData><ProgramHooksUniform><UniformHook>"
         "<GLSLVariableName value=\"InColor\"/><HookType><eHookType value=\"37601\"/><iType value=\"35679\"/>"
         "</HookType><HookSpecificData><hPort PortID=\"100\"/></HookSpecificData></UniformHook>"
         "</ProgramHooksUniform><ProgramHooksAttributes/><ProgramHooksSurfaceVariables/></ProgramHookData>"
         "</ProgramHook></Hooker>",
         "Invalid GLSL Uniform Hook-Type"},
        {"a port that is not there",
         "<Hooker><ProgramHook><GLSLProgramID value=\"3\"/><ProgramHookData><ProgramHooksUniform><UniformHook>"
         "<GLSLVariableName value=\"InColor\"/><HookType><eHookType value=\"37601\"/><iType value=\"35678\"/>"
         "</HookType><HookSpecificData><hPort PortID=\"999\"/></HookSpecificData></UniformHook>"
         "</ProgramHooksUniform><ProgramHooksAttributes/><ProgramHooksSurfaceVariables/></ProgramHookData>"
         "</ProgramHook></Hooker>",
         "Null pointer exception in PortHandle"},
    };
    for (const BadHookerXML& c : cases)
    {
        TiXmlDocument document;
        document.Parse(c.xml);
        // The rows are well-formed XML, so the error that follows comes from reading the hooks and
        // not from the parser.
        ASSERT_FALSE(document.Error()) << c.description;
        // A fresh hooker for each row, so nothing that a failed load left behind reaches the next
        // one.
        GLSLShaderPortHooker loaded(m_Filter);
        // Stays in place when Load does not throw, and then differs from each expected message.
        std::string text = "no exception";
        try
        {
            Load(loaded, document);
        }
        catch (const std::exception& error)
        {
            text = error.what();
        }
        EXPECT_EQ(c.error, text) << c.description;
    }
    // The missing map is an invalid argument, the others runtime errors.
    TiXmlDocument document;
    // Picks the row without the attribute map by its position, so a row inserted before it would
    // change what is tested here.
    document.Parse(cases[1].xml);
    GLSLShaderPortHooker loaded(m_Filter);
    EXPECT_THROW(Load(loaded, document), std::invalid_argument);
    // The failed loads neither added ports to the filter nor removed the one it had.
    EXPECT_EQ(std::vector<std::string>({"Color In"}), PortNames());
}

// The document itself is passed as the node to write into. It is a TinyXML node but not an
// element, unlike the one that Save creates, and the hooker answers with an exception.
TEST_F(GLSLShaderPortHookerGLTest, TheHookerNeedsAnElementToWriteInto)
{
    Hook(InColorFragment);
    TiXmlDocument document;
    Ulvo::DiveDedav::Serialization::SaveInfo info = NumberPorts();
    Ulvo::DiveDedav::Serialization::Serializer writer(true, &document, &document, &info);
    EXPECT_THROW(m_Hooker.Serialize(writer), Ulvo::ExceptionXML);
}
} // namespace
