// What the filters that make textures, buffers or a framebuffer of their own share, checked for
// each: a blueprint save, load and run; "Reset" and their end delete every object they made, and
// the run after "Reset" hands on new ones flagged valid; a required input that carries nothing
// makes them do nothing.
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace GLFilterPackTest;
using UlvoTest::RecordingInstrumenter;

// An input of the filter with the source kind that feeds it and what the source hands on.
struct Input
{
    const char* port;
    const char* sourceType;
    std::function<void(Filter& source, GLFilterPackGLTest& test)> give;
    bool required = true;
};

template <typename T>
std::function<void(Filter&, GLFilterPackGLTest&)> Value(T value)
{
    return [value](Filter& source, GLFilterPackGLTest&) { dynamic_cast<SourceFilterT<T>&>(source).m_Value = value; };
}

// The objects of a kind that exist now (a framebuffer once it has been bound).
enum class Owned
{
    Textures,
    Buffers,
    FrameBuffers
};
std::set<GLuint> Living(Owned kind)
{
    switch (kind)
    {
    case Owned::Textures:
        return LivingNames(glIsTexture);
    case Owned::Buffers:
        return LivingNames(glIsBuffer);
    default:
        return LivingNames(glIsFramebuffer);
    }
}

struct Maker
{
    const char* type;
    std::vector<Input> inputs;
    const char* output;
    const char* probeType;
    Owned owned;
    std::vector<std::string> savedKeys;
};

class TextureAndBufferMakersGLTest : public GLFilterPackGLTest
{
protected:
    // A 4 x 4 GL_RGBA8 texture, deleted by the fixture.
    static std::function<void(Filter&, GLFilterPackGLTest&)> Texture()
    {
        return [](Filter& source, GLFilterPackGLTest& test) {
            dynamic_cast<TextureSource2D&>(source).m_Value.m_uiID =
                static_cast<TextureAndBufferMakersGLTest&>(test).Keep(MakeTexture2D(GL_RGBA8, 4, 4));
        };
    }

    std::vector<Maker> Makers() const
    {
        const std::vector<std::string> base = {"MainDevicePtr", "MainContextPtr"};
        auto withBase = [&base](std::vector<std::string> keys) {
            keys.insert(keys.begin(), base.begin(), base.end());
            return keys;
        };
        const std::vector<std::string> fromData =
            withBase({"hDataIn", "hOutTexture", "hWidthIn", "hHeightIn", "ImageFormat", "Width", "Height"});
        return {
            {"OpenGL.Texture.SimilarMultiSource2D",
             {{"Texture", "Test.Source.Texture2D", Texture()}},
             "0",
             "Test.Probe.Texture2D",
             Owned::Textures,
             {"NumberOfTextures", "hSimilarTextureIn", "DynamicPorts"}},
            {"OpenGL.Texture.MultiSource2D",
             {{"Width", "Test.Source.Int", Value(4)}, {"Height", "Test.Source.Int", Value(3)}},
             "0",
             "Test.Probe.Texture2D",
             Owned::Textures,
             {"NumberOfTextures", "Width", "Height", "TextureTypes", "DynamicPorts"}},
            {"OpenGL.Texture.MultiSource3D",
             {{"Width", "Test.Source.Int", Value(4)},
              {"Height", "Test.Source.Int", Value(3)},
              {"Depth", "Test.Source.Int", Value(2)}},
             "0",
             "Test.Probe.Texture3D",
             Owned::Textures,
             {"NumberOfTextures", "Width", "Height", "Depth", "TextureTypes", "DynamicPorts"}},
            {"OpenGL.Texture.FromFloat",
             {{"Input Floats", "Test.Source.VecOfFloat", Value(std::vector<float>(10000, 0.5f))}},
             "OutputTexture",
             "Test.Probe.Texture2D",
             Owned::Textures,
             fromData},
            {"OpenGL.MakeTextureFromVec3f",
             {{"Input Data", "Test.Source.VecOfVec3f", Value(std::vector<Ulvo::Vector3f>(2))}},
             "OutputTexture",
             "Test.Probe.Texture2D",
             Owned::Textures,
             fromData},
            {"OpenGL.MakeTextureFromVec4f",
             {{"Input Data", "Test.Source.VecOfVec4f", Value(std::vector<Ulvo::Vector4f>(1))}},
             "OutputTexture",
             "Test.Probe.Texture2D",
             Owned::Textures,
             fromData},
            {"OpenGL.Buffer.FromVec3f",
             {{"Vec", "Test.Source.VecOfVec3f", Value(std::vector<Ulvo::Vector3f>(3))}},
             "Buffer",
             "Test.Probe.Buffer",
             Owned::Buffers,
             withBase({"hVecIn", "hBufferOut"})},
            {"OpenGL.Buffer.FromVec4f",
             {{"Vec", "Test.Source.VecOfVec4f", Value(std::vector<Ulvo::Vector4f>(3))}},
             "Buffer",
             "Test.Probe.Buffer",
             Owned::Buffers,
             withBase({"hVecIn", "hBufferOut"})},
            {"OpenGL.Texture.MultiClear",
             {{"Target 0", "Test.Source.Texture2D", Texture()},
              {"ClearDepth", "Test.Source.Float", Value(0.5f), false}},
             "Clear Target 0",
             "Test.Probe.Texture2D",
             Owned::FrameBuffers,
             {"hInClearColor", "hInClearDepth", "sNumOfTargets", "DynamicPortsIn", "DynamicPortsOut"}},
        };
    }

