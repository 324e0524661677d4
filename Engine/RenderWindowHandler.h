// The painter of one render window, made by a render device's window-handler factory.
#pragma once

#include "DiveDedav/IClass.h"
#include "DiveDedav/Instrumentable.h"

#include <memory>
#include <string>

namespace Ulvo
{
namespace DiveDedav
{
class Filter;
namespace Serialization
{
class Serializer;
}
} // namespace DiveDedav

namespace GFX
{
class RenderDevice;
class RenderWindow;

// Virtual operations in table order: destructor, GetNameOfClass, GetNameOfBaseClass,
// IsClassDerivedFrom, SetRenderWindow, Render, OnResize, Serialize, Initialize,
// RefreshRenderWindow, RedrawRenderWindow, GetFilter, GetRenderDevice. The Instrumentable
// part keeps its own table (destructor, Instrument).
class RenderWindowHandler : public IClass, public Instrumentable
{
public:
    ~RenderWindowHandler() override {}

    std::string GetNameOfClass() const override = 0;
    std::string GetNameOfBaseClass() const override { return "Ulvo::GFX::RenderWindowHandler"; }
    bool IsClassDerivedFrom(const std::string& name) const override
    {
        return name == "Ulvo::GFX::RenderWindowHandler";
    }

    // The window this handler paints; not owned.
    virtual void SetRenderWindow(RenderWindow* window) = 0;
    virtual void Render() = 0;
    virtual void OnResize(int width, int height) = 0;
    // Stores or restores the handler's settings below the serializer's current element.
    virtual void Serialize(DiveDedav::Serialization::Serializer& serializer) = 0;
    // Prepares the handler for painting its window.
    virtual void Initialize() = 0;
    virtual void RefreshRenderWindow() = 0;
    virtual void RedrawRenderWindow() = 0;
    // The handler's internal filter, through which a graph delivers what is shown.
    virtual std::shared_ptr<DiveDedav::Filter> GetFilter() = 0;
    // The device whose window-handler factory made this handler, which a saved configuration
    // names beside it; null when the handler does not know.
    virtual RenderDevice* GetRenderDevice() const { return nullptr; }
};
} // namespace GFX
} // namespace Ulvo
