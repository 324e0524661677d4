// "Camera.FirstPersonNavigation": a first-person camera that walks over a height map, kept just
// above the ground level nearest to where it was.
#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "Engine/FPCameraController.h"
#include "Engine/RenderWindowLink.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/TextureFunctions.h"
#include "Plugins/Divededav/SceneFilterPack/src/WindowOption.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::vector<std::string> PathNames = {"Path NO.1", "Path NO.2", "Path NO.3"};

// A height-map channel byte as a height: (c / 256 - 0.5) / 15.
float HeightOf(GLubyte c)
{
    return (float(c) / 256.0f - 0.5f) / 15.0f;
}

// The texel index along one axis for the map coordinate: the coordinate is clamped to [1, size]
// and rounded up, then kept inside the texture (size - 1 at most), so the read never falls
// outside it.
GLint TexelIndex(float coordinate, float size)
{
    const GLint index = GLint(std::ceil(std::max(1.0f, std::min(coordinate, size))));
    return std::min(index, GLint(size) - 1);
}
} // namespace

// The "Heightmap" texel under the camera holds two candidate ground heights, red and green; x
// runs along the columns and z against the rows. Each run applies the held keys, reads that
// texel through the filter's framebuffer, keeps the camera on the candidate nearest to its last
// height (the first run takes red, a tie takes green) 0.004 above it, and hands out the view
// matrix and the position as (x, z, y), both valid. A run whose "Heightmap" carries no texture
// does nothing. The controller listens to the window the link holds (the chosen one, the saved
// "WindowName", else the configuration's first at InitResources), listed once and taken out
// when the window closes, another is chosen or the filter goes.
class FPCameraNavigation : public Ulvo::OpenGL::BaseFilter
{
public:
    FPCameraNavigation(Ulvo::Core& core, const std::string& name)
        : BaseFilter(core, name, name),
          m_pController(std::make_unique<Ulvo::FPCameraController>(&m_Pose)),
          m_Link(DivededavSceneFilterPack::ConfigurationOf(core), m_pController.get(), m_pController.get())
    {
        m_Pose.vCameraPosition = Ulvo::Vector3f{{0.0266394f, -0.00179952f, -0.281555f}};
        using Ulvo::OpenGL::GLState;
        DeclareState(GLState::FrameBuffers | GLState::Textures);
    }

