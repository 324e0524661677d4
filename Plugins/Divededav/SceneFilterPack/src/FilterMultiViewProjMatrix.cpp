// "Matrix.MultiViewProj": five view matrices displaced along the camera's x axis and their five
// off-axis projections, from one view matrix and one perspective projection.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Frustum.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "MultiViewMatrices.h"

#include <cmath>
#include <string>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Computes at its first run, after "Flip Eyes" changed, and whenever a port of it is flagged
// valid; flags all ten outputs in such a run only. A view matrix, projection or focus distance
// that is connected but carries nothing yet makes it do nothing.
class FilterMultiViewProjMatrix : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMultiViewProjMatrix(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMultiViewProjMatrix() override {}

    void CreatePorts() override
    {
        AddPort(hMatrixIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View Matrix In")));
        AddPort(hMatrixProjIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "Proj. Matrix In")));
        AddPort(hOffsetIn, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "View Offset", true)));
        AddPort(hFocusDistance, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "Focus Distance")));
        for (int i = 0; i < MultiViewCount; ++i)
        {
            const std::string number = std::to_string(i + 1);
            AddPort(hMatrixOut[i], std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Source, "View Matrix " + number)));
            AddPort(hMatrixProjOut[i],
                    std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Source, "Proj. Matrix " + number)));
        }
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hMatrixIn", hMatrixIn);
        serializer.Serialize("hMatrixProjIn", hMatrixProjIn);
        serializer.Serialize("hOffsetIn", hOffsetIn);
        serializer.Serialize("hFocusDistance", hFocusDistance);
        for (int i = 0; i < MultiViewCount; ++i)
            serializer.Serialize("hMatrixOut" + std::to_string(i + 1), hMatrixOut[i]);
        for (int i = 0; i < MultiViewCount; ++i)
            serializer.Serialize("hMatrixProjOut" + std::to_string(i + 1), hMatrixProjOut[i]);
        serializer.Serialize("bFlipEyes", bFlipEyes);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddBool("Flip Eyes", &bFlipEyes, [this] { m_bRecompute = true; });
    }

    // Inputs that give no finite frustum (a focus distance of 0, a projection with P[10] = 1 or
    // -1, P[0] or P[5] = 0, near equal to far) leave every output as it is, unflagged.
    void Execute(ScopeExecuter&) override
    {
        if (!HaveData(hMatrixIn, hMatrixProjIn, hFocusDistance))
            return;
        if (!HasChangedPorts() && !m_bRecompute)
            return;
        m_bRecompute = false;
        const float d = EyeOffset(hOffsetIn, bFlipEyes);
        MultiViewMatrices projections;
        if (!MakeProjections(*hMatrixProjIn->GetData(), d, *hFocusDistance->GetData(), projections))
            return;
        m_Views = MakeMultiViews(*hMatrixIn->GetData(), d);
        m_Projections = projections;
        for (int i = 0; i < MultiViewCount; ++i)
            hMatrixOut[i]->SetData(&m_Views[i], true);
        for (int i = 0; i < MultiViewCount; ++i)
            hMatrixProjOut[i]->SetData(&m_Projections[i], true);
    }

    // The planes of the perspective P: near n = P[14] / (P[10] - 1), far f = P[14] / (P[10] + 1);
    // at the near plane top (P[9] + 1) n / P[5], bottom (P[9] - 1) n / P[5], right (P[8] + 1) n /
    // P[0], left (P[8] - 1) n / P[0], so an off-centre P keeps its offset. Projection i is that
    // frustum with its window moved sideways by c_i, (c_1 ... c_5) = (s, s/2, 0, -s/2, -s) where
    // s = d 0.5 n / F. False, leaving the target as it is, where no finite frustum results.
    static bool MakeProjections(const Ulvo::Matrix44f& P, float d, float F, MultiViewMatrices& target)
    {
        const float n = P[14] / (P[10] - 1.0f);
        const float f = P[14] / (P[10] + 1.0f);
        const float s = d * 0.5f * n / F;
        const float top = (P[9] + 1.0f) * n / P[5];
        const float bottom = (P[9] - 1.0f) * n / P[5];
        const float right = (P[8] + 1.0f) * n / P[0];
        const float left = (P[8] - 1.0f) * n / P[0];
        for (float value : {n, f, s, top, bottom, right, left})
            if (!std::isfinite(value))
                return false;
        const float centres[MultiViewCount] = {s, s / 2.0f, 0.0f, -s / 2.0f, -s};
        MultiViewMatrices projections;
        for (int i = 0; i < MultiViewCount; ++i)
            if (!Ulvo::MakeFrustumMatrix(left + centres[i], right + centres[i], bottom, top, n, f, projections[i]))
                return false;
        target = projections;
        return true;
    }

private:
    PortHandle<Ulvo::Matrix44fPort> hMatrixIn;
    PortHandle<Ulvo::Matrix44fPort> hMatrixProjIn;
    PortHandle<Ulvo::FloatPort> hOffsetIn;
    PortHandle<Ulvo::FloatPort> hFocusDistance;
    PortHandle<Ulvo::Matrix44fPort> hMatrixOut[MultiViewCount];
    PortHandle<Ulvo::Matrix44fPort> hMatrixProjOut[MultiViewCount];
    MultiViewMatrices m_Views = IdentityMultiViews();
    MultiViewMatrices m_Projections = IdentityMultiViews();
    bool m_bRecompute = true;
    bool bFlipEyes = false;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Matrix.MultiViewProj", "src\\FilterMultiViewProjMatrix",
                                             "For creating multiple view and projection matrices based on 1 matrix",
                                             "Matrix;Stereo;3D;MultiView;",
                                             MakeFilterFactory<FilterMultiViewProjMatrix>()));
} // namespace
} // namespace DivededavSceneFilterPack
