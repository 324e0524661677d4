// "Picking": times a search task. After "Start", every run reads the pixel of the node-colour
// texture under the last click and compares it with the identity colour of the node sought; the
// texts report "Not found yet..." or "Building found!" with the time since Start.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <iomanip>
#include <memory>
#include <sstream>
#include <string>

using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::PortSettings;

// States: idle (after construction and "Reset": texts kept, "Out Texture" shows "Initial
// Texture"), searching (after "Start": the clock runs, the pixel under the click is compared) and
// found (the clock stopped at the run that found the colour). While started, "Out Texture" shows
// "Texture Target"; both pictures are borrowed, never deleted.
//
// The pixel read is column x, row h - 1 - y of the node-colour texture (the click's y counts from
// the top), and only when (x, y) lies inside it; the mouse position is taken as texture pixels.
// A pixel of alpha 0 is background: the identity colours are drawn with alpha 1 over a surface
// cleared to alpha 0, so every id, red 0 included, can be found. Only the low 8 bits of the
// colour sought are compared.
//
// Each output is flagged valid in the runs in which its value changed, and all three in the first
// run after construction and after "Reset". A run in which an input carries no data does nothing.
class Pick : public Ulvo::OpenGL::BaseFilter
{
public:
    Pick(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        using Ulvo::OpenGL::GLState;
        DeclareState(GLState::FrameBuffers | GLState::Textures);
    }

    // While searching, every run reads the pixel and the clock.
    bool ChangesByItself() const override { return m_bSearching; }

