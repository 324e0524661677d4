// The sampler-state source on the real driver: the sampler it makes as the driver reads it back,
// when it makes one anew, its pane, its stored values (also outside the pane's tables), and that no
// sampler outlives a rebuild, "Reset" or the filter.
#include "GLRenderDevice/Device/GLuintPort.h"
#include "Plugins/Divededav/GLFilterPack/src/common/NameTable.h"
#include "Plugins/Divededav/GLFilterPack/src/common/SamplerStateNames.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using UlvoTest::RecordingInstrumenter;
using GLuintProbe = ProbeFilterT<GLuint, Ulvo::OpenGL::GLuintPort>;

// The same type name makes the filter, finds it again after a load and picks out its stored values
// in the file.
const char* const SamplerType = "OpenGL.ConstSamplerState";

// What the driver says of a sampler.
struct SamplerFacts
{
    // The order matters: Defaults below fills the members by position. The zeros match none of the
    // enum values expected in the tests, so a query that writes nothing shows.
    GLint wrapS = 0, wrapT = 0, wrapR = 0, minFilter = 0, magFilter = 0;
    float minLod = 0.0f, maxLod = 0.0f, lodBias = 0.0f;

    static SamplerFacts Of(GLuint sampler)
    {
        SamplerFacts facts;
        glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_S, &facts.wrapS);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_T, &facts.wrapT);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_R, &facts.wrapR);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_MIN_FILTER, &facts.minFilter);
        glGetSamplerParameteriv(sampler, GL_TEXTURE_MAG_FILTER, &facts.magFilter);
        glGetSamplerParameterfv(sampler, GL_TEXTURE_MIN_LOD, &facts.minLod);
        glGetSamplerParameterfv(sampler, GL_TEXTURE_MAX_LOD, &facts.maxLod);
        glGetSamplerParameterfv(sampler, GL_TEXTURE_LOD_BIAS, &facts.lodBias);
        return facts;
    }
    // The floats are compared exactly. That works because the limits and biases used here, such as
    // 0.5 and -1000, have exact float representations.
    bool operator==(const SamplerFacts& o) const
    {
        return wrapS == o.wrapS && wrapT == o.wrapT && wrapR == o.wrapR && minFilter == o.minFilter &&
               magFilter == o.magFilter && minLod == o.minLod && maxLod == o.maxLod && lodBias == o.lodBias;
    }
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages. The enums
// are in hex, as GL headers list them, and std::dec is restored because the stream keeps its base.
void PrintTo(const SamplerFacts& f, std::ostream* out)
{
    *out << std::hex << "{wrap 0x" << f.wrapS << " 0x" << f.wrapT << " 0x" << f.wrapR << ", min 0x" << f.minFilter
         << ", mag 0x" << f.magFilter << std::dec << ", lod " << f.minLod << " to " << f.maxLod << ", bias "
         << f.lodBias << "}";
}

// A new filter's sampler: repeat everywhere, trilinear-by-nearest minification, linear
// magnification, the whole level range, no bias.
const SamplerFacts Defaults{GL_REPEAT, GL_REPEAT, GL_REPEAT, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR,
                            -1000.0f, 1000.0f, 0.0f};

// The order in a test is AddSampler, or a load followed by FindSampler, then Run, and only then
// Name and Valid, which read what the probe recorded in the last run.
class ConstSamplerStateGLTest : public GLFilterPackGLTest
{
protected:
    void SetUp() override
    {
        GLFilterPackGLTest::SetUp();
        // Registered by name so that the probe can be added like the other filters.
        Registry().RegisterFilter("Test.Probe.GLuint", FactoryOf<GLuintProbe>());
    }

