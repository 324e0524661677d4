// The colour filters: a colour held in the pane and a colour made of three floats, both as a
// three-float vector whose components are not clamped.
#pragma once

#include "ValueTraits.h"

#include "DiveDedav/Filter.h"
#include "DiveDedav/PortData.h"

#include <memory>
#include <string>

namespace MathFilterPack
{
// Output "Const" points at the colour, flagged valid in every run; stored under "Out0" and
// "ColorValue".
class FilterColorConst : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterColorConst(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterColorConst() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hOut, std::make_unique<ValuePort<Ulvo::Vector3f>>(PortSettings(Source, "Const", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override { m_hOut->SetData(&m_Color, true); }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("Out0", m_hOut);
        SerializeValue(serializer, "ColorValue", m_Color);
    }

    // What the pane writes into the colour is what the next run delivers.
    void Instrument(Ulvo::Instrumenter& pane) override { pane.AddColor("Output Color", &m_Color, {}); }

private:
    ValueHandle<Ulvo::Vector3f> m_hOut;
    Ulvo::Vector3f m_Color;
};

// Inputs "In0", "In1", "In2" become x, y, z of output "Color" in every run, flagged valid; stored
// under "In0", "In1", "In2", "Out" and "Color". Inputs that carry no data leave the colour alone.
class FilterMakeColor : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMakeColor(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMakeColor() override = default;

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        for (int i = 0; i < 3; ++i)
            AddPort(m_hIn[i], std::make_unique<ValuePort<float>>(PortSettings(Receiving, InputNames[i], false)));
        AddPort(m_hOut, std::make_unique<ValuePort<Ulvo::Vector3f>>(PortSettings(Source, "Color", false)));
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(m_hIn[0], m_hIn[1], m_hIn[2]))
            return;
        for (int i = 0; i < 3; ++i)
            m_Color[i] = *m_hIn[i]->GetData();
        m_hOut->SetData(&m_Color, true);
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        for (int i = 0; i < 3; ++i)
            serializer.Serialize(InputNames[i], m_hIn[i]);
        serializer.Serialize("Out", m_hOut);
        SerializeValue(serializer, "Color", m_Color);
    }

private:
    // The inputs' port names, which are also their keys.
    static constexpr const char* InputNames[3] = {"In0", "In1", "In2"};

    ValueHandle<float> m_hIn[3];
    ValueHandle<Ulvo::Vector3f> m_hOut;
    Ulvo::Vector3f m_Color;
};
} // namespace MathFilterPack
