// The OpenGL filter base: device and context around the filter's GL work.
#include "GLRenderDevice/FilterKit/BaseFilter.h"

#include "GLRenderDevice/Device/Context.h"
#include "GLRenderDevice/Device/DebugLogGL.h"
#include "GLRenderDevice/FilterKit/GLFilterSupport.h"
#include "Singleton/DependentSingleton.h"

#include <algorithm>
#include <stdexcept>

namespace Ulvo
{
namespace OpenGL
{
BaseFilter::BaseFilter(Core& core, const std::string& typeName, const std::string& name)
    : Filter(core, typeName, name), m_Binding(core, m_pDevice, m_pContext)
{
    m_Binding.BindLast();
}

BaseFilter::~BaseFilter()
{
    if (m_pShaderFiles)
        m_pShaderFiles->Remove(*this);
}

void BaseFilter::Initialize()
{
    if (!m_pDevice || !m_pContext)
    {
        // A filter that waits for objects of the names it keeps initialises at its first run
        // with them; one that names nothing has nothing to wait for.
        const Detail::Reference& missing = m_pDevice ? m_Binding.GetContextReference() : m_Binding.GetDeviceReference();
        if (missing.resourceName.empty())
            throw std::runtime_error(Detail::MissingDeviceOrContext(m_Binding));
        m_bInitializePending = true;
        return;
    }
    m_pContext->Activate();
    InitResourcesRecorded();
    m_bInitializePending = false;
    m_Binding.TakeRebound();
}

void BaseFilter::InitResourcesRecorded()
{
    // Made in the context the filter is bound to now: a vertex array belongs to its context alone.
    m_VertexArray.Reset();
    if (Has(m_Declared.changes, GLState::VertexArray))
        m_VertexArray = OwnedVertexArray::Make();
    ProgramRecording recording;
    try
    {
        InitResources(*m_pDevice, *m_pContext);
    }
    catch (...)
    {
        KeepShaderPrograms(recording);
        throw;
    }
    KeepShaderPrograms(recording);
}

void BaseFilter::KeepShaderPrograms(const ProgramRecording& recording)
{
    m_ShaderPrograms = recording.GetRecipes();
    if (!m_pShaderFiles && m_ShaderPrograms.empty())
        return;
    if (!m_pShaderFiles)
        m_pShaderFiles = &DependentSingleton<GFX::ShaderFileRegistry>::GetInstance(GetCore());
    m_pShaderFiles->SetFiles(*this, recording.GetFiles());
}

GFX::ShaderRebuild BaseFilter::RebuildShaderPrograms(std::vector<GFX::ShaderBuildMessage>& messages)
{
    if (!m_pDevice || !m_pContext || m_ShaderPrograms.empty())
        return GFX::ShaderRebuild::Skipped;
    m_pContext->Activate();
    GLStateScope state(m_Declared.changes, m_Declared.textureUnits, m_Declared.imageUnits.data(),
                       m_Declared.imageCount);
    ProgramRecording recording;
    std::vector<std::wstring> files;
    bool failed = false;
    for (const ProgramRecipe& recipe : m_ShaderPrograms)
    {
        try
        {
            OwnedProgram program(BuildProgram(recipe, files));
            recording.AddPrebuilt(recipe, std::move(program), files);
        }
        catch (const ProgramBuildError& error)
        {
            failed = true;
            messages.insert(messages.end(), error.GetMessages().begin(), error.GetMessages().end());
        }
        catch (const std::exception& error)
        {
            failed = true;
            messages.push_back({std::string(), -1, error.what(), std::string()});
        }
    }
    if (failed)
    {
        // What the failed build read is watched too: a file it newly includes may be the one to mend.
        if (m_pShaderFiles)
            m_pShaderFiles->AddFiles(*this, files);
        return GFX::ShaderRebuild::Failed;
    }
    try
    {
        ReleaseResources(*m_pDevice, *m_pContext);
        InitResources(*m_pDevice, *m_pContext);
    }
    catch (const std::exception& error)
    {
        // The old objects are gone and the new ones made in part: what was made goes too, and the
        // filter initialises again at its next run, as after a deferred Initialize.
        messages.push_back({std::string(), -1, error.what(), std::string()});
        ReleaseResources(*m_pDevice, *m_pContext);
        m_bInitializePending = true;
        KeepShaderPrograms(recording);
        return GFX::ShaderRebuild::Failed;
    }
    KeepShaderPrograms(recording);
    return GFX::ShaderRebuild::Built;
}

void BaseFilter::Execute(Ulvo::DiveDedav::ScopeExecuter& executer)
{
    if (!Detail::ReadyToRun(m_Binding, executer, GetName(), m_bUnboundReported))
        return;
    m_pContext->Activate();
    // Bound anew by name: what the filter made went with the context it had.
    if (m_Binding.TakeRebound() && !m_bInitializePending)
    {
        ReleaseResources(*m_pDevice, *m_pContext);
        m_bInitializePending = true;
    }
    if (m_bInitializePending)
    {
        InitResourcesRecorded();
        m_bInitializePending = false;
    }
    GLStateScope state(m_Declared.changes, m_Declared.textureUnits, m_Declared.imageUnits.data(),
                       m_Declared.imageCount);
    if (m_VertexArray != 0)
    {
        glBindVertexArray(m_VertexArray);
        state.EmptyAtEnd(m_VertexArray);
    }
    // Cleared before the scope ends, also when the run throws.
    struct RunStateSet
    {
        GLStateScope*& running;
        ~RunStateSet() { running = nullptr; }
    };
    m_pRunState = &state;
    const RunStateSet set{m_pRunState};
    ExecuteGL(executer);
    state.Keep(m_Declared.leaves);
}

void BaseFilter::DeclareState(GLState changes, GLState leaves, GLuint textureUnits,
                              std::initializer_list<GLuint> imageUnits)
{
    DeclareState(changes, leaves, textureUnits, imageUnits.begin(), imageUnits.size());
}

void BaseFilter::DeclareState(GLState changes, GLState leaves, GLuint textureUnits, const GLuint* imageUnits,
                              std::size_t imageCount)
{
    if (textureUnits > GLStateScope::MaxTextureUnits || imageCount > GLStateScope::MaxImageUnits)
        throw std::logic_error("DeclareState: too many units");
    m_Declared.changes = changes | leaves;
    m_Declared.leaves = leaves;
    m_Declared.textureUnits = textureUnits;
    m_Declared.imageCount = imageCount;
    std::copy(imageUnits, imageUnits + imageCount, m_Declared.imageUnits.begin());
}

GLStateScope& BaseFilter::RunState()
{
    if (!m_pRunState)
        throw std::logic_error("RunState: no run in progress");
    return *m_pRunState;
}

void BaseFilter::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    Detail::SerializeDeviceAndContext(GetCore(), serializer, m_Binding);
}

void BaseFilter::Instrument(Instrumenter& instrumenter)
{
    Detail::InstrumentDeviceAndContext(
        GetCore(), instrumenter, m_Binding,
        [this](Device& device, Context& context) {
            ReleaseResources(device, context);
            m_VertexArray.Reset();
        },
        [this] {
            // "Reset" without a device or context says, where the user pressed it, what is missing.
            const std::string missing = Detail::MissingDeviceOrContext(m_Binding);
            if (!missing.empty())
                throw std::runtime_error(missing);
            Initialize();
        });
}

void BaseFilter::InitResources(Device&, Context&) {}

void BaseFilter::ReleaseResources(Device&, Context&) {}

void BaseFilter::MakeCurrent()
{
    Detail::Activate(m_pContext);
}
} // namespace OpenGL
} // namespace Ulvo
