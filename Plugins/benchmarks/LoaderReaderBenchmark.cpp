// The OBJ and TGA readers side by side with tinyobjloader and stb_image on the same large
// generated files; checks first that both sides read the same triangles and pixels, then
// prints how long each reader takes relative to its counterpart.
#include "Plugins/ImageLoader/TgaImageReader/TgaReader.h"
#include "Plugins/MeshLoader/ObjMeshReader/ObjReader.h"
#include "support/BenchmarkMemory.h"
#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <tiny_obj_loader.h>

#include <stb_image.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace
{
// A grid of 710 x 710 quads, each split into two triangles: 1,008,200 triangles.
constexpr int kGridQuads = 710;
constexpr int kImageSize = 4096;

struct Inputs
{
    std::filesystem::path directory;
    std::string obj;
    std::string tga;
    std::string tgaRle;
};

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

void WriteObj(const std::filesystem::path& path)
{
    std::ofstream out(path, std::ios::binary);
    const int n = kGridQuads + 1;
    char line[128];
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            std::snprintf(line, sizeof(line), "v %.6f %.6f %.6f\n", x * 0.01, y * 0.01, 0.001 * ((x * 7 + y * 13) % 97));
            out << line;
        }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            std::snprintf(line, sizeof(line), "vt %.6f %.6f\n", double(x) / kGridQuads, double(y) / kGridQuads);
            out << line;
        }
    out << "vn 0 0 1\n";
    out << "g grid\n";
    for (int y = 0; y < kGridQuads; ++y)
        for (int x = 0; x < kGridQuads; ++x)
        {
            const int a = y * n + x + 1, b = a + 1, c = a + n + 1, d = a + n;
            std::snprintf(line, sizeof(line), "f %d/%d/1 %d/%d/1 %d/%d/1\nf %d/%d/1 %d/%d/1 %d/%d/1\n", a, a, b, b, c, c, a,
                          a, c, c, d, d);
            out << line;
        }
}

void WriteTga(const std::filesystem::path& path, bool runLength)
{
    std::ofstream out(path, std::ios::binary);
    const unsigned char header[18] = {0, 0, uint8_t(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      uint8_t(kImageSize), uint8_t(kImageSize >> 8), uint8_t(kImageSize),
                                      uint8_t(kImageSize >> 8), 32, 8};
    out.write(reinterpret_cast<const char*>(header), sizeof(header));
    std::string row;
    for (int y = 0; y < kImageSize; ++y)
    {
        row.clear();
        for (int x = 0; x < kImageSize;)
        {
            const char pixel[4] = {char(x), char(y), char(x ^ y), char(255)};
            if (!runLength)
            {
                row.append(pixel, 4);
                ++x;
                continue;
            }
            // Runs of 8 equal pixels alternate with raw packets of 8 pixels.
            if ((x / 8) % 2 == 0)
            {
                row += char(0x80 + 7);
                row.append(pixel, 4);
            }
            else
            {
                row += char(7);
                for (int i = 0; i < 8; ++i)
                {
                    const char raw[4] = {char(x + i), char(y), char((x + i) ^ y), char(255)};
                    row.append(raw, 4);
                }
            }
            x += 8;
        }
        out << row;
    }
}

Inputs& GetInputs()
{
    static Inputs inputs = [] {
        Inputs made;
        made.directory = std::filesystem::temp_directory_path() / ("ulvo-reader-benchmark-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made.directory);
        WriteObj(made.directory / "grid.obj");
        WriteTga(made.directory / "image.tga", false);
        WriteTga(made.directory / "image-rle.tga", true);
        made.obj = ReadFile(made.directory / "grid.obj");
        made.tga = ReadFile(made.directory / "image.tga");
        made.tgaRle = ReadFile(made.directory / "image-rle.tga");
        return made;
    }();
    return inputs;
}

size_t TriangleCount(const Ulvo::GFX::Mesh& mesh)
{
    size_t triangles = 0;
    for (const Ulvo::GFX::MeshGroup& group : mesh.vGroups)
        for (const Ulvo::GFX::MeshFace& face : group.vFaces)
            triangles += face.vIndices.size() == 3 ? 1 : 0;
    return triangles;
}

size_t TriangleCount(const tinyobj::ObjReader& reader)
{
    size_t triangles = 0;
    for (const tinyobj::shape_t& shape : reader.GetShapes())
        for (unsigned char corners : shape.mesh.num_face_vertices)
            triangles += corners == 3 ? 1 : 0;
    return triangles;
}

tinyobj::ObjReaderConfig TinyObjConfig()
{
    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.vertex_color = false;
    return config;
}

// Both sides read the same triangles and the same pixels; otherwise the timings would compare
// unequal work. The TGA files are stored bottom-up: ours keeps the file's row order, stb_image
// turns the rows top-down.
void CheckReadersAgree()
{
    const Inputs& inputs = GetInputs();
    auto mesh = Ulvo::GFX::ReadObjMesh(inputs.obj.data(), unsigned(inputs.obj.size()), inputs.directory);
    tinyobj::ObjReader reader;
    const bool parsed = reader.ParseFromString(inputs.obj, "", TinyObjConfig());
    const size_t expected = size_t(2) * kGridQuads * kGridQuads;
    std::printf("OBJ: ours reads %zu triangles, tinyobjloader %zu (the file has %zu)\n", mesh ? TriangleCount(*mesh) : 0,
                parsed ? TriangleCount(reader) : 0, expected);
    if (!mesh || !parsed || TriangleCount(*mesh) != expected || TriangleCount(reader) != expected)
        throw std::runtime_error("the OBJ readers disagree");

    for (const std::string* file : {&inputs.tga, &inputs.tgaRle})
    {
        auto image = Ulvo::GFX::ReadTgaImage(file->data(), unsigned(file->size()), {});
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file->data()), int(file->size()),
                                                &width, &height, &channels, 4);
        size_t differing = 0;
        const size_t row = size_t(kImageSize) * 4;
        const bool sameSize = image && pixels && image->Width == unsigned(width) && image->Height == unsigned(height) &&
                              width == kImageSize && height == kImageSize && image->Data.size() == row * kImageSize;
        if (sameSize)
            for (size_t y = 0; y < size_t(kImageSize); ++y)
                differing += std::char_traits<char>::compare(reinterpret_cast<const char*>(&image->Data[y * row]),
                                                             reinterpret_cast<const char*>(&pixels[(kImageSize - 1 - y) * row]),
                                                             row) != 0;
        std::printf("TGA%s: %dx%d, %zu rows differ between ours and stb_image\n", file == &inputs.tgaRle ? " (RLE)" : "",
                    width, height, differing);
        stbi_image_free(pixels);
        if (!sameSize || differing != 0)
            throw std::runtime_error("the TGA readers disagree");
    }
}