    // A sampler source with a probe at "SamplerState"; the probe's connect-time flag is cleared,
    // so the first run's flag is the filter's.
    void AddSampler()
    {
        m_pSampler = Add(SamplerType);
        m_pProbe = Add<GLuintProbe>("Test.Probe.GLuint");
        Connect(*m_pSampler, "SamplerState", *m_pProbe, "In");
        m_pProbe->m_hIn->Invalidate();
    }
    // After a blueprint load: the loaded filter and probe.
    void FindSampler()
    {
        // Both members still point at the filters from before the load until this replaces them.
        // The loaded probe has no records yet, so a run is needed before Name or Valid.
        m_pSampler = FilterOfType(SamplerType);
        m_pProbe = Neighbour<GLuintProbe>(*m_pSampler, "SamplerState");
        m_pProbe->m_hIn->Invalidate();
    }

    // Needs at least one run: calling back on an empty vector is undefined.
    GLuint Name() const { return m_pProbe->m_vSeen.back().m_Value; }
    // For this source the flag means "new since the last run": true once after a sampler is made,
    // then false while the same one is handed on.
    bool Valid() const { return m_pProbe->m_vSeen.back().m_bValid; }

    // Saves the blueprint, lets the test change the stored values of the filter, loads it again.
    void SaveEditAndLoad(const std::function<void(TiXmlElement&)>& edit)
    {
        TiXmlDocument document;
        SaveAndLoad(document, [&](TiXmlDocument& file) { edit(SavedUserData(file, SamplerType)); });
        FindSampler();
    }
    static void Store(TiXmlElement& userData, const char* key, const std::string& value)
    {
        // The key must already be in the saved data, since a missing child comes back as a null
        // pointer.
        userData.FirstChildElement(key)->SetAttribute("value", value.c_str());
    }

    static std::set<GLuint> LiveSamplerNames()
    {
        return LivingNames([](GLuint name) { return glIsSampler(name) == GL_TRUE; });
    }

    // These share ownership with the blueprint, so replacing the blueprint alone does not destroy
    // the filter while they are set.
    std::shared_ptr<Filter> m_pSampler;
    std::shared_ptr<GLuintProbe> m_pProbe;
};

TEST_F(ConstSamplerStateGLTest, TheFirstRunHandsOnTheDefaultSamplerAsNewAndTheNextTheSameNameNotNew)
{
    AddSampler();
    Run();
    const GLuint sampler = Name();
    ASSERT_TRUE(glIsSampler(sampler));
    EXPECT_TRUE(Valid());
    EXPECT_EQ(Defaults, SamplerFacts::Of(sampler));
    // Nothing changed between the two runs, so the name must stay the same and the flag must drop.
    Run();
    EXPECT_EQ(sampler, Name());
    EXPECT_FALSE(Valid());
}

TEST_F(ConstSamplerStateGLTest, EachChoiceMakesANewSamplerAtTheNextRunAndDeletesTheOld)
{
    AddSampler();
    // The loop reads Name before its own first run, so one run has to come first.
    Run();
    // The position counts within the option's table, and the value is the GL enum expected there.
    // Each row picks something other than the current value, so each must lead to a new sampler.
    const struct
    {
        const char* label;
        int position;
        GLint SamplerFacts::*field;
        GLint value;
    } choices[] = {
        {"WrapT", 0, &SamplerFacts::wrapT, GL_CLAMP_TO_EDGE},
        {"WrapS", 1, &SamplerFacts::wrapS, GL_MIRRORED_REPEAT},
        {"WrapR", 4, &SamplerFacts::wrapR, GL_CLAMP_TO_BORDER},
        {"WrapT", 3, &SamplerFacts::wrapT, GL_MIRROR_CLAMP_TO_EDGE},
        {"Min Filter", 5, &SamplerFacts::minFilter, GL_LINEAR_MIPMAP_LINEAR},
        {"Min Filter", 0, &SamplerFacts::minFilter, GL_NEAREST},
        {"Mag Filter", 0, &SamplerFacts::magFilter, GL_NEAREST},
    };
    // Carried through the loop and not reset, so each rebuild must also keep the earlier choices:
    // after the second row, WrapT is still clamped to the edge while WrapS is mirrored.
    SamplerFacts expected = Defaults;
    for (const auto& c : choices)
    {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.position));
        const GLuint old = Name();
        RecordingInstrumenter pane;
        m_pSampler->Instrument(pane);
        pane.Choose(c.label, c.position);
        // The choice by itself must leave the old sampler alive, since rebuilding waits for the
        // run.
        EXPECT_TRUE(glIsSampler(old)) << "made anew before the run";
        Run();
        const GLuint now = Name();
        EXPECT_TRUE(Valid());
        // GL may give a deleted name out again, so distinct names are certain only when the new
        // sampler is made before the old one is deleted.
        EXPECT_NE(old, now);
        EXPECT_FALSE(glIsSampler(old)) << "the replaced sampler is left";
        expected.*c.field = c.value;
        EXPECT_EQ(expected, SamplerFacts::Of(now));
        // The set covers the samplers found alive, not just this filter's, so the test needs
        // nothing else to hold one.
        EXPECT_EQ(std::set<GLuint>{now}, LiveSamplerNames());
        Run();
        EXPECT_FALSE(Valid());
        EXPECT_EQ(now, Name());
    }
}

