// The base of every filter that renders with OpenGL.
#pragma once

#include "DiveDedav/Filter.h"
#include "Engine/ShaderFileRegistry.h"
#include "GLRenderDevice/Device/DeviceContextBinding.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/Device/GLStateScope.h"
#include "GLRenderDevice/Shaders/ProgramBuilder.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
class Context;
class Device;

// Works with one OpenGL device and context of the core's device configuration, chosen at
// construction (the last of each there), read from a blueprint or picked in the parameter
// pane. Neither is owned: both belong to the configuration, and both pointers become
// null when the configuration removes their object. The filter keeps their names, saves them
// bound or not, and binds again to objects of those names when the configuration gets them
// (DeviceContextBinding); its first run then makes its GL objects anew. The context is made current
// before InitResources and ExecuteGL. A filter keeps the GL objects it makes in owned names
// (GLName.h), which delete them in their context when replaced and when the filter goes;
// ReleaseResources ("Reset") resets them. Each ExecuteGL runs inside a GLStateScope of the GL
// state the filter declares (DeclareState), so a filter changes GL state without putting it back
// by hand. What an initialisation builds from shader files (BuildProgramFromFiles, also through the
// shader bases) is kept with the core's shader file registry, so that the editor builds it again
// when one of the files changes (RebuildShaderPrograms).
class BaseFilter : public Ulvo::DiveDedav::Filter, public GFX::ShaderFileUser
{
public:
    BaseFilter(Core& core, const std::string& typeName, const std::string& name);
    ~BaseFilter() override;

    // With device and context, makes the context current and calls InitResources. Without one
    // whose name the filter keeps, InitResources waits for the first run with both. Without one
    // and its name, throws std::runtime_error with Detail::MissingDeviceOrContext's text, which
    // starts "Missing OpenGL Device." or "Missing OpenGL Context.". The programs it builds from
    // files, and the files they read, are registered for rebuilds (those of a failed
    // initialisation too, so that a file mended afterwards builds them).
    void Initialize() override;
    // With device and context, makes the context current, makes the filter's GL objects where they
    // wait for it (after a deferred Initialize, or ReleaseResources then InitResources after binding
    // anew) and calls ExecuteGL inside the scope of the declared state. Otherwise it runs nothing
    // and the run gets one error row naming the filter and what it misses, once while it misses it.
    void Execute(Ulvo::DiveDedav::ScopeExecuter& executer) override;
    // The device and context by class and resource name; derived filters call it first.
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    // "Main Device", "Main Context" and "Reset" (which throws MissingDeviceOrContext's text while the
    // device or the context is missing); derived filters call it first.
    void Instrument(Instrumenter& instrumenter) override;

    virtual void InitResources(Device& device, Context& context);
    // Called by "Reset" with the pair being left, whose context is then current.
    virtual void ReleaseResources(Device& device, Context& context);
    virtual void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer) = 0;

    // For GL work outside InitResources and ExecuteGL; std::runtime_error
    // "No context to activate" without a context.
    void MakeCurrent();

    // Builds the programs of the last initialisation again from their files, with the context
    // current and inside the declared state, which is put back whole afterwards. Each program is
    // built first: when one fails to compile or link, or a file cannot be read, the filter keeps
    // everything it has (the old programs run on) and the messages say why. Otherwise the filter's
    // resources are made again as "Reset" makes them (ReleaseResources, then InitResources, whose
    // builds take the programs just built): the shader ports follow the files through the hooker's
    // own path, keeping the ports and edges of the variables that stayed. When that initialisation
    // throws, what it made is released and the filter initialises again at its next run, as after a
    // deferred Initialize. Skipped without a device, a context or a program built from files.
    GFX::ShaderRebuild RebuildShaderPrograms(std::vector<GFX::ShaderBuildMessage>& messages) override;
    DiveDedav::Filter& GetShaderFileFilter() override { return *this; }
    void OnShaderFileRegistryDestroyed() override { m_pShaderFiles = nullptr; }

    // The GL state of the filter's runs as DeclareState named it: what a run changes (what it
    // leaves included), what it leaves for the next filter, and the units the scope covers.
    struct DeclaredGLState
    {
        GLState changes = GLState::None;
        GLState leaves = GLState::None;
        GLuint textureUnits = 0;
        std::array<GLuint, GLStateScope::MaxImageUnits> imageUnits{};
        std::size_t imageCount = 0;
    };
    const DeclaredGLState& GetDeclaredState() const { return m_Declared; }

protected:
    // The GL state of the filter's runs, declared once (in the constructor, or where the filter
    // learns which units it binds). Before each ExecuteGL the base saves what `changes` names (the
    // texture units 0 .. textureUnits-1 with Textures or Samplers, the listed image units with
    // ImageUnits) and puts it back when the run ends, also when it throws; what `leaves` names is
    // the state the filter hands on to the next filter: it stays as the run set it, unless the run
    // throws. A filter whose runs change VertexArray draws from a vertex array of its own: the base
    // makes it with the filter's other objects (before InitResources), binds it for each run and
    // takes every attribute array, buffer and element buffer off it when the run ends, so that no
    // attribute a run enables reaches another filter and the filter points into no buffer of the
    // graph between runs.
    void DeclareState(GLState changes, GLState leaves = GLState::None, GLuint textureUnits = 0,
                      std::initializer_list<GLuint> imageUnits = {});
    // The image units as a list of imageCount units.
    void DeclareState(GLState changes, GLState leaves, GLuint textureUnits, const GLuint* imageUnits,
                      std::size_t imageCount);
    // The vertex array the base binds for each run of a filter that changes VertexArray (0 for
    // any other), for a run that binds another one in between.
    GLuint OwnVertexArray() const { return m_VertexArray; }
    // The scope of the run in progress, for what only the run knows (a framebuffer or a vertex
    // array of the filter's to empty when the run ends); std::logic_error outside ExecuteGL.
    GLStateScope& RunState();

    Device* m_pDevice = nullptr;
    Context* m_pContext = nullptr;

private:
    DeclaredGLState m_Declared;
    GLStateScope* m_pRunState = nullptr;
    bool m_bInitializePending = false;
    bool m_bUnboundReported = false;
    OwnedVertexArray m_VertexArray;

    // InitResources with the programs it builds recorded (KeepShaderPrograms).
    void InitResourcesRecorded();
    // Keeps what the initialisation recorded and tells the registry the files it read.
    void KeepShaderPrograms(const ProgramRecording& recording);
    std::vector<ProgramRecipe> m_ShaderPrograms;
    GFX::ShaderFileRegistry* m_pShaderFiles = nullptr;

    // Clears the two pointers when the configuration removes the device or the context,
    // so a filter never renders with a freed one, and binds again by name.
    DeviceContextBinding m_Binding;
};
} // namespace OpenGL
} // namespace Ulvo
