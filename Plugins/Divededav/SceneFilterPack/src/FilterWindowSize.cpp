// "Window.Size": the width and height of a render window.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "Engine/RenderWindowLink.h"
#include "WindowOption.h"

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// The size the window records for itself, (1, 1) without one; "Width" and "Height" are flagged in
// the runs in which the size differs from the last run's (starting from (1, 1)). The window is
// held by name and let go of when it closes; Initialize takes the configuration's first window
// when none is held.
class FilterWindowSize : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterWindowSize(Ulvo::Core& core, const std::string& name)
        : Filter(core, name, name), m_Link(ConfigurationOf(core), nullptr, nullptr)
    {
    }
    ~FilterWindowSize() override {}

    void Initialize() override { m_Link.TakeFirstWindowIfNone(); }

    void CreatePorts() override
    {
        AddPort(hOutWidth, std::make_unique<Ulvo::IntPort>(PortSettings(Source, "Width")));
        AddPort(hOutHeight, std::make_unique<Ulvo::IntPort>(PortSettings(Source, "Height")));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hOutWidth", hOutWidth);
        serializer.Serialize("hOutHeight", hOutHeight);
        m_Link.Serialize(serializer);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override { AddWindowOption(instrumenter, GetCore(), m_Link); }

    void Execute(ScopeExecuter&) override
    {
        const bool bChanged = m_Size.Update(m_Link.GetWindow());
        hOutWidth->SetData(&m_Size.m_iWidth, bChanged);
        hOutHeight->SetData(&m_Size.m_iHeight, bChanged);
    }

private:
    PortHandle<Ulvo::IntPort> hOutWidth;
    PortHandle<Ulvo::IntPort> hOutHeight;
    Ulvo::GFX::RenderWindowLink m_Link;
    RecordedWindowSize m_Size;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Window.Size", "src\\FilterWindowSize", "For retrieving the size of a window",
                                             "Window;Size;", MakeFilterFactory<FilterWindowSize>()));
} // namespace
} // namespace DivededavSceneFilterPack
