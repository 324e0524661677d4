// "Mouse.WindowPos": the cursor's position in a render window.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "Engine/RenderWindowLink.h"
#include "MousePosition.h"
#include "WindowOption.h"

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// The cursor in the window's client pixels, from the top-left corner, or with "Flip Y" (on at
// first) from the bottom-left: rows 0 (bottom) to height - 1 (top), with the height the window
// records for itself. Flags "PosX" and "PosY" in the runs in which the position changed. The
// window is held by name and let go of when it closes; Initialize takes the configuration's
// first window when none is held. Without a window a run throws "Failed to retrieve mouse
// position"; a window whose position cannot be converted, "Failed to convert mouse position".
class FilterMousePosWindow : public Filter
{
public:
    FilterMousePosWindow(Ulvo::Core& core, const std::string& name)
        : Filter(core, name, name), m_Link(ConfigurationOf(core), nullptr, nullptr)
    {
    }
    ~FilterMousePosWindow() override {}

    void Initialize() override { m_Link.TakeFirstWindowIfNone(); }
    void CreatePorts() override { m_Outputs.Create(*this); }

    void Serialize(Serialization::Serializer& serializer) override
    {
        m_Link.Serialize(serializer);
        m_Outputs.Serialize(serializer);
        serializer.Serialize("bFlipY", bFlipY);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        AddWindowOption(instrumenter, GetCore(), m_Link);
        instrumenter.AddBool("Flip Y", &bFlipY, {});
    }

    void Execute(ScopeExecuter&) override
    {
        Ulvo::GFX::RenderWindow* window = m_Link.GetWindow();
        int x = 0, y = 0;
        if (!window)
            throw std::runtime_error("Failed to retrieve mouse position");
        ReadCursorPosition(x, y);
        if (!Ulvo::Platform::ScreenToWindow(window->GetWindowHandle(), x, y))
            throw std::runtime_error("Failed to convert mouse position");
        if (bFlipY)
            y = window->GetRenderWindowDesc().Size[1] - 1 - y;
        m_Outputs.Put(x, y);
    }

private:
    PositionOutputs m_Outputs;
    Ulvo::GFX::RenderWindowLink m_Link;
    bool bFlipY = true;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Mouse.WindowPos", "src\\FilterMousePosWindow",
                                             "For retrieving the mouse position within a window",
                                             "Window;Mouse;Position;", MakeFilterFactory<FilterMousePosWindow>()));
} // namespace
} // namespace DivededavSceneFilterPack
