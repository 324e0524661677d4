// A rebuild of "OpenGL.MeshToBuffer" for a 100,000-triangle mesh with two materials against the
// same job written by hand (the same five arrays in the same index order, uploaded the same way),
// and against uploading the finished arrays alone, after checking that all three leave the same
// bytes in their buffers; each ratio is timed in alternating pairs. Needs an X display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/GLFilterPack_MeshToBufferBenchmark
#include "GLRenderDevice/Device/GLName.h"
#include "Plugins/Divededav/GLFilterPack/tests/support/GLFilterPackTestSupport.h"
#include "support/BenchmarkGraph.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstdio>

namespace
{
using namespace GLFilterPackTest;
using Ulvo::OpenGL::BufferObject;

// 250 x 200 cells of two triangles; the materials alternate like a checkerboard, so the index
// buffer is really reordered.
Ulvo::GFX::Mesh BenchmarkMesh()
{
    Ulvo::GFX::Mesh mesh = GridMesh(250, 200, [](int x, int y) { return (x + y) % 2; });
    mesh.vMaterials = {MakeMaterial("Even", {1, 0, 0}), MakeMaterial("Odd", {0, 0, 1})};
    return mesh;
}

const char* const Outputs[] = {"Positions", "Normals", "TextureCoordinates", "IndexBuffer", "Material Face Indices"};

// The staged plug-in in a core with a device and a current context, and a graph of a mesh
// source (handing on the mesh as new in every run) and the filter.
using Bench = UlvoTest::SourcedFilterBench<Ulvo::GFX::Mesh>;

Bench& GetBench()
{
    static Bench bench(L"GLFilterPack", AddDeviceAndContext, "OpenGL.MeshToBuffer", "Mesh", BenchmarkMesh());
    return bench;
}

GLuint Name(const char* output)
{
    return DataAt<BufferObject>(GetBench().GetFilter(), output)->m_uiID;
}

template <typename T>
void UploadOne(Ulvo::OpenGL::OwnedBuffer& name, GLenum target, const std::vector<T>& values)
{
    name = Ulvo::OpenGL::OwnedBuffer::Make();
    glBindBuffer(target, name);
    glBufferData(target, GLsizeiptr(values.size() * sizeof(T)), values.data(), GL_STATIC_DRAW);
}

// The same job written by hand, the plain way: one walk over the faces into a list per material,
// the lists joined in material order, five buffers uploaded (the old ones deleted first).
struct HandConversion
{
    void Run(const Ulvo::GFX::Mesh& mesh)
    {
        for (Ulvo::OpenGL::OwnedBuffer& name : names)
            name.Reset();
        std::map<int, std::vector<std::uint32_t>> byMaterial;
        std::vector<std::int32_t> faceMaterials;
        for (const auto& group : mesh.vGroups)
            for (const auto& face : group.vFaces)
            {
                const std::vector<int>& c = face.vIndices;
                if (!std::all_of(c.begin(), c.end(),
                                 [&mesh](int i) { return i >= 0 && size_t(i) < mesh.vPositions.size(); }))
                    continue;
                std::vector<std::uint32_t>& list = byMaterial[face.iMaterial];
                if (c.size() == 3 || c.size() == 4)
                {
                    list.insert(list.end(), {std::uint32_t(c[0]), std::uint32_t(c[1]), std::uint32_t(c[2])});
                    faceMaterials.push_back(face.iMaterial);
                }
                if (c.size() == 4)
                {
                    list.insert(list.end(), {std::uint32_t(c[0]), std::uint32_t(c[2]), std::uint32_t(c[3])});
                    faceMaterials.push_back(face.iMaterial);
                }
            }
        std::vector<std::uint32_t> indices;
        indices.reserve(3 * faceMaterials.size());
        for (const auto& entry : byMaterial)
            indices.insert(indices.end(), entry.second.begin(), entry.second.end());
        UploadOne(names[0], GL_ARRAY_BUFFER, mesh.vPositions);
        UploadOne(names[1], GL_ARRAY_BUFFER, mesh.vNormals);
        UploadOne(names[2], GL_ARRAY_BUFFER, mesh.vTexCoords);
        UploadOne(names[4], GL_ARRAY_BUFFER, faceMaterials);
        UploadOne(names[3], GL_ELEMENT_ARRAY_BUFFER, indices);
    }
    std::array<Ulvo::OpenGL::OwnedBuffer, 5> names;
};

// The floor: the five finished arrays, computed once beforehand, only uploaded.
struct UploadOnly
{
    UploadOnly() : expected(ExpectedBuffersOf(BenchmarkMesh())) {}
    void Run()
    {
        for (Ulvo::OpenGL::OwnedBuffer& name : names)
            name.Reset();
        UploadOne(names[0], GL_ARRAY_BUFFER, expected.positions);
        UploadOne(names[1], GL_ARRAY_BUFFER, expected.normals);
        UploadOne(names[2], GL_ARRAY_BUFFER, expected.texCoords);
        UploadOne(names[4], GL_ARRAY_BUFFER, expected.faceMaterials);
        UploadOne(names[3], GL_ELEMENT_ARRAY_BUFFER, expected.indices);
    }
    ExpectedMeshBuffers expected;
    std::array<Ulvo::OpenGL::OwnedBuffer, 5> names;
};

const Ulvo::GFX::Mesh& GetMesh()
{
    static const Ulvo::GFX::Mesh mesh = BenchmarkMesh();
    return mesh;
}
HandConversion& GetHandConversion()
{
    static HandConversion conversion;
    return conversion;
}
UploadOnly& GetUploadOnly()
{
    static UploadOnly upload;
    return upload;
}

// All three once; their buffers must hold the same bytes. Prints what each produced.
bool SameBuffers()
{
    Bench& bench = GetBench();
    bench.Run();
    GetHandConversion().Run(GetMesh());
    GetUploadOnly().Run();
    bool same = true;
    for (size_t i = 0; i < 5; ++i)
    {
        const std::vector<unsigned char> ours = ReadBuffer<unsigned char>(Name(Outputs[i]));
        const std::vector<unsigned char> byHand = ReadBuffer<unsigned char>(GetHandConversion().names[i]);
        const std::vector<unsigned char> uploaded = ReadBuffer<unsigned char>(GetUploadOnly().names[i]);
        const bool equal = !ours.empty() && ours == byHand && ours == uploaded;
        std::printf("%-22s filter %8zu bytes, by hand %8zu bytes, upload only %8zu bytes%s\n", Outputs[i],
                    ours.size(), byHand.size(), uploaded.size(), equal ? "" : "  DIFFERENT");
        same = same && equal;
    }
    std::printf("%zu triangles, %zu vertices, two materials\n", GetUploadOnly().expected.faceMaterials.size(),
                GetMesh().vPositions.size());
    return same;
}

void GLFinish()
{
    glFinish();
}
} // namespace

int main(int argc, char** argv)
{
    const auto filter = [] { GetBench().Run(); };
    const auto byHand = [] {
        GetBench(); // the same context current
        GetHandConversion().Run(GetMesh());
    };
    const auto uploadOnly = [] {
        GetBench();
        GetUploadOnly().Run();
    };
    // Against uploading finished arrays the walk over the mesh's faces is the difference: no target.
    return UlvoTest::RunCheckedPairedBenchmarks(argc, argv, SameBuffers,
                                                {{"FilterAgainstHandWritten", filter, byHand, 2.0},
                                                 {"FilterAgainstUploadOnly", filter, uploadOnly, 0}},
                                                GLFinish);
}
