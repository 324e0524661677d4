// The texture sources on the real driver: the 2D and 3D multi-texture sources and the source of
// textures like an input texture: what they make, when they make it anew, their numbered outputs
// through count changes, blueprint files and "Reset", their panes and stored values outside them.
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "Plugins/Divededav/GLFilterPack/src/common/TextureFormatNames.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::OpenGL::TextureObject2D;
using Ulvo::OpenGL::TextureObject3D;
using UlvoTest::RecordingInstrumenter;

// The option index of a format (the table itself is checked on its own).
int FormatIndex(GLenum format)
{
    // Gives -1 for a format the table does not list. The panes offer their options in table order,
    // so the index can be passed to Choose as it is.
    return DivededavGLFilterPack::NameTableIndex(DivededavGLFilterPack::TextureFormatNames, format);
}

// What the driver says of a texture's level 0 and its levels.
struct TextureFacts
{
    // Holds as many entries as the texture has dimensions: width, height and, for 3D textures
    // only, depth.
    std::vector<int> size;
    GLenum format = 0;
    // True for storage made by the glTexStorage family, whose size and format can no longer
    // change. A texture made by glTexImage reports false and 0 immutable levels.
    bool immutable = false;
    int immutableLevels = 0;
    // GL accepts no negative maximum level, so the initial -1 cannot be mistaken for a queried
    // value.
    int maxLevel = -1;
    // Lets one EXPECT_EQ compare all facts at once. A new field has to be added here and in
    // PrintTo, or differences in it go unnoticed.
    bool operator==(const TextureFacts& other) const
    {
        return size == other.size && format == other.format && immutable == other.immutable &&
               immutableLevels == other.immutableLevels && maxLevel == other.maxLevel;
    }
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// TextureFacts. Without it a failed comparison would print raw bytes.
void PrintTo(const TextureFacts& facts, std::ostream* out)
{
    *out << "{size";
    for (int s : facts.size)
        *out << " " << s;
    *out << ", format 0x" << std::hex << facts.format << std::dec << ", immutable " << facts.immutable << " with "
         << facts.immutableLevels << " levels, max level " << facts.maxLevel << "}";
}

// The queries name the texture directly, so they neither need nor change a texture binding.
TextureFacts FactsOf(GLuint texture, int dimensions)
{
    TextureFacts facts;
    const GLenum sizes[3] = {GL_TEXTURE_WIDTH, GL_TEXTURE_HEIGHT, GL_TEXTURE_DEPTH};
    // A 2D texture is asked for width and height only, which keeps its size list at two entries
    // for the comparison.
    for (int d = 0; d < dimensions; ++d)
    {
        GLint value = 0;
        glGetTextureLevelParameteriv(texture, 0, sizes[d], &value);
        facts.size.push_back(value);
    }
    GLint value = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &value);
    facts.format = static_cast<GLenum>(value);
    glGetTextureParameteriv(texture, GL_TEXTURE_IMMUTABLE_FORMAT, &value);
    facts.immutable = value == GL_TRUE;
    glGetTextureParameteriv(texture, GL_TEXTURE_IMMUTABLE_LEVELS, &facts.immutableLevels);
    glGetTextureParameteriv(texture, GL_TEXTURE_MAX_LEVEL, &facts.maxLevel);
    return facts;
}

// One of the two multi-texture sources.
struct MultiSource
{
    const char* type;
    // Also the number of size inputs, and it decides whether outputs are read as 2D or 3D texture
    // objects.
    int dimensions;
    const char* probeType;
};
const MultiSource Source2D{"OpenGL.Texture.MultiSource2D", 2, "Test.Probe.Texture2D"};
const MultiSource Source3D{"OpenGL.Texture.MultiSource3D", 3, "Test.Probe.Texture3D"};
// In the order of the size lists and of the filters' ports. A 2D source uses the first two.
const char* const SizeInputs[3] = {"Width", "Height", "Depth"};