TEST_F(ConstSamplerStateGLTest, EachOptionListsItsTableAndSelectsTheCurrentValue)
{
    using DivededavGLFilterPack::MagnificationFilterNames;
    using DivededavGLFilterPack::MinificationFilterNames;
    using DivededavGLFilterPack::NameTableNames;
    using DivededavGLFilterPack::WrapModeNames;
    const struct
    {
        const char* label;
        std::vector<std::string> names;
        // Position of the default within its table: repeat is third among the wrap modes,
        // nearest-mipmap-linear fifth among the minification filters, and linear second for
        // magnification.
        int defaultPosition;
    } options[] = {
        {"WrapS", NameTableNames(WrapModeNames), 2},
        {"WrapT", NameTableNames(WrapModeNames), 2},
        {"WrapR", NameTableNames(WrapModeNames), 2},
        {"Min Filter", NameTableNames(MinificationFilterNames), 4},
        {"Mag Filter", NameTableNames(MagnificationFilterNames), 1},
    };
    AddSampler();
    // Recorded before any choice is made, so the default positions can be compared in the loop
    // although earlier rows have changed the filter by then.
    RecordingInstrumenter first;
    m_pSampler->Instrument(first);
    EXPECT_EQ((std::vector<std::string>{"Main Device", "Main Context", "Reset", "WrapS", "WrapT", "WrapR",
                                        "Min Filter", "Mag Filter"}),
              first.Labels());
    for (const auto& o : options)
    {
        SCOPED_TRACE(o.label);
        EXPECT_EQ(o.names, first.Row(o.label).m_Options);
        EXPECT_EQ(o.defaultPosition, first.Row(o.label).m_iSelected);
        for (int i = 0; i < int(o.names.size()); ++i)
        {
            RecordingInstrumenter pane;
            m_pSampler->Instrument(pane);
            pane.Choose(o.label, i);
            // A second recorder reads the selection back from the filter, because the first one
            // took part in the choice and might just repeat it.
            RecordingInstrumenter again;
            m_pSampler->Instrument(again);
            EXPECT_EQ(i, again.Row(o.label).m_iSelected);
        }
    }
}

TEST_F(ConstSamplerStateGLTest, StoredLevelOfDetailAppliesFromTheFirstRunAndTheFileKeepsEveryKey)
{
    AddSampler();
    RecordingInstrumenter pane;
    m_pSampler->Instrument(pane);
    // Two choices other than the defaults, to show that what the pane sets survives the file
    // together with the values edited there.
    pane.Choose("WrapS", 0);
    pane.Choose("Mag Filter", 0);
    TiXmlDocument document;
    // The pane has no rows for the level of detail, so the test sets these three values through
    // the saved file.
    SaveAndLoad(document, [](TiXmlDocument& file) {
        Store(SavedUserData(file, SamplerType), "MinLod", "0");
        Store(SavedUserData(file, SamplerType), "MaxLod", "4");
        Store(SavedUserData(file, SamplerType), "LODBias", "0.5");
    });
    EXPECT_EQ((std::vector<std::string>{"MainDevicePtr", "MainContextPtr", "hOutSamplerState", "WrapS", "WrapT",
                                        "WrapR", "MinFilter", "MagFilter", "MinLod", "MaxLod", "LODBias"}),
              SavedKeys(document, SamplerType));
    // SaveAndLoad is called directly here, so the members have to be moved to the loaded filters
    // by hand.
    FindSampler();
    Run();
    EXPECT_TRUE(Valid()) << "the sampler of the loaded blueprint is not handed on as new";
    // Five fields change, two from the pane and three from the file. WrapT, WrapR and the
    // minification filter must keep their defaults.
    SamplerFacts expected = Defaults;
    expected.wrapS = GL_CLAMP_TO_EDGE;
    expected.magFilter = GL_NEAREST;
    expected.minLod = 0.0f;
    expected.maxLod = 4.0f;
    expected.lodBias = 0.5f;
    EXPECT_EQ(expected, SamplerFacts::Of(Name()));
    Run();
    EXPECT_FALSE(Valid());
}

