// Writes the project's own sample meshes and images into a Content directory: small files made
// from fixed numbers, byte for byte the same on every machine.
//     MakeSampleContent <Content directory>
#include <cmath>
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
    // clang-format off
    bytes.push_back(0);  // descriptor: no alpha bits, bottom-left origin
    // clang-format on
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

// A box of the city or the sky: corner i (0 to 7) at min or max per axis, x from bit 0, y from
// bit 1, z from bit 2. Each side is one quad with its own normal and the texture's four corners,
// wound counter-clockwise seen from outside (or, inward, from inside). Vertex, texture-coordinate
// and normal numbers start at the given bases (1-based, as the OBJ format counts them).
struct Box
{
    int minimum[3];
    int maximum[3];
};

std::string BoxVertices(const Box& box)
{
    std::string obj;
    for (int i = 0; i < 8; ++i)
    {
        obj += "v";
        for (int axis = 0; axis < 3; ++axis)
            obj += " " + std::to_string(i & (1 << axis) ? box.maximum[axis] : box.minimum[axis]);
        obj += "\n";
    }
    return obj;
}

// The four texture corners and the six outward normals (-x, +x, -y, +y, -z, +z), written once
// per file.
const char* const BoxTexCoordsAndNormals = "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                           "vn -1 0 0\nvn 1 0 0\nvn 0 -1 0\nvn 0 1 0\nvn 0 0 -1\nvn 0 0 1\n";

std::string BoxFaces(int firstVertex, bool inward)
{
    // Corners (0-based) of each side counter-clockwise from outside, and the side's outward normal.
    const int sides[6][5] = {
        // clang-format off
        {0, 4, 6, 2, 1}, {1, 3, 7, 5, 2}, {0, 1, 5, 4, 3}, {2, 6, 7, 3, 4}, {0, 2, 3, 1, 5}, {4, 5, 7, 6, 6},
        // clang-format on
    };
    // The opposite normal of each outward one.
    const int opposite[7] = {0, 2, 1, 4, 3, 6, 5};
    std::string obj;
    for (const auto& side : sides)
    {
        obj += "f";
        for (int step = 0; step < 4; ++step)
        {
            const int corner = inward ? side[3 - step] : side[step];
            const int texCoord = inward ? 4 - step : step + 1;
            const int normal = inward ? opposite[side[4]] : side[4];
            obj += " " + std::to_string(firstVertex + corner) + "/" + std::to_string(texCoord) + "/" +
                   std::to_string(normal);
        }
        obj += "\n";
    }
    return obj;
}

// The city: twenty boxes on a grid of five by four lots, three units apart, each a group of its
// own with a material of its own whose diffuse map is a small image of its own. The group names
// cover the building prefixes the study filters look for, things that are not buildings, and a
// museum.
const char* const CityGroups[20] = {
    // clang-format off
    "building_1",    "building_2",     "Garage_1",      "gas-station_1", "Hospital_1",
    "House_1",       "House_2",        "house_12",      "misc-kiosk_1",  "sky_scrape_03",
    "sky_scrape_04", "Object7",        "tree_1",        "tree_2",        "HOUSE",
    "myhouse",       "museum03",       "building_3",    "Garage_2",      "tree_3",
    // clang-format on
};

Box CityBox(int i)
{
    const int x = 3 * (i % 5);
    const int z = 3 * (i / 5);
    const int height = 1 + (i * 7) % 5;
    return Box{{x, 0, z}, {x + 2, height, z + 2}};
}

std::string CityMaterialName(int i)
{
    return std::string("city_") + std::to_string(i);
}

std::string CityObj()
{
    std::string obj = "# A city of twenty boxes, one group and one material each.\n"
                      "mtllib city.mtl\n";
    for (int i = 0; i < 20; ++i)
        obj += BoxVertices(CityBox(i));
    obj += BoxTexCoordsAndNormals;
    for (int i = 0; i < 20; ++i)
        obj += std::string("g ") + CityGroups[i] + "\nusemtl " + CityMaterialName(i) + "\n" + BoxFaces(1 + 8 * i, false);
    return obj;
}