// The tests build a source with AddMultiSource, switch its sizes between new and not new with
// SizesValid, and read the outputs after a run. m_vSizes belongs to the filter handled last, so it
// has to be refilled after a blueprint load.
class TextureSourcesGLTest : public GLFilterPackGLTest
{
protected:
    // A multi-texture source with int sources at its size inputs, handing on the sizes as new.
    std::shared_ptr<Filter> AddMultiSource(const MultiSource& kind, const std::vector<int>& size)
    {
        std::shared_ptr<Filter> filter = Add(kind.type);
        // Drops the sources of an earlier filter, so SizesValid reaches those of this one only.
        m_vSizes.clear();
        // The list needs at least as many entries as there are dimensions; further ones are
        // ignored. That lets {4, 4, 4} serve both kinds.
        for (int d = 0; d < kind.dimensions; ++d)
        {
            m_vSizes.push_back(Add<IntSource>("Test.Source.Int"));
            m_vSizes.back()->m_Value = size[size_t(d)];
            Connect(*m_vSizes.back(), "Out", *filter, SizeInputs[d]);
        }
        return filter;
    }
    // After a blueprint load: the size sources of the loaded filter, given the sizes again.
    void FindSizes(const MultiSource& kind, const Filter& filter, const std::vector<int>& size)
    {
        m_vSizes.clear();
        for (int d = 0; d < kind.dimensions; ++d)
        {
            // Found through the loaded edge at the input. The sources kept from before the load
            // feed the filter that was replaced.
            m_vSizes.push_back(Neighbour<IntSource>(filter, SizeInputs[d]));
            m_vSizes.back()->m_Value = size[size_t(d)];
        }
    }
    void SizesValid(bool valid)
    {
        for (const auto& source : m_vSizes)
            source->m_bValid = valid;
    }

    // The texture names at the outputs "0" ... (0 where an output carries nothing).
    static std::vector<GLuint> NamesAt(const Filter& filter, int dimensions, size_t count)
    {
        std::vector<GLuint> names;
        for (size_t i = 0; i < count; ++i)
        {
            // The outputs are named by their plain decimal index, so "2" is the third texture.
            const std::string output = std::to_string(i);
            if (dimensions == 3)
            {
                const TextureObject3D* texture = DataAt<TextureObject3D>(filter, output);
                names.push_back(texture ? texture->m_uiID : 0);
            }
            else
            {
                const TextureObject2D* texture = DataAt<TextureObject2D>(filter, output);
                names.push_back(texture ? texture->m_uiID : 0);
            }
        }
        return names;
    }

    // Presses "Reset" in the device and context part of the filter's pane, which these sources do
    // not show themselves.
    static void Reset(Filter& filter)
    {
        RecordingInstrumenter pane;
        // The qualified call bypasses virtual dispatch. An ordinary call would reach the source's
        // own Instrument, whose pane has no "Reset" row to press.
        dynamic_cast<Ulvo::OpenGL::BaseFilter&>(filter).Ulvo::OpenGL::BaseFilter::Instrument(pane);
        pane.Press("Reset");
    }

    static bool AllAlive(const std::vector<GLuint>& names)
    {
        // An empty list counts as alive here and as not alive in NoneAlive, so both checks mean
        // something only for a filled list.
        return std::all_of(names.begin(), names.end(), [](GLuint name) { return name != 0 && glIsTexture(name); });
    }
    static bool NoneAlive(const std::vector<GLuint>& names)
    {
        return std::none_of(names.begin(), names.end(), [](GLuint name) { return glIsTexture(name); });
    }

    std::vector<std::shared_ptr<IntSource>> m_vSizes;
};

// What a probe at an output saw last: the texture name, 0 without data, and the valid flag.
template <typename Probe>
std::pair<GLuint, bool> LastSeen(const Probe& probe)
{
    // A probe that has not run and one that received no data give the same pair, so a name other
    // than 0 proves that data arrived.
    if (probe.m_vSeen.empty() || !probe.m_vSeen.back().m_pData)
        return {0, false};
    return {probe.m_vSeen.back().m_pData->m_uiID, probe.m_vSeen.back().m_bValid};
}
std::pair<GLuint, bool> LastSeen(const Filter& probe)
{
    // For a concrete probe the template is the better match, so these calls do not come back to
    // this overload. A filter that is neither kind of probe ends in std::bad_cast below.
    if (auto* probe3D = dynamic_cast<const TextureProbe3D*>(&probe))
        return LastSeen(*probe3D);
    return LastSeen(dynamic_cast<const TextureProbe2D&>(probe));
}

