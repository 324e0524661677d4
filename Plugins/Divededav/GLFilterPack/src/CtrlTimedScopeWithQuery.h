// The GPU-timed scope: a control-flow filter that measures its scope with a timer query.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "GLRenderDevice/Device/GLName.h"
#include "GLRenderDevice/FilterKit/BaseControlFlowFilter.h"

#include <GL/glew.h>

#include <memory>
#include <string>

namespace DivededavGLFilterPack
{
// Elapsed nanoseconds as milliseconds.
inline float NanosecondsToMilliseconds(GLuint64 nanoseconds)
{
    return static_cast<float>(static_cast<double>(nanoseconds) / 1000000.0);
}

// Runs "Timed Scope" once per run between the begin and the end of a GL_TIME_ELAPSED query and
// offers the GPU time on "Time" in milliseconds. Values pass into and out of the scope along
// chains: an outer receiving port hands on to an inner source port before the scope runs, an
// inner receiving port to an outer source port after it.
class CtrlTimedScopeWithQuery : public Ulvo::OpenGL::BaseControlFlowFilter
{
public:
    CtrlTimedScopeWithQuery(Ulvo::Core& core, const std::string& name);

    void CreatePorts() override;
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    // Adds the port to the filter (empty scope handle) or to the scope, then completes its chain
    // with clones of the same name: selector 1 makes only the input half, 2 only the output half,
    // anything else both. A chain with the same outer ports gets the new inner pair.
    void AddScopePort(Ulvo::DiveDedav::PortHandle<Ulvo::DiveDedav::Port>& out,
                      std::unique_ptr<Ulvo::DiveDedav::Port> port, int selector,
                      Ulvo::DiveDedav::ScopeHandle scope) override;
    void InitResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;
    void ReleaseResources(Ulvo::OpenGL::Device& device, Ulvo::OpenGL::Context& context) override;
    // An exception from the scope ends the query and passes on; outputs and "Time" stay unset.
    void ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer) override;

private:
    Ulvo::DiveDedav::ScopeHandle hScopeTimed;
    Ulvo::DiveDedav::PortHandle<Ulvo::FloatPort> hOutputTime;
    float m_fTime = 0.0f;
    Ulvo::OpenGL::OwnedQuery m_Query;
};
} // namespace DivededavGLFilterPack
