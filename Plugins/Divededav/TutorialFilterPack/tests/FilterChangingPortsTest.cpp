// The dynamic-port filter: the number chosen in its pane gives float outputs "0", "1", ... that
// deliver twice their position, every change drops all of them with their edges, and a saved
// filter comes back with its outputs without making any.
#include "Plugins/Divededav/TutorialFilterPack/tests/support/TutorialFilterPackTestSupport.h"

#include "support/RecordingInstrumenter.h"

#include <tinyxml.h>

namespace
{
using namespace TutorialTest;

// Drives the filter as a user would, through a recording pane, and watches it through the
// blueprint: port names, edges and the values that float probes receive. The fixture's helpers set
// the number, attach the probes and count the edges. The tests on saving pass the graph through an
// XML document and then look the filter up again, because the loaded one is a new object.
const char* const Type = "Tutorial.DynamicPortChange";
// Must equal the label the filter gives its row, since the pane finds the row by this text.
const char* const Number = "Number of Additional Ports";

// Adds to the graph fixture the steps that several tests share.
class FilterChangingPortsTest : public TutorialGraphTest
{
protected:
    // The user sets the number in a pane opened for the purpose.
    static void SetNumber(Filter& filter, unsigned int number)
    {
        UlvoTest::RecordingInstrumenter pane;
        filter.Instrument(pane);
        // Set writes the number through the bound address and runs the row's callback, so the
        // ports are already rebuilt when this returns.
        pane.Set(Number, number);
    }

    // A float probe on each output of the filter, in order.
    std::vector<std::shared_ptr<FloatProbe>> ProbeEveryOutput(const Filter& filter)
    {
        std::vector<std::shared_ptr<FloatProbe>> probes;
        // The names come in port order, so the probe at index i belongs to output i.
        for (const std::string& name : PortNames(filter))
        {
            probes.push_back(Add<FloatProbe>("Test.Probe.Float"));
            Connect(filter, name, *probes.back(), "In");
        }
        return probes;
    }

    // Counts the edges of the whole blueprint. In these tests the edges come from the probes
    // alone, so the count equals the number of connected outputs.
    std::size_t EdgeCount() const { return m_pBlueprint->GetEdges().size(); }
};
} // namespace

TEST_F(FilterChangingPortsTest, ThePaneOffersTheNumberFrom0To20AndANewFilterHasNoOutputs)
{
    std::shared_ptr<Filter> filter = Add(Type);
    EXPECT_TRUE(PortNames(*filter).empty());
    UlvoTest::RecordingInstrumenter pane;
    filter->Instrument(pane);
    // Stops the test here if there is no row, since front() on an empty list is undefined.
    ASSERT_EQ(1u, pane.Rows().size());
    const UlvoTest::InstrumentRow& row = pane.Rows().front();
    EXPECT_EQ("AddRangedValue", row.m_sKind);
    EXPECT_EQ(Number, row.m_sLabel);
    EXPECT_EQ(0u, pane.Bound<unsigned int>(Number));
    EXPECT_EQ(0.0, row.m_dMinimum);
    EXPECT_EQ(20.0, row.m_dMaximum);
    EXPECT_EQ(1.0, row.m_dStep);
}

TEST_F(FilterChangingPortsTest, ThreeOutputsDeliverTwiceTheirPositionValidInEveryRun)
{
    std::shared_ptr<Filter> filter = Add(Type);
    SetNumber(*filter, 3);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), PortNames(*filter));
    for (const auto& handle : filter->GetPortHandles())
    {
        EXPECT_TRUE(handle->IsSourcePort());
        EXPECT_FALSE(handle->IsOptional());
        EXPECT_EQ("Ulvo::FloatPort", handle->GetNameOfClass());
    }
    const std::vector<std::shared_ptr<FloatProbe>> probes = ProbeEveryOutput(*filter);
    for (int run = 0; run < 3; ++run)
        Run();
    for (std::size_t i = 0; i < probes.size(); ++i)
    {
        // One record for each of the three runs: the filter marks its values as new in every run,
        // although they stay the same.
        ASSERT_EQ(3u, probes[i]->m_vSeen.size());
        for (const FloatProbe::Seen& seen : probes[i]->m_vSeen)
        {
            EXPECT_TRUE(seen.m_bValid) << "output " << i;
            // Output 2, for instance, delivers 4.
            EXPECT_EQ(2.0f * static_cast<float>(i), seen.m_Value) << "output " << i;
        }
    }
}