TEST_F(TextureSourcesGLTest, EachTextureHasTheSizeItsFormatAndOneImmutableLevel)
{
    const struct
    {
        const MultiSource* kind;
        std::vector<int> size;
        std::vector<GLenum> formats;
        // Sizes below 1 are raised to 1, each dimension on its own: {-5, 0, 7} becomes {1, 1, 7}.
        std::vector<int> expectedSize;
    } cases[] = {
        {&Source2D, {0, -3}, {GL_RGBA8, GL_DEPTH_COMPONENT24, GL_DEPTH24_STENCIL8, GL_R32F}, {1, 1}},
        {&Source2D, {5, 3}, {GL_RGBA32I, GL_RGBA16F}, {5, 3}},
        {&Source3D, {-5, 0, 7}, {GL_RGBA8, GL_R32F}, {1, 1, 7}},
        {&Source3D, {4, 3, 2}, {GL_RG8}, {4, 3, 2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind->type) + " of " + std::to_string(c.formats.size()));
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = AddMultiSource(*c.kind, c.size);
        RecordingInstrumenter pane;
        filter->Instrument(pane);
        // The count comes first, because the rows "Texture 1" and up exist only once it is raised.
        // The cast matches the unsigned int the row is bound to.
        pane.Set("Number of Textures", static_cast<unsigned int>(c.formats.size()));
        for (size_t i = 0; i < c.formats.size(); ++i)
            pane.Choose("Texture " + std::to_string(i), FormatIndex(c.formats[i]));
        Run();

        const std::vector<GLuint> names = NamesAt(*filter, c.kind->dimensions, c.formats.size());
        // The braces stand for immutable storage with one level and a maximum level of 0, on top
        // of the size and format of the case.
        for (size_t i = 0; i < c.formats.size(); ++i)
            EXPECT_EQ((TextureFacts{c.expectedSize, c.formats[i], true, 1, 0}), FactsOf(names[i], c.kind->dimensions))
                << "texture " << i;
    }
}

TEST_F(TextureSourcesGLTest, OnlyARunWithNewSizesOrAChangeMakesNewTexturesAndFlagsThemValid)
{
    for (const MultiSource* kind : {&Source2D, &Source3D})
    {
        SCOPED_TRACE(kind->type);
        m_pBlueprint = NewBlueprint();
        // The 3D source uses all three sizes, the 2D source the first two.
        std::shared_ptr<Filter> filter = AddMultiSource(*kind, {4, 4, 4});
        std::shared_ptr<Filter> probe = Add(kind->probeType);
        Connect(*filter, "0", *probe, "In");
        Run();
        const GLuint first = LastSeen(*probe).first;
        EXPECT_TRUE(LastSeen(*probe).second);
        ASSERT_TRUE(glIsTexture(first));

        // Nothing new: the same texture, not valid.
        SizesValid(false);
        Run();
        EXPECT_EQ(std::make_pair(first, false), LastSeen(*probe));

        // New sizes in every run: a new texture in every run, the old one deleted.
        SizesValid(true);
        Run();
        const GLuint second = LastSeen(*probe).first;
        EXPECT_TRUE(LastSeen(*probe).second);
        // The sizes are still 4 and only flagged as new. The flag decides, not a difference in
        // value.
        Run();
        EXPECT_TRUE(LastSeen(*probe).second);
        EXPECT_NE(second, LastSeen(*probe).first);
        EXPECT_TRUE(NoneAlive({first, second}));

        // A format chosen in the pane: made anew at the next run without new sizes.
        SizesValid(false);
        // Taken before the pane is touched, so the check at the end shows that the run replaced
        // exactly this texture.
        const GLuint third = LastSeen(*probe).first;
        RecordingInstrumenter pane;
        filter->Instrument(pane);
        pane.Choose("Texture 0", FormatIndex(GL_R8));
        // No size is flagged as new, so the chosen format is the only cause for new textures.
        Run();
        EXPECT_TRUE(LastSeen(*probe).second);
        EXPECT_EQ(static_cast<GLenum>(GL_R8), FactsOf(LastSeen(*probe).first, kind->dimensions).format);
        EXPECT_FALSE(glIsTexture(third));
    }
}

