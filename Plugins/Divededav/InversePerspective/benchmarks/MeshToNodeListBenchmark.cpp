// "MeshToNodeList": a run without a new mesh after converting a 10,000-group mesh against the same
// run after a 1-group mesh (the run hands on the same members whatever their size: target at most
// 1.5), and a conversion of the 10,000 groups against uploading the same buffers by hand (target
// at most 2), each timed in alternating pairs, after checking that both sides leave the same bytes
// in every buffer. Needs an X
// display:
//     scripts/with-x.sh build/UlvoEngine/bin/Benchmarks/InversePerspective_MeshToNodeListBenchmark
#include "Plugins/Divededav/InversePerspective/tests/support/InversePerspectiveTestSupport.h"
#include "support/BenchmarkGraph.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{
using namespace InversePerspectiveTest;
using Ulvo::OpenGL::BufferObject;
using Bench = UlvoTest::SourcedFilterBench<Ulvo::GFX::Mesh>;

constexpr int ManyGroups = 10000;

// Groups of one box each (six quads on eight vertices of their own), on a grid of lots.
Ulvo::GFX::Mesh BoxesMesh(int groups)
{
    MeshBuilder builder;
    for (int g = 0; g < groups; ++g)
        for (int corner = 0; corner < 8; ++corner)
            builder.Vertex({float(g % 100) * 3 + float(corner & 1), float((corner >> 1) & 1) * float(1 + g % 7),
                            float(g / 100) * 3 + float((corner >> 2) & 1)},
                           {0, 1, 0}, {float(corner & 1), float((corner >> 1) & 1)});
    const int sides[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    for (int g = 0; g < groups; ++g)
    {
        builder.Group("building_" + std::to_string(g));
        for (const auto& side : sides)
            builder.Quad(g % 3, 8 * g + side[0], 8 * g + side[1], 8 * g + side[2], 8 * g + side[3]);
    }
    return builder.Build();
}

Bench& GetBench(int groups)
{
    static Bench many(L"InversePerspective", UlvoTest::AddDeviceAndContext, "MeshToNodeList", "Mesh",
                      BoxesMesh(ManyGroups));
    static Bench one(L"InversePerspective", UlvoTest::AddDeviceAndContext, "MeshToNodeList", "Mesh", BoxesMesh(1));
    return groups == 1 ? one : many;
}

const std::vector<Node*>& NodesOf(const Bench& bench)
{
    return *DataAt<std::vector<Node*>>(bench.GetFilter(), "Node List");
}
GLuint BufferOf(const Bench& bench, const char* port)
{
    return DataAt<BufferObject>(bench.GetFilter(), port)->m_uiID;
}

// The same buffers written by hand: the three vertex arrays, and per group its triangles and their
// materials, each uploaded into a buffer of its own (the old ones deleted first).
struct HandUpload
{
    void Run(const Ulvo::GFX::Mesh& mesh)
    {
        glDeleteBuffers(GLsizei(names.size()), names.data());
        names.clear();
        auto upload = [this](GLenum target, const void* data, size_t bytes) {
            GLuint name = 0;
            glGenBuffers(1, &name);
            glBindBuffer(target, name);
            glBufferData(target, GLsizeiptr(bytes), data, GL_STATIC_DRAW);
            names.push_back(name);
        };
        upload(GL_ARRAY_BUFFER, mesh.vPositions.data(), 12 * mesh.vPositions.size());
        upload(GL_ARRAY_BUFFER, mesh.vNormals.data(), 12 * mesh.vNormals.size());
        upload(GL_ARRAY_BUFFER, mesh.vTexCoords.data(), 8 * mesh.vTexCoords.size());
        std::vector<std::uint32_t> indices;
        std::vector<std::int32_t> materials;
        for (const auto& group : mesh.vGroups)
        {
            indices.clear();
            materials.clear();
            for (const auto& face : group.vFaces)
            {
                const std::vector<int>& c = face.vIndices;
                indices.insert(indices.end(), {std::uint32_t(c[0]), std::uint32_t(c[1]), std::uint32_t(c[2]),
                                               std::uint32_t(c[0]), std::uint32_t(c[2]), std::uint32_t(c[3])});
                materials.insert(materials.end(), {face.iMaterial, face.iMaterial});
            }
            upload(GL_ELEMENT_ARRAY_BUFFER, indices.data(), 4 * indices.size());
            upload(GL_ELEMENT_ARRAY_BUFFER, materials.data(), 4 * materials.size());
        }
    }
    std::vector<GLuint> names;
};

HandUpload& GetHandUpload()
{
    static HandUpload upload;
    return upload;
}

// One conversion each, then a run without a new mesh of each filter: the buffers of the filter and
// of the hand-written upload hold the same bytes, and the runs without a new mesh keep the nodes.
bool SameOutputs()
{
    Bench& many = GetBench(ManyGroups);
    many.Run();
    GetHandUpload().Run(many.Value());
    std::vector<GLuint> ours = {BufferOf(many, "Positions"), BufferOf(many, "Normals"), BufferOf(many, "TextureCoords")};
    for (const Node* node : NodesOf(many))
        ours.insert(ours.end(), {node->m_IndexBuffer.m_uiID, node->m_MaterialIndexBuffer.m_uiID});
    bool same = ours.size() == GetHandUpload().names.size();
    size_t bytes = 0;
    for (size_t i = 0; same && i < ours.size(); ++i)
    {
        const std::vector<unsigned char> filter = ReadBuffer<unsigned char>(ours[i]);
        same = filter == ReadBuffer<unsigned char>(GetHandUpload().names[i]);
        bytes += filter.size();
    }
    std::printf("conversion: %zu nodes, %zu buffers, %zu bytes; by hand %zu buffers%s\n", NodesOf(many).size(),
                ours.size(), bytes, GetHandUpload().names.size(), same ? ", the same bytes" : ", DIFFERENT");

    for (int groups : {ManyGroups, 1})
    {
        Bench& bench = GetBench(groups);
        bench.Run();
        const std::vector<Node*> before = NodesOf(bench);
        bench.Source().m_bValid = false;
        bench.Run();
        const bool kept = before == NodesOf(bench) && before.size() == size_t(groups);
        std::printf("run without a new mesh after %d group(s): %zu nodes handed on%s\n", groups, NodesOf(bench).size(),
                    kept ? ", unchanged" : ", CHANGED");
        same = same && kept;
    }
    return same;
}

void GLFinish()
{
    glFinish();
}
} // namespace

int main(int argc, char** argv)
{
    const auto noNewMesh = [](int groups) { return [groups] { GetBench(groups).Run(); }; };
    const auto conversion = [] {
        Bench& bench = GetBench(ManyGroups);
        bench.Source().m_bValid = true;
        bench.Run();
        bench.Source().m_bValid = false;
    };
    // Right after a run of the same bench: its context current, where the hand-written buffers live.
    const auto byHand = [] { GetHandUpload().Run(GetBench(ManyGroups).Value()); };
    return UlvoTest::RunCheckedPairedBenchmarks(
        argc, argv, SameOutputs,
        {{"NoNewMeshManyGroupsAgainstOne", noNewMesh(ManyGroups), noNewMesh(1), 1.5},
         {"ConversionAgainstHandWrittenUpload", conversion, byHand, 2.0}},
        GLFinish);
}
