// The OBJ and TGA readers side by side with tinyobjloader and stb_image on large files that the
// program writes itself: a grid and a scene of several groups and materials for the OBJ reader,
// uncompressed and run-length 24- and 32-bit images for the TGA reader. Before timing it checks
// that both sides read the same triangles, positions and pixels; then it times the two sides in
// pairs and prints each reader's MB/s, the time ratios with their targets, and the peak heap of
// the OBJ reader next to tinyobjloader's, also for two degenerate files. Each TGA side gives the
// image as its program uses it: our uncompressed 24-bit images keep the file's blue, green, red,
// which GL takes as they are, while stb_image turns them into red, green, blue; the printout says
// so beside that ratio.
#include "Plugins/ImageLoader/TgaImageReader/TgaReader.h"
#include "Plugins/MeshLoader/ObjMeshReader/ObjReader.h"
#include "support/PairedTiming.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tiny_obj_loader.h>

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

// Every heap block of the program is counted while counting is on, so that a reader's peak use
// can be measured (outside the timed runs).
namespace
{
std::atomic<bool> g_bCountHeap{false};
std::atomic<long long> g_llHeapBytes{0};
std::atomic<long long> g_llHeapPeak{0};

void CountAllocation(void* block)
{
    const long long now = g_llHeapBytes.fetch_add(static_cast<long long>(malloc_usable_size(block))) + static_cast<long long>(malloc_usable_size(block));
    long long peak = g_llHeapPeak.load();
    while (now > peak && !g_llHeapPeak.compare_exchange_weak(peak, now))
    {
    }
}

void* Allocate(std::size_t size)
{
    void* block = std::malloc(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    if (g_bCountHeap.load(std::memory_order_relaxed))
        CountAllocation(block);
    return block;
}

void Release(void* block) noexcept
{
    if (block && g_bCountHeap.load(std::memory_order_relaxed))
        g_llHeapBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)));
    std::free(block);
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }

namespace
{
constexpr double kMegabyte = 1024.0 * 1024.0;

// A text written with std::to_chars, which is much faster than stream or printf formatting.
class TextWriter
{
public:
    TextWriter& operator<<(const char* text)
    {
        m_Text += text;
        return *this;
    }
    TextWriter& operator<<(const std::string& text)
    {
        m_Text += text;
        return *this;
    }
    TextWriter& operator<<(long long value) { return Number(value); }
    TextWriter& operator<<(int value) { return Number(value); }
    TextWriter& operator<<(double value)
    {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
        m_Text.append(buffer, result.ptr);
        return *this;
    }
    std::string& Text() { return m_Text; }

private:
    template <typename T>
    TextWriter& Number(T value)
    {
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
        m_Text.append(buffer, result.ptr);
        return *this;
    }
    std::string m_Text;
};

// A grid of 710 x 710 quads, each split into two triangles: 1,008,200 triangles, every corner in
// the form p/t/n with one shared normal.
std::string GridObj()
{
    constexpr int quads = 710, n = quads + 1;
    TextWriter out;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            out << "v " << x * 0.01 << " " << y * 0.01 << " " << 0.001 * ((x * 7 + y * 13) % 97) << "\n";
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            out << "vt " << double(x) / quads << " " << double(y) / quads << "\n";
    out << "vn 0 0 1\ng grid\n";
    for (int y = 0; y < quads; ++y)
        for (int x = 0; x < quads; ++x)
        {
            const int a = y * n + x + 1, b = a + 1, c = a + n + 1, d = a + n;
            auto corner = [&](int index) { out << " " << index << "/" << index << "/1"; };
            out << "f";
            corner(a), corner(b), corner(c);
            out << "\nf";
            corner(a), corner(c), corner(d);
            out << "\n";
        }
    return std::move(out.Text());
}

const char* const kSceneMaterials[] = {"stone", "wood", "metal", "glass", "cloth", "leaf"};

std::string SceneMtl()
{
    TextWriter out;
    int i = 0;
    for (const char* name : kSceneMaterials)
    {
        out << "newmtl " << name << "\nKa 0.1 0.1 0.1\nKd " << 0.1 * ++i << " 0.5 0.3\nKs 0.5 0.5 0.5\nNs 32\n";
        out << "map_Kd " << name << ".tga\n\n";
    }
    return std::move(out.Text());
}

// A scene of twelve tori, each a group of its own with positions, texture coordinates and normals,
// materials changing within the groups, and faces in the four corner forms in turn: a quad per cell
// in every other group, two triangles in the rest, negative indices in every third group.
// 1,008,000 triangles.
std::string SceneObj()
{
    constexpr int groups = 12, rings = 300, sides = 140;
    constexpr double pi = 3.14159265358979323846;
    TextWriter out;
    out << "# A generated scene\nmtllib scene.mtl\n";
    long long count = 0; // positions (and texture coordinates and normals) before the group
    for (int g = 0; g < groups; ++g)
    {
        const double cx = (g % 4) * 4.0, cz = (g / 4) * 4.0, major = 1.5, minor = 0.4 + 0.05 * g;
        out << "o torus" << g << "\n";
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < sides; ++s)
            {
                const double u = 2 * pi * r / rings, v = 2 * pi * s / sides;
                const double nx = std::cos(u) * std::cos(v), ny = std::sin(v), nz = std::sin(u) * std::cos(v);
                out << "v " << cx + major * std::cos(u) + minor * nx << " " << minor * ny << " "
                    << cz + major * std::sin(u) + minor * nz << "\n";
                out << "vt " << double(r) / rings << " " << double(s) / sides << "\n";
                out << "vn " << nx << " " << ny << " " << nz << "\n";
            }
        out << "g torus_" << char('a' + (g * 7) % groups) << "\ns 1\n";
        const int form = g % 4;
        const bool quads = g % 2 == 0, relative = g % 3 == 0;
        const long long vertices = rings * sides;
        auto corner = [&](int r, int s) {
            const long long index = count + (r % rings) * sides + (s % sides) + 1;
            const long long written = relative ? index - (count + vertices) - 1 : index;
            out << " " << written;
            if (form == 1)
                out << "/" << written;
            else if (form == 2)
                out << "//" << written;
            else if (form == 3)
                out << "/" << written << "/" << written;
        };
        for (int r = 0; r < rings; ++r)
        {
            if (r % (rings / 4) == 0)
                out << "usemtl " << kSceneMaterials[(g + r / (rings / 4)) % 6] << "\n";
            for (int s = 0; s < sides; ++s)
            {
                out << "f";
                if (quads)
                    corner(r, s), corner(r + 1, s), corner(r + 1, s + 1), corner(r, s + 1);
                else
                {
                    corner(r, s), corner(r + 1, s), corner(r + 1, s + 1);
                    out << "\nf";
                    corner(r, s), corner(r + 1, s + 1), corner(r, s + 1);
                }
                out << "\n";
            }
        }
        count += vertices;
    }
    return std::move(out.Text());
}

// Ten million faces of one corner each: "f 1".
std::string OneCornerFacesObj()
{
    std::string text = "v 0 0 0\n";
    for (int i = 0; i < 10000000; ++i)
        text += "f 1\n";
    return text;
}

// One polygon of 52 million corners, all the same position.
std::string HugePolygonObj()
{
    std::string text = "v 0 0 0\nf";
    text.reserve(text.size() + 2 * 52000000 + 1);
    for (int i = 0; i < 52000000; ++i)
        text += " 1";
    text += "\n";
    return text;
}