TEST_F(TextureSourcesGLTest, ADepthAloneArrivingNewMakesTheTexturesAnewWithThatDepth)
{
    std::shared_ptr<Filter> filter = AddMultiSource(Source3D, {2, 3, 4});
    Run();
    const GLuint before = NamesAt(*filter, 3, 1)[0];
    // Width and height are not new in the next run, yet their values 2 and 3 must still go into
    // the new texture.
    SizesValid(false);
    m_vSizes[2]->m_bValid = true;
    m_vSizes[2]->m_Value = 6;
    Run();
    const GLuint after = NamesAt(*filter, 3, 1)[0];
    EXPECT_FALSE(glIsTexture(before));
    EXPECT_EQ((std::vector<int>{2, 3, 6}), FactsOf(after, 3).size);
}

TEST_F(TextureSourcesGLTest, ACountChangeReplacesEveryOutputKeepsTheFormatsAndTheNextRunReplacesEveryTexture)
{
    for (const MultiSource* kind : {&Source2D, &Source3D})
    {
        SCOPED_TRACE(kind->type);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = AddMultiSource(*kind, {8, 8, 2});
        RecordingInstrumenter pane;
        filter->Instrument(pane);
        pane.Choose("Texture 0", FormatIndex(GL_R32F));
        // Raised: the first format stays, the new textures get GL_RGBA8.
        pane.Set("Number of Textures", 3u);
        // 15 is the table index of GL_R32F, and 0 that of the default GL_RGBA8.
        EXPECT_EQ(15, pane.Row("Texture 0").m_iSelected);
        EXPECT_EQ(0, pane.Row("Texture 1").m_iSelected);
        EXPECT_EQ(0, pane.Row("Texture 2").m_iSelected);
        pane.Choose("Texture 1", FormatIndex(GL_RG8));
        std::shared_ptr<Filter> probe = Add(kind->probeType);
        // Connected to the output that lowering the count to 2 takes away, to see what becomes of
        // the edge.
        Connect(*filter, "2", *probe, "In");
        Run();
        const std::vector<GLuint> three = NamesAt(*filter, kind->dimensions, 3);
        ASSERT_TRUE(AllAlive(three));

        PortLog log;
        // Joined only after the count was raised, so the log holds just the port changes of
        // lowering it.
        log.m_Memberships.Join(*filter, filter);
        pane.Set("Number of Textures", 2u);
        // All outputs go before any is added, the remaining "0" and "1" included. Listeners must
        // expect ports to be replaced even where the name stays.
        EXPECT_EQ((std::vector<std::string>{"removed 0", "removed 1", "removed 2", "added 0", "added 1"}),
                  log.m_vEntries);
        // The size inputs keep their place in front, and the new outputs follow them.
        std::vector<std::string> expectedPorts(SizeInputs, SizeInputs + kind->dimensions);
        expectedPorts.insert(expectedPorts.end(), {"0", "1"});
        EXPECT_EQ(expectedPorts, PortNames(*filter));
        EXPECT_TRUE(m_pBlueprint->GetEdgesOfPort(FindPort(*probe, "In")).empty());
        EXPECT_EQ((std::vector<std::string>{"Number of Textures", "Texture 0", "Texture 1"}), pane.Labels());
        EXPECT_EQ(15, pane.Row("Texture 0").m_iSelected);
        // Texture 1 keeps GL_RG8, table index 2, although its output was replaced.
        EXPECT_EQ(2, pane.Row("Texture 1").m_iSelected);

        // The textures stay until the next run, which deletes all three and makes two.
        EXPECT_TRUE(AllAlive(three));
        // With no new size, only the changed count can make the run replace the textures.
        SizesValid(false);
        Run();
        EXPECT_TRUE(NoneAlive(three));
        const std::vector<GLuint> two = NamesAt(*filter, kind->dimensions, 2);
        ASSERT_TRUE(AllAlive(two));
        EXPECT_EQ(static_cast<GLenum>(GL_R32F), FactsOf(two[0], kind->dimensions).format);
        EXPECT_EQ(static_cast<GLenum>(GL_RG8), FactsOf(two[1], kind->dimensions).format);
        // Ends the logging while the filter it listens to still exists.
        log.m_Memberships.LeaveAll();
    }
}

