// What every math filter does, whatever its family: it survives a blueprint file with the same
// outputs, and an input that is connected but carries no data makes it do nothing.
#include "support/MathFilterTables.h"

namespace
{
using namespace MathFilterPackTest;

class EveryMathFilterTest : public MathFilterGraphTest
{
protected:
    // Every input gets its type's sample, flagged valid.
    void FeedSamples(const FilterRow& row)
    {
        for (const PortRow& port : row.m_Ports)
            if (port.m_Direction == Receiving)
                Feed(port.m_sName, TestKinds().at(port.m_sClass).m_Sample);
    }

    // Every widget of the pane that edits a value of a port type gets that type's sample.
    void EditEveryValueInThePane()
    {
        UlvoTest::RecordingInstrumenter& pane = Pane();
        for (const UlvoTest::InstrumentRow& widget : pane.Rows())
            for (const auto& kind : TestKinds())
                if (std::visit([&](const auto& v) { return widget.m_BoundType == typeid(v); }, kind.second.m_Sample))
                    SetInPane(pane, widget.m_sLabel, kind.second.m_Sample);
    }

    std::map<std::string, Seen> Outputs(const FilterRow& row) const
    {
        std::map<std::string, Seen> outputs;
        for (const PortRow& port : row.m_Ports)
            if (port.m_Direction == Source)
                outputs[port.m_sName] = Out(port.m_sName);
        return outputs;
    }
};

TEST_F(EveryMathFilterTest, ABlueprintFileKeepsWhatTheFilterDelivers)
{
    for (const FilterRow& row : AllFilterRows())
    {
        SCOPED_TRACE(row.m_sName);
        m_pBlueprint = NewBlueprint();
        Wire(row.m_sName);
        FeedSamples(row);
        EditEveryValueInThePane();
        Run();
        const std::map<std::string, Seen> before = Outputs(row);

        TiXmlDocument document;
        SaveLoadAndRewire(document);
        Run();
        const std::map<std::string, Seen> after = Outputs(row);
        for (const auto& entry : before)
        {
            SCOPED_TRACE(entry.first);
            const Seen& seen = after.at(entry.first);
            EXPECT_TRUE(entry.second.m_bRan && seen.m_bRan);
            EXPECT_EQ(entry.second.m_pData != nullptr, seen.m_pData != nullptr);
            EXPECT_EQ(entry.second.m_bValid, seen.m_bValid);
            EXPECT_PRED2(Identical, entry.second.m_Value, seen.m_Value);
        }
    }
}

// The producer of one required input has delivered nothing (Connect flags the input valid all
// the same): the filter keeps its outputs, flags none of them and throws nothing.
TEST_F(EveryMathFilterTest, AnInputWithoutDataMakesTheFilterDoNothing)
{
    for (const FilterRow& row : AllFilterRows())
        for (const PortRow& empty : row.m_Ports)
        {
            if (empty.m_Direction != Receiving || empty.m_bOptional)
                continue;
            SCOPED_TRACE(row.m_sName + " without data at " + empty.m_sName);
            m_pBlueprint = NewBlueprint();
            Wire(row.m_sName);
            FeedSamples(row);
            FeedNothing(empty.m_sName);
            // The first run's probes see their inputs valid from Connect; the second shows the
            // filter's own doing.
            ASSERT_NO_THROW(Run());
            ASSERT_NO_THROW(Run());
            for (const auto& entry : Outputs(row))
            {
                SCOPED_TRACE(entry.first);
                EXPECT_TRUE(entry.second.m_bRan);
                EXPECT_EQ(nullptr, entry.second.m_pData) << "nothing delivered yet";
                EXPECT_FALSE(entry.second.m_bValid);
            }

            // Once delivered, then missing again: the outputs stay as the delivering run left them.
            FeedSamples(row);
            Run();
            const std::map<std::string, Seen> delivered = Outputs(row);
            FeedNothing(empty.m_sName);
            ASSERT_NO_THROW(Run());
            for (const auto& entry : Outputs(row))
            {
                SCOPED_TRACE(entry.first);
                EXPECT_EQ(delivered.at(entry.first).m_pData, entry.second.m_pData);
                EXPECT_PRED2(Identical, delivered.at(entry.first).m_Value, entry.second.m_Value);
                EXPECT_FALSE(entry.second.m_bValid);
            }
        }
}
} // namespace