TEST_F(ConstSamplerStateGLTest, AStoredValueOutsideItsTableSelectsNothingGivesTheDefaultAndStaysStored)
{
    const struct
    {
        const char* key;
        const char* label;
        // Unsigned, so 0xFFFFFFFF is stored as 4294967295, which does not fit a signed int and
        // must still come back as the same text.
        GLenum stored; // outside the option's table, though some are GL enums
    } cases[] = {
        {"WrapS", "WrapS", 0x1234},
        {"WrapT", "WrapT", GL_LINEAR},
        {"WrapR", "WrapR", 0xFFFFFFFFu},
        {"MinFilter", "Min Filter", GL_CLAMP_TO_EDGE},
        {"MagFilter", "Mag Filter", GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        m_pBlueprint = NewBlueprint();
        AddSampler();
        SaveEditAndLoad([&](TiXmlElement& userData) { Store(userData, c.key, std::to_string(c.stored)); });
        RecordingInstrumenter pane;
        m_pSampler->Instrument(pane);
        // -1 means that no option is selected, so the pane does not pretend that the default was
        // stored.
        EXPECT_EQ(-1, pane.Row(c.label).m_iSelected);
        Run();
        EXPECT_EQ(Defaults, SamplerFacts::Of(Name()));
        // The read-back alone is not enough: GL rejects an unknown enum and keeps the sampler's
        // initial value, which equals the default. The missing error shows that the stored value
        // was not passed on to GL.
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());

        TiXmlDocument again;
        Serialization::SaveInfo saveInfo;
        // Saved after the run, so using the default in place of the stored value must not write it
        // back.
        m_pBlueprint->Save(saveInfo, &again);
        EXPECT_STREQ(std::to_string(c.stored).c_str(),
                     SavedUserData(again, SamplerType).FirstChildElement(c.key)->Attribute("value"));
    }
}

TEST_F(ConstSamplerStateGLTest, ResetMakesASamplerFlaggedNewAndNoSamplerOutlivesResetOrTheFilter)
{
    const std::set<GLuint> before = LiveSamplerNames();
    AddSampler();
    Run();
    // The second run brings the flag down to false, so that the true seen after "Reset" comes from
    // "Reset" itself.
    Run();
    RecordingInstrumenter pane;
    m_pSampler->Instrument(pane);
    pane.Press("Reset");
    Run();
    EXPECT_TRUE(Valid()) << "the sampler made by Reset is not handed on as new";
    ASSERT_TRUE(glIsSampler(Name()));
    // The driver may hand a deleted name out again: count the samplers instead.
    EXPECT_EQ(std::set<GLuint>{Name()}, Added(before, LiveSamplerNames()));
    Run();
    EXPECT_FALSE(Valid());

    // Pressed without a run afterwards, so the filter goes while it holds a sampler that was not
    // yet handed on. That one has to be deleted as well.
    pane.Press("Reset");
    m_pBlueprint = NewBlueprint();
    // The filter lives until its last shared pointer is gone, so both members are cleared before
    // the samplers are compared.
    m_pSampler.reset();
    m_pProbe.reset();
    EXPECT_EQ(before, LiveSamplerNames()) << "a sampler outlives the filter";
}
} // namespace
