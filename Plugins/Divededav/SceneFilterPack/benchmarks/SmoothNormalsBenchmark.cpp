// "Mesh.ComputeSmoothNormals" run in a graph on a 256 x 256 height field split at every grid
// point (262,144 vertices on rings of one to four) against the same accumulation and ring sums
// written by hand, after checking that both give the same normals bit for bit; and the filter on
// one ring through 100,000 vertices, which a walk around the ring from every vertex would take
// 10^10 steps for. Both ratios are timed in alternating pairs: the filter against the hand-written
// loop (target: at most 1.5) and the ring's time per vertex over the grid's (target: at most 3).
#include "Plugins/Divededav/SceneFilterPack/tests/support/SmoothNormalsSupport.h"
#include "support/BenchmarkGraph.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace
{
using Ulvo::GFX::Mesh;
using Normals = std::vector<Ulvo::Vector3f>;

constexpr int GridCells = 256;
constexpr int RingVertices = 100000;

// The staged plug-in in a core, and a graph of a mesh source (handing on its mesh as new in every
// run) and the filter.
using Bench = UlvoTest::SourcedFilterBench<Mesh>;

const Normals& ResultOf(const Bench& bench)
{
    return *UlvoTest::DataAt<Normals>(bench.GetFilter(), "SmoothNormals");
}

Bench& GetGridBench()
{
    static Bench bench(L"SceneFilterPack", {}, "Mesh.ComputeSmoothNormals", "Mesh",
                       SceneFilterPackTest::SeamGrid(GridCells, GridCells));
    return bench;
}
Bench& GetRingBench()
{
    static Bench bench(L"SceneFilterPack", {}, "Mesh.ComputeSmoothNormals", "Mesh",
                       SceneFilterPackTest::OneRingMesh(RingVertices));
    return bench;
}

bool SameBits(const Normals& a, const Normals& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(a[0])) == 0;
}

// The grid's normals from the filter and by hand must be equal bit for bit; the ring's must all
// be one normal. Prints what each produced.
bool SameNormals()
{
    GetGridBench().Run();
    const Normals byHand = SceneFilterPackTest::WalkedNormals(GetGridBench().Value());
    const bool grid = SameBits(ResultOf(GetGridBench()), byHand);
    std::printf("grid: %zu vertices, %zu faces; filter %zu normals, by hand %zu normals%s\n",
                GetGridBench().Value().vPositions.size(), GetGridBench().Value().vGroups[0].vFaces.size(), ResultOf(GetGridBench()).size(),
                byHand.size(), grid ? ", equal bit for bit" : ", DIFFERENT");

    GetRingBench().Run();
    const Normals& ring = ResultOf(GetRingBench());
    bool one = ring.size() == size_t(RingVertices);
    for (const auto& normal : ring)
        one = one && std::memcmp(&normal, &ring[0], sizeof(normal)) == 0;
    std::printf("ring: %zu normals%s (%g, %g, %g)\n", ring.size(), one ? ", all equal" : ", NOT ALL EQUAL",
                ring.empty() ? 0.0 : ring[0][0], ring.empty() ? 0.0 : ring[0][1], ring.empty() ? 0.0 : ring[0][2]);
    return grid && one;
}

void FilterOnGrid()
{
    GetGridBench().Run();
    benchmark::DoNotOptimize(ResultOf(GetGridBench()).data());
}

void HandWrittenOnGrid()
{
    Normals normals = SceneFilterPackTest::WalkedNormals(GetGridBench().Value());
    benchmark::DoNotOptimize(normals.data());
}

void FilterOnOneRing()
{
    GetRingBench().Run();
    benchmark::DoNotOptimize(ResultOf(GetRingBench()).data());
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    if (!SameNormals())
    {
        std::printf("The outputs differ: nothing timed.\n");
        return 1;
    }
    UlvoTest::RegisterPaired("FilterAgainstHandWritten", FilterOnGrid, HandWrittenOnGrid, UlvoTest::NoFinish);
    UlvoTest::RegisterPaired("RingAgainstGrid", FilterOnOneRing, FilterOnGrid, UlvoTest::NoFinish);
    UlvoTest::PairedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintPairedRatio("FilterAgainstHandWritten_median", 1.5);
    // The ring's time per vertex over the grid's.
    const double perVertex = reporter.CounterOf("RingAgainstGrid_median", "ratio") *
                             double(GetGridBench().Value().vPositions.size()) / RingVertices;
    UlvoTest::PrintGoal("one ring per vertex / grid per vertex, paired median", perVertex, 3.0);
    benchmark::Shutdown();
    return 0;
}
