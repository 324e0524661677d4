// Test support of the math plug-in: a value of any type a math port carries, test sources and
// probes for each, and a fixture that wires one filter made by name between sources and probes,
// feeds its inputs, runs it, reads its outputs and takes it through a blueprint file.
#pragma once

#include "support/PluginTestSupport.h"
#include "support/RecordingInstrumenter.h"

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/VectorT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace Ulvo
{
// Readable values in test messages.
template <typename T, int N>
void PrintTo(const VectorT<T, N>& vector, std::ostream* out)
{
    *out << "(";
    for (int i = 0; i < N; ++i)
        *out << (i ? ", " : "") << vector[i];
    *out << ")";
}

template <typename T, int R, int C>
void PrintTo(const MatrixT<T, R, C>& matrix, std::ostream* out)
{
    *out << "[";
    for (int i = 0; i < R * C; ++i)
        *out << (i ? ", " : "") << matrix[i];
    *out << "]";
}
} // namespace Ulvo

namespace MathFilterPackTest
{
using namespace Ulvo::DiveDedav;
using UlvoTest::FindPort;
using UlvoTest::PortNames;

// Every type a port of a math filter carries.
using Value = std::variant<bool, int, unsigned int, float, double, Ulvo::Vector2f, Ulvo::Vector3f, Ulvo::Vector4f,
                           Ulvo::Vector2d, Ulvo::Vector3d, Ulvo::Vector4d, Ulvo::Vector2i, Ulvo::Vector3i,
                           Ulvo::Matrix33f, Ulvo::Matrix44f, std::vector<float>, std::vector<double>,
                           std::vector<int>, std::vector<unsigned int>, std::vector<Ulvo::Vector2f>,
                           std::vector<Ulvo::Vector3f>, std::vector<Ulvo::Vector4f>>;

// Edge values of the number types.
inline const int IntMin = std::numeric_limits<int>::min();
inline const int IntMax = std::numeric_limits<int>::max();
inline const unsigned int UIntMax = std::numeric_limits<unsigned int>::max();
inline const float FloatMax = std::numeric_limits<float>::max();
inline const float FloatInf = std::numeric_limits<float>::infinity();
inline const float FloatNaN = std::numeric_limits<float>::quiet_NaN();
inline const double DoubleInf = std::numeric_limits<double>::infinity();
inline const double DoubleNaN = std::numeric_limits<double>::quiet_NaN();

// A vector from its components: Vec<float, 3>(1, 0.5, 0).
template <typename T, int N, typename... C>
Ulvo::VectorT<T, N> Vec(C... components)
{
    static_assert(sizeof...(C) == N, "one value per component");
    return Ulvo::VectorT<T, N>{{static_cast<T>(components)...}};
}

// A square matrix written row by row, as on paper (it is stored column by column):
// Mat<float, 2>(1, 2,
//               3, 4).
template <typename T, int N, typename... E>
Ulvo::MatrixT<T, N, N> Mat(E... rowByRow)
{
    static_assert(sizeof...(E) == N * N, "one value per element");
    const T elements[] = {static_cast<T>(rowByRow)...};
    Ulvo::MatrixT<T, N, N> matrix;
    for (int row = 0; row < N; ++row)
        for (int column = 0; column < N; ++column)
            matrix(row, column) = elements[row * N + column];
    return matrix;
}

// What a probe saw in the last run: whether it ran at all, whether its input pointed at a value,
// whether it was flagged valid, and the value.
struct Seen
{
    bool m_bRan = false;
    const void* m_pData = nullptr;
    bool m_bValid = false;
    Value m_Value;
};

// A value of the type that is not its zero and survives a blueprint file exactly: 3 or true for
// a scalar, (1.5, 3, 4.5, ...) or (2, 3, ...) for a vector, 0.5, 1, 1.5, ... for a matrix, two
// entries for a list.
template <typename T>
T SampleOf()
{
    if constexpr (std::is_same_v<T, bool>)
        return true;
    else if constexpr (std::is_arithmetic_v<T>)
        return T(3);
    else // a vector or a matrix
    {
        T value;
        constexpr int count = sizeof(value.m_Data) / sizeof(value.m_Data[0]);
        using E = std::remove_reference_t<decltype(value.m_Data[0])>;
        for (int i = 0; i < count; ++i)
            value.m_Data[i] = std::is_integral_v<E> ? E(i + 2) : E(0.5 * (i + 1) * (count > 4 ? 1 : 3));
        return value;
    }
}

template <typename T>
std::vector<T> SampleOfList()
{
    return {SampleOf<T>(), T()};
}

// A user edits the widget with this label to the value.
void SetInPane(UlvoTest::RecordingInstrumenter& pane, const std::string& label, const Value& value);

// The test filters of one value type: their registered kinds and what the tests do with them.
struct TestKind
{
    std::string m_sSource; // "Test.Source." + the port class name
    std::string m_sProbe; // "Test.Probe." + the port class name
    // Sets what a source hands on: the value with its valid flag, or no data at all.
    std::function<void(Filter& source, const Value& value, bool valid)> m_Set;
    std::function<void(Filter& source)> m_SetNothing;
    std::function<Seen(const Filter& probe)> m_LastSeen;
    Value m_Sample; // SampleOf the type
};

namespace Detail
{
template <typename T>
struct IsList : std::false_type
{
};
template <typename T>
struct IsList<std::vector<T>> : std::true_type
{
};
} // namespace Detail

// The same type and the same bits in every component, so -0 differs from +0; any NaN matches any
// NaN, since its sign and payload are the processor's.
bool Identical(const Value& a, const Value& b);

// The float or double with the bit pattern: FromBits<float>(0x42652EE1).
template <typename T, typename Bits>
T FromBits(Bits bits)
{
    static_assert(sizeof(T) == sizeof(Bits), "as many bits as the type has");
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

// The test kinds by the class name of the port they serve.
const std::map<std::string, TestKind>& TestKinds();

const TestKind& KindOfPort(const Port& port);

// The core has loaded the staged plug-in; a source and a probe of every value type are
// registered beside its filters. Wire makes one filter of the plug-in by name, with a source at
// each input and a probe at each output; Feed, Run and Out then play one run after another (Feed
// names an input and Out an output, so an input and an output may share a name).
class MathFilterGraphTest : public UlvoTest::PluginGraphTest
{
protected:
    MathFilterGraphTest() : PluginGraphTest(L"MathFilterPack") {}

    void SetUp() override;

    // The filter registered under the name, with a source connected to each input except those
    // left open, and a probe connected to each output.
    std::shared_ptr<Filter> Wire(const std::string& name, const std::set<std::string>& leftOpen = {});

    // The source at the input hands the value on in the following runs, flagged valid or not.
    void Feed(const std::string& input, const Value& value, bool valid = true);

    // The source at the input hands on no data (its producer delivered nothing).
    void FeedNothing(const std::string& input);

    // What the probe at the output saw in its last run.
    Seen Out(const std::string& output) const;

    // What the probe at the filter's only output saw in its last run.
    Seen Out() const;

    // The filter's parameter pane, as the editor would build it.
    UlvoTest::RecordingInstrumenter& Pane();

    // Saves the blueprint (and applies the edit to the file, if any) and loads it again; finds the
    // filter, its sources and its probes in the loaded graph and gives the sources their feeds
    // again (a source's value is not stored).
    void SaveLoadAndRewire(TiXmlDocument& document, const std::function<void(TiXmlDocument&)>& editFile = {});

    std::shared_ptr<Filter> m_pFilter;
    std::map<std::string, std::shared_ptr<Filter>> m_Sources;
    std::map<std::string, std::shared_ptr<Filter>> m_Probes;

private:
    struct FeedState
    {
        std::optional<Value> m_Value; // none: no data
        bool m_bValid;
    };

    const std::shared_ptr<Filter>& SourceAt(const std::string& input) const;
    const std::shared_ptr<Filter>& ProbeAt(const std::string& output) const;
    void SetFeed(const std::string& input, const FeedState& feed);

    std::map<std::string, FeedState> m_Feeds;
    std::unique_ptr<UlvoTest::RecordingInstrumenter> m_pPane;
};
} // namespace MathFilterPackTest