TEST_F(TextureSourcesGLTest, PanesOfferTheCountAndOneFormatOptionPerTextureWithTheCurrentFormatSelected)
{
    for (const MultiSource* kind : {&Source2D, &Source3D})
    {
        SCOPED_TRACE(kind->type);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = Add(kind->type);
        RecordingInstrumenter pane;
        filter->Instrument(pane);
        EXPECT_EQ((std::vector<std::string>{"Number of Textures", "Texture 0"}), pane.Labels());
        // A reference into the pane's rows, read only before the count is set, since setting it
        // changes the rows.
        const UlvoTest::InstrumentRow& count = pane.Row("Number of Textures");
        EXPECT_EQ("AddRangedValue", count.m_sKind);
        EXPECT_EQ(1.0, count.m_dMinimum);
        EXPECT_EQ(16.0, count.m_dMaximum);
        EXPECT_EQ(1.0, count.m_dStep);
        EXPECT_EQ(DivededavGLFilterPack::NameTableNames(DivededavGLFilterPack::TextureFormatNames),
                  pane.Row("Texture 0").m_Options);
        EXPECT_EQ(0, pane.Row("Texture 0").m_iSelected);

        // 18 is the last table entry, GL_RGBA32F, so the whole range of options can be chosen.
        pane.Choose("Texture 0", 18);
        // A second pane shows the choice and leaves the first pane's options alone.
        RecordingInstrumenter second;
        filter->Instrument(second);
        EXPECT_EQ(18, second.Row("Texture 0").m_iSelected);
        second.Set("Number of Textures", 2u);
        EXPECT_EQ((std::vector<std::string>{"Number of Textures", "Texture 0", "Texture 1"}), second.Labels());
        EXPECT_EQ((std::vector<std::string>{"Number of Textures", "Texture 0"}), pane.Labels());
        // Lowers the count from 2 to 1 through the first pane. The second pane is not rebuilt and
        // still has its "Texture 1" row.
        pane.Set("Number of Textures", 1u);
        EXPECT_EQ((std::vector<std::string>{"Number of Textures", "Texture 0"}), pane.Labels());
        // The second pane's option of a texture that is gone changes nothing.
        second.Choose("Texture 1", 3);
        EXPECT_EQ(18, second.Row("Texture 0").m_iSelected);
    }

    std::shared_ptr<Filter> similar = Add("OpenGL.Texture.SimilarMultiSource2D");
    RecordingInstrumenter pane;
    similar->Instrument(pane);
    // There are no format rows, because this source takes the format from its input texture.
    EXPECT_EQ((std::vector<std::string>{"Number of Textures"}), pane.Labels());
    EXPECT_EQ(16.0, pane.Row("Number of Textures").m_dMaximum);
}

