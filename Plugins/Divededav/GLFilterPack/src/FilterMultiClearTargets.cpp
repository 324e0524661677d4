// "OpenGL.Texture.MultiClear": clears a chosen number of 2D textures, colour textures to a clear
// colour and depth textures to a clear depth, and hands each one on.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortData.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StoredValues.h"
#include "GLRenderDevice/FilterKit/BaseFilter.h"
#include "GLRenderDevice/Device/GLChecks.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLPortTypes.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Device/TextureFunctions.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace DivededavGLFilterPack
{
using namespace Ulvo::DiveDedav;
using Ulvo::OpenGL::TexturePort2D;

namespace
{
const GLenum DrawBufferList[16] = {
    // clang-format off
    GL_COLOR_ATTACHMENT0,  GL_COLOR_ATTACHMENT1,  GL_COLOR_ATTACHMENT2,  GL_COLOR_ATTACHMENT3,
    GL_COLOR_ATTACHMENT4,  GL_COLOR_ATTACHMENT5,  GL_COLOR_ATTACHMENT6,  GL_COLOR_ATTACHMENT7,
    GL_COLOR_ATTACHMENT8,  GL_COLOR_ATTACHMENT9,  GL_COLOR_ATTACHMENT10, GL_COLOR_ATTACHMENT11,
    GL_COLOR_ATTACHMENT12, GL_COLOR_ATTACHMENT13, GL_COLOR_ATTACHMENT14, GL_COLOR_ATTACHMENT15,
    // clang-format on
};
} // namespace

// Inputs "ClearColor" (optional, default (0, 0, 0, 1)) and "ClearDepth" (optional, default 1.0),
// then per target i the input "Target i" (required) and the output "Clear Target i", which hands
// on the very texture object of its input, flagged valid, after the clear. Stored:
// "hInClearColor", "hInClearDepth", "sNumOfTargets", "DynamicPortsIn", "DynamicPortsOut" (the
// device and context are not stored, and the pane does not offer them).
//
// Depth textures are cleared to the clear depth; depth-stencil textures to the clear depth and
// stencil 0; all others to the clear colour. One glClear clears at most min(16,
// GL_MAX_COLOR_ATTACHMENTS) colour targets (attached in target order from attachment 0) and one
// depth or depth-stencil target; more targets take more clears, so every target is cleared. All
// writes are on and the scissor test off for the clear, whatever earlier filters left; write
// masks, scissor test and clear values are put back afterwards. The targets must all have the
// same size, since a clear covers only the area all attachments share: otherwise, and when the
// framebuffer is incomplete, the run throws "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )"
// with nothing attached and framebuffer 0 bound. Afterwards every texture is detached and
// framebuffer 0 is bound; the framebuffer's draw buffers stay those of the last clear.
//
// A stored count above the pane's 20 is read as 20 (a stored 0 gives no target ports and no
// clear). A run in which a target input carries nothing does nothing.
class FilterMultiClearTargets : public Ulvo::OpenGL::BaseFilter
{
public:
    bool ChangesByItself() const override { return false; }
    static constexpr unsigned int MaximumCount = 20;

    FilterMultiClearTargets(Ulvo::Core& core, const std::string& name) : BaseFilter(core, name, name)
    {
        // Every write on and the scissor test off for the clear, whatever earlier filters left; all
        // of it is put back afterwards.
        using Ulvo::OpenGL::GLState;
        // The targets' sizes are read through the active unit, whose binding is put back too.
        DeclareState(GLState::WriteMasks | GLState::Scissor | GLState::ClearValues | GLState::FrameBuffers |
                     GLState::Textures);
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize("hInClearColor", hInClearColor);
        serializer.Serialize("hInClearDepth", hInClearDepth);
        SerializeAtMost(serializer, "sNumOfTargets", sNumOfTargets, MaximumCount);
        serializer.SerializeVector("DynamicPortsIn", DynamicPortsIn, "PortHandle");
        serializer.SerializeVector("DynamicPortsOut", DynamicPortsOut, "PortHandle");
        if (serializer.IsReader())
            RecreateTargetPorts();
    }

    void CreatePorts() override
    {
        AddPort(hInClearColor, std::make_unique<Ulvo::Vector4fPort>(PortSettings(Receiving, "ClearColor", true)));
        AddPort(hInClearDepth, std::make_unique<Ulvo::FloatPort>(PortSettings(Receiving, "ClearDepth", true)));
        RecreateTargetPorts();
    }

    void Instrument(Ulvo::Instrumenter& pane) override
    {
        pane.AddRangedValue("Number of Targets", &sNumOfTargets, 1u, MaximumCount, 1u,
                            [this] { RecreateTargetPorts(); });
    }

    void InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override
    {
        m_FrameBuffer = Ulvo::OpenGL::OwnedFrameBuffer::Make();
    }

    void ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&) override { m_FrameBuffer.Reset(); }

    void ExecuteGL(ScopeExecuter&) override
    {
        if (DynamicPortsIn.empty() || !RequiredInputsHaveData(*this))
            return;
        Clear();
        for (std::size_t i = 0; i < DynamicPortsIn.size() && i < DynamicPortsOut.size(); ++i)
            DynamicPortsOut[i]->SetData(DynamicPortsIn[i]->GetData(), true);
    }

private:
    enum class Kind
    {
        Colour,
        Depth,
        DepthStencil
    };

    static Kind KindOf(GLenum format)
    {
        switch (format)
        {
        case GL_DEPTH_COMPONENT16:
        case GL_DEPTH_COMPONENT24:
        case GL_DEPTH_COMPONENT32:
        case GL_DEPTH_COMPONENT32F:
            return Kind::Depth;
        case GL_DEPTH24_STENCIL8:
        case GL_DEPTH32F_STENCIL8:
            return Kind::DepthStencil;
        default:
            return Kind::Colour;
        }
    }

    // The targets of one glClear.
    struct Batch
    {
        std::vector<GLuint> colours;
        GLuint depth = 0;
        Kind depthKind = Kind::Depth;
    };

    void RecreateTargetPorts()
    {
        for (const auto& port : DynamicPortsIn)
            RemovePort(port);
        DynamicPortsIn.clear();
        for (const auto& port : DynamicPortsOut)
            RemovePort(port);
        DynamicPortsOut.clear();
        for (unsigned int i = 0; i < sNumOfTargets; ++i)
        {
            const std::string number = std::to_string(i);
            DynamicPortsIn.emplace_back();
            AddPort(DynamicPortsIn.back(),
                    std::make_unique<TexturePort2D>(PortSettings(Receiving, "Target " + number, false)));
            DynamicPortsOut.emplace_back();
            AddPort(DynamicPortsOut.back(),
                    std::make_unique<TexturePort2D>(PortSettings(Source, "Clear Target " + number)));
        }
    }

    // The targets split into clears: colour targets in order, at most colourLimit per clear, and
    // the depth and depth-stencil targets in order, one per clear.
    std::vector<Batch> Batches(std::size_t colourLimit) const
    {
        std::vector<GLuint> colours;
        std::vector<std::pair<GLuint, Kind>> depths;
        for (const auto& target : DynamicPortsIn)
        {
            const GLuint texture = target->GetData()->m_uiID;
            const Kind kind = KindOf(Ulvo::OpenGL::GetInternalFormat2D(texture));
            if (kind == Kind::Colour)
                colours.push_back(texture);
            else
                depths.emplace_back(texture, kind);
        }
        const std::size_t count = std::max((colours.size() + colourLimit - 1) / colourLimit, depths.size());
        std::vector<Batch> batches(count);
        for (std::size_t i = 0; i < colours.size(); ++i)
            batches[i / colourLimit].colours.push_back(colours[i]);
        for (std::size_t i = 0; i < depths.size(); ++i)
        {
            batches[i].depth = depths[i].first;
            batches[i].depthKind = depths[i].second;
        }
        return batches;
    }

    // Whether every target has the size of the first.
    bool SameSizes() const
    {
        const Ulvo::VectorT<int, 2> first = Ulvo::OpenGL::GetImageSize2D(DynamicPortsIn.front()->GetData()->m_uiID);
        return std::all_of(DynamicPortsIn.begin(), DynamicPortsIn.end(), [&first](const auto& target) {
            return Ulvo::OpenGL::GetImageSize2D(target->GetData()->m_uiID) == first;
        });
    }

    static void Attach(const Batch& batch, bool attach)
    {
        for (std::size_t k = 0; k < batch.colours.size(); ++k)
            glFramebufferTexture(GL_FRAMEBUFFER, DrawBufferList[k], attach ? batch.colours[k] : 0, 0);
        if (batch.depth != 0)
            glFramebufferTexture(GL_FRAMEBUFFER,
                                 batch.depthKind == Kind::Depth ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                                 attach ? batch.depth : 0, 0);
    }

    void Clear()
    {
        static const char* const Incomplete = "OpenGL::CheckFrameBufferStatus( m_uiFBO, nullptr )";
        if (!SameSizes())
            throw std::runtime_error(Incomplete);
        GLint attachments = 0;
        glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
        const std::size_t colourLimit = std::min<std::size_t>(std::size(DrawBufferList), std::max(attachments, 1));
        const std::vector<Batch> batches = Batches(colourLimit);

        const Ulvo::Vector4f colour = ValueOr(hInClearColor, Ulvo::Vector4f{{0.0f, 0.0f, 0.0f, 1.0f}});
        const float depth = ValueOr(hInClearDepth, 1.0f);

        // A clear that fails leaves nothing attached.
        RunState().DetachOnThrow(m_FrameBuffer);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilMask(~0u);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        glClearDepth(static_cast<double>(depth));
        glClearStencil(0);

        glBindFramebuffer(GL_FRAMEBUFFER, m_FrameBuffer);
        for (const Batch& batch : batches)
        {
            Attach(batch, true);
            glDrawBuffers(static_cast<GLsizei>(batch.colours.size()), DrawBufferList);
            if (!Ulvo::OpenGL::CheckFrameBufferStatus(m_FrameBuffer, nullptr))
                throw std::runtime_error(Incomplete);
            GLbitfield bits = batch.colours.empty() ? 0 : GL_COLOR_BUFFER_BIT;
            if (batch.depth != 0)
                bits |=
                    batch.depthKind == Kind::Depth ? GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
            glClear(bits);
            Attach(batch, false);
        }
    }

    unsigned int sNumOfTargets = 1;
    Ulvo::OpenGL::OwnedFrameBuffer m_FrameBuffer;
    PortHandle<Ulvo::Vector4fPort> hInClearColor;
    PortHandle<Ulvo::FloatPort> hInClearDepth;
    std::vector<PortHandle<TexturePort2D>> DynamicPortsOut;
    std::vector<PortHandle<TexturePort2D>> DynamicPortsIn;
};

namespace
{
const FilterRegistrar s_Registrar(FilterDesc("OpenGL.Texture.MultiClear", "src\\FilterMultiClearTargets.cpp",
                                             "For clearing several textures", "OpenGL;Texture;Clear",
                                             MakeFilterFactory<FilterMultiClearTargets>()));
} // namespace
} // namespace DivededavGLFilterPack
