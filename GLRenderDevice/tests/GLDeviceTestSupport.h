// Test helpers for the render device: contexts made the way the host makes them.
#pragma once

#include "DiveDedav/Dictionary.h"
#include "Engine/BaseContext.h"
#include "Engine/DeviceConfiguration.h"
#include "GLRenderDevice/Device/ContextDescription.h"
#include "GLRenderDevice/Device/ContextFactory.h"
#include "GLRenderDevice/Device/ContextGLX.h"
#include "GLRenderDevice/Device/Device.h"
#include "GLRenderDevice/Device/EntryPoints.h"
#include "support/CapturedDebugOutput.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace UlvoTest
{
// A context from a factory that is freed at once, not yet created.
inline Ulvo::GFX::BaseContextPtr MakeGLContext(const std::string& name, Ulvo::GFX::BaseContext* shared = nullptr)
{
    Ulvo::GFX::BaseContextFactory* factory = CreateContextFactory();
    Ulvo::GFX::BaseContextPtr context = factory->CreateContext(name, "GLRenderDevice", shared);
    DeleteContextFactory(factory);
    return context;
}

// The same, created from the options (the defaults for null) and current.
inline Ulvo::GFX::BaseContextPtr MakeCreatedGLContext(const std::string& name,
                                                      const Ulvo::OpenGL::ContextDescription* options = nullptr,
                                                      Ulvo::GFX::BaseContext* shared = nullptr)
{
    Ulvo::GFX::BaseContextPtr context = MakeGLContext(name, shared);
    context->Create(options);
    return context;
}

// Puts one OpenGL device "Device" and one created, current context "Context" into the core's
// device configuration, where the GL filters pick them up.
inline void AddDeviceAndContext(Ulvo::Core& core)
{
    auto& configuration = Ulvo::DependentSingleton<Ulvo::GFX::DeviceConfiguration>::GetInstance(core);
    Ulvo::GFX::RenderDevicePtr device(new Ulvo::OpenGL::Device(core, "Device", Ulvo::Dictionary()),
                                      [](Ulvo::GFX::RenderDevice* d) { delete d; });
    configuration.AddDevice("GLRenderDevice", Ulvo::Dictionary(), std::move(device));
    configuration.AddContext("GLRenderDevice", nullptr, MakeCreatedGLContext("Context"));
}

inline Ulvo::OpenGL::ContextGLX& AsGLX(const Ulvo::GFX::BaseContextPtr& context)
{
    return dynamic_cast<Ulvo::OpenGL::ContextGLX&>(*context);
}

inline Ulvo::OpenGL::ContextDescription Options(int major, int minor, std::vector<int> attributes)
{
    Ulvo::OpenGL::ContextDescription options;
    options.m_iMajorVersion = major;
    options.m_iMinorVersion = minor;
    options.m_vAttributes = std::move(attributes);
    return options;
}

// What the debug channel gets when a context of the options, made current, is made to report a
// GL error.
inline std::string DebugTextOfAProvokedError(const Ulvo::OpenGL::ContextDescription& options)
{
    CapturedDebugOutput output;
    Ulvo::GFX::BaseContextPtr context = MakeCreatedGLContext("Provoked", &options);
    output.Clear();
    glEnable(0xFFFF);
    glGetError();
    return output.Text();
}

inline std::wstring Row(const std::vector<std::pair<std::wstring, std::wstring>>& rows, const std::wstring& label)
{
    for (const auto& row : rows)
        if (row.first == label)
            return row.second;
    return L"<missing>";
}
} // namespace UlvoTest
