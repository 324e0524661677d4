// The device-independent render device, made and destroyed by a render-device library.
#pragma once

#include "Engine/Device.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace GFX
{
class BaseWindowHandlerFactory;

// Virtual operations in table order: destructor, SetName (from NamedResource),
// GetDescription, GetWindowHandlerFactory. The IClass part keeps its own table.
class RenderDevice : public Device
{
public:
    ~RenderDevice() override {}
    // Rows of label and value for the user interface.
    virtual std::vector<std::pair<std::wstring, std::wstring>> GetDescription() const = 0;
    // The device's factory of window handlers; the device keeps ownership.
    virtual BaseWindowHandlerFactory* GetWindowHandlerFactory() = 0;
};

// A device together with the deleter of the library that made it.
using RenderDevicePtr = std::unique_ptr<RenderDevice, std::function<void(RenderDevice*)>>;
} // namespace GFX
} // namespace Ulvo
