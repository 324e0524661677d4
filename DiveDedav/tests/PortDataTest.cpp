// Whether inputs carry data, optional values with their fallback, and stored values read within
// the range a filter's pane allows.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/StoredValues.h"
#include "support/FlowGraphTestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

namespace
{
using namespace FlowGraphTest;

// A filter with three receiving ports, none of which carries data at first; each test attaches
// what it needs. AddPort binds the handles, so they can be used only after the constructor has
// run. The core is declared before the filter because the filter is built with it.
class PortDataTest : public ::testing::Test
{
protected:
    PortDataTest() : m_Filter(m_Core, "Test.Filter")
    {
        m_Filter.AddPort(m_hFirst, MakeNumberPort(PortType::Receiving, "First"));
        m_Filter.AddPort(m_hSecond, MakeNumberPort(PortType::Receiving, "Second"));
        m_Filter.AddPort(m_hFlag, std::make_unique<SimplePortT<bool>>(PortSettings(PortType::Receiving, "Flag")));
    }

    Ulvo::Core m_Core;
    PlainFilter m_Filter;
    PortHandle<NumberPort> m_hFirst;
    PortHandle<NumberPort> m_hSecond;
    PortHandle<SimplePortT<bool>> m_hFlag;
    Number m_Number;
};

// The second argument of SetData is the valid flag. HaveData is true for the first port although
// that flag is false, since only the pointer counts. With several handles, one without a pointer
// makes the answer false, whichever it is.
TEST_F(PortDataTest, AllHandlesMustPointAtAValueWhateverTheirValidFlags)
{
    EXPECT_FALSE(HaveData(m_hFirst));
    m_hFirst->SetData(&m_Number, false);
    EXPECT_TRUE(HaveData(m_hFirst));
    EXPECT_FALSE(HaveData(m_hFirst, m_hSecond));
    m_hSecond->SetData(&m_Number, true);
    EXPECT_TRUE(HaveData(m_hFirst, m_hSecond));
    m_hFirst->ClearDataPointer();
    EXPECT_FALSE(HaveData(m_hFirst, m_hSecond));
}

TEST_F(PortDataTest, EveryRequiredInputMustPointAtAValueOptionalInputsAndOutputsAreNotAsked)
{
    // This output gets no data in the whole test, yet the answer becomes true below, so outputs
    // are left out of the question.
    PortHandle<NumberPort> output;
    m_Filter.AddPort(output, MakeNumberPort(PortType::Source, "Out"));
    EXPECT_FALSE(RequiredInputsHaveData(m_Filter));
    m_hFirst->SetData(&m_Number, false);
    m_hSecond->SetData(&m_Number, false);
    EXPECT_FALSE(RequiredInputsHaveData(m_Filter)) << "Flag is required and carries nothing";
    // Flag still carries nothing; making it optional is enough to turn the answer. Clearing
    // Second, which is still required, turns it back.
    m_hFlag->SetOptional(true);
    EXPECT_TRUE(RequiredInputsHaveData(m_Filter));
    m_hSecond->ClearDataPointer();
    EXPECT_FALSE(RequiredInputsHaveData(m_Filter));
}

// A handle that AddPort has not bound is a mistake in the calling code and not an input without
// data, so HaveData throws instead of answering false.
TEST_F(PortDataTest, AnEmptyHandleThrowsAsEveryUseOfItDoes)
{
    EXPECT_EQ("Null pointer exception in PortHandle",
              ErrorText<std::runtime_error>([] { HaveData(PortHandle<NumberPort>()); }));
}

TEST_F(PortDataTest, AnOptionalInputWithoutDataGivesTheFallback)
{
    EXPECT_FALSE(ValueOr(m_hFlag, false));
    bool flag = true;
    // The port's value is true and the fallback false, so the result can only come from the port.
    // The valid flag is false here too and does not bring the fallback back.
    m_hFlag->SetData(&flag, false);
    EXPECT_TRUE(ValueOr(m_hFlag, false));
}

class StoredValuesTest : public ::testing::Test
{
protected:
    // The value stored under "Count" read back with the maximum 16.
    unsigned int ReadCount(const char* stored)
    {
        TiXmlDocument document;
        document.Parse((std::string("<UserData><Count value=\"") + stored + "\" /></UserData>").c_str());
        Serialization::SaveInfo saveInfo;
        // The first argument chooses the direction: false reads from the element into the
        // variable, true, as in the writing tests, stores the variable under the element.
        Serialization::Serializer reader(false, &document, document.RootElement(), &saveInfo);
        // A starting value that no case expects, so a read that left the variable alone would be
        // noticed. The 16 in ReadWithin is chosen in the same way.
        unsigned int count = 3;
        SerializeAtMost(reader, "Count", count, 16u);
        return count;
    }