std::string CityMtl()
{
    std::string mtl = "# The city's materials: each box's diffuse map.\n";
    for (int i = 0; i < 20; ++i)
        mtl += "newmtl " + CityMaterialName(i) + "\nKa 0.1 0.1 0.1\nKd 1 1 1\nKs 0 0 0\nmap_Kd " +
               CityMaterialName(i) + ".tga\n";
    return mtl;
}

// 4 by 4 pixels: a wall colour of the box's own with lighter windows on every other pixel.
Bytes CityTga(int i)
{
    const Rgb wall{std::uint8_t(40 + 10 * i), std::uint8_t(200 - 8 * i), std::uint8_t(60 + (37 * i) % 160)};
    return Tga24(4, 4, [wall](int x, int y) {
        return (x % 2 == 1 && y % 2 == 1) ? Rgb{240, 230, 160} : wall;
    });
}

// The sky: a cube of side 20 around the origin seen from inside, one material with its map.
std::string SkyObj()
{
    return "# A sky cube around the origin, its sides facing inward.\n"
           "mtllib skybox.mtl\n" +
           BoxVertices(Box{{-10, -10, -10}, {10, 10, 10}}) + BoxTexCoordsAndNormals +
           "g sky\nusemtl Sky\n" + BoxFaces(1, true);
}

const char* const SkyMtl = "# The sky's material.\n"
                           "newmtl Sky\nKa 1 1 1\nKd 1 1 1\nKs 0 0 0\nmap_Kd sky.tga\n";

// 8 by 8 pixels: blue growing lighter towards the top.
Bytes SkyTga()
{
    return Tga24(8, 8, [](int, int y) {
        return Rgb{std::uint8_t(80 + 16 * y), std::uint8_t(120 + 16 * y), 255};
    });
}

// 64 by 64 pixels of ground heights: red holds the ground level everywhere (128, height about 0),
// green an upper level of 192 on the central 32 by 32 square (a raised deck) and the ground level
// elsewhere; blue is 0.
Bytes HeightMapTga()
{
    return Tga24(64, 64, [](int x, int y) {
        const bool deck = x >= 16 && x < 48 && y >= 16 && y < 48;
        return Rgb{128, std::uint8_t(deck ? 192 : 128), 0};
    });
}

// The tutorial filters' background: 16 by 16 pixels, a blue to orange ramp from left to right
// over a green ramp from the bottom up, so every pixel differs from its neighbours.
Bytes BackgroundTga()
{
    return Tga24(16, 16, [](int x, int y) {
        return Rgb{std::uint8_t(16 * x + 8), std::uint8_t(16 * y + 8), std::uint8_t(248 - 16 * x)};
    });
}

// An uncompressed DDS file: 32-bit pixels stored blue, green, red, alpha (a volume when depth is
// above 0: depth slices of rows, each from the bottom up as the reader hands them on flipped), or
// 8-bit single-channel voxels. value(x, y, z) gives each texel's four channels (only the first
// for 8 bits).
struct Rgba
{
    std::uint8_t r, g, b, a;
};

Bytes Dds(std::uint32_t width, std::uint32_t height, std::uint32_t depth, std::uint32_t bitCount,
          const std::function<Rgba(int, int, int)>& value)
{
    Bytes bytes(128, 0);
    auto put = [&bytes](std::size_t at, std::uint32_t field) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = std::uint8_t(field >> (8 * i));
    };
    bytes[0] = 'D';
    bytes[1] = 'D';
    bytes[2] = 'S';
    bytes[3] = ' ';
    // clang-format off
    put(4, 124);                            // header size
    put(8, depth > 0 ? 0x80100f : 0x100f);  // caps, height, width, pitch, pixel format (and depth)
    put(12, height);
    put(16, width);
    put(20, width * bitCount / 8);          // row pitch
    put(24, depth);
    put(76, 32);                            // pixel format size
    put(80, bitCount == 32 ? 0x41 : 0x40);  // RGB (with alpha)
    // clang-format on
    put(88, bitCount);
    put(92, bitCount == 32 ? 0x00ff0000u : 0xffu); // red mask
    put(96, bitCount == 32 ? 0x0000ff00u : 0u);
    put(100, bitCount == 32 ? 0x000000ffu : 0u);
    put(104, bitCount == 32 ? 0xff000000u : 0u);
    // clang-format off
    put(108, depth > 0 ? 0x1008 : 0x1000);  // texture (complex for a volume)
    put(112, depth > 0 ? 0x200000 : 0);     // volume
    // clang-format on
    const int slices = depth > 0 ? int(depth) : 1;
    for (int z = 0; z < slices; ++z)
        for (int y = int(height) - 1; y >= 0; --y) // top row first: the reader flips
            for (int x = 0; x < int(width); ++x)
            {
                const Rgba texel = value(x, y, z);
                if (bitCount == 32)
                    bytes.insert(bytes.end(), {texel.b, texel.g, texel.r, texel.a});
                else
                    bytes.push_back(texel.r);
            }
    return bytes;
}