void ObjUlvo(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    for (auto _ : state)
    {
        auto mesh = Ulvo::GFX::ReadObjMesh(inputs.obj.data(), unsigned(inputs.obj.size()), inputs.directory);
        benchmark::DoNotOptimize(mesh->vPositions.data());
    }
}

void ObjTinyObjLoader(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    const tinyobj::ObjReaderConfig config = TinyObjConfig();
    for (auto _ : state)
    {
        tinyobj::ObjReader reader;
        if (!reader.ParseFromString(inputs.obj, "", config))
            state.SkipWithError("tinyobjloader failed");
        benchmark::DoNotOptimize(reader.GetAttrib().vertices.data());
    }
}

template <const std::string Inputs::*File>
void TgaUlvo(benchmark::State& state)
{
    const std::string& file = GetInputs().*File;
    for (auto _ : state)
    {
        auto image = Ulvo::GFX::ReadTgaImage(file.data(), unsigned(file.size()), {});
        benchmark::DoNotOptimize(image->Data.data());
    }
}

template <const std::string Inputs::*File>
void TgaStbImage(benchmark::State& state)
{
    const std::string& file = GetInputs().*File;
    for (auto _ : state)
    {
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), int(file.size()), &width,
                                                &height, &channels, 0);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}

BENCHMARK(ObjUlvo)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ObjTinyObjLoader)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK_TEMPLATE(TgaUlvo, &Inputs::tga)->Name("TgaUlvo")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TgaStbImage, &Inputs::tga)->Name("TgaStbImage")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TgaUlvo, &Inputs::tgaRle)->Name("TgaRleUlvo")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(TgaStbImage, &Inputs::tgaRle)->Name("TgaRleStbImage")->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    UlvoTest::KeepFreedMemory();
    benchmark::Initialize(&argc, argv);
    std::printf("Writing the inputs (%d triangles, %dx%d TGA) ...\n", 2 * kGridQuads * kGridQuads, kImageSize, kImageSize);
    GetInputs();
    CheckReadersAgree();
    UlvoTest::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string meaning = "the same file read by ours and by the other reader; below 1: ours is faster";
    reporter.PrintRatio("ObjUlvo/min_time:2.000", "ObjTinyObjLoader/min_time:2.000", meaning);
    reporter.PrintRatio("TgaUlvo", "TgaStbImage", meaning);
    reporter.PrintRatio("TgaRleUlvo", "TgaRleStbImage", meaning);
    std::filesystem::remove_all(GetInputs().directory);
    benchmark::Shutdown();
    return 0;
}
