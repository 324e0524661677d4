// The math plug-in's test support, compiled once: the sources and probes of every value type and
// the fixture's wiring, which instantiate the twenty-two types of Value.
#include "Plugins/Divededav/MathFilterPack/tests/support/MathFilterPackTestSupport.h"

namespace MathFilterPackTest
{
namespace
{
// The lambdas close over T alone, so callers can drive a source or probe of any value type through
// one untyped TestKind. Each lambda casts by reference: a filter of another value type throws
// std::bad_cast instead of being misread.
template <typename T>
std::pair<std::string, TestKind> KindOf()
{
    const std::string portClass = PortTypeNames<T>::ClassName;
    TestKind kind;
    kind.m_sSource = "Test.Source." + portClass;
    kind.m_sProbe = "Test.Probe." + portClass;
    // std::get needs the exact alternative: feeding the int 4 to a double port throws
    // std::bad_variant_access, so a test has to write 4.0. The pointer handed on refers to the
    // source's own member, so it outlives the caller's value.
    kind.m_Set = [](Filter& filter, const Value& value, bool valid) {
        auto& source = dynamic_cast<UlvoTest::SourceFilterT<T>&>(filter);
        source.m_Value = std::get<T>(value);
        source.m_bValid = valid;
        source.m_pHandOn = &source.m_Value;
    };
    // The flag stays true so that the null pointer is the only thing that sets this input apart
    // from a valid one.
    kind.m_SetNothing = [](Filter& filter) {
        auto& source = dynamic_cast<UlvoTest::SourceFilterT<T>&>(filter);
        source.m_bValid = true;
        source.m_pHandOn = nullptr;
    };
    kind.m_LastSeen = [](const Filter& filter) {
        const auto& probe = dynamic_cast<const UlvoTest::ProbeFilterT<T>&>(filter);
        Seen seen;
        if (probe.m_vSeen.empty())
        {
            // A default Value would hold a bool; T{} keeps the port's type even when the probe has
            // not run.
            seen.m_Value = T{};
            return seen;
        }
        const auto& last = probe.m_vSeen.back();
        seen.m_bRan = true;
        seen.m_pData = last.m_pData;
        seen.m_bValid = last.m_bValid;
        seen.m_Value = last.m_Value;
        return seen;
    };
    // The choice has to be made at compile time, because SampleOf reads m_Data, which a
    // std::vector does not have.
    if constexpr (Detail::IsList<T>::value)
        kind.m_Sample = SampleOfList<typename T::value_type>();
    else
        kind.m_Sample = SampleOf<T>();
    return {portClass, kind};
}

// Expands to one KindOf per alternative of Value, keyed by port class name. A new alternative is
// picked up here and in RegisterTestKinds without further edits.
template <std::size_t... I>
std::map<std::string, TestKind> KindsOf(std::index_sequence<I...>)
{
    return {KindOf<std::variant_alternative_t<I, Value>>()...};
}

template <typename T>
bool IdenticalScalars(const T& a, const T& b)
{
    if constexpr (std::is_floating_point_v<T>)
    {
        // NaN is settled before the bytes are compared, since two NaNs may differ in payload.
        // memcmp then tells -0 from +0, which == would call equal.
        if (std::isnan(a) || std::isnan(b))
            return std::isnan(a) && std::isnan(b);
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
    else
        return a == b;
}

// A list recurses once per entry, so a list of vectors ends in the last branch. That branch needs
// no size check: both sides have the same type and hence the same number of components.
template <typename T>
bool IdenticalValues(const T& a, const T& b)
{
    if constexpr (std::is_arithmetic_v<T>)
        return IdenticalScalars(a, b);
    else if constexpr (Detail::IsList<T>::value)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!IdenticalValues(a[i], b[i]))
                return false;
        return true;
    }
    else // a vector or a matrix
    {
        for (size_t i = 0; i < std::size(a.m_Data); ++i)
            if (!IdenticalScalars(a.m_Data[i], b.m_Data[i]))
                return false;
        return true;
    }
}

template <std::size_t... I>
void RegisterTestKinds(FilterRegistry& registry, std::index_sequence<I...>)
{
    (registry.RegisterFilter(KindOf<std::variant_alternative_t<I, Value>>().second.m_sSource,
                             UlvoTest::FactoryOf<UlvoTest::SourceFilterT<std::variant_alternative_t<I, Value>>>()),
     ...);
    (registry.RegisterFilter(KindOf<std::variant_alternative_t<I, Value>>().second.m_sProbe,
                             UlvoTest::FactoryOf<UlvoTest::ProbeFilterT<std::variant_alternative_t<I, Value>>>()),
     ...);
}
} // namespace

void SetInPane(UlvoTest::RecordingInstrumenter& pane, const std::string& label, const Value& value)
{
    std::visit([&](const auto& v) { pane.Set(label, v); }, value);
}

bool Identical(const Value& a, const Value& b)
{
    // Has to come first, as the std::get below throws if b holds another alternative. It also
    // makes the int 3 differ from the unsigned 3.
    if (a.index() != b.index())
        return false;
    return std::visit([&](const auto& value) { return IdenticalValues(value, std::get<std::decay_t<decltype(value)>>(b)); },
                      a);
}