    // The device and context choice is not stored for this filter.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hX", hX);
        serializer.Serialize("hY", hY);
        serializer.Serialize("hCorrectColor", hCorrectColor);
        serializer.Serialize("hNodeColor", hNodeColor);
        serializer.Serialize("iSystemTime", iSystemTime);
        serializer.Serialize("hTextureTarget", hTextureTarget);
        serializer.Serialize("hInitialTexture", hInitialTexture);
        serializer.Serialize("hStringOut", hStringOut);
        serializer.Serialize("hStringOutUser", hStringOutUser);
        serializer.Serialize("hTextureOut", hTextureOut);
    }

    void CreatePorts() override
    {
        using Ulvo::DiveDedav::Receiving;
        using Ulvo::DiveDedav::Source;
        using Ulvo::OpenGL::TexturePort2D;
        AddPort(hX, std::make_unique<Ulvo::IntPort>(PortSettings(Receiving, "Mouse Position X")));
        AddPort(hY, std::make_unique<Ulvo::IntPort>(PortSettings(Receiving, "Mouse Position Y")));
        AddPort(hCorrectColor, std::make_unique<Ulvo::Vector3iPort>(PortSettings(Receiving, "Correct Color")));
        AddPort(hNodeColor, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Node Color")));
        AddPort(iSystemTime, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "System Time")));
        AddPort(hTextureTarget, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Texture Target")));
        AddPort(hInitialTexture, std::make_unique<TexturePort2D>(PortSettings(Receiving, "Initial Texture")));
        AddPort(hStringOut, std::make_unique<Ulvo::StringPort>(PortSettings(Source, "Out String")));
        AddPort(hStringOutUser, std::make_unique<Ulvo::StringPort>(PortSettings(Source, "Out String User")));
        AddPort(hTextureOut, std::make_unique<TexturePort2D>(PortSettings(Source, "Out Texture")));
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddCallback("Start", [this] { Start(); });
        instrumenter.AddCallback("Reset", [this] { Reset(); });
    }

    // Starts (or restarts) the search at the current "System Time"; before any time has been
    // delivered there is no clock to start, and nothing changes.
    void Start()
    {
        const float* time = iSystemTime->GetData();
        if (!time)
            return;
        m_fStartTime = *time;
        m_fCurrentTime = *time;
        m_bSearching = true;
        m_bStarted = true;
    }

    // Back to idle; the status text keeps the last result and time.
    void Reset()
    {
        m_sUserText.clear();
        m_bOutputsChanged = true;
        m_bSearching = false;
        m_bStarted = false;
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_FrameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_FrameBuffer.Reset(); }

    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        if (!Ulvo::DiveDedav::HaveData(hX, hY, hCorrectColor, hNodeColor, iSystemTime, hTextureTarget,
                                       hInitialTexture))
            return;
        if (m_bSearching)
            m_fCurrentTime = *iSystemTime->GetData();
        const Ulvo::Vector3i& sought = *hCorrectColor->GetData();
        const GLuint nodeColor = hNodeColor->GetData()->m_uiID;
        const Ulvo::VectorT<int, 2> size = Ulvo::OpenGL::GetImageSize2D(nodeColor);
        const int x = *hX->GetData();
        const int y = *hY->GetData();

        // The borrowed texture is not kept attached.
        RunState().DetachAtEnd(m_FrameBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        glFramebufferTexture(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nodeColor, 0);
        if (x >= 0 && x < size[0] && y >= 0 && y < size[1])
        {
            // Zeroed first: a read that fails (a texture that cannot be read) leaves background.
            GLubyte pixel[4] = {0, 0, 0, 0};
            glReadPixels(x, size[1] - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            if (m_bSearching && pixel[3] != 0)
                m_bSearching = !(pixel[0] == (sought[0] & 0xFF) && pixel[1] == (sought[1] & 0xFF) &&
                                 pixel[2] == (sought[2] & 0xFF));
        }

        const bool changedAll = m_bOutputsChanged;
        m_bOutputsChanged = false;
        bool statusChanged = changedAll;
        bool userChanged = changedAll;
        GLuint picture = 0;
        if (m_bStarted)
        {
            const std::string result = m_bSearching ? "Not found yet..." : "Building found!";
            std::ostringstream status;
            status << result << "\nTime: " << std::fixed << std::setprecision(6) << (m_fCurrentTime - m_fStartTime);
            statusChanged = Replace(m_sStatusText, status.str()) || statusChanged;
            userChanged = Replace(m_sUserText, result) || userChanged;
            picture = hTextureTarget->GetData()->m_uiID;
        }
        else
            picture = hInitialTexture->GetData()->m_uiID;
        const bool textureChanged = picture != m_TextureOut.m_uiID || changedAll;
        m_TextureOut.m_uiID = picture;

        hStringOut->SetData(&m_sStatusText, statusChanged);
        hStringOutUser->SetData(&m_sUserText, userChanged);
        hTextureOut->SetData(&m_TextureOut, textureChanged);
    }

private:
    // Sets the text and answers whether it differs from the one it replaces.
    static bool Replace(std::string& text, const std::string& value)
    {
        if (text == value)
            return false;
        text = value;
        return true;
    }

    PortHandle<Ulvo::IntPort> hX;
    PortHandle<Ulvo::IntPort> hY;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureTarget;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hInitialTexture;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hNodeColor;
    PortHandle<Ulvo::Vector3iPort> hCorrectColor;
    PortHandle<Ulvo::FloatPort> iSystemTime;
    PortHandle<Ulvo::StringPort> hStringOut;
    PortHandle<Ulvo::StringPort> hStringOutUser;
    PortHandle<Ulvo::OpenGL::TexturePort2D> hTextureOut;
    Ulvo::OpenGL::OwnedFrameBuffer m_FrameBuffer;
    bool m_bOutputsChanged = true;
    std::string m_sStatusText;
    std::string m_sUserText;
    float m_fStartTime = 0.0f;
    float m_fCurrentTime = 0.0f;
    bool m_bSearching = false;
    bool m_bStarted = false;
    Ulvo::OpenGL::TextureObject2D m_TextureOut; // a borrowed name, never released here
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "Picking", "Pick", "For picking a node in a scene", "Mouse;node;picking",
    Ulvo::DiveDedav::MakeFilterFactory<Pick>()));
} // namespace
