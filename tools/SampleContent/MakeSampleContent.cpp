// Writes the project's own sample meshes and images into a Content directory: small files made
// from fixed numbers, byte for byte the same on every machine.
//     MakeSampleContent <Content directory>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

struct Rgb
{
    std::uint8_t r, g, b;
};

// An uncompressed 24-bit TGA (type 2, origin at the bottom left, rows from the bottom up, each
// pixel stored blue, green, red). pixel(x, y) gives the colour of column x of row y counted from
// the bottom.
Bytes Tga24(std::uint16_t width, std::uint16_t height, const std::function<Rgb(int, int)>& pixel)
{
    Bytes bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::uint16_t value : {width, height})
    {
        bytes.push_back(std::uint8_t(value & 0xFF));
        bytes.push_back(std::uint8_t(value >> 8));
    }
    bytes.push_back(24); // bits per pixel
    bytes.push_back(0);  // descriptor: no alpha bits, bottom-left origin
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const Rgb colour = pixel(x, y);
            bytes.insert(bytes.end(), {colour.b, colour.g, colour.r});
        }
    return bytes;
}

// The textured cube: corners at +-0.5, one quad per side wound counter-clockwise seen from
// outside, each with its own normal and the texture's four corners.
std::string CubeObj()
{
    std::string obj = "# A unit cube around the origin with normals and texture coordinates.\n"
                      "mtllib cube.mtl\n";
    // Corner i has x from bit 0, y from bit 1, z from bit 2.
    for (int i = 0; i < 8; ++i)
        obj += std::string("v ") + (i & 1 ? "0.5" : "-0.5") + (i & 2 ? " 0.5" : " -0.5") + (i & 4 ? " 0.5" : " -0.5") +
               "\n";
    obj += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    obj += "vn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\nvn 0 0 -1\nvn 0 0 1\n";
    obj += "g cube\nusemtl CubeMaterial\n";
    // Corners of each side (1-based), counter-clockwise from outside, and the side's normal.
    const int sides[6][5] = {
        {1, 5, 7, 3, 1}, // -x
        {2, 4, 8, 6, 2}, // +x
        {1, 2, 6, 5, 3}, // -y
        {3, 7, 8, 4, 4}, // +y
        {1, 3, 4, 2, 5}, // -z
        {5, 6, 8, 7, 6}, // +z
    };
    for (const auto& side : sides)
    {
        obj += "f";
        for (int corner = 0; corner < 4; ++corner)
            obj += " " + std::to_string(side[corner]) + "/" + std::to_string(corner + 1) + "/" + std::to_string(side[4]);
        obj += "\n";
    }
    return obj;
}

const char* const CubeMtl = "# The cube's material: a warm diffuse colour and a checker texture.\n"
                            "newmtl CubeMaterial\n"
                            "Ka 0.1 0.1 0.1\n"
                            "Kd 0.8 0.6 0.4\n"
                            "Ks 0 0 0\n"
                            "map_Kd cube.tga\n";

// 8 by 8 pixels: a two by two checker of 4-pixel cells, orange where the bottom-left cell is.
Bytes CubeTga()
{
    return Tga24(8, 8, [](int x, int y) {
        return (x / 4 + y / 4) % 2 == 0 ? Rgb{224, 128, 32} : Rgb{32, 64, 192};
    });
}

// A tetrahedron without normals or texture coordinates, under an upper-case extension.
const char* const TetrahedronObj = "# A tetrahedron, four corners and four triangles.\n"
                                   "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                                   "f 1 3 2\nf 1 2 4\nf 1 4 3\nf 2 3 4\n";

// The tutorial filters' background: 16 by 16 pixels, a blue to orange ramp from left to right
// over a green ramp from the bottom up, so every pixel differs from its neighbours.
Bytes BackgroundTga()
{
    return Tga24(16, 16, [](int x, int y) {
        return Rgb{std::uint8_t(16 * x + 8), std::uint8_t(16 * y + 8), std::uint8_t(248 - 16 * x)};
    });
}

struct ContentFile
{
    const char* m_sPath; // below the Content directory
    std::function<Bytes()> m_Make;
};

// Every sample file. Later samples add their rows here.
const std::vector<ContentFile> ContentFiles = {
    {"kestrune/cube.obj", [] { return Text(CubeObj()); }},
    {"kestrune/cube.mtl", [] { return Text(CubeMtl); }},
    {"kestrune/cube.tga", CubeTga},
    {"kestrune/tetrahedron.OBJ", [] { return Text(TetrahedronObj); }},
    {"Test/background.tga", BackgroundTga},
};

Bytes ReadIfPresent(const std::filesystem::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Writes the bytes unless the file already holds exactly them; false when writing failed.
bool WriteIfChanged(const std::filesystem::path& path, const Bytes& bytes)
{
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error) && ReadIfPresent(path) == bytes)
        return true;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(stream.flush());
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: MakeSampleContent <Content directory>\n";
        return 2;
    }
    const std::filesystem::path content = argv[1];
    int failures = 0;
    for (const ContentFile& file : ContentFiles)
        if (!WriteIfChanged(content / file.m_sPath, file.m_Make()))
        {
            std::cerr << "MakeSampleContent: could not write " << (content / file.m_sPath).string() << "\n";
            ++failures;
        }
    return failures == 0 ? 0 : 1;
}
