/*
 * Turns a mesh's faces, vertex arrays and materials into triangle lists, GL buffers and textures.
 * The corner indices are checked once for the whole mesh, and triangulation then reads positions
 * by those indices without checking again, so the check has to come first. Both steps pick faces
 * by the same test, which keeps unchecked faces out of the triangles. Buffers are returned as bare
 * names for the caller to own, while textures belong to the cache, which material conversion asks
 * for each image path.
 */
#include "GLRenderDevice/FilterKit/MeshConversion.h"

#include "DiveDedav/ImageLoader.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
GroupTriangles::GroupTriangles()
{
    for (int c = 0; c < 3; ++c)
    {
        // Reversed limits let the first corner replace both ends. The minimum of
        // numeric_limits<float> is the smallest positive normal value, so the negated maximum is
        // needed to start below every finite coordinate.
        m_BoundingBoxMin[c] = std::numeric_limits<float>::max();
        m_BoundingBoxMax[c] = -std::numeric_limits<float>::max();
    }
}

namespace
{
bool BecomesTriangles(const Ulvo::GFX::MeshFace& face)
{
    return face.vIndices.size() == 3 || face.vIndices.size() == 4;
}
} // namespace

void CheckFaceIndices(const Ulvo::GFX::Mesh& mesh)
{
    // The smallest non-empty vertex array bounds every corner.
    std::size_t limit = mesh.vPositions.size();
    // An empty array sets no bound: with 8 positions, 6 normals and no texture coordinates the
    // limit is 6, so index 6 throws although a position exists for it. Without positions the limit
    // is 0 and every index fails.
    if (!mesh.vNormals.empty())
        limit = std::min(limit, mesh.vNormals.size());
    if (!mesh.vTexCoords.empty())
        limit = std::min(limit, mesh.vTexCoords.size());

    for (std::size_t g = 0; g < mesh.vGroups.size(); ++g)
    {
        const Ulvo::GFX::MeshGroup& group = mesh.vGroups[g];
        for (std::size_t f = 0; f < group.vFaces.size(); ++f)
        {
            const Ulvo::GFX::MeshFace& face = group.vFaces[f];
            if (!BecomesTriangles(face))
                continue;
            // The sign is tested before the cast, which would turn a negative index into a huge
            // unsigned one.
            for (int index : face.vIndices)
                if (index < 0 || static_cast<std::size_t>(index) >= limit)
                    throw std::out_of_range("Vertex index " + std::to_string(index) + " of face " + std::to_string(f) +
                                            " of group \"" + group.strName + "\" is outside the " +
                                            std::to_string(mesh.vPositions.size()) + " positions, " +
                                            std::to_string(mesh.vNormals.size()) + " normals and " +
                                            std::to_string(mesh.vTexCoords.size()) + " texture coordinates");
        }
    }
}

GroupTriangles TriangulateGroup(const Ulvo::GFX::Mesh& mesh, const Ulvo::GFX::MeshGroup& group)
{
    GroupTriangles result;
    // Counts what the loop below will push, so neither list reallocates: two triangles and three
    // quads reserve 2 + 6 = 8 entries.
    std::size_t count = 0;
    for (const Ulvo::GFX::MeshFace& face : group.vFaces)
        count += face.vIndices.size() == 3 ? 1 : face.vIndices.size() == 4 ? 2
                                                                           : 0;
    result.m_Triangles.reserve(count);
    result.m_MaterialIndices.reserve(count);

    auto widen = [&mesh, &result](int index) {
        const Ulvo::Vector3f& p = mesh.vPositions[static_cast<std::size_t>(index)];
        for (int c = 0; c < 3; ++c)
        {
            result.m_BoundingBoxMin[c] = std::min(result.m_BoundingBoxMin[c], p[c]);
            result.m_BoundingBoxMax[c] = std::max(result.m_BoundingBoxMax[c], p[c]);
        }
    };
    auto corner = [](const Ulvo::GFX::MeshFace& face, int i) { return static_cast<std::uint32_t>(face.vIndices[i]); };
    for (const Ulvo::GFX::MeshFace& face : group.vFaces)
    {
        if (!BecomesTriangles(face))
            continue;
        // Each triangle is pushed together with its material index, so entry t of one list belongs
        // to entry t of the other.
        result.m_Triangles.push_back({corner(face, 0), corner(face, 1), corner(face, 2)});
        result.m_MaterialIndices.push_back(face.iMaterial);
        if (face.vIndices.size() == 4)
        {
            // The second half shares the diagonal from corner 0 to corner 2 and keeps the winding:
            // corners 4, 5, 6, 7 give (4, 5, 6) and (4, 6, 7).
            result.m_Triangles.push_back({corner(face, 0), corner(face, 2), corner(face, 3)});
            result.m_MaterialIndices.push_back(face.iMaterial);
        }
        // Widening by face corners instead of by triangles visits the two corners on a quad's
        // diagonal once.
        for (int index : face.vIndices)
            widen(index);
    }
    return result;
}

