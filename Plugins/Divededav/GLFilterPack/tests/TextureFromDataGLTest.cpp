// The texture-from-data family ("OpenGL.Texture.FromFloat", "OpenGL.MakeTextureFromVec3f" and
// "...Vec4f") and the buffer-from-vectors filters on the real driver: what they upload from how
// much data, when they upload and flag their output, what they delete, and their panes.
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::OpenGL::BufferObject;
using Ulvo::OpenGL::TextureObject2D;
using UlvoTest::RecordingInstrumenter;

// The family's members, each with its data source and the floats one element holds.
struct Member
{
    const char* type;
    const char* input;
    const char* sourceType;
    int floatsPerElement;
    // Width and height of a new filter: 100 means 100 x 100 = 10000 floats with one channel, 1
    // means a single texel.
    int defaultSize;
};
const Member FromFloat{"OpenGL.Texture.FromFloat", "Input Floats", "Test.Source.VecOfFloat", 1, 100};
const Member FromVec3f{"OpenGL.MakeTextureFromVec3f", "Input Data", "Test.Source.VecOfVec3f", 3, 1};
const Member FromVec4f{"OpenGL.MakeTextureFromVec4f", "Input Data", "Test.Source.VecOfVec4f", 4, 1};

// The three lists below share their index, which is also the option index of "Texture Type". Type
// i has i + 1 channels, and ReadChannels and the expected sizes count on that.
const std::vector<std::string> TypeNames = {"GL_R32F", "GL_RG32F", "GL_RGB32F", "GL_RGBA32F"};
const GLenum TypeFormats[] = {GL_R32F, GL_RG32F, GL_RGB32F, GL_RGBA32F};
const GLenum TypePixels[] = {GL_RED, GL_RG, GL_RGB, GL_RGBA};

// Floats 0.5, 1.5, 2.5 ...: every texel channel tells its place in the list.
std::vector<float> Counting(size_t count)
{
    // No element is 0, so a texel that was never written cannot pass for one of these values.
    std::vector<float> floats(count);
    for (size_t i = 0; i < count; ++i)
        floats[i] = float(i) + 0.5f;
    return floats;
}

// A level-0 read of a float texture with the type's channels, rows from the bottom.
std::vector<float> ReadChannels(GLuint texture, int type)
{
    // The size is asked of the driver, so the result shows what was made and not what the test
    // requested.
    GLint width = 0;
    GLint height = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    // type + 1 is the channel count: type 2 on a 2 x 2 texture gives 2 * 2 * 3 = 12 floats.
    std::vector<float> texels(size_t(width) * size_t(height) * size_t(type + 1));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The size argument is in bytes and bounds what the driver may write into the vector.
    glGetTextureImage(texture, 0, TypePixels[type], GL_FLOAT, GLsizei(texels.size() * sizeof(float)), texels.data());
    // 4 is GL's initial pack alignment. The setting belongs to the context and would otherwise
    // stay changed for later reads.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return texels;
}

// Each test adds a filter with AddMember and then steers it through Give, which acts on the data
// source of the filter added last.
class TextureFromDataGLTest : public GLFilterPackGLTest
{
protected:
    // The member with its data source; the floats handed on are the list's, grouped by element.
    std::shared_ptr<Filter> AddMember(const Member& member, const std::vector<float>& floats)
    {
        std::shared_ptr<Filter> filter = Add(member.type);
        // Replaces the source of any earlier member, so a later Give no longer reaches that one.
        m_pData = Add(member.sourceType);
        Connect(*m_pData, "Out", *filter, member.input);
        Give(floats);
        return filter;
    }
    // The data source hands on these floats (whole elements only), flagged as given.
    void Give(const std::vector<float>& floats, bool valid = true)
    {
        // The concrete source type decides how the floats are handed on. The last branch casts to
        // a reference, so a source of none of the three types throws std::bad_cast instead of
        // being passed over.
        if (auto* plain = dynamic_cast<FloatListSource*>(m_pData.get()))
        {
            plain->m_Value = floats;
            plain->m_bValid = valid;
        }
        else if (auto* vec3 = dynamic_cast<Vector3ListSource*>(m_pData.get()))
            Pack(floats, vec3->m_Value, vec3->m_bValid, valid);
        else
        {
            auto& vec4 = dynamic_cast<Vector4ListSource&>(*m_pData);
            Pack(floats, vec4.m_Value, vec4.m_bValid, valid);
        }
    }

    // The floats as whole vectors, component after component.
    template <typename V>
    static void Pack(const std::vector<float>& floats, std::vector<V>& vectors, bool& flag, bool valid)
    {
        // The division drops a remainder: 16 floats make five 3-component vectors, and the
        // sixteenth float is not handed on.
        vectors.assign(floats.size() / size_t(V::Size()), V());
        // The bound comes from the vectors and not from the floats, so the dropped remainder is
        // not read. With three components, float 7 goes to vector 2, component 1.
        for (size_t i = 0; i < vectors.size() * size_t(V::Size()); ++i)
            vectors[i / size_t(V::Size())][int(i % size_t(V::Size()))] = floats[i];
        flag = valid;
    }

