// "Ctrl.TimingScopeOpenGL": runs its scope once per run and measures with an OpenGL timer query
// how long the GPU took for the commands the scope's filters issued.
#include "CtrlTimedScopeWithQuery.h"

#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/Scope.h"
#include "DiveDedav/ScopeExecuter.h"
#include "DiveDedav/Serializer.h"

#include <GL/glew.h>

namespace DivededavGLFilterPack
{
using Ulvo::DiveDedav::Port;
using Ulvo::DiveDedav::PortHandle;
using Ulvo::DiveDedav::PortType;
using Ulvo::DiveDedav::Scope;
using Ulvo::DiveDedav::ScopeHandle;

CtrlTimedScopeWithQuery::CtrlTimedScopeWithQuery(Ulvo::Core& core, const std::string& name)
    : BaseControlFlowFilter(core, name, "Timed Scope (OpenGL)")
{
}

void CtrlTimedScopeWithQuery::CreatePorts()
{
    hScopeTimed = AddScope(std::unique_ptr<Scope>(new Scope("Timed Scope")));
    AddPort(hOutputTime,
            std::make_unique<Ulvo::FloatPort>(Ulvo::DiveDedav::PortSettings(PortType::Source, "Time", false)));
}

void CtrlTimedScopeWithQuery::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    serializer.Serialize("hScopeTimed", hScopeTimed);
    serializer.Serialize("hOutputTime", hOutputTime);
}

void CtrlTimedScopeWithQuery::AddScopePort(PortHandle<Port>& out, std::unique_ptr<Port> port, int selector,
                                           ScopeHandle scope)
{
    AddChainOfKind(out, std::move(port), selector, scope, hScopeTimed);
}

void CtrlTimedScopeWithQuery::InitResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    // A second Initialize (e.g. after loading) replaces the query; the earlier one goes.
    m_Query = Ulvo::OpenGL::OwnedQuery::Make();
}

void CtrlTimedScopeWithQuery::ReleaseResources(Ulvo::OpenGL::Device&, Ulvo::OpenGL::Context&)
{
    m_Query.Reset();
}

void CtrlTimedScopeWithQuery::ExecuteGL(Ulvo::DiveDedav::ScopeExecuter& executer)
{
    HandChainsIntoScope(hScopeTimed);

    // A handle that resolves to no scope has nothing to run and nothing to measure.
    Scope* scope = hScopeTimed.GetScope();
    if (!scope)
        return;

    glBeginQuery(GL_TIME_ELAPSED, m_Query);
    try
    {
        executer.ExecuteScope(scope);
    }
    catch (...)
    {
        // Left active, the query would make every later glBeginQuery fail.
        glEndQuery(GL_TIME_ELAPSED);
        throw;
    }
    glEndQuery(GL_TIME_ELAPSED);

    // Waits until the GPU has finished the measured commands.
    GLuint64 nanoseconds = 0;
    glGetQueryObjectui64v(m_Query, GL_QUERY_RESULT, &nanoseconds);
    m_fTime = NanosecondsToMilliseconds(nanoseconds);

    HandChainsOutOfScope(hScopeTimed);

    (*hOutputTime).SetData(&m_fTime, true);
}

namespace
{
const Ulvo::DiveDedav::ControlFlowFilterRegistrar
    s_Registrar("Ctrl.TimingScopeOpenGL", Ulvo::DiveDedav::MakeControlFlowFilterFactory<CtrlTimedScopeWithQuery>());
} // namespace
} // namespace DivededavGLFilterPack