    // The value stored under "Count" read back within 4..32.
    int ReadWithin(const char* stored)
    {
        TiXmlDocument document;
        document.Parse((std::string("<UserData><Count value=\"") + stored + "\" /></UserData>").c_str());
        Serialization::SaveInfo saveInfo;
        Serialization::Serializer reader(false, &document, document.RootElement(), &saveInfo);
        int count = 16;
        SerializeWithin(reader, "Count", count, 4, 32);
        return count;
    }
};

// Reading clamps to 4..32, and both ends stay as they are: 3 becomes 4, 4 stays 4, 32 stays 32 and
// 33 becomes 32. Writing does not clamp, so a 40 held in memory is saved as 40 and comes to 32
// only when it is read again.
TEST_F(StoredValuesTest, AStoredValueOutsideThePanesRangeComesToItsNearerEnd)
{
    const struct
    {
        const char* stored;
        int read;
    } cases[] = {{"-2147483648", 4}, {"0", 4}, {"3", 4}, {"4", 4}, {"17", 17}, {"32", 32}, {"33", 32}, {"40", 32}};
    for (const auto& c : cases)
        EXPECT_EQ(c.read, ReadWithin(c.stored)) << c.stored;

    TiXmlDocument document;
    // The serializer is handed the root element, so an empty document needs one first. The
    // document takes ownership of the linked element, hence no delete.
    document.LinkEndChild(new TiXmlElement("UserData"));
    Serialization::SaveInfo saveInfo;
    Serialization::Serializer writer(true, &document, document.RootElement(), &saveInfo);
    int count = 40;
    SerializeWithin(writer, "Count", count, 4, 32);
    EXPECT_EQ(40, count) << "written as it is";
    EXPECT_STREQ("40", document.RootElement()->FirstChildElement("Count")->Attribute("value"));
}

// The last case is the largest 32-bit unsigned value. Read as a signed number it would be -1,
// which is below 16 and would slip past the maximum, so it has to be compared as unsigned.
TEST_F(StoredValuesTest, AStoredCountAboveThePanesRangeIsLoweredToItsMaximum)
{
    const struct
    {
        const char* stored;
        unsigned int read;
    } cases[] = {{"0", 0u}, {"1", 1u}, {"16", 16u}, {"17", 16u}, {"4294967295", 16u}};
    for (const auto& c : cases)
        EXPECT_EQ(c.read, ReadCount(c.stored)) << c.stored;
}

TEST_F(StoredValuesTest, WritingStoresTheValueAsItIs)
{
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlElement("UserData"));
    Serialization::SaveInfo saveInfo;
    Serialization::Serializer writer(true, &document, document.RootElement(), &saveInfo);
    int count = 40;
    // The maximum is 16 and the count 40, but the limit applies to reading only: neither the
    // variable nor the stored text is lowered. The count is a signed int here, whereas ReadCount
    // uses an unsigned one.
    SerializeAtMost(writer, "Count", count, 16);
    EXPECT_EQ(40, count);
    EXPECT_STREQ("40", document.RootElement()->FirstChildElement("Count")->Attribute("value"));
}

// For a table of 5 entries the indices 0 to 4 are kept. 5, the first one past the end, gives the
// fallback 2, as do -1 and 1000; unlike the clamped values above, an index that is too large does
// not become the last entry.
TEST_F(StoredValuesTest, ASelectionOutsideTheTableSelectsTheFallback)
{
    const struct
    {
        int index;
        int selected;
    } cases[] = {{0, 0}, {4, 4}, {5, 2}, {-1, 2}, {1000, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(c.selected, TableIndexOr(c.index, 5, 2)) << c.index;
}
} // namespace
