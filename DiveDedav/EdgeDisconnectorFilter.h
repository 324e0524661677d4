// Keeps the graph consistent while plain filters change their ports.
#pragma once

#include "DiveDedav/BlueprintObserver.h"
#include "DiveDedav/FilterObserver.h"
#include "DiveDedav/SubjectMembershipsT.h"

namespace Ulvo
{
namespace DiveDedav
{
class Blueprint;

// Observes every filter added to its blueprint: a port added clears the validated flag,
// a port removed takes its edges along. It leaves the filters it joined and the
// blueprint when it is destroyed.
class EdgeDisconnectorFilter : public BlueprintObserver, public FilterObserver
{
public:
    explicit EdgeDisconnectorFilter(Blueprint& blueprint);
    ~EdgeDisconnectorFilter() override;
    EdgeDisconnectorFilter(const EdgeDisconnectorFilter&) = delete;
    EdgeDisconnectorFilter& operator=(const EdgeDisconnectorFilter&) = delete;

    void OnFilterAdded(std::shared_ptr<Filter> filter) override;
    void OnPortAdded(PortHandle<Port> handle) override;
    void OnPortRemoved(PortHandle<Port> handle) override;

private:
    Blueprint& m_Blueprint;
    SubjectMembershipsT<FilterObserver> m_Filters;
};
} // namespace DiveDedav
} // namespace Ulvo
