// Regroups a list of floats into a list of 3- or 4-component vectors.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace EssentialFilters
{
// Input and output both named "VecOf<T>" (handles "hVecIn", "hVecOut"); the element count is
// stored under "sNumberOfElements". A run converts after the count was made, loaded or edited, and
// whenever the input arrives valid; the output is flagged valid in exactly those runs. A count the
// input cannot fill keeps the previous vectors. An input that carries no data makes the run do
// nothing (a pending conversion waits for data).
template <typename V>
class FilterMakeVecOfVecT : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    static constexpr unsigned int N = static_cast<unsigned int>(V::Size());

    FilterMakeVecOfVecT(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMakeVecOfVecT() override = default;

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(m_hVecIn))
            return;
        bool deliver = false;
        if (m_bChanged || m_hVecIn->IsValid())
        {
            Convert();
            m_bChanged = false;
            deliver = true;
        }
        m_hVecOut->SetData(&m_vecOut, deliver);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hVecIn", m_hVecIn);
        serializer.Serialize("hVecOut", m_hVecOut);
        serializer.Serialize("sNumberOfElements", m_uiNumberOfElements);
    }

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hVecIn, std::make_unique<SimplePortT<std::vector<float>>>(PortSettings(Receiving, "VecOf<T>", false)));
        AddPort(m_hVecOut, std::make_unique<SimplePortT<std::vector<V>>>(PortSettings(Source, "VecOf<T>", false)));
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        pane.AddValue("Number Of Elements", &m_uiNumberOfElements, [this] { OnNumberOfElementsChanged(); });
    }

    void OnNumberOfElementsChanged() { m_bChanged = true; }

    // The first count x N floats, element by element. The product is taken in 64 bits: a stored
    // count near 2^32 must not wrap into a small one and pass the length check.
    void Convert()
    {
        const std::vector<float>& floats = *m_hVecIn->GetData();
        const std::uint64_t needed = std::uint64_t(m_uiNumberOfElements) * N;
        if (floats.size() < needed)
            return;
        m_vecOut.resize(m_uiNumberOfElements);
        for (std::size_t i = 0; i < m_vecOut.size(); ++i)
            for (unsigned int c = 0; c < N; ++c)
                m_vecOut[i][static_cast<int>(c)] = floats[i * N + c];
    }

private:
    unsigned int m_uiNumberOfElements = 0;
    bool m_bChanged = true;
    std::vector<V> m_vecOut;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::SimplePortT<std::vector<float>>> m_hVecIn;
    Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::SimplePortT<std::vector<V>>> m_hVecOut;
};
} // namespace EssentialFilters
