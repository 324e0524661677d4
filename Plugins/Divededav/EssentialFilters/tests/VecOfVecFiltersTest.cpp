// The vector-of-vector filters, one table for 3 and 4 components.
#include "support/AllocationCounter.h"
#include "support/EssentialFiltersTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
using EssentialFiltersTest::EssentialFiltersGraphTest;
using UlvoTest::ProbeFilterT;
using UlvoTest::SourceFilterT;

// Wires a float source, one vector-making filter and a probe into a graph, once with 3 and once
// with 4 components per vector. Tests set the element count through the recorded pane, then feed
// floats with RunWith and judge the list and valid flag that the probe saw. The filter keeps its
// output list from run to run, so the order of the runs within a test matters. The last two tests
// save and load the graph and work on the loaded filter.
template <int N>
struct Components
{
    using Vector = Ulvo::VectorT<float, N>;
    static const char* Name() { return N == 3 ? "VecOfVec3f.MakeFromVecOfFloat" : "VecOfVec4f.MakeFromVecOfFloat"; }
    static const char* Kind() { return N == 3 ? "VecOfVec3f" : "VecOfVec4f"; }
    // A count whose product with N wraps to a small number in 32 bits.
    static unsigned int WrappingCount() { return N == 3 ? 1431655766u : 1073741824u; }
};

template <typename C>
class VecOfVecFiltersTest : public EssentialFiltersGraphTest
{
protected:
    using Vector = typename C::Vector;
    static constexpr int N = Vector::Size();

    void SetUp() override
    {
        // The base registers the source and probe kinds that SourceInto and Probe look up by name,
        // so it has to run first.
        EssentialFiltersGraphTest::SetUp();
        m_pFilter = Add(C::Name());
        // Input and output share the label "VecOf<T>"; SourceInto takes the input and Probe the
        // output.
        m_pSource = SourceInto<std::vector<float>>(*m_pFilter, "VecOf<T>", "VecOfFloat");
        m_pProbe = Probe<std::vector<Vector>>(*m_pFilter, "VecOf<T>", C::Kind());
        m_Pane = std::make_unique<UlvoTest::RecordingInstrumenter>();
        m_pFilter->Instrument(*m_Pane);
    }

    void SetCount(unsigned int count) { m_Pane->template Set<unsigned int>("Number Of Elements", count); }

    // Floats 1, 2, 3, ... of the given number.
    static std::vector<float> Counting(size_t count)
    {
        std::vector<float> floats;
        for (size_t i = 0; i < count; ++i)
            floats.push_back(float(i + 1));
        return floats;
    }

    // The vectors (1, 2, ..), (N+1, ..): the first count x N counting floats.
    static std::vector<Vector> CountingVectors(size_t count)
    {
        std::vector<Vector> vectors(count);
        float next = 1.0f;
        for (Vector& vector : vectors)
            for (int c = 0; c < N; ++c)
                vector[c] = next++;
        return vectors;
    }

    // Runs once with the floats; what the probe saw.
    typename ProbeFilterT<std::vector<Vector>>::Seen RunWith(const std::vector<float>& floats, bool valid = true)
    {
        m_pSource->m_Value = floats;
        m_pSource->m_bValid = valid;
        Run();
        // Handed back by value, so a test can keep an earlier result while later runs add to
        // m_vSeen.
        return m_pProbe->m_vSeen.back();
    }

    std::shared_ptr<Ulvo::DiveDedav::Filter> m_pFilter;
    std::shared_ptr<SourceFilterT<std::vector<float>>> m_pSource;
    std::shared_ptr<ProbeFilterT<std::vector<Vector>>> m_pProbe;
    std::unique_ptr<UlvoTest::RecordingInstrumenter> m_Pane;
};

using Sizes = ::testing::Types<Components<3>, Components<4>>;
TYPED_TEST_SUITE(VecOfVecFiltersTest, Sizes);

TYPED_TEST(VecOfVecFiltersTest, PortsAndPane)
{
    EXPECT_EQ((std::vector<std::string>{"VecOf<T>", "VecOf<T>"}), UlvoTest::PortNames(*this->m_pFilter));
    EXPECT_EQ(std::vector<std::string>{"Number Of Elements"}, this->m_Pane->Labels());
}

TYPED_TEST(VecOfVecFiltersTest, CountsTheInputCanFillAndCountsItCannot)
{
    constexpr int N = TestFixture::N;
    struct Case
    {
        unsigned int count;
        size_t floats;
        size_t expectedVectors; // counting vectors expected afterwards
    };
    // In order, one filter: each row starts from what the previous one left.
    const Case cases[] = {
        {3, size_t(3 * N - 1), 0}, // too few floats: the new filter's empty list stays
        {2, size_t(2 * N + 1), 2}, // the floats beyond 2 x N are ignored
        {3, size_t(3 * N - 1), 2}, // too few again: the previous two vectors stay
        {0, size_t(2 * N), 0}, // no elements: an empty list
    };
    // With N = 3 the rows ask for 9 floats and get 8, ask for 6 and get 7, ask for 9 and get 8,
    // then ask for none and get 6.
    for (const Case& row : cases)
    {
        SCOPED_TRACE("count " + std::to_string(row.count) + ", floats " + std::to_string(row.floats));
        this->SetCount(row.count);
        const auto seen = this->RunWith(TestFixture::Counting(row.floats));
        ASSERT_NE(nullptr, seen.m_pData);
        EXPECT_EQ(TestFixture::CountingVectors(row.expectedVectors), seen.m_Value);
        // A row that cannot be filled still flags its output; only the contents show that the old
        // list stayed.
        EXPECT_TRUE(seen.m_bValid);
    }
}

