// "Mesh.ApplyTransform": a mesh transformed by a 4x4 matrix, its normals by the inverse transpose.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/MathEpsilon.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "MeshVectorMath.h"

#include <memory>

namespace DivededavSceneFilterPack
{
using namespace Ulvo::DiveDedav;

// Transforms at its first run, after the check box changed and whenever a port of it is flagged
// valid, and flags its output in such a run only. The input is not changed. The check box is not
// stored: a loaded filter transforms its normals.
class FilterMeshTransform : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterMeshTransform(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterMeshTransform() override {}

    void CreatePorts() override
    {
        AddPort(hInMesh, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Receiving, "Mesh")));
        AddPort(hTransformation,
                std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Receiving, "Transformation", true)));
        AddPort(hOutMesh, std::make_unique<Ulvo::GFX::MeshPort>(PortSettings(Source, "Mesh Transformed")));
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hInMesh", hInMesh);
        serializer.Serialize("hTransformation", hTransformation);
        serializer.Serialize("hOutMesh", hOutMesh);
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddBool("Transform Normals (InvTransp)", &m_bTransformNormals, [this] { m_bRecompute = true; });
    }

    // A singular matrix with the normals to transform throws "Matrix is singular" and changes
    // nothing: the previous mesh stays and the next run tries again. A result that is not finite
    // (a matrix or mesh beyond the float range, a w just above the epsilon) is not handed on: the
    // previous mesh stays, unflagged.
    void Execute(ScopeExecuter&) override
    {
        if (!HaveData(hInMesh))
            return;
        const bool bChanged = HasChangedPorts() || m_bRecompute;
        bool bTransformed = false;
        if (bChanged)
        {
            std::unique_ptr<Ulvo::GFX::Mesh> transformed =
                Transform(*hInMesh->GetData(), ValueOr(hTransformation, Ulvo::Matrix44f::Identity()));
            m_bRecompute = false;
            if (AllFinite(transformed->vPositions) && (!m_bTransformNormals || AllFinite(transformed->vNormals)))
            {
                m_pTransformed = std::move(transformed);
                bTransformed = true;
            }
        }
        hOutMesh->SetData(m_pTransformed.get(), bTransformed);
    }

    // Positions as (x, y, z, 1) through the matrix, divided by w; a w of 0 (within the math
    // epsilon) leaves the position undivided. With the check box set the normals go through the
    // upper-left 3x3 block of the inverse's transpose and are normalised (a zero normal stays
    // zero); otherwise they are copied.
    std::unique_ptr<Ulvo::GFX::Mesh> Transform(const Ulvo::GFX::Mesh& mesh, const Ulvo::Matrix44f& m) const
    {
        const Ulvo::Matrix44f N = m_bTransformNormals ? Ulvo::InvertMatrix44(m) : Ulvo::Matrix44f::Identity();
        auto R = std::make_unique<Ulvo::GFX::Mesh>(mesh);
        for (Ulvo::Vector3f& p : R->vPositions)
        {
            const float x = p[0], y = p[1], z = p[2];
            const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
            p[0] = m[0] * x + m[4] * y + m[8] * z + m[12];
            p[1] = m[1] * x + m[5] * y + m[9] * z + m[13];
            p[2] = m[2] * x + m[6] * y + m[10] * z + m[14];
            if (!Ulvo::IsNearZero(w))
            {
                const float inverse = 1.0f / w;
                for (int i = 0; i < 3; ++i)
                    p[i] *= inverse;
            }
        }
        if (m_bTransformNormals)
            for (Ulvo::Vector3f& normal : R->vNormals)
            {
                const float x = normal[0], y = normal[1], z = normal[2];
                Ulvo::Vector3f turned;
                turned[0] = N[0] * x + N[1] * y + N[2] * z;
                turned[1] = N[4] * x + N[5] * y + N[6] * z;
                turned[2] = N[8] * x + N[9] * y + N[10] * z;
                normal = NormalizedOrZero(turned);
            }
        return R;
    }

private:
    bool m_bRecompute = true;
    PortHandle<Ulvo::GFX::MeshPort> hOutMesh;
    PortHandle<Ulvo::GFX::MeshPort> hInMesh;
    PortHandle<Ulvo::Matrix44fPort> hTransformation;
    std::unique_ptr<Ulvo::GFX::Mesh> m_pTransformed;
    bool m_bTransformNormals = true;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("Mesh.ApplyTransform", "src\\FilterMeshTransform",
                                             "For transforming a mesh using a matrix", "Mesh;Transform;",
                                             MakeFilterFactory<FilterMeshTransform>()));
} // namespace
} // namespace DivededavSceneFilterPack