GLuint NewBuffer(GLenum target, const void* data, std::size_t bytes)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // Binding to GL_ELEMENT_ARRAY_BUFFER also changes the vertex array bound at the time, since
    // that binding is part of its state.
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), bytes ? data : nullptr, GL_STATIC_DRAW);
    return buffer;
}

GLuint NewBufferUnlessEmpty(GLenum target, const void* data, std::size_t bytes)
{
    return bytes ? NewBuffer(target, data, bytes) : 0;
}

void NewVertexBuffers(const Ulvo::GFX::Mesh& mesh, BufferObject& positions, BufferObject& normals,
                      BufferObject& texCoords)
{
    // The byte counts below multiply by these sizes; padding in a vector type would shift every
    // vertex after the first.
    static_assert(sizeof(Ulvo::Vector3f) == 12 && sizeof(Ulvo::Vector2f) == 8, "vertices are uploaded tightly packed");
    positions.m_uiID = NewBufferUnlessEmpty(GL_ARRAY_BUFFER, mesh.vPositions.data(),
                                            mesh.vPositions.size() * sizeof(Ulvo::Vector3f));
    normals.m_uiID =
        NewBufferUnlessEmpty(GL_ARRAY_BUFFER, mesh.vNormals.data(), mesh.vNormals.size() * sizeof(Ulvo::Vector3f));
    texCoords.m_uiID = NewBufferUnlessEmpty(GL_ARRAY_BUFFER, mesh.vTexCoords.data(),
                                            mesh.vTexCoords.size() * sizeof(Ulvo::Vector2f));
}

std::shared_ptr<TextureObject2D> MeshTextureCache::Get(Core& core, const std::wstring& path)
{
    // A hit makes no GL call and shares the holder handed out before, so the texture bindings stay
    // as they were.
    const auto cached = m_Textures.find(path);
    if (cached != m_Textures.end())
        return cached->second.m_Holder;
    const std::unique_ptr<Ulvo::GFX::ImageData> image =
        Ulvo::DependentSingleton<Ulvo::GFX::ImageLoader>::GetInstance(core).Load(path);
    if (!image)
        return nullptr;
    // The owner takes the name as soon as it exists, so a throw while the entry is stored does not
    // leak the texture; the holder only shows the name.
    Texture texture{std::make_shared<TextureObject2D>(), OwnedTexture(LoadTexture2D(*image, true, true))};
    texture.m_Holder->m_uiID = texture.m_Owned;
    // Mipmaps are generated for the texture bound on the active unit, so unit and binding are both
    // set first.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture.m_Owned);
    glGenerateMipmap(GL_TEXTURE_2D);
    return m_Textures.emplace(path, std::move(texture)).first->second.m_Holder;
}

void MeshTextureCache::Release()
{
    // Materials may share the holders beyond the cache's life. Setting their names to 0 before the
    // owned textures go keeps them from showing a deleted name.
    for (auto& entry : m_Textures)
        entry.second.m_Holder->m_uiID = 0;
    m_Textures.clear();
}

SimpleMaterial ConvertMaterial(const Ulvo::GFX::MaterialT<float>* material, MeshTextureCache& cache, Core& core)
{
    SimpleMaterial converted;
    if (!material)
        return converted;
    // A diffuse colour of (1, 0.5, 0) with opacity 0.25 becomes (1, 0.5, 0, 0.25).
    auto withOpacity = [material](const Ulvo::Vector3f& colour) {
        Ulvo::Vector4f value;
        for (int c = 0; c < 3; ++c)
            value[c] = colour[c];
        value[3] = material->Opacity;
        return value;
    };
    converted.m_vAmbient = withOpacity(material->Ambient);
    converted.m_vDiffuse = withOpacity(material->Diffuse);
    converted.m_vSpecular = withOpacity(material->Specular);
    converted.m_vEmission = withOpacity(material->Emissive);
    converted.m_fShininess = material->Shininess;
    converted.m_strName = material->Name;
    for (const auto& texture : material->Textures)
    {
        // The try sits inside the loop, so one failure costs only its own texture. Later ones move
        // up: if the second of three throws, the third ends at index 1, and a texture's position
        // need not match the mesh material's.
        try
        {
            converted.m_Textures.emplace_back(cache.Get(core, texture.first), texture.second);
        }
        catch (const std::exception&)
        {
            // A missing or unreadable image leaves this texture out; the material stays usable.
        }
    }
    converted.m_Textures.shrink_to_fit();
    return converted;
}
} // namespace OpenGL
} // namespace Ulvo