    // The maker with its sources (each handing on its value as new in every run) and a probe.
    std::shared_ptr<Filter> Build(const Maker& maker)
    {
        std::shared_ptr<Filter> filter = Add(maker.type);
        for (const Input& input : maker.inputs)
            Connect(*Add(input.sourceType), "Out", *filter, input.port);
        Connect(*filter, maker.output, *Add(maker.probeType), "In");
        GiveValues(maker, *filter);
        return filter;
    }
    // The values of the sources, also of a loaded graph, whose sources store none.
    void GiveValues(const Maker& maker, const Filter& filter)
    {
        for (const Input& input : maker.inputs)
            input.give(*Neighbour(filter, input.port), *this);
    }
    void InputsValid(const Maker& maker, const Filter& filter, bool valid)
    {
        for (const Input& input : maker.inputs)
            SetFlag(*Neighbour(filter, input.port), valid, nullptr);
    }

    // What the probe saw last: the object's name (0 without data), and whether it was valid.
    std::pair<GLuint, bool> LastSeen(const Maker& maker, const Filter& filter) const
    {
        std::shared_ptr<Filter> probe = Neighbour(filter, maker.output);
        if (auto* buffers = dynamic_cast<BufferProbe*>(probe.get()))
            return Last(*buffers);
        if (auto* textures3D = dynamic_cast<TextureProbe3D*>(probe.get()))
            return Last(*textures3D);
        return Last(dynamic_cast<TextureProbe2D&>(*probe));
    }
    // The pointer the probe saw last.
    const void* LastPointer(const Maker& maker, const Filter& filter) const
    {
        std::shared_ptr<Filter> probe = Neighbour(filter, maker.output);
        if (auto* buffers = dynamic_cast<BufferProbe*>(probe.get()))
            return buffers->m_vSeen.back().m_pData;
        if (auto* textures3D = dynamic_cast<TextureProbe3D*>(probe.get()))
            return textures3D->m_vSeen.back().m_pData;
        return dynamic_cast<TextureProbe2D&>(*probe).m_vSeen.back().m_pData;
    }

    // The source hands on nothing (or its value again).
    static void HandOnNothing(Filter& source, bool nothing) { SetFlag(source, true, &nothing); }

    // Presses "Reset" in the device and context part of the filter's pane (some filters do not
    // show it themselves).
    static void Reset(Filter& filter)
    {
        RecordingInstrumenter pane;
        dynamic_cast<Ulvo::OpenGL::BaseFilter&>(filter).Ulvo::OpenGL::BaseFilter::Instrument(pane);
        pane.Press("Reset");
    }

private:
    template <typename Probe>
    static std::pair<GLuint, bool> Last(const Probe& probe)
    {
        if (probe.m_vSeen.empty() || !probe.m_vSeen.back().m_pData)
            return {0, false};
        return {probe.m_vSeen.back().m_Value.m_uiID, probe.m_vSeen.back().m_bValid};
    }