TEST_F(FilterChangingPortsTest, EveryChangeDropsAllOutputsWithTheirEdgesAndMakesTheNewSetWithout)
{
    std::shared_ptr<Filter> filter = Add(Type);
    SetNumber(*filter, 3);
    ProbeEveryOutput(*filter);
    // Makes sure there are edges to lose, or the count of 0 below would prove nothing.
    ASSERT_EQ(3u, EdgeCount());

    SetNumber(*filter, 2);
    EXPECT_EQ((std::vector<std::string>{"0", "1"}), PortNames(*filter));
    // Outputs "0" and "1" exist before and after the change, yet their edges are gone too. Had the
    // set merely been trimmed, two edges would remain.
    EXPECT_EQ(0u, EdgeCount());
    for (const auto& handle : filter->GetPortHandles())
        EXPECT_TRUE(m_pBlueprint->GetEdgesOfPort(handle).empty()) << handle->GetName();

    SetNumber(*filter, 0);
    EXPECT_TRUE(PortNames(*filter).empty());
    Run(); // nothing to deliver, nothing thrown
}

TEST_F(FilterChangingPortsTest, ASavedFilterLoadsWithItsThreeOutputsBoundAndMakesNoPort)
{
    // The returned pointer is a temporary; the blueprint keeps the filter, so the next line finds
    // it by its type.
    SetNumber(*Add(Type), 3);
    ProbeEveryOutput(*FilterOfType(Type));
    TiXmlDocument document;
    SaveAndLoad(document);

    std::shared_ptr<Filter> loaded = FilterOfType(Type);
    EXPECT_EQ((std::vector<std::string>{"0", "1", "2"}), PortNames(*loaded));
    std::vector<unsigned int> ids;
    for (const auto& handle : loaded->GetPortHandles())
        ids.push_back(handle.GetIndex());
    // Had loading made ports besides the recreated ones, further ids would appear here.
    EXPECT_EQ((std::vector<unsigned int>{0, 1, 2}), ids) << "the saved ports, no further ones";
    EXPECT_EQ(3u, EdgeCount());

    UlvoTest::RecordingInstrumenter pane;
    loaded->Instrument(pane);
    EXPECT_EQ(3u, pane.Bound<unsigned int>(Number));

    Run();
    for (const char* name : {"0", "1", "2"})
    {
        // The probes were loaded anew as well, so they are reached over the edges of the loaded
        // filter. That also shows each edge leads to its own output.
        const auto probe = Neighbour<FloatProbe>(*loaded, name);
        ASSERT_EQ(1u, probe->m_vSeen.size());
        EXPECT_TRUE(probe->m_vSeen.front().m_bValid);
        EXPECT_EQ(2.0f * std::stof(name), probe->m_vSeen.front().m_Value);
    }
}

// A file may ask for any number; the pane's largest is taken, so a later rebuild makes at most 20.
TEST_F(FilterChangingPortsTest, AStoredNumberAboveThePanesRangeLoadsAs20)
{
    Add(Type);
    TiXmlDocument document;
    SaveAndLoad(document, [](TiXmlDocument& file) {
        // The number fits into 32 bits unsigned, whose largest value is 4294967295, so it is the
        // filter's limit that cuts it down and not a failed conversion.
        SavedUserData(file, Type).FirstChildElement("sNumDynamicPorts")->SetAttribute("value", "4000000000");
    });
    std::shared_ptr<Filter> loaded = FilterOfType(Type);
    UlvoTest::RecordingInstrumenter pane;
    loaded->Instrument(pane);
    EXPECT_EQ(20u, pane.Bound<unsigned int>(Number));
    // Number and ports may differ after a load: the number reads 20, but the file held no ports
    // and loading makes none.
    EXPECT_TRUE(PortNames(*loaded).empty());
    // Runs the row's callback without setting a value, so the rebuild works with the number as
    // loaded.
    pane.Press(Number);
    EXPECT_EQ(20u, PortNames(*loaded).size());
}

TEST_F(FilterChangingPortsTest, SavesTheNumberAndTheHandlesUnderTheirKeys)
{
    SetNumber(*Add(Type), 2);
    TiXmlDocument document;
    SaveAndLoad(document);
    // The keys stand in the order of the calls in the filter's Serialize.
    EXPECT_EQ((std::vector<std::string>{"sNumDynamicPorts", "DynamicPorts"}), SavedKeys(document, Type));
    const TiXmlElement& userData = SavedUserData(document, Type);
    EXPECT_STREQ("2", userData.FirstChildElement("sNumDynamicPorts")->Attribute("value"));
    int items = 0;
    // The counter advances with the item, so it serves as the expected port id, 0 and then 1, and
    // ends as the number of items.
    for (const TiXmlElement* item = userData.FirstChildElement("DynamicPorts")->FirstChildElement("STL_Item"); item;
         item = item->NextSiblingElement("STL_Item"), ++items)
        EXPECT_STREQ(std::to_string(items).c_str(), item->FirstChildElement("PortHandle")->Attribute("PortID"));
    // Also catches an empty list, for which the loop body would not run at all.
    EXPECT_EQ(2, items);
}
