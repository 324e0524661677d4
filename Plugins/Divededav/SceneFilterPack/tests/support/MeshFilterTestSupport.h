// Test support of the mesh processing filters: one filter fed by sources, with a probe on its
// output, and small matrices written by hand.
#pragma once

#include "Plugins/Divededav/SceneFilterPack/tests/support/SceneFilterPackTestSupport.h"
#include "Plugins/Divededav/SceneFilterPack/tests/support/SmoothNormalsSupport.h"

#include <optional>
#include <string>
#include <vector>

namespace SceneFilterPackTest
{
using Ulvo::GFX::Mesh;
using UlvoTest::MeshBuilder;

// Column by column: element 4 c + r is row r, column c.
inline Ulvo::Matrix44f Translation(float x, float y, float z)
{
    Ulvo::Matrix44f m = Ulvo::Matrix44f::Identity();
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}
inline Ulvo::Matrix44f Scaling(float x, float y, float z)
{
    Ulvo::Matrix44f m = Ulvo::Matrix44f::Identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

// A mesh filter of the type, its mesh inputs (in port order) fed by mesh sources, its optional
// "Scale" or "Transformation" input fed when a value is given, and a probe on its output that
// sees only what the filter flags.
class MeshFilterTest : public SceneFilterPackTest
{
protected:
    struct Staged
    {
        std::shared_ptr<Filter> filter;
        std::vector<std::shared_ptr<MeshSource>> meshes;
        std::shared_ptr<FloatSource> scale;
        std::shared_ptr<MatrixSource> matrix;
        std::shared_ptr<MeshProbe> meshProbe; // on a mesh output
        std::shared_ptr<NormalsProbe> normalsProbe; // on "SmoothNormals"
    };

    static std::vector<std::string> MeshInputsOf(const std::string& type)
    {
        if (type == "Mesh.Combine")
            return {"Mesh 0", "Mesh 1"};
        return {"Mesh"};
    }
    static std::string OutputOf(const std::string& type)
    {
        if (type == "Mesh.ComputeSmoothNormals")
            return "SmoothNormals";
        if (type == "Mesh.Combine")
            return "Mesh Combined";
        if (type == "Mesh.ScaleToUnitCube")
            return "Mesh Scaled";
        return "Mesh Transformed";
    }

    // In a new blueprint.
    Staged Stage(const std::string& type, const std::vector<Mesh>& meshes, std::optional<float> scale = {},
                 std::optional<Ulvo::Matrix44f> matrix = {})
    {
        m_pBlueprint = NewBlueprint();
        Staged staged;
        staged.filter = Add(type);
        const std::vector<std::string> inputs = MeshInputsOf(type);
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            staged.meshes.push_back(SourceInto<Mesh>(*staged.filter, inputs[i], "Mesh"));
            if (i < meshes.size())
                staged.meshes.back()->m_Value = meshes[i];
        }
        if (scale)
        {
            staged.scale = SourceInto<float>(*staged.filter, "Scale", "Float");
            staged.scale->m_Value = *scale;
        }
        if (matrix)
        {
            staged.matrix = SourceInto<Ulvo::Matrix44f>(*staged.filter, "Transformation", "Matrix44f");
            staged.matrix->m_Value = *matrix;
        }
        if (type == "Mesh.ComputeSmoothNormals")
            staged.normalsProbe = ProbeOn<NormalsProbe>(*staged.filter, OutputOf(type), "VecOfVec3f");
        else
            staged.meshProbe = ProbeOn<MeshProbe>(*staged.filter, OutputOf(type), "Mesh");
        ForgetNewEdges(*staged.filter);
        return staged;
    }

    // The staged filter of a loaded blueprint, with the sources and the probe around it.
    Staged Restage(const std::string& type)
    {
        Staged staged;
        staged.filter = FilterOfType(type);
        for (const std::string& input : MeshInputsOf(type))
            staged.meshes.push_back(Neighbour<MeshSource>(*staged.filter, input));
        if (type == "Mesh.ComputeSmoothNormals")
            staged.normalsProbe = LoadedProbeOn<NormalsProbe>(*staged.filter, OutputOf(type));
        else
            staged.meshProbe = LoadedProbeOn<MeshProbe>(*staged.filter, OutputOf(type));
        return staged;
    }

    // Every source of the staged filter flags its value new in each run, or in none.
    static void SourcesFlagNew(const Staged& staged, bool flag)
    {
        for (const auto& source : staged.meshes)
            source->m_bValid = flag;
        if (staged.scale)
            staged.scale->m_bValid = flag;
        if (staged.matrix)
            staged.matrix->m_bValid = flag;
    }

    // Runs twice, the sources' values new in the first run only: the probe must see the same data
    // both times, flagged in the first run only. What it saw first, or null after a failure.
    template <typename P>
    const typename P::Seen* RunNewThenOld(const Staged& staged, const P& probe)
    {
        SourcesFlagNew(staged, true);
        return RunTwiceNewOnlyInTheFirst(probe, [&staged] { SourcesFlagNew(staged, false); });
    }

    // Whether the probe on the staged filter's output saw data flagged valid in the last run.
    static bool LastFlagged(const Staged& staged)
    {
        return staged.meshProbe ? staged.meshProbe->m_vSeen.back().m_bValid
                                : staged.normalsProbe->m_vSeen.back().m_bValid;
    }
    static const void* LastData(const Staged& staged)
    {
        return staged.meshProbe ? static_cast<const void*>(staged.meshProbe->m_vSeen.back().m_pData)
                                : static_cast<const void*>(staged.normalsProbe->m_vSeen.back().m_pData);
    }
};
} // namespace SceneFilterPackTest
