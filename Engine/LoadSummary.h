// What a user is told after opening a blueprint file that did not load whole, and asked before saving
// one whose configuration lacks what its filters name.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TiXmlDocument;

namespace Ulvo
{
struct LoadWaysOut;

namespace GFX
{
class DeviceConfiguration;
} // namespace GFX

// The items (filters, control-flow filters, edges) the document's blueprint holds.
std::size_t CountStoredItems(const TiXmlDocument& document);

// What the filters of the document's blueprint name that the configuration lacks: "device \"A\"",
// "context \"B\"", "window \"C\"", in that order; empty when it has everything named.
std::vector<std::string> MissingResources(const TiXmlDocument& document, const GFX::DeviceConfiguration& configuration);

// The text of the box shown after a load: the file, how many of its items (filters, control-flow
// filters, edges) were skipped, and the devices, contexts and render windows its filters name that
// the configuration lacks (a blueprint opened without its configuration), each followed by the way
// out. Empty when the load skipped nothing and the configuration has everything named.
std::string DescribeLoadProblems(const std::string& fileName, const TiXmlDocument& document, std::size_t loadedItems,
                                 const GFX::DeviceConfiguration& configuration, const LoadWaysOut& waysOut);

// What a user is asked before a save with the configuration: the devices, contexts and render
// windows the graph's filters name that the configuration to be saved lacks (a window closed since,
// a configuration cleared), and whether to save anyway. Empty when it has all of them.
std::string DescribeSaveProblems(const std::string& fileName, const TiXmlDocument& document,
                                 const GFX::DeviceConfiguration& configuration);
} // namespace Ulvo
