// The plain value filter: "Result" is twice "Value" when the value is new, and untouched when not.
#include "Plugins/Divededav/TutorialFilterPack/tests/support/TutorialFilterPackTestSupport.h"

#include <tinyxml.h>

namespace
{
using namespace TutorialTest;

// Runs the value filter between a float source and a float probe, so that each run carries one
// value in and leaves one record of what came out. A test changes the source's value, its valid
// flag or its data pointer, calls Run, and then reads the probe's record or the data the output
// port points at. The graph is built anew for every test. After a save and load the members still
// refer to the old filters, so the loaded ones are found from the loaded filter's connections.
const char* const NoGraphicsType = "Tutorial.FilterNoGraphics";

class FilterNoGraphicsTest : public TutorialGraphTest
{
protected:
    void SetUp() override
    {
        TutorialGraphTest::SetUp();
        m_pSource = Add<FloatSource>("Test.Source.Float");
        m_pFilter = Add(NoGraphicsType);
        m_pProbe = Add<FloatProbe>("Test.Probe.Float");
        Connect(*m_pSource, "Out", *m_pFilter, "Value");
        Connect(*m_pFilter, "Result", *m_pProbe, "In");
    }

    std::shared_ptr<FloatSource> m_pSource;
    std::shared_ptr<Filter> m_pFilter;
    std::shared_ptr<FloatProbe> m_pProbe;
};
} // namespace

TEST_F(FilterNoGraphicsTest, HasARequiredFloatInputAndAFloatOutput)
{
    EXPECT_EQ((std::vector<std::string>{"Value", "Result"}), PortNames(*m_pFilter));
    const PortHandle<Port> value = FindPort(*m_pFilter, "Value");
    EXPECT_FALSE(value->IsSourcePort());
    EXPECT_FALSE(value->IsOptional());
    EXPECT_EQ("Ulvo::FloatPort", value->GetNameOfClass());
    EXPECT_TRUE(FindPort(*m_pFilter, "Result")->IsSourcePort());
    EXPECT_EQ("Ulvo::FloatPort", FindPort(*m_pFilter, "Result")->GetNameOfClass());
}

TEST_F(FilterNoGraphicsTest, ANewValueIsDoubledAndAnOldOneLeavesTheResultAlone)
{
    const struct
    {
        float value;
        bool valid;
        bool delivered; // the probe sees a new result
        float expected; // what "Result" points at afterwards
    } runs[] = {
        {2.5f, true, true, 5.0f},
        {7.0f, false, false, 5.0f}, // not new: "Result" is neither pointed at nor marked
        {-0.75f, true, true, -1.5f},
    };
    for (const auto& run : runs)
    {
        SCOPED_TRACE(run.value);
        m_pSource->m_Value = run.value;
        m_pSource->m_bValid = run.valid;
        // Dropped before each run, so the single record asserted below belongs to this run.
        m_pProbe->m_vSeen.clear();
        Run();
        ASSERT_EQ(1u, m_pProbe->m_vSeen.size());
        EXPECT_EQ(run.delivered, m_pProbe->m_vSeen.front().m_bValid);
        ASSERT_NE(nullptr, DataAt<float>(*m_pFilter, "Result"));
        // After the second run this still reads 5 from the first: 7 was not new, so no 14 appears.
        EXPECT_EQ(run.expected, *DataAt<float>(*m_pFilter, "Result"));
    }
}

// Valid flags mean something from the second run on (connecting flags an input valid).
TEST_F(FilterNoGraphicsTest, AnInputWithoutDataDeliversNothing)
{
    // The source now hands on a null pointer in place of its value.
    m_pSource->m_pHandOn = nullptr;
    Run();
    Run();
    ASSERT_EQ(2u, m_pProbe->m_vSeen.size());
    EXPECT_EQ(nullptr, m_pProbe->m_vSeen.back().m_pData);
    EXPECT_FALSE(m_pProbe->m_vSeen.back().m_bValid);
}

TEST_F(FilterNoGraphicsTest, SavesItsHandlesAndRunsAfterLoading)
{
    m_pSource->m_Value = 2.5f;
    TiXmlDocument document;
    SaveAndLoad(document);
    // The saved names are not the port names: "Value" and "Result" do not appear as keys.
    EXPECT_EQ((std::vector<std::string>{"In0", "Out"}), SavedKeys(document, NoGraphicsType));
    const std::shared_ptr<Filter> loaded = FilterOfType(NoGraphicsType);
    // This is the source beside the loaded filter, a different object from m_pSource, so it is
    // given its value here.
    Neighbour<FloatSource>(*loaded, "Value")->m_Value = 2.5f;
    Run();
    const auto probe = Neighbour<FloatProbe>(*loaded, "Result");
    ASSERT_EQ(1u, probe->m_vSeen.size());
    EXPECT_TRUE(probe->m_vSeen.front().m_bValid);
    EXPECT_EQ(5.0f, probe->m_vSeen.front().m_Value);
}
