// The graph editor's tests start the toolkit with this application object: an engine core
// prepared as the editor's start-up prepares its own (plug-ins of the engine root, built-in port
// types, render windows in frames of their own), without the editor's main frame.
#pragma once

#include "EditorKit/EngineServices.h"
#include "Engine/EngineStart.h"
#include "Platform/System.h"
#include "Singleton/Core.h"
#include "support/WxTestEnvironment.h"

#include <wx/app.h>

namespace UlvoTest
{
class GraphTestApplication : public wxApp
{
public:
    GraphTestApplication() { Ulvo::System::Init(); }
    ~GraphTestApplication() override { Ulvo::ReleaseEngineCore(m_Core); }

    void Prepare(const Ulvo::ApplicationDesc& description) { UlvoEditor::PrepareEngineCore(m_Core, description); }
    Ulvo::Core& GetCore() { return m_Core; }

private:
    Ulvo::Core m_Core;
};

// Starts the toolkit once for the test program with a GraphTestApplication.
using WxEnvironment = WxEnvironmentOf<GraphTestApplication>;
} // namespace UlvoTest
