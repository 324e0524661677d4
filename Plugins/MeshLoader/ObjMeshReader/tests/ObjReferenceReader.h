// A plain OBJ reader that follows the reader's rules in the most direct way: a string stream per
// line, std::stoi per index field, ordered maps for the groups, the corner triples and the
// positions' vertices. Slow and obviously right; the differential test compares the two.
#pragma once

#include "DiveDedav/Mesh.h"
#include "Plugins/MeshLoader/ObjMeshReader/MtlReader.h"
#include "Platform/Utf8.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace ObjReference
{
using Ulvo::GFX::Mesh;
using V2 = Ulvo::VectorT<float, 2>;
using V3 = Ulvo::VectorT<float, 3>;

// Indices after Resolve, counted from 1. 0 means absent. Negative values and values above the
// count are kept as they are and get defaults in Vertex.
struct Corner
{
    int32_t p = 0, t = 0, n = 0;
};

struct Face
{
    // May be empty or hold one or two corners; such faces still reach the mesh.
    std::vector<Corner> corners; // up to the first corner without a position
    int32_t material = -1;
};

// The same six characters that operator>> skips in the classic locale, so names are trimmed by the
// rule that separates the fields.
inline const char* const kSpace = " \t\r\n\v\f";

// Text of blanks alone gives an empty string. Past that check a non-blank character exists, so the
// search from the end finds one too: " a \r" becomes "a".
inline std::string Trimmed(const std::string& text)
{
    const size_t begin = text.find_first_not_of(kSpace);
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

// The rest of the line after the keyword, trimmed.
inline std::string Rest(std::istringstream& line)
{
    // Stays empty if nothing follows the keyword, so a bare "g" names the group "". Trimming
    // removes the blank after the keyword and the carriage return of a CR LF line end.
    std::string rest;
    std::getline(line, rest);
    return Trimmed(rest);
}

// A negative index counts back from the entries read so far.
inline int32_t Resolve(int index, size_t count) { return index < 0 ? int32_t(index + int64_t(count) + 1) : index; }

// Works in two steps: ReadLine collects raw entries and faces in file order, then Build turns the
// faces into vertices, groups and links. Everything is kept in members that are not reset, so one
// object reads one text.
class Reader
{
public:
    explicit Reader(std::filesystem::path directory) : m_Directory(std::move(directory)) {}

    std::unique_ptr<Mesh> Read(const std::string& text)
    {
        std::istringstream lines(text);
        // getline also returns a last line without a line end. A carriage return stays in the line
        // and counts as white space there.
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                ReadLine(line);
        // Faces from before the first g line go in front of those an explicit group of this name
        // collected. Without such faces the group is not created here, so it appears only if the
        // file names it.
        if (!m_DefaultFaces.empty())
        {
            std::vector<Face>& group = m_Groups["__UlvoDefaultGroup__"];
            group.insert(group.begin(), m_DefaultFaces.begin(), m_DefaultFaces.end());
        }
        return Build();
    }

private:
    void ReadLine(const std::string& text)
    {
        std::istringstream line(text);
        std::string keyword;
        if (!(line >> keyword))
            return;
        if (keyword == "v" || keyword == "vn")
        {
            V3 v;
            // All three numbers must parse or the line is dropped, which also keeps it from
            // shifting later indices. Anything after them is ignored.
            if (line >> v[0] >> v[1] >> v[2])
                (keyword == "v" ? m_Positions : m_Normals).push_back(v);
        }
        else if (keyword == "vt")
        {
            V2 t;
            if (line >> t[0] >> t[1])
                m_TexCoords.push_back(t);
        }
        else if (keyword == "f")
        {
            Face face;
            face.material = m_iMaterial;
            bool ended = false;
            for (std::string token; line >> token;)
            {
                // Runs even after the list has ended, so a malformed field further on still
                // throws. With three positions, "1 2 -4 3" keeps two corners, because -4 resolves
                // to 0.
                const Corner corner = ReadCorner(token);
                ended = ended || corner.p == 0;
                if (!ended)
                    face.corners.push_back(corner);
            }
            (m_pGroup ? *m_pGroup : m_DefaultFaces).push_back(face);
        }
        else if (keyword == "g")
            m_pGroup = &m_Groups[Rest(line)];
        else if (keyword == "usemtl")
        {
            const std::string name = Rest(line);
            // Reset first, so an unknown name clears the previous material. The search covers the
            // libraries read so far and stops at the first match.
            m_iMaterial = -1;
            for (size_t i = 0; i < m_Materials.size() && m_iMaterial < 0; ++i)
                if (m_Materials[i].name == name)
                    m_iMaterial = int32_t(i);
        }
        else if (keyword == "mtllib")
        {
            // A library that cannot be opened adds nothing and is not an error.
            std::ifstream file(m_Directory / std::filesystem::u8path(Rest(line)), std::ios::binary);
            if (!file)
                return;
            // The extra parentheses around the first iterator keep this from being parsed as a
            // function declaration.
            const std::string library((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            for (auto& material : Ulvo::GFX::ReadMtlText(library.data(), library.size(),
                                                         Ulvo::Platform::WideFromPath(m_Directory)))
                m_Materials.push_back(material);
        }
    }

    // p, p/t, p//n or p/t/n; a field is read as std::stoi reads it.
    Corner ReadCorner(const std::string& token) const
    {
        std::vector<std::string> fields;
        std::istringstream parts(token);
        for (std::string field; std::getline(parts, field, '/');)
            fields.push_back(field);
        // getline gives no empty field after a final slash, so it is added here: "1/" becomes "1"
        // and "", and std::stoi then throws on the empty one.
        if (!token.empty() && token.back() == '/')
            fields.push_back("");
        Corner corner;
        // Counts are those at this point of the file, so a negative index depends on where its
        // face stands. std::stoi ignores characters after the digits and throws if there are none
        // or the value does not fit.
        corner.p = Resolve(std::stoi(fields[0]), m_Positions.size());
        if (fields.size() == 2)
            corner.t = Resolve(std::stoi(fields[1]), m_TexCoords.size());
        if (fields.size() >= 3)
        {
            // An empty middle field is the p//n form and leaves t at 0. An empty last field is not
            // excused and throws. Fields after the third are not looked at.
            if (!fields[1].empty())
                corner.t = Resolve(std::stoi(fields[1]), m_TexCoords.size());
            corner.n = Resolve(std::stoi(fields[2]), m_Normals.size());
        }
        return corner;
    }

    // Returns the vertex of a corner triple, creating it on first use. The key holds resolved
    // indices, so with three positions -3 and 1 share a vertex, while 7 and 8 make two vertices
    // although both get the default position.
    int Vertex(const Corner& c, Mesh& mesh)
    {
        const auto key = std::make_tuple(c.p, c.t, c.n);
        const auto found = m_VertexOf.find(key);
        if (found != m_VertexOf.end())
            return found->second;
        const int vertex = int(mesh.vPositions.size());
        // Takes a 64-bit index so that subtracting 1 from the smallest int32_t cannot overflow. An
        // absent index 0 becomes -1 and takes the fallback.
        auto at = [](auto& values, int64_t index, auto fallback) {
            return index >= 0 && index < int64_t(values.size()) ? values[size_t(index)] : fallback;
        };
        mesh.vPositions.push_back(at(m_Positions, int64_t(c.p) - 1, V3{}));
        // Decided for the whole file, not per corner, so the array is either empty or as long as
        // the positions. Build runs after the last line, so the answer cannot change midway.
        if (!m_TexCoords.empty())
            mesh.vTexCoords.push_back(at(m_TexCoords, int64_t(c.t) - 1, V2{}));
        if (!m_Normals.empty())
            mesh.vNormals.push_back(at(m_Normals, int64_t(c.n) - 1, V3{{1.0f, 0.0f, 0.0f}}));
        m_VertexOf[key] = vertex;
        m_VerticesOfPosition[c.p].insert(vertex);
        return vertex;
    }

    std::unique_ptr<Mesh> Build()
    {
        auto mesh = std::make_unique<Mesh>();
        // The map iterates by name in byte order, and vertices are numbered in this order too: a
        // group "Box" gets its vertices before "cube" even if it comes later in the file.
        for (const auto& group : m_Groups)
        {
            Ulvo::GFX::MeshGroup& meshGroup = mesh->vGroups.emplace_back();
            meshGroup.strName = group.first;
            for (const Face& face : group.second)
            {
                // A polygon of more than four corners is a fan of triangles around its first corner.
                std::vector<std::vector<Corner>> polygons;
                // Faces of four corners or fewer stay whole, including those with none.
                if (face.corners.size() <= 4)
                    polygons.push_back(face.corners);
                // Six corners give i from 1 to 4 and the triangles (0,1,2), (0,2,3), (0,3,4) and
                // (0,4,5).
                for (size_t i = 1; face.corners.size() > 4 && i + 1 < face.corners.size(); ++i)
                    polygons.push_back({face.corners[0], face.corners[i], face.corners[i + 1]});
                for (const auto& polygon : polygons)
                {
                    Ulvo::GFX::MeshFace& meshFace = meshGroup.vFaces.emplace_back();
                    meshFace.iMaterial = face.material;
                    for (const Corner& corner : polygon)
                        meshFace.vIndices.push_back(Vertex(corner, *mesh));
                }
            }
        }
        mesh->vPositionLinks.resize(mesh->vPositions.size());
        for (const auto& entry : m_VerticesOfPosition)
        {
            // The set is sorted, so each vertex links to the next higher one and the last back to
            // the first: {0, 3} gives 0 to 3 and 3 to 0, and a single vertex links to itself.
            const std::vector<int> ring(entry.second.begin(), entry.second.end());
            for (size_t i = 0; i < ring.size(); ++i)
                mesh->vPositionLinks[size_t(ring[i])].SetIndex(unsigned(ring[(i + 1) % ring.size()]));
        }
        // Keeps the order of m_Materials, because the faces already hold indices into it.
        for (const auto& record : m_Materials)
        {
            auto material = std::make_shared<Ulvo::GFX::MaterialT<float>>();
            material->Name = record.name;
            material->Ambient = record.ambient;
            material->Diffuse = record.diffuse;
            material->Specular = record.specular;
            material->Emissive = record.emissive;
            material->Textures = record.textures;
            mesh->vMaterials.push_back(material);
        }
        return mesh;
    }

    std::filesystem::path m_Directory;
    std::vector<V3> m_Positions, m_Normals;
    std::vector<V2> m_TexCoords;
    std::vector<Ulvo::GFX::MtlMaterial> m_Materials;
    std::map<std::string, std::vector<Face>> m_Groups;
    std::vector<Face> m_DefaultFaces;
    // Null until the first g line. It stays valid while groups are added, because inserting into a
    // std::map does not move its existing values.
    std::vector<Face>* m_pGroup = nullptr;
    int32_t m_iMaterial = -1;
    std::map<std::tuple<int32_t, int32_t, int32_t>, int> m_VertexOf;
    std::map<int32_t, std::set<int>> m_VerticesOfPosition;
};
} // namespace ObjReference