// The image-effects sample's TGA: 32 by 32 pixels, red growing to the right, green upwards, blue
// falling to the right, so that every effect shows in every pixel.
Bytes EffectsTga()
{
    return Tga24(32, 32, [](int x, int y) {
        return Rgb{std::uint8_t(8 * x + 4), std::uint8_t(8 * y + 4), std::uint8_t(252 - 8 * x)};
    });
}

// The image-effects sample's DDS: 32 by 32 pixels, a four by four board of 8-pixel cells, light
// grey and dark blue, opaque.
Bytes EffectsDds()
{
    return Dds(32, 32, 0, 32, [](int x, int y, int) {
        return (x / 8 + y / 8) % 2 == 0 ? Rgba{200, 200, 200, 255} : Rgba{20, 40, 120, 255};
    });
}

// The cube-map sample's cross: four faces wide, three high, each face 8 by 8 pixels of one
// colour (+X red, -X cyan, +Y green, -Y magenta, +Z blue, -Z yellow), the empty cells black. The
// cube-map loader counts the bands from the image's first row, the bottom one of the file: the
// middle band holds -X, +Z, +X, -Z; +Y sits in the second column of the bottom band, -Y of the top
// one.
Rgb CubeFaceColour(int column, int bandFromBottom)
{
    if (bandFromBottom == 1)
    {
        const Rgb band[4] = {{0, 255, 255}, {0, 0, 255}, {255, 0, 0}, {255, 255, 0}};
        return band[column];
    }
    if (column != 1)
        return {0, 0, 0};
    return bandFromBottom == 0 ? Rgb{0, 255, 0} : Rgb{255, 0, 255};
}

Bytes CubeCrossTga()
{
    return Tga24(32, 24, [](int x, int y) { return CubeFaceColour(x / 8, y / 8); });
}

// The volume sample's DDS volume: 16 cubed 8-bit voxels, 10 + 5 (x + y + z) with x, y, z from 0
// to 15, so its minimum is 10 at the origin and its maximum 235 at the far corner.
Bytes VolumeDds()
{
    return Dds(16, 16, 16, 8, [](int x, int y, int z) {
        return Rgba{std::uint8_t(10 + 5 * (x + y + z)), 0, 0, 0};
    });
}

// A sphere of radius 1 around the origin: 16 rings of 32 segments, normals pointing outward.
std::string SphereObj()
{
    const int rings = 16;
    const int segments = 32;
    const double pi = 3.14159265358979323846;
    std::string obj = "# A sphere of radius 1 around the origin, with outward normals.\n";
    char line[96];
    for (int ring = 0; ring <= rings; ++ring)
        for (int segment = 0; segment < segments; ++segment)
        {
            const double theta = pi * ring / rings;
            const double phi = 2.0 * pi * segment / segments;
            const double x = std::sin(theta) * std::cos(phi);
            const double y = std::cos(theta);
            const double z = -std::sin(theta) * std::sin(phi);
            std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x, y, z);
            obj += line;
            std::snprintf(line, sizeof line, "vn %.6f %.6f %.6f\n", x, y, z);
            obj += line;
        }
    obj += "g sphere\n";
    auto corner = [](int ring, int segment) {
        const std::string index = std::to_string(1 + ring * segments + segment % segments);
        return index + "//" + index;
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int segment = 0; segment < segments; ++segment)
            obj += "f " + corner(ring, segment) + " " + corner(ring + 1, segment) + " " +
                   corner(ring + 1, segment + 1) + " " + corner(ring, segment + 1) + "\n";
    return obj;
}

