// "Camera.FirstPerson": a view matrix steered by mouse drags and held keys in a render window.
#include "CameraFilter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "Engine/CameraOperations.h"
#include "Engine/FirstPersonCameraController.h"

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Each run first moves the position by the move step for every held key pair ('W'/up, 'S'/down,
// 'A'/left, 'D'/right, 'R'/page up, 'F'/page down), per run rather than per second, then makes
// the view matrix R(q) T(-position) when anything changed.
class FilterFirstPersonCamera : public CameraFilter<FirstPersonCameraController, FirstPersonCameraState>
{
public:
    FilterFirstPersonCamera(Ulvo::Core& core, const std::string& name) : CameraFilter(core, name) {}
    ~FilterFirstPersonCamera() override {}
    // Moves in every run while a move key is held.
    bool ChangesByItself() const override { return Ulvo::HoldsMoveKey(m_pController->m_KeyboardState); }

    // The preset pose of "Reset".
    void ResetCamera()
    {
        m_State.vCameraPosition = Ulvo::Vector3f{{-0.1104f, 0.306f, -0.7119f}};
        m_State.qCameraOrientation = Ulvo::QuaternionT<float>(0.0087f, -0.9593f, 0.2853f, -0.0294f);
        m_pController->m_bChanged = true;
    }

protected:
    void SerializeCameraState(Serialization::Serializer& serializer) override
    {
        Ulvo::Serialization::Serialize(serializer, "vCameraPosition", m_State.vCameraPosition);
    }

    void InstrumentCameraState(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddCallback("Reset", [this] { ResetCamera(); });
    }

    void BeforeMatrix() override { m_pController->UpdatePosition(); }
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Camera.FirstPerson", "src\\FilterFirstPersonCamera", "First Person Camera",
                                             "Window;Mouse;Camera;", MakeFilterFactory<FilterFirstPersonCamera>()));
} // namespace
} // namespace DivededavSceneFilterPack