    std::shared_ptr<IntSource> SizeSource(Filter& filter, const char* input, int value)
    {
        std::shared_ptr<IntSource> source = Add<IntSource>("Test.Source.Int");
        source->m_Value = value;
        Connect(*source, "Out", filter, input);
        return source;
    }

    // Gives 0 where the output carries no texture, which is also the name GL never gives to a
    // texture object.
    static GLuint TextureAt(const Filter& filter)
    {
        const TextureObject2D* texture = DataAt<TextureObject2D>(filter, "OutputTexture");
        return texture ? texture->m_uiID : 0;
    }

    std::shared_ptr<Filter> m_pData;
};

// The floats needed are width * height * (type + 1). A 4 x 2 texture of type 1 needs 16: 15 make
// nothing, 17 make the texture and leave the last float unused. Sizes of 0 or below make nothing
// however much data there is.
TEST_F(TextureFromDataGLTest, AnUploadNeedsWidthTimesHeightTimesChannelsFloatsAndTakesTheFirstOnes)
{
    const struct
    {
        const Member* member;
        int type; // "Texture Type" chosen, -1: the default
        std::optional<int> width; // "Width" set in the pane
        std::optional<int> height; // "Height" set in the pane
        // The arriving value takes the place of the member's own width: 3 at the port with height
        // 2 needs 6 floats, where the default width of 100 would need 200.
        std::optional<int> widthPort; // a value at the "Width" input
        size_t floats;
        // The last case needs 65536 * 65536 * 4 = 2^34 floats. That product is 0 in 32 bits, so a
        // count kept in 32 bits would accept the 8 floats given.
        std::vector<int> expected; // width and height of the texture, empty: none made
    } cases[] = {
        {&FromVec3f, 2, 2, 2, {}, 12, {2, 2}},
        {&FromVec3f, 2, 2, 2, {}, 9, {}},
        {&FromVec4f, 0, 4, 1, {}, 4, {4, 1}},
        {&FromFloat, -1, {}, {}, {}, 10000, {100, 100}},
        {&FromFloat, -1, {}, {}, {}, 9999, {}},
        {&FromFloat, 3, {}, {}, {}, 40000, {100, 100}},
        {&FromFloat, 3, {}, {}, {}, 39999, {}},
        {&FromFloat, 1, 4, 2, {}, 15, {}},
        {&FromFloat, 1, 4, 2, {}, 17, {4, 2}},
        {&FromFloat, -1, {}, 2, 3, 6, {3, 2}},
        {&FromFloat, -1, -1, 1, {}, 4, {}},
        {&FromFloat, -1, 0, 1, {}, 4, {}},
        {&FromFloat, -1, std::numeric_limits<int>::max(), 1, {}, 4, {}},
        {&FromFloat, -1, 1, std::numeric_limits<int>::max(), {}, 4, {}},
        {&FromFloat, -1, {}, 1, -1, 4, {}},
        {&FromVec4f, 3, 65536, 65536, {}, 8, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.member->type) + " with " + std::to_string(c.floats) + " floats, type " +
                     std::to_string(c.type) + ", width " + std::to_string(c.width.value_or(0)));
        m_pBlueprint = NewBlueprint();
        const std::vector<float> floats = Counting(c.floats);
        std::shared_ptr<Filter> filter = AddMember(*c.member, floats);
        RecordingInstrumenter pane;
        filter->Instrument(pane);
        // Type -1 leaves the pane alone, so such a case runs with the type a new filter has.
        if (c.type >= 0)
            pane.Choose("Texture Type", c.type);
        if (c.width)
            pane.Set("Width", *c.width);
        if (c.height)
            pane.Set("Height", *c.height);
        if (c.widthPort)
            SizeSource(*filter, "Width", *c.widthPort);
        Run();

        const GLuint texture = TextureAt(*filter);
        // No texture may reach the output at all, so there is nothing further to query and the
        // next case follows.
        if (c.expected.empty())
        {
            EXPECT_EQ(0u, texture);
            continue;
        }
        // The queries below need an existing texture, so a failure here ends the whole test and
        // not just this case.
        ASSERT_TRUE(glIsTexture(texture));
        const int type = c.type < 0 ? 0 : c.type;
        GLint width = 0, height = 0, format = 0;
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(c.expected, (std::vector<int>{width, height}));
        EXPECT_EQ(TypeFormats[type], static_cast<GLenum>(format));
        const size_t used = size_t(width) * size_t(height) * size_t(type + 1);
        // Only the first floats may arrive, in list order: with 17 given and 16 used, the value
        // 16.5 must not show up.
        EXPECT_EQ(std::vector<float>(floats.begin(), floats.begin() + long(used)), ReadChannels(texture, type));
    }
}