TEST_F(TextureSourcesGLTest, TheSimilarSourceMakesTexturesOfTheInputsSizeAndFormatOncePerNewInput)
{
    std::shared_ptr<TextureSource2D> input = Add<TextureSource2D>("Test.Source.Texture2D");
    input->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA32F, 5, 3));
    std::shared_ptr<Filter> filter = Add("OpenGL.Texture.SimilarMultiSource2D");
    Connect(*input, "Out", *filter, "Texture");
    EXPECT_EQ((std::vector<std::string>{"Texture", "0"}), PortNames(*filter));
    std::shared_ptr<TextureProbe2D> dropped = Add<TextureProbe2D>("Test.Probe.Texture2D");
    // Connected before the count changes, to show that even the edge of output "0", which exists
    // again afterwards, is lost.
    Connect(*filter, "0", *dropped, "In");

    RecordingInstrumenter pane;
    filter->Instrument(pane);
    pane.Set("Number of Textures", 3u);
    EXPECT_EQ((std::vector<std::string>{"Texture", "0", "1", "2"}), PortNames(*filter));
    EXPECT_TRUE(m_pBlueprint->GetEdgesOfPort(FindPort(*dropped, "In")).empty());
    std::vector<std::shared_ptr<TextureProbe2D>> probes;
    for (const char* output : {"0", "1", "2"})
    {
        // The probes are added only after the count is final, since a later change would cut their
        // edges.
        probes.push_back(Add<TextureProbe2D>("Test.Probe.Texture2D"));
        Connect(*filter, output, *probes.back(), "In");
    }
    Run();
    std::vector<GLuint> names;
    for (const auto& probe : probes)
    {
        EXPECT_TRUE(LastSeen(*probe).second);
        names.push_back(LastSeen(*probe).first);
        EXPECT_EQ((std::vector<int>{5, 3}), FactsOf(names.back(), 2).size);
        EXPECT_EQ(static_cast<GLenum>(GL_RGBA32F), FactsOf(names.back(), 2).format);
    }
    // Three different names: the outputs do not share one texture.
    EXPECT_EQ(3u, std::set<GLuint>(names.begin(), names.end()).size());

    // The input texture is still there but not new, so the same three textures are handed on,
    // flagged as not valid.
    input->m_bValid = false;
    Run();
    for (size_t i = 0; i < probes.size(); ++i)
        EXPECT_EQ(std::make_pair(names[i], false), LastSeen(*probes[i]));

    input->m_bValid = true;
    // Size and format both differ from the first input, so nothing of the earlier textures can
    // pass the checks.
    input->m_Value.m_uiID = Keep(MakeTexture2D(GL_R8, 2, 7));
    Run();
    EXPECT_TRUE(NoneAlive(names));
    for (const auto& probe : probes)
    {
        EXPECT_TRUE(LastSeen(*probe).second);
        // One level, complete as made (its maximum level 0), so shaders can fetch from it.
        EXPECT_EQ((TextureFacts{{2, 7}, GL_R8, false, 0, 0}), FactsOf(LastSeen(*probe).first, 2));
    }
}

