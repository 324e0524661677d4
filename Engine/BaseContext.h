// The device-independent graphics context, made in two steps: constructed by a
// context factory without graphics state, then made live by Create.
#pragma once

#include "DiveDedav/IClass.h"
#include "DiveDedav/NamedResource.h"
#include "Engine/ContextOptions.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Ulvo
{
namespace GFX
{
class RenderWindow;

// Virtual operations in table order: destructor, SetName (from NamedResource),
// GetSharedContext const, GetSharedContext, GetDescription, CreateOptions, Create,
// Hook, RegisterWindow, UnregisterWindow, Activate(), Activate(window), SwapBuffers.
// The IClass part keeps its own table.
class BaseContext : public NamedResource, public IClass
{
public:
    ~BaseContext() override {}

    // The context whose objects this one shares; null when none.
    virtual BaseContext* GetSharedContext() const { return nullptr; }
    virtual BaseContext* GetSharedContext() { return nullptr; }
    // Rows describing the live context.
    virtual std::vector<std::pair<std::wstring, std::wstring>> GetDescription() { return {}; }
    // A fresh options object for this kind of context, owned by the caller.
    virtual std::unique_ptr<ContextOptions> CreateOptions() { return nullptr; }
    // Makes the graphics context from the options (null: from the defaults).
    virtual void Create(const ContextOptions* /*options*/) {}
    // Unused by every context; it keeps the later operations in their table slots.
    virtual void Hook(void* /*argument*/) {}
    // Prepares the window so that this context can draw into it.
    virtual void RegisterWindow(RenderWindow& window) = 0;
    virtual void UnregisterWindow(RenderWindow& window) = 0;
    // Makes the context current without a window.
    virtual void Activate() {}
    // Makes the context current on the window.
    virtual void Activate(RenderWindow& window) = 0;
    // Presents the window's back buffer.
    virtual void SwapBuffers(RenderWindow& window) = 0;

    std::string GetNameOfClass() const override { return "Ulvo::GFX::BaseContext"; }
};

// A context together with the deleter of the library that made it.
using BaseContextPtr = std::unique_ptr<BaseContext, std::function<void(BaseContext*)>>;
} // namespace GFX
} // namespace Ulvo