TEST_F(TextureFromDataGLTest, EveryRunThatMadeATextureFlagsItValidAndTheReplacedTextureIsDeleted)
{
    for (const Member* member : {&FromFloat, &FromVec3f, &FromVec4f})
    {
        SCOPED_TRACE(member->type);
        m_pBlueprint = NewBlueprint();
        // 48 divides evenly by 1, 3 and 4, so each member receives all of the floats. The 2 x 2
        // texture of the default type takes just 4 of them.
        std::shared_ptr<Filter> filter = AddMember(*member, Counting(48));
        std::shared_ptr<TextureProbe2D> probe = Add<TextureProbe2D>("Test.Probe.Texture2D");
        Connect(*filter, "OutputTexture", *probe, "In");
        RecordingInstrumenter pane;
        filter->Instrument(pane);
        pane.Set("Width", 2);
        pane.Set("Height", 2);
        // Reads the probe's newest entry, so it may be called only after at least one run.
        auto last = [&probe] {
            return std::make_pair(probe->m_vSeen.back().m_Value.m_uiID, probe->m_vSeen.back().m_bValid);
        };

        Run();
        const GLuint first = last().first;
        EXPECT_TRUE(last().second);
        ASSERT_TRUE(glIsTexture(first));

        Give(Counting(48), false);
        Run();
        // The old texture is still handed on, but flagged as not new.
        EXPECT_EQ(std::make_pair(first, false), last());

        // New data alone: a new texture, flagged valid, the old one gone.
        Give(Counting(60), true);
        Run();
        const GLuint second = last().first;
        EXPECT_TRUE(last().second);
        // GL may give a deleted name out again. The names are sure to differ only if the new
        // texture is generated while the old one still exists, so deleting first could fail this
        // check and the next.
        EXPECT_NE(first, second);
        EXPECT_FALSE(glIsTexture(first));

        // A changed size or type uploads the unchanged data again.
        Give(Counting(60), false);
        // The data is flagged as not new from here on, so the pane's change alone has to cause the
        // upload.
        pane.Set("Width", 1);
        Run();
        const GLuint third = last().first;
        EXPECT_TRUE(last().second);
        EXPECT_FALSE(glIsTexture(second));
        pane.Choose("Texture Type", 3);
        Run();
        EXPECT_TRUE(last().second);
        EXPECT_FALSE(glIsTexture(third));
        // Width 1, height 2 and four channels take 8 floats, the first 8 of the 60 given.
        EXPECT_EQ(std::vector<float>(Counting(8)), ReadChannels(last().first, 3));

        // Neither data nor settings changed since the last run, so the flag has to drop again.
        Run();
        EXPECT_FALSE(last().second);
    }
}

TEST_F(TextureFromDataGLTest, TooLittleDataUploadsNothingAndStillClearsTheDirtyFlag)
{
    // 9999 is one float short of the default 100 x 100 texture with one channel.
    std::shared_ptr<Filter> filter = AddMember(FromFloat, Counting(9999));
    Run();
    EXPECT_EQ(0u, TextureAt(*filter));
    // Enough data now, but not new: nothing is due.
    Give(Counting(10000), false);
    // The failed run used up the change, so enough data alone is no reason to try again. Only the
    // valid flag set further down brings the upload.
    Run();
    EXPECT_EQ(0u, TextureAt(*filter));
    Give(Counting(10000), true);
    Run();
    EXPECT_TRUE(glIsTexture(TextureAt(*filter)));
}

