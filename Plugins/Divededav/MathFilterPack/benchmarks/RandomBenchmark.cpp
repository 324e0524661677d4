// 10^6 values of "Float.RandomSeq" (a "Recompute" and an Execute per iteration) against a loop
// over std::mt19937 with the same mapping into a reserved vector. Both are checked to give the
// same values before anything is timed; both are timed in alternating pairs and the median ratio
// is printed.
#include "support/PluginTestSupport.h"
#include "support/PairedTiming.h"
#include "support/RecordingInstrumenter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

namespace
{
using namespace Ulvo::DiveDedav;

constexpr unsigned int kValues = 1000000;

// The filter made by the staged plug-in with its count set in its pane.
class Sequence
{
public:
    Sequence() : m_Plugin(L"MathFilterPack")
    {
        RegisterDefaultPorts(m_Core);
        m_Plugin.Description()->m_InitCallback(m_Core);
        m_pFilter = Ulvo::DependentSingleton<FilterRegistry>::GetInstance(m_Core).CreateFilter("Float.RandomSeq", 0);
        m_Pane.InstrumentObject(*m_pFilter);
        m_Pane.Set("Number of values", kValues);
        m_Output = UlvoTest::FindPort(*m_pFilter, "RandomSequence");
    }
    ~Sequence()
    {
        m_Output = PortHandle<Port>();
        m_pFilter.reset();
        Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    }

    void Compute()
    {
        m_Pane.Press("Recompute");
        m_pFilter->Execute(m_Executer);
    }
    const std::vector<float>& Values() const
    {
        return *static_cast<const std::vector<float>*>((*m_Output).GetDataPointer());
    }

private:
    Ulvo::Core m_Core;
    UlvoTest::StagedPlugin m_Plugin;
    std::shared_ptr<Filter> m_pFilter;
    UlvoTest::RecordingInstrumenter m_Pane;
    PortHandle<Port> m_Output;
    DefaultScopeExecuter m_Executer;
};

Sequence& GetSequence()
{
    static Sequence sequence;
    return sequence;
}

// The same values by hand: a draw rounded to float, divided by 2^32, scaled to [0, 1000].
void ByHand(std::vector<float>& values)
{
    values.clear();
    std::mt19937 engine(1);
    const float from = 0.0f, to = 1000.0f;
    for (unsigned int i = 0; i < kValues; ++i)
        values.push_back(float(engine()) / 4294967296.0f * (to - from) + from);
}

std::vector<float>& HandValues()
{
    static std::vector<float> values = [] {
        std::vector<float> reserved;
        reserved.reserve(kValues);
        return reserved;
    }();
    return values;
}

bool SameValues()
{
    GetSequence().Compute();
    ByHand(HandValues());
    const std::vector<float>& filter = GetSequence().Values();
    const std::vector<float>& hand = HandValues();
    std::printf("%zu values by the filter (first %.5f, last %.5f), %zu by hand (first %.5f, last %.5f)\n",
                filter.size(), filter.front(), filter.back(), hand.size(), hand.front(), hand.back());
    return filter.size() == hand.size() && std::memcmp(filter.data(), hand.data(), hand.size() * sizeof(float)) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    // The filter's values against a loop over std::mt19937 with the same mapping.
    return UlvoTest::RunCheckedPairedBenchmarks(
        argc, argv, SameValues, {{"Random", [] { GetSequence().Compute(); }, [] { ByHand(HandValues()); }, 1.5}});
}
