// "Matrix.MultiView": five view matrices displaced along the camera's x axis, from one view matrix.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "MultiViewMatrices.h"

#include <string>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Computes at its first run, after "Flip Eyes" changed, and when the view matrix or the offset
// arrives flagged valid (an offset that was not refreshed in the run does not count); flags all
// five outputs in such a run only. A view matrix that is connected but carries nothing yet makes
// it do nothing.
class FilterMultiViewMatrix : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMultiViewMatrix(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMultiViewMatrix() override {}

    void CreatePorts() override
    {
        AddPort(m_hMatrixIn, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "View Matrix In")));
        AddPort(hOffsetIn, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "View Offset", true)));
        for (int i = 0; i < MultiViewCount; ++i)
            AddPort(m_hMatrixOut[i], std::make_unique<Ulvo::Matrix44fPort>(
                                         PortSettings(Source, "View Matrix " + std::to_string(i + 1))));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("m_hMatrixIn", m_hMatrixIn);
        serializer.Serialize("hOffsetIn", hOffsetIn);
        for (int i = 0; i < MultiViewCount; ++i)
            serializer.Serialize("m_hMatrixOut" + std::to_string(i + 1), m_hMatrixOut[i]);
        serializer.Serialize("bFlipEyes", bFlipEyes);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddBool("Flip Eyes", &bFlipEyes, [this] { m_bRecompute = true; });
    }

    void Execute(ScopeExecuter&) override
    {
        if (!HaveData(m_hMatrixIn))
            return;
        const bool bChanged = m_hMatrixIn->IsValid() || (hOffsetIn->GetData() && hOffsetIn->IsValid());
        if (!bChanged && !m_bRecompute)
            return;
        m_Views = MakeMultiViews(*m_hMatrixIn->GetData(), EyeOffset(hOffsetIn, bFlipEyes));
        for (int i = 0; i < MultiViewCount; ++i)
            m_hMatrixOut[i]->SetData(&m_Views[i], true);
        m_bRecompute = false;
    }

private:
    PortHandle<Ulvo::Matrix44fPort> m_hMatrixIn;
    PortHandle<Ulvo::FloatPort> hOffsetIn;
    PortHandle<Ulvo::Matrix44fPort> m_hMatrixOut[MultiViewCount];
    MultiViewMatrices m_Views = IdentityMultiViews();
    bool m_bRecompute = true;
    bool bFlipEyes = false;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Matrix.MultiView", "src\\FilterMultiViewMatrix",
                                             "For creating multiple view matrices based on 1 matrix",
                                             "Matrix;Stereo;3D;MultiView;", MakeFilterFactory<FilterMultiViewMatrix>()));
} // namespace
} // namespace DivededavSceneFilterPack
