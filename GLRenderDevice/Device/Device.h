// The OpenGL render device: describes the GL implementation, answers extension queries
// and owns the factory of window handlers.
#pragma once

#include "Singleton/Core.h"
#include "DiveDedav/Dictionary.h"
#include "Engine/RenderDevice.h"
#include "GLRenderDevice/WindowHandlers/WindowHandlerFactory.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
// A device neither makes nor owns contexts. The GL queries report on whatever context is
// current on the calling thread (empty texts and no extensions without one).
class Device : public GFX::RenderDevice
{
public:
    // Registers the library's GL port types with the core's filter registry; the
    // settings are not read.
    Device(Core& core, const std::string& name, const Dictionary& settings);
    ~Device() override;

    std::string GetGLVersion() const;
    std::string GetGLVendor() const;
    std::string GetGLRenderer() const;
    std::string GetGLShadingLanguage() const;
    // The version of the GL loading library.
    std::string GetGlewVersion() const;
    // Whether the current context lists the extension (whole name, case-sensitive).
    bool HasExtension(const std::string& name) const;

    // One row: ("Class Name", "Ulvo::OpenGL::Device").
    std::vector<std::pair<std::wstring, std::wstring>> GetDescription() const override;
    // Made on the first call and kept by the device; later calls return the same one.
    GFX::BaseWindowHandlerFactory* GetWindowHandlerFactory() override;

    std::string GetNameOfClass() const override { return "Ulvo::OpenGL::Device"; }
    std::string GetNameOfBaseClass() const override { return "Ulvo::GFX::RenderDevice"; }
    bool IsClassDerivedFrom(const std::string& name) const override
    {
        return name == "Ulvo::GFX::RenderDevice" || name == "Ulvo::Device";
    }

    Core& GetCore() const { return *m_pCore; }

private:
    void InitWindowHandlerFactory(WindowHandlerFactory& factory);

    std::unique_ptr<WindowHandlerFactory> m_pWindowHandlerFactory;
    Core* m_pCore;
};
} // namespace OpenGL
} // namespace Ulvo