TYPED_TEST(VecOfVecFiltersTest, AnInvalidInputHandsOnNothingNewUntilTheCountChanges)
{
    constexpr int N = TestFixture::N;
    this->SetCount(1);
    EXPECT_TRUE(this->RunWith(TestFixture::Counting(N), false).m_bValid) << "the first run converts";
    // Count 1 takes the same first N floats as before, so the value is equal either way and the
    // flag tells that nothing was converted.
    const auto second = this->RunWith(TestFixture::Counting(2 * N), false);
    EXPECT_FALSE(second.m_bValid);
    EXPECT_EQ(TestFixture::CountingVectors(1), second.m_Value);
    this->SetCount(2);
    const auto edited = this->RunWith(TestFixture::Counting(2 * N), false);
    EXPECT_TRUE(edited.m_bValid);
    EXPECT_EQ(TestFixture::CountingVectors(2), edited.m_Value);
    // The count is unchanged here, which leaves the source's flag as the reason to convert.
    EXPECT_TRUE(this->RunWith(TestFixture::Counting(2 * N), true).m_bValid) << "a valid input converts";
}

TYPED_TEST(VecOfVecFiltersTest, AnInputWithoutDataConvertsNothing)
{
    this->SetCount(1);
    // The source hands on this pointer, not m_Value itself, so null stands for a connected input
    // that has no data.
    this->m_pSource->m_pHandOn = nullptr;
    EXPECT_NO_THROW(this->Run());
    ASSERT_EQ(1u, this->m_pProbe->m_vSeen.size());
    EXPECT_EQ(nullptr, this->m_pProbe->m_vSeen[0].m_pData);
    EXPECT_FALSE(this->m_pProbe->m_vSeen[0].m_bValid);
}

TYPED_TEST(VecOfVecFiltersTest, TheCountRoundTrips)
{
    this->SetCount(5);
    TiXmlDocument document;
    this->SaveAndLoad(document);
    EXPECT_EQ((std::vector<std::string>{"hVecIn", "hVecOut", "sNumberOfElements"}),
              this->SavedKeys(document, TypeParam::Name()));
    EXPECT_STREQ("5", this->SavedUserData(document, TypeParam::Name())
                          .FirstChildElement("sNumberOfElements")
                          ->Attribute("value"));
    // The loaded filter needs a pane of its own; m_Pane is bound to the filter made in SetUp.
    UlvoTest::RecordingInstrumenter pane;
    this->FilterOfType(TypeParam::Name())->Instrument(pane);
    EXPECT_EQ(5u, pane.template Bound<unsigned int>("Number Of Elements"));
}

// A stored count near 2^32 with seven floats: nothing is allocated for it and nothing copied.
TYPED_TEST(VecOfVecFiltersTest, AHugeStoredCountAllocatesNothing)
{
    // The first count stays huge even when its product wraps (3 x 4294967295 gives 4294967293),
    // the second becomes tiny, so the two test different ways of comparing the count with the
    // input.
    for (const unsigned int count : {4294967295u, TypeParam::WrappingCount()})
    {
        SCOPED_TRACE(count);
        this->m_pBlueprint = this->NewBlueprint();
        auto filter = this->Add(TypeParam::Name());
        auto source = this->template SourceInto<std::vector<float>>(*filter, "VecOf<T>", "VecOfFloat");
        source->m_Value = TestFixture::Counting(7);
        TiXmlDocument document;
        // The callback edits the document between saving and loading, which puts in a count
        // without going through the pane.
        this->SaveAndLoad(document, [&](TiXmlDocument& file) {
            this->SavedUserData(file, TypeParam::Name())
                .FirstChildElement("sNumberOfElements")
                ->SetAttribute("value", std::to_string(count).c_str());
        });
        auto loaded = this->FilterOfType(TypeParam::Name());
        auto probe = this->template Probe<std::vector<typename TestFixture::Vector>>(*loaded, "VecOf<T>", TypeParam::Kind());
        // The loaded source is a new object, reached through the loaded filter's input, and gets
        // its seven floats here.
        this->template Neighbour<SourceFilterT<std::vector<float>>>(*loaded, "VecOf<T>", false)->m_Value =
            TestFixture::Counting(7);

        // Taken after all the set-up, so that the difference covers the run alone.
        const size_t before = UlvoTest::AllocatedBytes();
        this->Run();
        // 1 MiB leaves room for the run's own small allocations, while 1073741824 vectors of four
        // floats would take 16 GiB.
        EXPECT_LT(UlvoTest::AllocatedBytes() - before, size_t(1) << 20);
        ASSERT_EQ(1u, probe->m_vSeen.size());
        ASSERT_NE(nullptr, probe->m_vSeen[0].m_pData);
        EXPECT_TRUE(probe->m_vSeen[0].m_Value.empty());
    }
}
} // namespace
