// "Window.AspectRatio": the width of a render window divided by its height.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "Engine/RenderWindowLink.h"
#include "WindowOption.h"

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// The ratio of the size the window records for itself, 4/3 for a height of 0 and without a
// window; "Aspect Ratio" is flagged in the runs in which the size differs from the last run's
// (starting from (1, 1)). The window is held by name and let go of when it closes; the
// constructor and Initialize take the configuration's first window when none is held.
class FilterWindowSizeAspectRatio : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterWindowSizeAspectRatio(Ulvo::Core& core, const std::string& name)
        : Filter(core, name, name), m_Link(ConfigurationOf(core), nullptr, nullptr)
    {
        m_Link.TakeFirstWindowIfNone();
    }
    ~FilterWindowSizeAspectRatio() override {}

    void Initialize() override { m_Link.TakeFirstWindowIfNone(); }

    void CreatePorts() override
    {
        AddPort(hOutAspectRatio, std::make_unique<Ulvo::FloatPort>(PortSettings(Source, "Aspect Ratio")));
    }

    // The ratio's port is stored under "hOutWidth", the key of the width port of "Window.Size".
    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hOutWidth", hOutAspectRatio);
        m_Link.Serialize(serializer);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override { AddWindowOption(instrumenter, GetCore(), m_Link); }

    void Execute(ScopeExecuter&) override
    {
        const bool bChanged = m_Size.Update(m_Link.GetWindow());
        if (bChanged)
            m_fAspectRatio = m_Size.m_iHeight != 0
                                 ? static_cast<float>(m_Size.m_iWidth) / static_cast<float>(m_Size.m_iHeight)
                                 : FourToThree;
        hOutAspectRatio->SetData(&m_fAspectRatio, bChanged);
    }

private:
    static constexpr float FourToThree = 1.3333334f;

    PortHandle<Ulvo::FloatPort> hOutAspectRatio;
    Ulvo::GFX::RenderWindowLink m_Link;
    RecordedWindowSize m_Size;
    float m_fAspectRatio = FourToThree;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Window.AspectRatio", "src\\FilterWindowSizeAspectRatio",
                                             "For retrieving the aspect ratio of a window", "Window;Size;",
                                             MakeFilterFactory<FilterWindowSizeAspectRatio>()));
} // namespace
} // namespace DivededavSceneFilterPack