    // Every run follows the ground from where the last one left the camera.
    bool ChangesByItself() const override { return true; }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::PortSettings;
        AddPort(hHeightMap, std::make_unique<Ulvo::OpenGL::TexturePort2D>(
                                PortSettings(Ulvo::DiveDedav::Receiving, "Heightmap", false)));
        AddPort(hOutMatrix, std::make_unique<Ulvo::Matrix44fPort>(PortSettings(Ulvo::DiveDedav::Source, "Matrix")));
        AddPort(hOutCamPos,
                std::make_unique<Ulvo::Vector3fPort>(PortSettings(Ulvo::DiveDedav::Source, "Camera Position")));
    }

    // The reference orientation becomes the loaded orientation, so walking follows the view.
    // Move step and sensitivity are stored after "ePath"; a file without them keeps the defaults.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        BaseFilter::Serialize(serializer);
        m_Link.Serialize(serializer);
        serializer.Serialize("hHeightMap", hHeightMap);
        Ulvo::Serialization::Serialize(serializer, "qCameraOrientation", m_Pose.qCameraOrientation);
        Ulvo::Serialization::Serialize(serializer, "vCameraPosition", m_Pose.vCameraPosition);
        serializer.Serialize("hOutMatrix", hOutMatrix);
        serializer.Serialize("hOutCamPos", hOutCamPos);
        serializer.Serialize("ePath", ePath);
        for (const auto& value : {std::make_pair("fMoveStep", &m_pController->fMoveStep),
                                  std::make_pair("fMouseSensitivity", &m_pController->fMouseSensitivity)})
            if (serializer.IsWriter() || serializer.HasNodeElement(value.first))
                serializer.Serialize(value.first, *value.second);
        if (serializer.IsReader())
        {
            m_Pose.qReferenceOrientation = m_Pose.qCameraOrientation;
            m_pController->m_bChanged = true;
        }
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        if (m_FrameBuffer == 0)
            m_FrameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
        m_Link.TakeFirstWindowIfNone();
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_FrameBuffer.Reset(); }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        DivededavSceneFilterPack::AddWindowOption(instrumenter, GetCore(), m_Link);
        instrumenter.AddValue("Move Step", &m_pController->fMoveStep, {});
        instrumenter.AddValue("Mouse Sensitivity", &m_pController->fMouseSensitivity, {});
        const int count = int(PathNames.size());
        instrumenter.AddOption("Projection mode", PathNames, Ulvo::DiveDedav::TableIndexOr(ePath, PathNames.size(), 0),
                               [this, count](int index) {
                                   if (index >= 0 && index < count)
                                       ePath = index;
                               });
        instrumenter.AddCallback("Reset", [this] {
            m_pController->ResetToPath(ePath);
            m_pController->m_bChanged = true;
        });
    }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(hHeightMap))
            return;
        const GLuint texture = hHeightMap->GetData()->m_uiID;
        const Ulvo::VectorT<int, 2> size = texture ? Ulvo::OpenGL::GetImageSize2D(texture) : Ulvo::VectorT<int, 2>{{0, 0}};
        if (m_FrameBuffer == 0 || size[0] < 1 || size[1] < 1)
            return;
        m_pController->UpdateFromKeys();

        const float W = float(size[0]);
        const float H = float(size[1]);
        Ulvo::Vector3f& position = m_Pose.vCameraPosition;
        const float u = ((position[0] + 0.5f) - 0.0013f) * 1.01675f * W;
        const float v = ((1.0f - (position[2] + 0.5f)) - 0.025f) * 1.01675f * H;

        GLubyte texel[4] = {0, 0, 0, 0};
        // The attachment goes again, so that the filter never keeps a deleted texture alive.
        RunState().DetachAtEnd(m_FrameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, texture, 0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glReadPixels(TexelIndex(u, W), TexelIndex(v, H), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);

        const float hR = HeightOf(texel[0]);
        const float hG = HeightOf(texel[1]);
        if (m_fHeight == -1.0f)
            m_fHeight = hR;
        else
            m_fHeight = std::fabs(m_fHeight - hG) > std::fabs(m_fHeight - hR) ? hR : hG;
        m_fHeight = std::min(1.0f, std::max(-1.0f, m_fHeight));
        position[1] = m_fHeight + 0.004f;
        m_pController->m_bChanged = true;

        if (m_pController->m_bChanged)
        {
            m_Matrix = m_pController->GetViewMatrix();
            m_pController->m_bChanged = false;
        }
        hOutMatrix->SetData(&m_Matrix, true);
        m_CameraPosition = Ulvo::Vector3f{{position[0], position[2], position[1]}};
        hOutCamPos->SetData(&m_CameraPosition, true);
    }

private:
    Ulvo::FPCameraPose m_Pose;
    Ulvo::DiveDedav::PortHandle<Ulvo::OpenGL::TexturePort2D> hHeightMap;
    Ulvo::DiveDedav::PortHandle<Ulvo::Matrix44fPort> hOutMatrix;
    Ulvo::DiveDedav::PortHandle<Ulvo::Vector3fPort> hOutCamPos;
    Ulvo::Matrix44f m_Matrix = Ulvo::Matrix44f::Identity();
    Ulvo::Vector3f m_CameraPosition{{0.0f, 0.0f, 0.0f}};
    Ulvo::OpenGL::OwnedFrameBuffer m_FrameBuffer;
    // -1 until the first height has been read.
    float m_fHeight = -1.0f;
    std::unique_ptr<Ulvo::FPCameraController> m_pController;
    // Declared after the controller, so that it is destroyed first.
    Ulvo::GFX::RenderWindowLink m_Link;
    int ePath = 0;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Camera.FirstPersonNavigation", "FPCameraNavigation", "First Person Camera", "Window;Mouse;Camera;",
    Ulvo::DiveDedav::MakeFilterFactory<FPCameraNavigation>()));
} // namespace