// The deferred sample's ground under the city: one quad of 20 by 18 units at height 0, facing
// up, its texture repeated ten times across and nine times along.
const char* const GroundObj = "# The ground under the city, one textured quad facing up.\n"
                              "mtllib ground.mtl\n"
                              "v -3 0 -3\nv 17 0 -3\nv 17 0 15\nv -3 0 15\n"
                              "vt 0 0\nvt 10 0\nvt 10 9\nvt 0 9\n"
                              "vn 0 1 0\n"
                              "g ground\nusemtl Ground\n"
                              "f 4/1/1 3/2/1 2/3/1 1/4/1\n";

const char* const GroundMtl = "# The ground's material.\n"
                              "newmtl Ground\nKa 0.1 0.1 0.1\nKd 1 1 1\nKs 0 0 0\nmap_Kd ground.tga\n";

// The lit-layers sample's panels, all facing +z (normal (0, 0, 1)): a grey one without a
// material (drawn with the default material) at z = 0, x -4 to -1, y -2 to 2, and a red and a
// blue one of their own materials at z = -2, x 1 to 6, y -4 to 0 and 1 to 5.
const char* const LayersObj = "# Three panels facing +z: one without a material, a red and a blue one.\n"
                              "mtllib layers.mtl\n"
                              "v -4 -2 0\nv -1 -2 0\nv -1 2 0\nv -4 2 0\n"
                              "v 1 -4 -2\nv 6 -4 -2\nv 6 0 -2\nv 1 0 -2\n"
                              "v 1 1 -2\nv 6 1 -2\nv 6 5 -2\nv 1 5 -2\n"
                              "vn 0 0 1\n"
                              "g grey\nf 1//1 2//1 3//1 4//1\n"
                              "g red\nusemtl Red\nf 5//1 6//1 7//1 8//1\n"
                              "g blue\nusemtl Blue\nf 9//1 10//1 11//1 12//1\n";

const char* const LayersMtl = "# The lit-layers panels' colours.\n"
                              "newmtl Red\nKa 0.2 0.05 0.05\nKd 0.9 0.2 0.1\nKs 0 0 0\nNs 8\n"
                              "newmtl Blue\nKa 0.05 0.05 0.2\nKd 0.1 0.3 0.9\nKs 0 0 0\nNs 8\n";

// 8 by 8 pixels: a two by two board of light and darker grey-green paving.
Bytes GroundTga()
{
    return Tga24(8, 8, [](int x, int y) {
        return (x / 4 + y / 4) % 2 == 0 ? Rgb{150, 160, 140} : Rgb{110, 120, 105};
    });
}

// The occlusion samples' folded sheet, 8 units along x and 6 along y, facing +z: flat at z = 1
// for |x| from 1 to 4, and between x = -1 and 1 a right-angled valley whose fold runs along
// x = 0 at z = 0. Each strip has its own normal: (0, 0, 1) on the flat parts, (1, 0, 1) / sqrt 2
// on the left wall and (-1, 0, 1) / sqrt 2 on the right one; its quads are wound
// counter-clockwise seen from +z.
std::string CreaseObj()
{
    const double profile[5][2] = {{-4, 1}, {-1, 1}, {0, 0}, {1, 1}, {4, 1}}; // (x, z)
    std::string obj = "# A flat sheet with a right-angled crease along its middle.\n"
                      "mtllib crease.mtl\n";
    // Vertex 2i + 1 lies at y = -3, 2i + 2 at y = 3.
    for (const auto& point : profile)
        for (int y : {-3, 3})
            obj += "v " + std::to_string(int(point[0])) + " " + std::to_string(y) + " " +
                   std::to_string(int(point[1])) + "\n";
    obj += "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";
    obj += "vn 0 0 1\nvn 0.70710678 0 0.70710678\nvn -0.70710678 0 0.70710678\n";
    obj += "g crease\nusemtl Crease\n";
    const int normals[4] = {1, 2, 3, 1};
    for (int strip = 0; strip < 4; ++strip)
    {
        const int left = 2 * strip + 1;
        const int n = normals[strip];
        obj += "f " + std::to_string(left) + "/1/" + std::to_string(n) + " " + std::to_string(left + 2) + "/2/" +
               std::to_string(n) + " " + std::to_string(left + 3) + "/3/" + std::to_string(n) + " " +
               std::to_string(left + 1) + "/4/" + std::to_string(n) + "\n";
    }
    return obj;
}

