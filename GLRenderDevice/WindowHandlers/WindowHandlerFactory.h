// A device's factory of window handlers, by creator name.
#pragma once

#include "Singleton/Core.h"
#include "Engine/BaseWindowHandlerFactory.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
namespace OpenGL
{
class Device;

class WindowHandlerFactory : public GFX::BaseWindowHandlerFactory
{
public:
    using Creator = std::function<std::unique_ptr<GFX::RenderWindowHandler>(Core&, Device&)>;

    WindowHandlerFactory(Core& core, Device& device);
    WindowHandlerFactory(const WindowHandlerFactory&) = default;
    ~WindowHandlerFactory() override {}

    // Stores the creator under the name, replacing an earlier one of the same name.
    void Register(const std::string& name, Creator creator);
    // A handler from the creator of that name; an unknown name throws
    // std::runtime_error "Could not find matching creator for WindowHandler.".
    std::unique_ptr<GFX::RenderWindowHandler> Create(const std::string& name) override;
    // The creator names in ascending order.
    std::vector<std::string> GetAllCreators() const override;

private:
    Device* m_pDevice;
    Core* m_pCore;
    std::map<std::string, Creator> m_Creators;
};
} // namespace OpenGL
} // namespace Ulvo