// A source with probes at "0" to "2", through a blueprint file.
TEST_F(TextureSourcesGLTest, OutputsKeepTheirIdsAndEdgesThroughABlueprintFile)
{
    const struct
    {
        const char* type;
        const MultiSource* kind; // null: the similar source
        // The keys in the order they are written. The two multi-texture sources store their
        // formats under "TextureTypes"; the similar source stores none.
        std::vector<std::string> savedKeys;
    } cases[] = {
        {Source2D.type, &Source2D, {"NumberOfTextures", "Width", "Height", "TextureTypes", "DynamicPorts"}},
        {Source3D.type, &Source3D, {"NumberOfTextures", "Width", "Height", "Depth", "TextureTypes", "DynamicPorts"}},
        {"OpenGL.Texture.SimilarMultiSource2D", nullptr, {"NumberOfTextures", "hSimilarTextureIn", "DynamicPorts"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter;
        const GLuint similar = Keep(MakeTexture2D(GL_RG32F, 6, 2));
        if (c.kind)
            filter = AddMultiSource(*c.kind, {6, 2, 3});
        else
        {
            filter = Add(c.type);
            std::shared_ptr<TextureSource2D> input = Add<TextureSource2D>("Test.Source.Texture2D");
            Connect(*input, "Out", *filter, "Texture");
        }
        const int dimensions = c.kind ? c.kind->dimensions : 2;
        const char* probeType = c.kind ? c.kind->probeType : "Test.Probe.Texture2D";
        RecordingInstrumenter pane;
        filter->Instrument(pane);
        pane.Set("Number of Textures", 3u);
        // A format other than the default on the last texture shows that each one's format is
        // stored, and not just the first.
        if (c.kind)
            pane.Choose("Texture 2", FormatIndex(GL_RGBA32F));
        // The port ids are recorded before saving. Loaded edges can find their outputs only if
        // these count-dependent ports come back with the same ids.
        std::vector<unsigned int> ids;
        for (const auto& handle : filter->GetPortHandles())
            ids.push_back(handle.GetIndex());
        for (const char* output : {"0", "1", "2"})
            Connect(*filter, output, *Add(probeType), "In");

        TiXmlDocument document;
        SaveAndLoad(document);
        EXPECT_EQ(c.savedKeys, SavedKeys(document, c.type));
        std::shared_ptr<Filter> loaded = FilterOfType(c.type);
        std::vector<unsigned int> loadedIds;
        for (const auto& handle : loaded->GetPortHandles())
            loadedIds.push_back(handle.GetIndex());
        EXPECT_EQ(ids, loadedIds);
        if (c.kind)
            FindSizes(*c.kind, *loaded, {6, 2, 3});
        else
            Neighbour<TextureSource2D>(*loaded, "Texture")->m_Value.m_uiID = similar;
        Run();
        for (const char* output : {"0", "1", "2"})
        {
            // The probe is reached through the loaded edge, so a result here also proves that the
            // edge came back at the right output.
            const std::pair<GLuint, bool> seen = LastSeen(*Neighbour(*loaded, output));
            EXPECT_TRUE(seen.second) << output;
            const std::vector<int> expectedSize = dimensions == 3 ? std::vector<int>{6, 2, 3} : std::vector<int>{6, 2};
            EXPECT_EQ(expectedSize, FactsOf(seen.first, dimensions).size) << output;
        }
        // The similar source has no chosen format, so its last texture has that of the input,
        // GL_RG32F.
        const GLenum last = c.kind ? GL_RGBA32F : GL_RG32F;
        EXPECT_EQ(last, FactsOf(LastSeen(*Neighbour(*loaded, "2")).first, dimensions).format);
    }
}

TEST_F(TextureSourcesGLTest, ResetDeletesTheTexturesAndTheNextRunMakesNewOnesFlaggedValid)
{
    for (const char* type : {Source2D.type, Source3D.type, "OpenGL.Texture.SimilarMultiSource2D"})
    {
        SCOPED_TRACE(type);
        m_pBlueprint = NewBlueprint();
        const bool similar = type == std::string("OpenGL.Texture.SimilarMultiSource2D");
        // In the similar case this falls back to Source2D, and the code below does not use it
        // there.
        const MultiSource& kind = type == std::string(Source3D.type) ? Source3D : Source2D;
        std::shared_ptr<Filter> filter;
        std::shared_ptr<TextureSource2D> input;
        if (similar)
        {
            filter = Add(type);
            input = Add<TextureSource2D>("Test.Source.Texture2D");
            input->m_Value.m_uiID = Keep(MakeTexture2D(GL_RGBA8, 4, 4));
            Connect(*input, "Out", *filter, "Texture");
        }
        else
            filter = AddMultiSource(kind, {4, 4, 4});
        std::shared_ptr<Filter> probe = Add(similar ? "Test.Probe.Texture2D" : kind.probeType);
        Connect(*filter, "0", *probe, "In");
        Run();
        const GLuint before = LastSeen(*probe).first;
        ASSERT_TRUE(glIsTexture(before));

        Reset(*filter);
        // Deletion happens at the press itself and does not wait for a run.
        EXPECT_FALSE(glIsTexture(before));
        // Nothing new arrives, yet the outputs get textures again.
        SizesValid(false);
        if (input)
            input->m_bValid = false;
        Run();
        const std::pair<GLuint, bool> after = LastSeen(*probe);
        EXPECT_TRUE(after.second);
        // The new name is not compared with the old one, because GL may give out a deleted name
        // again.
        EXPECT_NE(0u, after.first);
        EXPECT_TRUE(glIsTexture(after.first));
    }
}

TEST_F(TextureSourcesGLTest, StoredValuesOutsideThePaneAreLoweredOrIgnored)
{
    const struct
    {
        const char* type;
        const char* count;
        // Empty means that the count is lowered to 16. Otherwise these are all the ports left: a
        // stored 0 is kept and gives no outputs.
        std::vector<std::string> expectedPorts;
    } cases[] = {
        {Source2D.type, "4000000000", {}},
        {Source2D.type, "0", {"Width", "Height"}},
        {Source3D.type, "4000000000", {}},
        {Source3D.type, "0", {"Width", "Height", "Depth"}},
        {"OpenGL.Texture.SimilarMultiSource2D", "4000000000", {}},
        {"OpenGL.Texture.SimilarMultiSource2D", "0", {"Texture"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " stored with " + c.count);
        m_pBlueprint = NewBlueprint();
        Add(c.type);
        TiXmlDocument document;
        Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        SavedUserData(document, c.type).FirstChildElement("NumberOfTextures")->SetAttribute("value", c.count);
        Load(document);
        EXPECT_TRUE(m_Logger.m_Errors.empty());
        std::shared_ptr<Filter> loaded = FilterOfType(c.type);
        std::vector<std::string> ports = PortNames(*loaded);
        if (c.expectedPorts.empty())
        {
            // Only the outputs have names that start with a digit, so this counts them without the
            // inputs. Ending in "15" then shows that they run from "0" upwards.
            EXPECT_EQ(16, std::count_if(ports.begin(), ports.end(),
                                        [](const std::string& name) { return std::isdigit(name[0]) != 0; }));
            EXPECT_EQ("15", ports.back());
        }
        else
            EXPECT_EQ(c.expectedPorts, ports);
        RecordingInstrumenter pane;
        loaded->Instrument(pane);
        // The pane shows the 0 from the file, although its own range starts at 1.
        EXPECT_EQ(c.expectedPorts.empty() ? 16u : 0u, pane.Bound<unsigned int>("Number of Textures"));
    }

    // A stored format outside the table: kept, made as GL_RGBA8, and no option selected.
    for (const MultiSource* kind : {&Source2D, &Source3D})
    {
        SCOPED_TRACE(kind->type);
        m_pBlueprint = NewBlueprint();
        AddMultiSource(*kind, {2, 2, 2});
        TiXmlDocument document;
        Serialization::SaveInfo saveInfo;
        m_pBlueprint->Save(saveInfo, &document);
        // The first item of the stored format list, which is the format of texture 0.
        SavedUserData(document, kind->type)
            .FirstChildElement("TextureTypes")
            ->FirstChildElement("STL_Item")
            ->FirstChildElement("Item")
            ->SetAttribute("value", "12345");
        Load(document);
        std::shared_ptr<Filter> loaded = FilterOfType(kind->type);
        FindSizes(*kind, *loaded, {2, 2, 2});
        RecordingInstrumenter pane;
        loaded->Instrument(pane);
        // The pane selects nothing here, while the run below still makes a texture in the default
        // format.
        EXPECT_EQ(-1, pane.Row("Texture 0").m_iSelected);
        Run();
        EXPECT_EQ(static_cast<GLenum>(GL_RGBA8),
                  FactsOf(NamesAt(*loaded, kind->dimensions, 1)[0], kind->dimensions).format);
        TiXmlDocument again;
        Serialization::SaveInfo saveAgain;
        m_pBlueprint->Save(saveAgain, &again);
        // The default replaces the unknown format only when the texture is made. The stored number
        // stays in the filter, so saving writes it back unchanged.
        EXPECT_STREQ("12345", SavedUserData(again, kind->type)
                                  .FirstChildElement("TextureTypes")
                                  ->FirstChildElement("STL_Item")
                                  ->FirstChildElement("Item")
                                  ->Attribute("value"));
    }
}
} // namespace
