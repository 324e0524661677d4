// "Light.GetMatrix": the projection and view matrices of a light, for rendering from its point of view.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Frustum.h"
#include "DiveDedav/MathEpsilon.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"

#include <cmath>
#include <stdexcept>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Computes whenever a port of it is flagged valid and flags both outputs in that run only. A
// light that is connected but carries nothing yet makes it do nothing.
class FilterMatrixFromLight : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMatrixFromLight(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMatrixFromLight() override {}

    void CreatePorts() override
    {
        AddPort(hLightSourceIn, std::make_unique<Ulvo::GFX::LightSourcePort>(PortSettings(Receiving, "LightSource")));
        AddPort(hNear, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "Near", true)));
        AddPort(hFar, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "Far", true)));
        AddPort(hAspectRatio, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "Aspect Ratio", true)));
        AddPort(hOutMatrixProjection, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Source, "Projection-Matrix")));
        AddPort(hOutMatrixView, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Source, "View-Matrix")));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hLightSourceIn", hLightSourceIn);
        serializer.Serialize("hNear", hNear);
        serializer.Serialize("hFar", hFar);
        serializer.Serialize("hAspectRatio", hAspectRatio);
        serializer.Serialize("hOutMatrixProjection", hOutMatrixProjection);
        serializer.Serialize("hOutMatrixView", hOutMatrixView);
    }

    // A light of another type throws "Unknown Light Type" before either output is touched. Values
    // that give no finite matrices (a near of 0 or a near equal to the far) keep both matrices
    // as they were, unflagged.
    void Execute(ScopeExecuter&) override
    {
        if (!HaveData(hLightSourceIn))
            return;
        bool bComputed = false;
        if (HasChangedPorts())
        {
            const float n = ValueOr(hNear, 0.1f);
            const float f = ValueOr(hFar, 1.0f);
            const float a = ValueOr(hAspectRatio, 1.0f);
            bComputed = Compute(*hLightSourceIn->GetData(), n, f, a, m_mProjection, m_mView);
        }
        hOutMatrixProjection->SetData(&m_mProjection, bComputed);
        hOutMatrixView->SetData(&m_mView, bComputed);
    }

    // A point light looks through a perspective of 90 degrees, a spot light through one of its
    // cut-off angle, a directional light through an orthographic box from -1 to 1 in x and y;
    // each view moves the light's position to the eye's origin (the spot direction takes no part).
    // False, leaving both targets as they are, where the matrices would not be finite.
    static bool Compute(const Ulvo::GFX::LightSource& light, float n, float f, float a, Ulvo::Matrix44f& projection,
                        Ulvo::Matrix44f& view)
    {
        Ulvo::Matrix44f newProjection = Ulvo::Matrix44f::Identity();
        switch (light.m_iLightType)
        {
        case Ulvo::GFX::LightSource::PointLight:
            if (!Ulvo::MakePerspectiveMatrix(90.0f, a, n, f, newProjection))
                return false;
            break;
        case Ulvo::GFX::LightSource::SpotLight:
            if (!Ulvo::MakePerspectiveMatrix(light.m_fSpotCutoff, a, n, f, newProjection))
                return false;
            break;
        case Ulvo::GFX::LightSource::DirectionalLight:
            if (Ulvo::IsNearZero(f - n))
                return false;
            newProjection[10] = -2.0f / (f - n);
            newProjection[14] = -((f + n) / (f - n));
            break;
        default:
            throw std::runtime_error("Unknown Light Type");
        }
        Ulvo::Matrix44f newView = Ulvo::Matrix44f::Identity();
        for (int i = 0; i < 3; ++i)
            newView[12 + i] = -light.m_vPosition[i];
        for (int i = 0; i < 16; ++i)
            if (!std::isfinite(newProjection[i]) || !std::isfinite(newView[i]))
                return false;
        projection = newProjection;
        view = newView;
        return true;
    }

private:
    Ulvo::Matrix44f m_mProjection = Ulvo::Matrix44f::Identity();
    Ulvo::Matrix44f m_mView = Ulvo::Matrix44f::Identity();
    PortHandle<Ulvo::GFX::LightSourcePort> hLightSourceIn;
    PortHandle<Ulvo::FloatPort> hNear;
    PortHandle<Ulvo::FloatPort> hFar;
    PortHandle<Ulvo::FloatPort> hAspectRatio;
    PortHandle<Ulvo::Matrix44fPort> hOutMatrixProjection;
    PortHandle<Ulvo::Matrix44fPort> hOutMatrixView;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Light.GetMatrix", "src\\FilterMatrixFromLight",
                                             "For retrieving the view matrix of a light source", "Light;",
                                             MakeFilterFactory<FilterMatrixFromLight>()));
} // namespace
} // namespace DivededavSceneFilterPack
