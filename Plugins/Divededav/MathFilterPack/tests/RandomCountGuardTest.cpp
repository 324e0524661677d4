// Counts of random values beyond 2^24 (a negative count read as unsigned among them) are refused
// with "Too many values" before anything is allocated for them, and the computation stays due.
#include "support/AllocationCounter.h"
#include "support/ErrorText.h"
#include "support/MathFilterTables.h"

namespace
{
using namespace MathFilterPackTest;
using UlvoTest::ErrorText;

class RandomCountGuardTest : public MathFilterGraphTest
{
protected:
    // Executes the filter alone, as the executer would, and returns what it threw with the bytes
    // allocated meanwhile.
    std::pair<std::string, std::size_t> ExecuteAlone()
    {
        DefaultScopeExecuter executer;
        const std::size_t before = UlvoTest::AllocatedBytes();
        std::string text = "no exception";
        try
        {
            m_pFilter->Execute(executer);
        }
        catch (const std::runtime_error& error)
        {
            text = error.what();
        }
        return {text, UlvoTest::AllocatedBytes() - before};
    }
};

const unsigned int Counts[] = {4294967295u /* -1 */, 1u << 30, (1u << 24) + 1};

// The number of entries of a list value.
std::size_t ListSize(const Value& value)
{
    return std::visit(
        [](const auto& v) -> std::size_t {
            if constexpr (Detail::IsList<std::decay_t<decltype(v)>>::value)
                return v.size();
            else
                throw std::logic_error("not a list");
        },
        value);
}

// The count comes from the pane; once it is lowered the next run computes without another "Recompute".
TEST_F(RandomCountGuardTest, ASequenceRefusesTooManyValues)
{
    for (const char* name : {"Float.RandomSeq", "Double.RandomSeq", "Int.RandomSeq", "UInt.RandomSeq"})
        for (unsigned int count : Counts)
        {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(count));
            m_pBlueprint = NewBlueprint();
            Wire(name);
            Run();
            UlvoTest::RecordingInstrumenter& pane = Pane();
            pane.Set("Number of values", count);
            pane.Press("Recompute");
            const auto result = ExecuteAlone();
            EXPECT_EQ("Too many values", result.first);
            EXPECT_GT(256u, result.second) << "nothing allocated beyond the exception's text";

            pane.Set("Number of values", 3u);
            Run();
            EXPECT_TRUE(Out().m_bValid);
            EXPECT_EQ(3u, ListSize(Out().m_Value));
        }
}

// The count arrives on the input (here: the source's value changes under the pointer the input
// already holds, not flagged valid); a pending "Recompute" stays due after the refusal, so the
// next count is computed although it is not flagged valid either.
TEST_F(RandomCountGuardTest, AVectorListRefusesTooManyValues)
{
    for (const char* name : {"Vec2f.RandomSeq", "Vec3f.RandomSeq", "Vec4f.RandomSeq"})
        for (unsigned int count : Counts)
        {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(count));
            m_pBlueprint = NewBlueprint();
            Wire(name);
            Feed("Number Of Elements", 1);
            Run();
            Pane().Press("Recompute");
            Feed("Number Of Elements", int(count), false);
            const auto result = ExecuteAlone();
            EXPECT_EQ("Too many values", result.first);
            EXPECT_GT(256u, result.second) << "nothing allocated beyond the exception's text";

            Feed("Number Of Elements", 2, false);
            Run();
            EXPECT_TRUE(Out().m_bValid);
            EXPECT_EQ(2u, ListSize(Out().m_Value));
        }
}
} // namespace
