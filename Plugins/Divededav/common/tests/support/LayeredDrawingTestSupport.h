// A fixture for the layered-perspective filters that draw a lit mesh with plane lists (the
// projection and the frustum display): the filter's plug-in loaded beside the GL filter plug-in,
// whose "OpenGL.MeshToBuffer" makes the mesh buffers; the mesh, the world and view matrices, the
// light and the four plane lists from sources; the targets; and the program's uniforms read back.
#pragma once

#include "Plugins/Divededav/GLFilterPack/tests/support/DrawingFilterTestSupport.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace LayeredDrawingTest
{
using namespace GLFilterPackTest;

// Per boundary i: half-width X[i], half-height Y[i], rotation, distance Z[i] in front of the eye.
struct Planes
{
    std::vector<float> x, y, rotation, z;
};

class LayeredDrawingGLTest : public DrawingFilterGLTest
{
protected:
    // The plug-in's stem and its depth target input.
    LayeredDrawingGLTest(const char* plugin, const char* depthInput) : m_sPlugin(plugin)
    {
        m_sDepthInput = depthInput;
    }

    void SetUp() override
    {
        DrawingFilterGLTest::SetUp();
        LoadReaderPlugins({m_sPlugin.c_str()});
    }

    // The filter of the type with the mesh's buffers, identity matrices ("World-Matrix" only when
    // asked), the light and the plane lists connected, and targets of size x size.
    void BuildLayered(const std::string& type, Ulvo::GFX::Mesh mesh, bool withWorld, const Ulvo::GFX::LightSource& light,
                      const Planes& planes, int size)
    {
        m_Mesh = AddMeshBuffers(std::move(mesh));
        m_pFilter = Add(type);
        for (const char* output : {"IndexBuffer", "MaterialGroups", "Materials", "Positions", "Normals"})
            Connect(*m_Mesh.filter, output, *m_pFilter, output);
        m_pWorld = withWorld ? Source<MatrixSource>("Test.Source.Matrix44f", "World-Matrix") : nullptr;
        m_pView = Source<MatrixSource>("Test.Source.Matrix44f", "View-Matrix");
        m_pLight = Source<LightSourceSource>("Test.Source.LightSource", "Light Source");
        for (const char* list : {"Frustum Planes X", "Frustum Planes Y", "Frustum Planes Rotation", "Frustum Planes Z"})
            m_vPlanes.push_back(Source<FloatListSource>("Test.Source.VecOfFloat", list));
        if (m_pWorld)
            m_pWorld->m_Value = Ulvo::Matrix44f::Identity();
        m_pView->m_Value = Ulvo::Matrix44f::Identity();
        m_pLight->m_Value = light;
        Feed(planes);
        AddTargets(size, size);
    }

    void Feed(const Planes& planes)
    {
        m_vPlanes[0]->m_Value = planes.x;
        m_vPlanes[1]->m_Value = planes.y;
        m_vPlanes[2]->m_Value = planes.rotation;
        m_vPlanes[3]->m_Value = planes.z;
    }

    // After a blueprint load: the sources of the mesh, the matrices, the light and the lists,
    // given the values; the sources of the matrices named.
    void FeedLoaded(const std::string& type, Ulvo::GFX::Mesh mesh,
                    const std::vector<std::pair<const char*, Ulvo::Matrix44f>>& matrices,
                    const Ulvo::GFX::LightSource& light, const Planes& planes)
    {
        FindFilterAndTargets(type);
        m_Mesh.filter = FilterOfType("OpenGL.MeshToBuffer");
        m_Mesh.source = Neighbour<MeshSource>(*m_Mesh.filter, "Mesh");
        m_Mesh.source->m_Value = std::move(mesh);
        for (const auto& [port, value] : matrices)
            Neighbour<MatrixSource>(*m_pFilter, port)->m_Value = value;
        Neighbour<LightSourceSource>(*m_pFilter, "Light Source")->m_Value = light;
        m_vPlanes.clear();
        for (const char* list : {"Frustum Planes X", "Frustum Planes Y", "Frustum Planes Rotation", "Frustum Planes Z"})
            m_vPlanes.push_back(Neighbour<FloatListSource>(*m_pFilter, list));
        Feed(planes);
    }

    void NextCase()
    {
        m_vPlanes.clear();
        DrawingFilterGLTest::NextCase();
    }

    template <size_t N>
    std::array<float, N> Uniform(GLint location) const
    {
        std::array<float, N> values = {};
        glGetUniformfv(FilterProgram(), location, values.data());
        return values;
    }
    template <size_t N>
    std::array<float, N> Uniform(const char* name) const
    {
        return Uniform<N>(glGetUniformLocation(FilterProgram(), name));
    }
    GLint IntUniform(GLint location) const
    {
        GLint value = -1;
        glGetUniformiv(FilterProgram(), location, &value);
        return value;
    }

    MeshBuffers m_Mesh;
    std::shared_ptr<MatrixSource> m_pWorld;
    std::shared_ptr<MatrixSource> m_pView;
    std::shared_ptr<LightSourceSource> m_pLight;
    std::vector<std::shared_ptr<FloatListSource>> m_vPlanes;

private:
    std::string m_sPlugin;
};
} // namespace LayeredDrawingTest