// A 4096 x 4096 image, bottom row first, in 24 or 32 bits, uncompressed or with runs of eight equal
// pixels between raw packets of eight.
std::string Tga(unsigned int depth, bool runLength)
{
    constexpr int size = 4096;
    const unsigned char header[18] = {0, 0, uint8_t(runLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      uint8_t(size), uint8_t(size >> 8), uint8_t(size), uint8_t(size >> 8), uint8_t(depth),
                                      uint8_t(depth == 32 ? 8 : 0)};
    const unsigned int bytes = depth / 8;
    std::string file(reinterpret_cast<const char*>(header), sizeof(header));
    file.reserve(sizeof(header) + size_t(size) * size * bytes + size * size / 8);
    auto pixel = [&](int x, int y) {
        const char value[4] = {char(x), char(y), char(x ^ y), char(255 - x)};
        file.append(value, bytes);
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; x += runLength ? 8 : 1)
        {
            if (!runLength)
                pixel(x, y);
            else if ((x / 8) % 2 == 0)
            {
                file += char(0x80 + 7);
                pixel(x, y);
            }
            else
            {
                file += char(7);
                for (int i = 0; i < 8; ++i)
                    pixel(x + i, y);
            }
        }
    return file;
}

struct ObjInput
{
    const char* name;
    std::string text;
    std::string mtl;
};

struct TgaInput
{
    const char* name;
    std::string file;
};

struct Inputs
{
    std::filesystem::path directory;
    std::vector<ObjInput> objs;
    std::vector<TgaInput> tgas;
};

Inputs& GetInputs()
{
    static Inputs inputs = [] {
        Inputs made;
        made.directory = std::filesystem::temp_directory_path() / ("ulvo-reader-benchmark-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made.directory);
        made.objs.push_back({"Grid", GridObj(), ""});
        made.objs.push_back({"Scene", SceneObj(), SceneMtl()});
        std::ofstream(made.directory / "scene.mtl", std::ios::binary) << made.objs.back().mtl;
        made.tgas.push_back({"Raw32", Tga(32, false)});
        made.tgas.push_back({"Raw24", Tga(24, false)});
        made.tgas.push_back({"Rle32", Tga(32, true)});
        made.tgas.push_back({"Rle24", Tga(24, true)});
        return made;
    }();
    return inputs;
}

std::unique_ptr<Ulvo::GFX::Mesh> ReadWithUlvo(const std::string& text)
{
    return Ulvo::GFX::ReadObjMesh(text.data(), unsigned(text.size()), GetInputs().directory);
}

bool ReadWithTinyObjLoader(const ObjInput& input, tinyobj::ObjReader& reader)
{
    tinyobj::ObjReaderConfig config;
    config.triangulate = false;
    config.vertex_color = false;
    return reader.ParseFromString(input.text, input.mtl, config);
}

struct Counts
{
    size_t triangles = 0;
    size_t positions = 0; // distinct file positions that faces use
    size_t materials = 0;
};

Counts CountsOf(const Ulvo::GFX::Mesh& mesh)
{
    Counts counts;
    for (const auto& group : mesh.vGroups)
        for (const auto& face : group.vFaces)
            counts.triangles += face.vIndices.size() >= 3 ? face.vIndices.size() - 2 : 0;
    // The vertices of one position form a ring; its last vertex links back to a lower one.
    for (size_t v = 0; v < mesh.vPositionLinks.size(); ++v)
        counts.positions += mesh.vPositionLinks[v].GetIndex() <= v;
    counts.materials = mesh.vMaterials.size();
    return counts;
}

Counts CountsOf(const tinyobj::ObjReader& reader)
{
    Counts counts;
    std::vector<bool> used(reader.GetAttrib().vertices.size() / 3);
    for (const auto& shape : reader.GetShapes())
    {
        for (unsigned char corners : shape.mesh.num_face_vertices)
            counts.triangles += corners >= 3 ? corners - 2u : 0;
        for (const auto& index : shape.mesh.indices)
            used.at(size_t(index.vertex_index)) = true;
    }
    counts.positions = size_t(std::count(used.begin(), used.end(), true));
    counts.materials = reader.GetMaterials().size();
    return counts;
}

// The pixel at (x, y), y counted from the bottom row, as red, green, blue and alpha (255 without).
struct Pixel
{
    unsigned char rgba[4] = {0, 0, 0, 255};
    bool operator==(const Pixel& other) const { return std::memcmp(rgba, other.rgba, 4) == 0; }
};

Pixel UlvoPixel(const Ulvo::GFX::ImageData& image, size_t x, size_t y)
{
    // Rows stay in file order (bottom first); uncompressed 24-bit pixels stay blue, green, red.
    const uint8_t* p = image.Data.data() + (y * image.Width + x) * image.BytesPerPixel;
    Pixel pixel;
    const bool bgr = image.ChannelFormat == Ulvo::GFX::IMAGECHANNELFORMAT_BGR;
    for (unsigned int c = 0; c < 3; ++c)
        pixel.rgba[c] = p[bgr ? 2 - c : c];
    if (image.BytesPerPixel == 4)
        pixel.rgba[3] = p[3];
    return pixel;
}

Pixel StbPixel(const stbi_uc* pixels, int width, int height, int channels, size_t x, size_t y)
{
    // stb_image puts the top row first.
    const stbi_uc* p = pixels + ((size_t(height) - 1 - y) * size_t(width) + x) * size_t(channels);
    Pixel pixel;
    std::memcpy(pixel.rgba, p, size_t(channels));
    return pixel;
}

struct StbImage
{
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = nullptr;
    explicit StbImage(const std::string& file)
    {
        pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), int(file.size()), &width, &height,
                                       &channels, 0);
    }
    ~StbImage() { stbi_image_free(pixels); }
};

