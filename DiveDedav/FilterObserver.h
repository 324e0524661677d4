// What a filter tells about its ports.
#pragma once

#include "DiveDedav/PortHandle.h"

namespace Ulvo
{
namespace DiveDedav
{
class Filter;
class Port;

class FilterObserver
{
public:
    virtual ~FilterObserver() {}
    // Sent only by the editor to its own views.
    virtual void UpdateLayout(Filter* /*filter*/) {}
    // After the port was added.
    virtual void OnPortAdded(PortHandle<Port> /*handle*/) {}
    // Before the port is removed: the handle still resolves.
    virtual void OnPortRemoved(PortHandle<Port> /*handle*/) {}
};
} // namespace DiveDedav
} // namespace Ulvo