const std::map<std::string, TestKind>& TestKinds()
{
    // Built on the first call and kept until the program ends, so the references KindOfPort
    // returns stay good.
    static const std::map<std::string, TestKind> kinds = KindsOf(std::make_index_sequence<std::variant_size_v<Value>>());
    return kinds;
}

const TestKind& KindOfPort(const Port& port)
{
    const auto it = TestKinds().find(port.GetNameOfClass());
    if (it == TestKinds().end())
        throw std::logic_error("no test kind for " + port.GetNameOfClass());
    return it->second;
}

void MathFilterGraphTest::SetUp()
{
    PluginGraphTest::SetUp();
    RegisterTestKinds(Registry(), std::make_index_sequence<std::variant_size_v<Value>>());
}

std::shared_ptr<Filter> MathFilterGraphTest::Wire(const std::string& name, const std::set<std::string>& leftOpen)
{
    m_pFilter = Add(name);
    // A test may call Wire again after making a new blueprint. Feeds left from the former filter
    // would make SaveLoadAndRewire look for sources that no longer exist.
    m_Sources.clear();
    m_Probes.clear();
    m_Feeds.clear();
    for (const auto& handle : m_pFilter->GetPortHandles())
    {
        const std::string port = handle->GetName();
        const TestKind& kind = KindOfPort(*handle);
        // leftOpen applies to inputs alone: an output that shares the name still gets its probe.
        // An input left open has no entry in m_Sources, so feeding it throws.
        if (!handle->IsSourcePort() && leftOpen.count(port) == 0)
        {
            m_Sources[port] = Add(kind.m_sSource);
            Connect(*m_Sources[port], "Out", *m_pFilter, port);
        }
        else if (handle->IsSourcePort())
        {
            m_Probes[port] = Add(kind.m_sProbe);
            Connect(*m_pFilter, port, *m_Probes[port], "In");
        }
    }
    return m_pFilter;
}

void MathFilterGraphTest::Feed(const std::string& input, const Value& value, bool valid)
{
    SetFeed(input, {value, valid});
}

void MathFilterGraphTest::FeedNothing(const std::string& input)
{
    SetFeed(input, {std::nullopt, true});
}

Seen MathFilterGraphTest::Out(const std::string& output) const
{
    const std::shared_ptr<Filter>& probe = ProbeAt(output);
    return KindOfPort(*FindPort(*probe, "In")).m_LastSeen(*probe);
}

Seen MathFilterGraphTest::Out() const
{
    if (m_Probes.size() != 1)
        throw std::logic_error("the filter has " + std::to_string(m_Probes.size()) + " outputs");
    return Out(m_Probes.begin()->first);
}

UlvoTest::RecordingInstrumenter& MathFilterGraphTest::Pane()
{
    // Each call replaces the former pane, so a reference from an earlier call dangles;
    // SaveLoadAndRewire drops the pane too.
    m_pPane = std::make_unique<UlvoTest::RecordingInstrumenter>();
    m_pPane->InstrumentObject(*m_pFilter);
    return *m_pPane;
}

void MathFilterGraphTest::SaveLoadAndRewire(TiXmlDocument& document, const std::function<void(TiXmlDocument&)>& editFile)
{
    const std::string type = m_pFilter->GetTypeName();
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    for (const auto& entry : m_Sources)
        inputs.push_back(entry.first);
    for (const auto& entry : m_Probes)
        outputs.push_back(entry.first);
    // The type and port names were copied above because the fixture now lets go of the old pane,
    // filter, sources and probes before the graph is loaded.
    m_pPane.reset();
    m_pFilter.reset();
    m_Sources.clear();
    m_Probes.clear();

    SaveAndLoad(document, editFile);
    m_pFilter = FilterOfType(type);
    for (const std::string& input : inputs)
        m_Sources[input] = Neighbour(*m_pFilter, input, false);
    // Inputs that Wire left open are not in the list, so they are not looked up here.
    for (const std::string& output : outputs)
        m_Probes[output] = Neighbour(*m_pFilter, output, true);
    // SetFeed writes to m_Feeds, so the loop walks a copy. Inputs that were never fed have no
    // entry and are not set.
    const std::map<std::string, FeedState> feeds = m_Feeds;
    for (const auto& entry : feeds)
        SetFeed(entry.first, entry.second);
}

const std::shared_ptr<Filter>& MathFilterGraphTest::SourceAt(const std::string& input) const
{
    const auto it = m_Sources.find(input);
    if (it == m_Sources.end())
        throw std::logic_error("no source at input " + input);
    return it->second;
}

const std::shared_ptr<Filter>& MathFilterGraphTest::ProbeAt(const std::string& output) const
{
    const auto it = m_Probes.find(output);
    if (it == m_Probes.end())
        throw std::logic_error("no probe at output " + output);
    return it->second;
}

void MathFilterGraphTest::SetFeed(const std::string& input, const FeedState& feed)
{
    const std::shared_ptr<Filter>& source = SourceAt(input);
    const TestKind& kind = KindOfPort(*FindPort(*source, "Out"));
    if (feed.m_Value)
        kind.m_Set(*source, *feed.m_Value, feed.m_bValid);
    else
        kind.m_SetNothing(*source);
    // Recorded only once the source has taken the feed: an unknown input or a value of the wrong
    // type throws earlier and leaves the record as it was.
    m_Feeds[input] = feed;
}
} // namespace MathFilterPackTest