    // Sets the valid flag of a source of any of the kinds used here and, when nothing is given,
    // whether it hands on nothing.
    template <typename T>
    static bool SetFlagOf(Filter& source, bool valid, const bool* nothing)
    {
        auto* typed = dynamic_cast<SourceFilterT<T>*>(&source);
        if (!typed)
            return false;
        typed->m_bValid = valid;
        if (nothing)
            typed->m_pHandOn = *nothing ? nullptr : &typed->m_Value;
        return true;
    }
    static void SetFlag(Filter& source, bool valid, const bool* nothing)
    {
        if (!(SetFlagOf<Ulvo::OpenGL::TextureObject2D>(source, valid, nothing) ||
              SetFlagOf<int>(source, valid, nothing) || SetFlagOf<float>(source, valid, nothing) ||
              SetFlagOf<std::vector<float>>(source, valid, nothing) ||
              SetFlagOf<std::vector<Ulvo::Vector3f>>(source, valid, nothing) ||
              SetFlagOf<std::vector<Ulvo::Vector4f>>(source, valid, nothing)))
            throw std::logic_error("a source of an unknown kind");
    }
};

TEST_F(TextureAndBufferMakersGLTest, EachSurvivesABlueprintSaveLoadAndRun)
{
    for (const Maker& maker : Makers())
    {
        SCOPED_TRACE(maker.type);
        m_pBlueprint = NewBlueprint();
        const std::vector<std::string> ports = PortNames(*Build(maker));

        TiXmlDocument document;
        SaveAndLoad(document);
        EXPECT_EQ(maker.savedKeys, SavedKeys(document, maker.type));
        std::shared_ptr<Filter> loaded = FilterOfType(maker.type);
        EXPECT_EQ(ports, PortNames(*loaded));
        GiveValues(maker, *loaded);
        const std::set<GLuint> before = Living(maker.owned);
        Run();
        const std::pair<GLuint, bool> seen = LastSeen(maker, *loaded);
        EXPECT_TRUE(seen.second);
        // What the loaded filter made is what it hands on (the clear hands on its target).
        if (maker.owned == Owned::FrameBuffers)
        {
            EXPECT_TRUE(glIsTexture(seen.first));
        }
        else
        {
            EXPECT_EQ(std::set<GLuint>{seen.first}, Added(before, Living(maker.owned)));
        }
    }
}

TEST_F(TextureAndBufferMakersGLTest, ResetAndTheFiltersEndDeleteEverythingItMadeAndTheNextRunMakesNewObjects)
{
    for (const Maker& maker : Makers())
    {
        SCOPED_TRACE(maker.type);
        m_pBlueprint = NewBlueprint();
        std::shared_ptr<Filter> filter = Build(maker);
        const std::set<GLuint> before = Living(maker.owned);
        Run();
        const std::set<GLuint> made = Added(before, Living(maker.owned));
        EXPECT_EQ(1u, made.size());

        Reset(*filter);
        EXPECT_TRUE(Added(before, Living(maker.owned)).empty()) << "after Reset";
        // Nothing new arrives, yet the output is handed on anew.
        InputsValid(maker, *filter, false);
        Run();
        const std::pair<GLuint, bool> seen = LastSeen(maker, *filter);
        EXPECT_TRUE(seen.second);
        EXPECT_NE(0u, seen.first);
        const std::set<GLuint> remade = Added(before, Living(maker.owned));
        EXPECT_EQ(1u, remade.size());

        filter.reset();
        m_pBlueprint.reset();
        EXPECT_TRUE(Added(before, Living(maker.owned)).empty()) << "after the filter's end";
    }
}

TEST_F(TextureAndBufferMakersGLTest, ARequiredInputWithoutDataMakesTheFilterDoNothing)
{
    for (const Maker& maker : Makers())
    {
        for (const Input& input : maker.inputs)
        {
            if (!input.required)
                continue;
            SCOPED_TRACE(std::string(maker.type) + " without " + input.port);
            m_pBlueprint = NewBlueprint();
            std::shared_ptr<Filter> filter = Build(maker);
            Run();
            const std::pair<GLuint, bool> first = LastSeen(maker, *filter);
            const void* pointer = LastPointer(maker, *filter);
            const std::set<GLuint> objects = Living(maker.owned);

            HandOnNothing(*Neighbour(*filter, input.port), true);
            EXPECT_NO_THROW(Run());
            EXPECT_EQ(std::make_pair(first.first, false), LastSeen(maker, *filter));
            EXPECT_EQ(pointer, LastPointer(maker, *filter));
            EXPECT_EQ(objects, Living(maker.owned));

            // With data again (not new), the filter goes on with what it had.
            HandOnNothing(*Neighbour(*filter, input.port), false);
            InputsValid(maker, *filter, false);
            Run();
            EXPECT_EQ(first.first, LastSeen(maker, *filter).first);
        }
    }
}
} // namespace
