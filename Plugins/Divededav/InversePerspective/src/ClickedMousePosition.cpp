// "ClickedMousePosition": where the user last clicked with the left button in a render window.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Serializer.h"
#include "Engine/RenderWindowLink.h"
#include "Plugins/Divededav/SceneFilterPack/src/WindowOption.h"

#include <memory>
#include <string>

// Holds the last left-button press position in the window's client pixels; any movement, wheel
// turn or key press withdraws it again, (-1, -1). Every handled event sets the changed flag.
class MouseController : public Ulvo::GFX::RenderWindowMouseListener, public Ulvo::GFX::RenderWindowKeyboardListener
{
public:
    void OnLeftDown(const Ulvo::GFX::RenderWindowMouseEvent& event) override { Set(event.x, event.y); }
    void OnMouseMove(const Ulvo::GFX::RenderWindowMouseEvent&) override { Set(-1, -1); }
    void OnMouseWheel(const Ulvo::GFX::RenderWindowMouseEvent&) override { Set(-1, -1); }
    void OnKeyDown(const Ulvo::GFX::RenderWindowKeyEvent&) override { Set(-1, -1); }

    bool m_bChanged = true;
    int m_iX = -1;
    int m_iY = -1;

private:
    void Set(int x, int y)
    {
        m_iX = x;
        m_iY = y;
        m_bChanged = true;
    }
};

// Hands the controller's position out through "PosX" and "PosY", flagged valid in the run after
// any event the controller handled (and in the first run). The window is the one saved under
// "WindowName", else the configuration's first one at Initialize; the controller is listed once
// in its lists and leaves them when the window closes or the filter goes.
class ClickedMousePosition : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    ClickedMousePosition(Ulvo::Core& core, const std::string& name)
        : Filter(core, name, name),
          m_pController(std::make_unique<MouseController>()),
          m_Link(DivededavSceneFilterPack::ConfigurationOf(core), m_pController.get(), m_pController.get())
    {
    }
    ~ClickedMousePosition() override {}

    void Initialize() override { m_Link.TakeFirstWindowIfNone(); }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::PortSettings;
        using Ulvo::DiveDedav::Source;
        AddPort(hOutX, std::make_unique<Ulvo::IntPort>(PortSettings(Source, "PosX")));
        AddPort(hOutY, std::make_unique<Ulvo::IntPort>(PortSettings(Source, "PosY")));
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        m_Link.Serialize(serializer);
        serializer.Serialize("hOutX", hOutX);
        serializer.Serialize("hOutY", hOutY);
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const bool bChanged = m_pController->m_bChanged;
        m_pController->m_bChanged = false;
        hOutX->SetData(&m_pController->m_iX, bChanged);
        hOutY->SetData(&m_pController->m_iY, bChanged);
    }

private:
    Ulvo::DiveDedav::PortHandle<Ulvo::IntPort> hOutX;
    Ulvo::DiveDedav::PortHandle<Ulvo::IntPort> hOutY;
    std::unique_ptr<MouseController> m_pController;
    // Declared after the controller, so that it is destroyed first.
    Ulvo::GFX::RenderWindowLink m_Link;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "ClickedMousePosition", "ClickedMousePosition", "For retrieving the mouse position within a window when clicking",
    "Window;mouse;position", Ulvo::DiveDedav::MakeFilterFactory<ClickedMousePosition>()));
} // namespace