TEST_F(TextureFromDataGLTest, ThePaneOffersSizeAndTypeAndSelectsTheCurrentType)
{
    for (const Member* member : {&FromFloat, &FromVec3f, &FromVec4f})
    {
        SCOPED_TRACE(member->type);
        m_pBlueprint = NewBlueprint();
        // 16 floats cover a 2 x 2 texture of the default type and of the three-channel type.
        // Grouped as 3-component vectors they still leave 15, and 12 are needed.
        std::shared_ptr<Filter> filter = AddMember(*member, Counting(16));
        RecordingInstrumenter pane;
        filter->Instrument(pane);
        EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "Width", "Height", "Texture Type"}),
                  pane.Labels());
        EXPECT_EQ(member->defaultSize, pane.Bound<int>("Width"));
        EXPECT_EQ(member->defaultSize, pane.Bound<int>("Height"));
        EXPECT_EQ(TypeNames, pane.Row("Texture Type").m_Options);
        EXPECT_EQ(0, pane.Row("Texture Type").m_iSelected);
        pane.Choose("Texture Type", 3);
        // A second pane on the same filter shows that the selection is taken from the filter and
        // not remembered by the first pane.
        RecordingInstrumenter reopened;
        filter->Instrument(reopened);
        EXPECT_EQ(3, reopened.Row("Texture Type").m_iSelected);

        // Through a file: the stored type is selected; one outside the four selects nothing and
        // uploads as GL_R32F.
        pane.Set("Width", 2);
        pane.Set("Height", 2);
        // Of these stored numbers only "27" belongs to an option, index 2 (GL_RGB32F).
        for (const char* stored : {"27", "32", "-7", "1000"})
        {
            SCOPED_TRACE(std::string("stored type ") + stored);
            TiXmlDocument document;
            Serialization::SaveInfo saveInfo;
            m_pBlueprint->Save(saveInfo, &document);
            EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "hDataIn", "hOutTexture", "hWidthIn",
                                                "hHeightIn", "ImageFormat", "Width", "Height"}),
                      SavedKeys(document, member->type));
            // The value is changed in the saved document, because the pane offers no way to choose
            // a type outside its options.
            SavedUserData(document, member->type).FirstChildElement("ImageFormat")->SetAttribute("value", stored);
            Load(document);
            // A stored number without an option is not reported as an error on loading.
            EXPECT_TRUE(m_Logger.m_Errors.empty());
            std::shared_ptr<Filter> loaded = FilterOfType(member->type);
            // Loading creates new filters, so the data source has to be looked up through the
            // loaded edge. The old m_pData no longer feeds the filter under test.
            m_pData = Neighbour(*loaded, member->input);
            Give(Counting(16));
            RecordingInstrumenter loadedPane;
            loaded->Instrument(loadedPane);
            const bool known = stored == std::string("27");
            EXPECT_EQ(known ? 2 : -1, loadedPane.Row("Texture Type").m_iSelected);
            EXPECT_EQ(2, loadedPane.Bound<int>("Width"));
            Run();
            // The stored 2 x 2 size takes 12 floats with three channels and 4 with the one channel
            // of GL_R32F.
            EXPECT_EQ(known ? Counting(12) : Counting(4), ReadChannels(TextureAt(*loaded), known ? 2 : 0));
        }
    }
}

TEST_F(TextureFromDataGLTest, BuffersHoldTheVectorsAndAreRemadeOnlyWhenTheyArriveNew)
{
    const struct
    {
        const char* type;
        const char* sourceType;
        // Scales the float counts below, so each case handles whole vectors and the same number of
        // them.
        int floatsPerVector;
    } cases[] = {
        {"OpenGL.Buffer.FromVec3f", "Test.Source.VecOfVec3f", 3},
        {"OpenGL.Buffer.FromVec4f", "Test.Source.VecOfVec4f", 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = Add(c.type);
        EXPECT_EQ((std::vector<std::string>{"Vec", "Buffer"}), PortNames(*filter));
        m_pData = Add(c.sourceType);
        Connect(*m_pData, "Out", *filter, "Vec");
        std::shared_ptr<BufferProbe> probe = Add<BufferProbe>("Test.Probe.Buffer");
        Connect(*filter, "Buffer", *probe, "In");
        auto last = [&probe] {
            return std::make_pair(probe->m_vSeen.back().m_Value.m_uiID, probe->m_vSeen.back().m_bValid);
        };

        Give(Counting(size_t(5 * c.floatsPerVector)));
        Run();
        const GLuint first = last().first;
        EXPECT_TRUE(last().second);
        // The buffer equals the plain float list, so the vectors lie in it without padding between
        // them.
        EXPECT_EQ(Counting(size_t(5 * c.floatsPerVector)), ReadBuffer<float>(first));
        GLint bound = 0;
        // The filter leaves its new buffer bound to GL_ARRAY_BUFFER after the run, and code that
        // runs later in the same context sees that binding.
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
        EXPECT_EQ(GLint(first), bound);

        Give(Counting(size_t(2 * c.floatsPerVector)), false);
        Run();
        EXPECT_EQ(std::make_pair(first, false), last());
        // The shorter list was not flagged as new, so the buffer keeps its five vectors: 5 * 3 * 4
        // = 60 bytes, or 80 with four components.
        EXPECT_EQ(GLint64(5 * c.floatsPerVector * 4), BufferSize(first));

        // An empty list: a new buffer of size 0, the old one deleted.
        Give({}, true);
        Run();
        const GLuint empty = last().first;
        EXPECT_TRUE(last().second);
        // Empty input still yields a real buffer object, so a consumer receives a usable name and
        // not 0.
        EXPECT_TRUE(glIsBuffer(empty));
        EXPECT_EQ(0, BufferSize(empty));
        EXPECT_FALSE(glIsBuffer(first));
        // Takes back the binding a run leaves behind, so the next case starts without one.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
}
} // namespace
