// The render-window choice of a parameter pane.
#include "Engine/RenderWindowOption.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace Ulvo
{
namespace GFX
{
// Builds a drop-down of window names whose selection writes a window pointer back to the caller.
// One list of windows, fetched at the start, supplies the names, the opening index and the later
// lookups, so an index means the same window in all three.
Instrumenter::Handle AddRenderWindowOption(Instrumenter& instrumenter, DeviceConfiguration& configuration,
                                           const std::string& label, RenderWindow** target,
                                           std::function<void()> onChanged)
{
    const std::vector<RenderWindow*> windows = configuration.GetRenderWindows();
    if (windows.empty())
        throw std::runtime_error("No RenderWindow found. Please add one and retry.");

    std::vector<std::string> names;
    names.reserve(windows.size());
    for (RenderWindow* window : windows)
        names.push_back(window->GetName());

    int selected = 0;
    if (target && *target)
    {
        auto found = std::find(windows.begin(), windows.end(), *target);
        if (found != windows.end())
            selected = static_cast<int>(found - windows.begin());
    }

    // The list is captured by value because the control can call this after the function returned.
    // The target is captured as a bare pointer and must stay valid as long as the control can
    // call.
    std::function<void(int)> select = [windows, target, onChanged](int index) {
        if (target)
            *target = index >= 0 && static_cast<size_t>(index) < windows.size() ? windows[index] : nullptr;
        if (onChanged)
            onChanged();
    };
    select(selected);
    return instrumenter.AddOption(label, names, selected, select);
}
} // namespace GFX
} // namespace Ulvo
