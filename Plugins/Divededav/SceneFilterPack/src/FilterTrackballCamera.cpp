// "Camera.Trackball": a view matrix that turns the scene about its centroid by mouse drags, at a
// distance the mouse wheel changes.
#include "CameraFilter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "Engine/TrackballCameraController.h"

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// The view matrix is T(0, 0, -distance) R(q) T(-centroid); editing "Centroid" rebuilds it at the
// next run.
class FilterTrackballCamera : public CameraFilter<TrackballCameraController, TrackballCameraState>
{
public:
    FilterTrackballCamera(Ulvo::Core& core, const std::string& name) : CameraFilter(core, name) {}
    ~FilterTrackballCamera() override {}

protected:
    void SerializeCameraState(Serialization::Serializer& serializer) override
    {
        Ulvo::Serialization::Serialize(serializer, "vCentroid", m_State.vCentroid);
        serializer.Serialize("fDistance", m_State.fDistance);
    }

    void InstrumentCameraState(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddVector("Centroid", &m_State.vCentroid, [this] { m_pController->m_bChanged = true; });
    }
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Camera.Trackball", "src\\FilterTrackballCamera", "Trackball Camera",
                                             "Window;Mouse;Trackball;Camera;", MakeFilterFactory<FilterTrackballCamera>()));
} // namespace
} // namespace DivededavSceneFilterPack
