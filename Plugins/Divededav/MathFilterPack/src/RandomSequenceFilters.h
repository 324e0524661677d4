// The random sequence family: a reproducible list of uniform random scalars from a seeded
// MT19937, computed again only on request. One class template over the scalar type; the mapping
// of a 32-bit draw to a value of each type is written out here, since the standard library's
// distributions differ between implementations.
#pragma once

#include "ValueTraits.h"

#include "DiveDedav/Filter.h"

#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace MathFilterPack
{
namespace Detail
{
// The most values one computation makes; more would let a stored or typed count (or a negative
// count read as unsigned) claim gigabytes.
inline constexpr std::uint64_t MaxRandomValues = std::uint64_t(1) << 24;

inline void CheckRandomValueCount(std::uint64_t count)
{
    if (count > MaxRandomValues)
        throw std::runtime_error("Too many values");
}

// u = f / 2^32 with f the draw rounded to the nearest float, then u (to - from) + from; every
// step in single precision, so that f = 2^32 reaches to.
inline float UniformFloat(std::uint32_t draw, float from, float to)
{
    const float u = static_cast<float>(draw) / 4294967296.0f;
    return u * (to - from) + from;
}

// The same in double precision, where u is exact.
inline double UniformDouble(std::uint32_t draw, double from, double to)
{
    const double u = static_cast<double>(draw) / 4294967296.0;
    return u * (to - from) + from;
}

inline std::uint32_t Draw(std::mt19937& engine)
{
    return static_cast<std::uint32_t>(engine());
}

// A value uniform over [from, to] on the 32-bit patterns of the bounds, so that from > to runs
// from "from" up through the largest value and around to "to". Draws that would favour the low
// residues are rejected; the whole range takes one raw draw, a single value none.
inline std::uint32_t UniformInteger(std::mt19937& engine, std::uint32_t from, std::uint32_t to)
{
    const std::uint32_t span = to - from;
    if (span == 0xFFFFFFFFu)
        return from + Draw(engine);
    const std::uint32_t range = span + 1;
    if (range == 1)
        return from;
    const std::uint32_t buckets = 0xFFFFFFFFu / range;
    const bool everyDrawFits = 0xFFFFFFFFu % range == range - 1;
    for (;;)
    {
        const std::uint32_t draw = Draw(engine);
        if (draw / range < buckets || everyDrawFits)
            return from + draw % range;
    }
}

template <typename T>
T RandomValue(std::mt19937& engine, T from, T to)
{
    if constexpr (std::is_same_v<T, float>)
        return UniformFloat(Draw(engine), from, to);
    else if constexpr (std::is_same_v<T, double>)
        return UniformDouble(Draw(engine), from, to);
    else // int and unsigned int: two's complement patterns, converted back modulo 2^32
        return static_cast<T>(UniformInteger(engine, static_cast<std::uint32_t>(from), static_cast<std::uint32_t>(to)));
}

// The entries of the "Generator" list; both denote the same MT19937, so the choice changes nothing.
inline const std::vector<std::string>& GeneratorNames()
{
    static const std::vector<std::string> names = {"Default", "mt19937"};
    return names;
}
} // namespace Detail

// Output "RandomSequence" (handle stored under "Out0") points at the values, which are computed
// in the first run and in the run after "Recompute" was pressed, and flagged valid only then.
// "NumberOfValues", "From", "To" and "Seed" are stored; an edit takes effect at the next
// "Recompute". A count above 2^24 throws "Too many values" before anything is allocated and the
// computation stays due.
template <typename T>
class FilterRandomSequence : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterRandomSequence(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterRandomSequence() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hOut, std::make_unique<ValuePort<std::vector<T>>>(PortSettings(Source, "RandomSequence", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const bool recompute = bRecompute;
        if (recompute)
        {
            ComputeSequence();
            bRecompute = false;
        }
        m_hOut->SetData(&Values, recompute);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("Out0", m_hOut);
        serializer.Serialize("NumberOfValues", NumberOfValues);
        serializer.Serialize("From", From);
        serializer.Serialize("To", To);
        serializer.Serialize("Seed", Seed);
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        pane.AddValue("From", &From, {});
        pane.AddValue("To", &To, {});
        pane.AddValue("Number of values", &NumberOfValues, {});
        pane.AddValue("Seed", &Seed, {});
        pane.AddOption("Generator", Detail::GeneratorNames(), eGenerator, {});
        pane.AddCallback("Recompute", [this] { RequestRecompute(); });
    }

    void RequestRecompute() { bRecompute = true; }

private:
    // A fresh engine every time, so the values depend only on the parameters.
    void ComputeSequence()
    {
        Detail::CheckRandomValueCount(NumberOfValues);
        Values.resize(NumberOfValues);
        std::mt19937 engine(Seed);
        for (T& value : Values)
            value = Detail::RandomValue(engine, From, To);
    }

    T From = T(0);
    T To = T(1000);
    std::vector<T> Values;
    unsigned int Seed = 1;
    unsigned int NumberOfValues = 1;
    ValueHandle<std::vector<T>> m_hOut;
    bool bRecompute = true;
    int eGenerator = 0;
};
} // namespace MathFilterPack
