// The random vector family: a reproducible list of float vectors, each component drawn by a
// seeded MT19937 of its own, optionally normalised and with zero-length vectors drawn again.
// One class template over the vector type; the draws map to floats as the random sequences do.
#pragma once

#include "RandomSequenceFilters.h"
#include "ValueTraits.h"

#include "DiveDedav/Filter.h"
#include "DiveDedav/PortData.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace MathFilterPack
{
namespace Detail
{
// A source of floats with a range.
template <typename T>
class MyGenerator
{
public:
    virtual ~MyGenerator() = default;
    virtual T Generate() = 0;
    virtual void Seed(std::uint32_t seed) = 0;
    virtual void SetRange(T min, T max) = 0;
};

template <typename T, typename Engine>
class GeneratorT;

// One engine draw mapped into [min, max] in single precision; a new generator has the range [0, 1].
template <>
class GeneratorT<float, std::mt19937> : public MyGenerator<float>
{
public:
    explicit GeneratorT(std::uint32_t seed) : m_Engine(seed) {}

    float Generate() override { return UniformFloat(Draw(m_Engine), m_fMin, m_fMax); }
    void Seed(std::uint32_t seed) override { m_Engine.seed(seed); }
    void SetRange(float min, float max) override
    {
        m_fMin = min;
        m_fMax = max;
    }

private:
    std::mt19937 m_Engine;
    float m_fMin = 0.0f;
    float m_fMax = 1.0f;
};

// A vector whose sum of squares is zero is drawn again at most this often; bounds that make every
// sum zero ("From" = "To" = 0, or squares that all underflow) would otherwise redraw forever.
inline constexpr int MaxZeroLengthRedraws = 10000;
} // namespace Detail

// Input "Number Of Elements" (an int read as unsigned; handle stored under "In0") and output
// "RandomSequence" (under "Out0"). The vectors are computed in the first run, after "Recompute",
// and in every run whose count arrives valid, and flagged valid only then. A computation that
// fails (a count above 2^24: "Too many values"; no vector of non-zero length within the redraw
// limit) keeps the previous vectors, and a "Recompute" stays due. A count input without data
// computes nothing and keeps the computation due. Stored: "From", "To", the seeds as "Elem_0",
// "Elem_1", ..., "bNormalize" and "bAllowZeroLength".
template <typename V>
class FilterRandomVecT : public Ulvo::DiveDedav::Filter
{
    static constexpr int N = V::Size();

public:
    bool ChangesByItself() const override { return false; }
    FilterRandomVecT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name)
    {
        for (int k = 0; k < N; ++k)
            Seeds[k] = static_cast<unsigned int>(k + 1);
    }
    ~FilterRandomVecT() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hIn, std::make_unique<ValuePort<int>>(PortSettings(Receiving, "Number Of Elements", false)));
        AddPort(m_hOut, std::make_unique<ValuePort<std::vector<V>>>(PortSettings(Source, "RandomSequence", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const bool recompute = bRecompute || m_hIn->IsValid();
        if (!Ulvo::DiveDedav::HaveData(m_hIn))
        {
            bRecompute = recompute;
            return;
        }
        if (recompute)
        {
            ComputeVectors(static_cast<unsigned int>(*m_hIn->GetData()));
            bRecompute = false;
        }
        m_hOut->SetData(&Values, recompute);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("In0", m_hIn);
        serializer.Serialize("Out0", m_hOut);
        serializer.Serialize("From", From);
        serializer.Serialize("To", To);
        SerializeElements(serializer, Seeds);
        serializer.Serialize("bNormalize", bNormalize);
        serializer.Serialize("bAllowZeroLength", bAllowZeroLength);
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        pane.AddValue("From", &From, {});
        pane.AddValue("To", &To, {});
        for (int k = 0; k < N; ++k)
            pane.AddValue("Seed " + std::to_string(k), &Seeds[k], {});
        pane.AddOption("Generator", Detail::GeneratorNames(), eGenerator, {});
        pane.AddBool("Normalize", &bNormalize, {});
        pane.AddBool("Allow Zero Length", &bAllowZeroLength, {});
        pane.AddCallback("Recompute", [this] { RequestRecompute(); });
    }

    void RequestRecompute() { bRecompute = true; }

private:
    // The generators of the components, each seeded with its seed and ranged [From, To].
    std::vector<std::unique_ptr<Detail::MyGenerator<float>>> CreateGenerators() const
    {
        std::vector<std::unique_ptr<Detail::MyGenerator<float>>> generators;
        for (int k = 0; k < N; ++k)
        {
            generators.push_back(std::make_unique<Detail::GeneratorT<float, std::mt19937>>(Seeds[k]));
            generators.back()->SetRange(From, To);
        }
        return generators;
    }

    // Component k of every vector is the next draw of generator k. The vectors are made aside and
    // take the place of the old ones only when all of them were made.
    void ComputeVectors(unsigned int count)
    {
        Detail::CheckRandomValueCount(count);
        std::vector<V> values(count);
        const auto generators = CreateGenerators();
        for (V& vector : values)
        {
            float squares = DrawVector(generators, vector);
            for (int redraws = 0; squares == 0.0f && !bAllowZeroLength; ++redraws)
            {
                if (redraws == Detail::MaxZeroLengthRedraws)
                    throw std::runtime_error("No vector of non-zero length could be drawn");
                squares = DrawVector(generators, vector);
            }
            // A zero vector stays zero: its length has no reciprocal.
            if (bNormalize && squares != 0.0f)
            {
                const float length = static_cast<float>(std::sqrt(static_cast<double>(squares)));
                const float reciprocal = 1.0f / length;
                for (int k = 0; k < N; ++k)
                    vector[k] *= reciprocal;
            }
        }
        Values.swap(values);
    }

    // Draws every component once; returns the sum of the squares, in single precision in
    // component order.
    static float DrawVector(const std::vector<std::unique_ptr<Detail::MyGenerator<float>>>& generators, V& vector)
    {
        float squares = 0.0f;
        for (int k = 0; k < N; ++k)
        {
            vector[k] = generators[k]->Generate();
            squares += vector[k] * vector[k];
        }
        return squares;
    }

    float From = 0.0f;
    float To = 1000.0f;
    std::vector<V> Values;
    std::array<unsigned int, N> Seeds;
    ValueHandle<std::vector<V>> m_hOut;
    ValueHandle<int> m_hIn;
    bool bNormalize = false;
    bool bAllowZeroLength = true;
    bool bRecompute = true;
    int eGenerator = 0;
};
} // namespace MathFilterPack