bool CheckInputs()
{
    const Inputs& inputs = GetInputs();
    bool same = true;
    for (const ObjInput& input : inputs.objs)
    {
        const Counts ours = CountsOf(*ReadWithUlvo(input.text));
        tinyobj::ObjReader reader;
        const bool read = ReadWithTinyObjLoader(input, reader);
        const Counts theirs = CountsOf(reader);
        std::printf("OBJ %s (%.1f MB): ours %zu triangles, %zu positions, %zu materials; tinyobjloader %zu, %zu, %zu\n",
                    input.name, input.text.size() / kMegabyte, ours.triangles, ours.positions, ours.materials,
                    theirs.triangles, theirs.positions, theirs.materials);
        same = same && read && ours.triangles == theirs.triangles && ours.positions == theirs.positions &&
               ours.materials == theirs.materials && ours.triangles > 1000000;
    }
    for (const TgaInput& input : inputs.tgas)
    {
        const auto ours = Ulvo::GFX::ReadTgaImage(input.file.data(), unsigned(input.file.size()), {});
        const StbImage theirs(input.file);
        bool alike = theirs.pixels && ours->Width == unsigned(theirs.width) && ours->Height == unsigned(theirs.height) &&
                     ours->BytesPerPixel == unsigned(theirs.channels);
        const size_t lastX = ours->Width - 1, lastY = ours->Height - 1;
        for (const auto& at : {std::pair<size_t, size_t>{0, 0}, {lastX, 0}, {0, lastY}, {lastX, lastY}, {77, 1234}})
            alike = alike && UlvoPixel(*ours, at.first, at.second) ==
                                 StbPixel(theirs.pixels, theirs.width, theirs.height, theirs.channels, at.first, at.second);
        const Pixel first = UlvoPixel(*ours, 0, 0), last = UlvoPixel(*ours, lastX, lastY);
        std::printf("TGA %s: %ux%u, %u bytes per pixel; first pixel %u %u %u %u, last %u %u %u %u; stb_image %s\n",
                    input.name, ours->Width, ours->Height, ours->BytesPerPixel, first.rgba[0], first.rgba[1],
                    first.rgba[2], first.rgba[3], last.rgba[0], last.rgba[1], last.rgba[2], last.rgba[3],
                    alike ? "the same" : "DIFFERENT");
        same = same && alike;
    }
    return same;
}

// The peak of the heap blocks that the reading holds at once, and what is left when it returns.
struct HeapUse
{
    long long peak = 0;
    long long kept = 0;
};

template <typename Read>
HeapUse MeasureHeap(Read&& read)
{
    g_llHeapBytes = 0;
    g_llHeapPeak = 0;
    g_bCountHeap = true;
    HeapUse use;
    read([&] { use.kept = g_llHeapBytes.load(); });
    g_bCountHeap = false;
    use.peak = g_llHeapPeak.load();
    return use;
}

void PrintHeapUse(const char* name, const std::string& text, const std::string& mtl)
{
    const ObjInput input{name, text, mtl};
    const HeapUse ours = MeasureHeap([&](const std::function<void()>& done) {
        auto mesh = ReadWithUlvo(text);
        done();
    });
    const HeapUse theirs = MeasureHeap([&](const std::function<void()>& done) {
        tinyobj::ObjReader reader;
        ReadWithTinyObjLoader(input, reader);
        done();
    });
    const double file = double(text.size());
    std::printf("Peak heap, OBJ %s (%.0f MB): ours %.0f MB (mesh %.0f MB; file + 2 x mesh = %.0f MB, ratio %.2f, "
                "target at most 1), tinyobjloader %.0f MB (ours / tinyobjloader %.2f)\n",
                name, file / kMegabyte, ours.peak / kMegabyte, ours.kept / kMegabyte, (file + 2.0 * ours.kept) / kMegabyte,
                ours.peak / (file + 2.0 * ours.kept), theirs.peak / kMegabyte, double(ours.peak) / double(theirs.peak));
}

void NoFinish() {}

void PairedObj(benchmark::State& state, const ObjInput* input)
{
    UlvoTest::TimePaired(
        state, [input] { benchmark::DoNotOptimize(ReadWithUlvo(input->text)->vPositions.data()); },
        [input] {
            tinyobj::ObjReader reader;
            ReadWithTinyObjLoader(*input, reader);
            benchmark::DoNotOptimize(reader.GetAttrib().vertices.data());
        },
        NoFinish);
}

