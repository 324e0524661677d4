// "Mesh.ScaleToUnitCube": a mesh scaled uniformly so that its largest bounding-box extent takes a
// given length, optionally centred on the origin.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/MathEpsilon.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "MeshVectorMath.h"

#include <algorithm>
#include <memory>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Scales at its first run, after the check box changed and whenever a port of it is flagged
// valid, and flags its output in such a run only. The input is not changed.
class FilterMeshScaleToUnitCube : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMeshScaleToUnitCube(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMeshScaleToUnitCube() override {}

    void CreatePorts() override
    {
        AddPort(hInMesh, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Receiving, "Mesh")));
        AddPort(hScale, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "Scale", true)));
        AddPort(hOutMesh, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Source, "Mesh Scaled")));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hInMesh", hInMesh);
        serializer.Serialize("hScale", hScale);
        serializer.Serialize("hOutMesh", hOutMesh);
        serializer.Serialize("bCenterAroundBoxCenter", bCenterAroundBoxCenter);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddBool("Center Around B-Box Center", &bCenterAroundBoxCenter, [this] { m_bRecompute = true; });
    }

    // A result with a position that is not finite (a scale or a mesh beyond the float range) is
    // not handed on: the previous mesh stays, unflagged.
    void Execute(ScopeExecuter&) override
    {
        if (!HaveData(hInMesh))
            return;
        bool bScaled = false;
        if (m_bRecompute || HasChangedPorts())
        {
            std::unique_ptr<Ulvo::GFX::Mesh> scaled = Scale(*hInMesh->GetData(), ValueOr(hScale, 1.0f));
            m_bRecompute = false;
            if (AllFinite(scaled->vPositions))
            {
                m_pScaled = std::move(scaled);
                bScaled = true;
            }
        }
        hOutMesh->SetData(m_pScaled.get(), bScaled);
    }

    // Every position p becomes s p - s c with s = scale / the largest extent of the bounding box
    // and c its centre (or the origin without centring). A box whose largest extent is 0 (within
    // the math epsilon: all positions at one point) scales by 1, so only the centring applies.
    std::unique_ptr<Ulvo::GFX::Mesh> Scale(const Ulvo::GFX::Mesh& mesh, float scale) const
    {
        auto R = std::make_unique<Ulvo::GFX::Mesh>(mesh);
        if (R->vPositions.empty())
            return R;
        Ulvo::Vector3f lowest = R->vPositions.front();
        Ulvo::Vector3f highest = lowest;
        for (const Ulvo::Vector3f& p : R->vPositions)
            for (int i = 0; i < 3; ++i)
            {
                lowest[i] = std::min(lowest[i], p[i]);
                highest[i] = std::max(highest[i], p[i]);
            }
        Ulvo::Vector3f extent;
        for (int i = 0; i < 3; ++i)
            extent[i] = highest[i] - lowest[i];
        const float largest = std::max(extent[0], std::max(extent[1], extent[2]));
        const float s = Ulvo::IsNearZero(largest) ? 1.0f : scale / largest;

        Ulvo::Vector3f translation;
        for (int i = 0; i < 3; ++i)
            translation[i] = bCenterAroundBoxCenter ? -(s * (lowest[i] + extent[i] / 2.0f)) : 0.0f;
        for (Ulvo::Vector3f& p : R->vPositions)
            for (int i = 0; i < 3; ++i)
                p[i] = s * p[i] + translation[i];
        return R;
    }

private:
    PortHandle<Ulvo::GFX::MeshPort> hOutMesh;
    PortHandle<Ulvo::GFX::MeshPort> hInMesh;
    PortHandle<Ulvo::FloatPort> hScale;
    bool m_bRecompute = true;
    bool bCenterAroundBoxCenter = true;
    std::unique_ptr<Ulvo::GFX::Mesh> m_pScaled;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Mesh.ScaleToUnitCube", "src\\FilterMeshScaleToUnitCube",
                                             "For scaling a mesh to fit inside a cube of given maximal axis length",
                                             "Mesh;Scale;", MakeFilterFactory<FilterMeshScaleToUnitCube>()));
} // namespace
} // namespace DivededavSceneFilterPack