const char* const CreaseMtl = "# The folded sheet's material.\n"
                              "newmtl Crease\nKa 0.1 0.1 0.1\nKd 1 1 1\nKs 0 0 0\nmap_Kd crease.tga\n";

// 4 by 4 pixels of one light grey, so that any darkening shows.
Bytes CreaseTga()
{
    return Tga24(4, 4, [](int, int) { return Rgb{200, 200, 200}; });
}

// The stochastic sample's box: the cube's corners and sides in a material of one colour.
std::string BoxObj()
{
    std::string obj = CubeObj();
    const std::string cubeLibrary = "mtllib cube.mtl\n";
    obj.replace(obj.find(cubeLibrary), cubeLibrary.size(), "mtllib box.mtl\n");
    const std::string cubeMaterial = "usemtl CubeMaterial\n";
    obj.replace(obj.find(cubeMaterial), cubeMaterial.size(), "usemtl Box\n");
    return obj;
}

const char* const BoxMtl = "# The box's material.\n"
                           "newmtl Box\nKa 0.1 0.1 0.1\nKd 1 1 1\nKs 0 0 0\nmap_Kd box.tga\n";

// 4 by 4 pixels of one orange.
Bytes BoxTga()
{
    return Tga24(4, 4, [](int, int) { return Rgb{224, 96, 32}; });
}

struct ContentFile
{
    std::string m_sPath; // below the Content directory
    std::function<Bytes()> m_Make;
};

// Every sample file but those made in a loop (AllContentFiles). Later samples add their rows here.
const std::vector<ContentFile> ContentFiles = {
    {"kestrune/cube.obj", [] { return Text(CubeObj()); }},
    {"kestrune/cube.mtl", [] { return Text(CubeMtl); }},
    {"kestrune/cube.tga", CubeTga},
    {"kestrune/tetrahedron.OBJ", [] { return Text(TetrahedronObj); }},
    {"kestrune/Samples/city.obj", [] { return Text(CityObj()); }},
    {"kestrune/Samples/city.mtl", [] { return Text(CityMtl()); }},
    {"kestrune/Samples/skybox.obj", [] { return Text(SkyObj()); }},
    {"kestrune/Samples/skybox.mtl", [] { return Text(SkyMtl); }},
    {"kestrune/Samples/sky.tga", SkyTga},
    {"kestrune/Samples/heightmap.tga", HeightMapTga},
    {"Test/background.tga", BackgroundTga},
    {"kestrune/sphere.obj", [] { return Text(SphereObj()); }},
    {"kestrune/Samples/ground.obj", [] { return Text(GroundObj); }},
    {"kestrune/Samples/ground.mtl", [] { return Text(GroundMtl); }},
    {"kestrune/Samples/ground.tga", GroundTga},
    {"kestrune/Samples/layers.obj", [] { return Text(LayersObj); }},
    {"kestrune/Samples/layers.mtl", [] { return Text(LayersMtl); }},
    {"Samples/effects.tga", EffectsTga},
    {"Samples/effects.dds", EffectsDds},
    {"Samples/cubecross.tga", CubeCrossTga},
    {"Samples/volume.dds", VolumeDds},
    {"kestrune/Samples/crease.obj", [] { return Text(CreaseObj()); }},
    {"kestrune/Samples/crease.mtl", [] { return Text(CreaseMtl); }},
    {"kestrune/Samples/crease.tga", CreaseTga},
    {"kestrune/Samples/box.obj", [] { return Text(BoxObj()); }},
    {"kestrune/Samples/box.mtl", [] { return Text(BoxMtl); }},
    {"kestrune/Samples/box.tga", BoxTga},
};

// The city's diffuse maps, one file per material.
std::vector<ContentFile> AllContentFiles()
{
    std::vector<ContentFile> files = ContentFiles;
    for (int i = 0; i < 20; ++i)
        files.push_back({"kestrune/Samples/" + CityMaterialName(i) + ".tga", [i] { return CityTga(i); }});
    return files;
}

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
    for (const ContentFile& file : AllContentFiles())
        if (!WriteIfChanged(content / file.m_sPath, file.m_Make()))
        {
            std::cerr << "MakeSampleContent: could not write " << (content / file.m_sPath).string() << "\n";
            ++failures;
        }
    return failures == 0 ? 0 : 1;
}
