// The parameter interface's defaults and the lifetime of the values handed over to it.
#include "DiveDedav/Instrumentable.h"
#include "DiveDedav/Instrumenter.h"

#include <gtest/gtest.h>

namespace
{
int g_Destroyed = 0;

struct Counted
{
    ~Counted() { ++g_Destroyed; }
};

class BareInstrumenter : public Ulvo::Instrumenter
{
};

// Hands a flag over to the instrumenter and offers it with a check box.
class Offering : public Ulvo::Instrumentable
{
public:
    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        auto flag = std::make_unique<Ulvo::TemporaryInstrumentDataT<bool>>(true);
        m_pHandle = instrumenter.AddBool("Flag", &flag->m_Value, [] {});
        instrumenter.m_TemporaryData.push_back(std::move(flag));
        instrumenter.m_TemporaryData.push_back(std::make_unique<Ulvo::TemporaryInstrumentDataT<Counted>>());
    }
    void* m_pHandle = reinterpret_cast<void*>(1);
};
} // namespace

TEST(Instrumenter, DefaultsCreateNothingAndHandedOverValuesLiveWithTheInstrumenter)
{
    Offering object;
    {
        BareInstrumenter instrumenter;
        object.Instrument(instrumenter);
        EXPECT_EQ(nullptr, object.m_pHandle);
        EXPECT_FALSE(instrumenter.IsInstrumentHidden(nullptr));
        EXPECT_EQ(nullptr, instrumenter.GetWindow());
        ASSERT_EQ(2u, instrumenter.m_TemporaryData.size());
        EXPECT_TRUE(dynamic_cast<Ulvo::TemporaryInstrumentDataT<bool>&>(*instrumenter.m_TemporaryData[0]).m_Value);
        EXPECT_EQ(0, g_Destroyed);
    }
    EXPECT_EQ(1, g_Destroyed);
}