// Our reader's image as the program uploads it (rows bottom first, as in the file; stb_image puts
// the top row first).
void ReadTgaWithUlvo(const TgaInput* input)
{
    auto image = Ulvo::GFX::ReadTgaImage(input->file.data(), unsigned(input->file.size()), {});
    benchmark::DoNotOptimize(image->Data.data());
}

// Whether our reader keeps the image's pixels blue, green, red, where stb_image gives red, green, blue.
bool KeptBlueFirst(const TgaInput& input)
{
    return Ulvo::GFX::ReadTgaImage(input.file.data(), unsigned(input.file.size()), {})->ChannelFormat ==
           Ulvo::GFX::IMAGECHANNELFORMAT_BGR;
}

void PairedTga(benchmark::State& state, const TgaInput* input)
{
    UlvoTest::TimePaired(
        state, [input] { ReadTgaWithUlvo(input); },
        [input] {
            const StbImage image(input->file);
            benchmark::DoNotOptimize(image.pixels);
        },
        NoFinish);
}

// The floor of an uncompressed image: its pixel bytes copied once into a new block.
void PairedTgaWithCopy(benchmark::State& state, const TgaInput* input)
{
    UlvoTest::TimePaired(
        state, [input] { ReadTgaWithUlvo(input); },
        [input] {
            const size_t bytes = input->file.size() - 18;
            std::unique_ptr<char[]> copy(new char[bytes]);
            std::memcpy(copy.get(), input->file.data() + 18, bytes);
            benchmark::DoNotOptimize(copy.get());
        },
        NoFinish);
}

void PrintPair(const UlvoTest::PairedRatioReporter& reporter, const std::string& name, const char* theirName,
               double bytes, double target)
{
    const std::string run = name + "_median";
    const double ours = reporter.CounterOf(run, "ours"), theirs = reporter.CounterOf(run, "theirs");
    const double ratio = reporter.CounterOf(run, "ratio");
    if (ratio <= 0)
        return;
    std::printf("%-16s ours %7.1f MB/s, %-14s %7.1f MB/s\n", name.c_str(), bytes / kMegabyte / ours, theirName,
                bytes / kMegabyte / theirs);
    UlvoTest::PrintGoal(name + ": ours / " + theirName + ", time, paired median", ratio, target);
}
} // namespace

int main(int argc, char** argv)
{
    UlvoTest::InitializeRepeated(argc, argv);
    std::printf("Writing the inputs ...\n");
    const Inputs& inputs = GetInputs();
    if (!CheckInputs())
    {
        std::printf("The outputs differ: nothing timed.\n");
        std::filesystem::remove_all(inputs.directory);
        return 1;
    }
    for (const ObjInput& input : inputs.objs)
        benchmark::RegisterBenchmark((std::string("Obj") + input.name).c_str(), PairedObj, &input)
            ->Unit(benchmark::kMillisecond);
    for (const TgaInput& input : inputs.tgas)
        benchmark::RegisterBenchmark((std::string("Tga") + input.name).c_str(), PairedTga, &input)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TgaRaw32Copy", PairedTgaWithCopy, &inputs.tgas[0])->Unit(benchmark::kMillisecond);

    UlvoTest::PairedRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nMedians of the paired runs:\n");
    for (const ObjInput& input : inputs.objs)
        PrintPair(reporter, std::string("Obj") + input.name, "tinyobjloader", double(input.text.size()), 0.2);
    for (const TgaInput& input : inputs.tgas)
    {
        PrintPair(reporter, std::string("Tga") + input.name, "stb_image", double(input.file.size()), 1.0);
        if (KeptBlueFirst(input))
            std::printf("%-16s not the same channels: ours keeps the file's blue, green, red (GL takes them as they "
                        "are), stb_image gives red, green, blue\n",
                        (std::string("Tga") + input.name).c_str());
    }
    PrintPair(reporter, "TgaRaw32Copy", "memcpy", double(inputs.tgas[0].file.size()), 2.0);

    std::printf("\n");
    for (const ObjInput& input : inputs.objs)
        PrintHeapUse(input.name, input.text, input.mtl);
    PrintHeapUse("OneCornerFaces", OneCornerFacesObj(), "");
    PrintHeapUse("HugePolygon", HugePolygonObj(), "");
    std::filesystem::remove_all(inputs.directory);
    benchmark::Shutdown();
    return 0;
}
