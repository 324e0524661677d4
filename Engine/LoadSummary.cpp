// What a user is told after a load that did not load whole, or a save that lacks what its filters name.
#include "Engine/LoadSummary.h"

#include "Engine/BlueprintLoading.h"

#include "Engine/BaseContext.h"
#include "Engine/DeviceConfiguration.h"
#include "Engine/RenderDevice.h"
#include "Engine/RenderWindow.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace Ulvo
{
namespace
{
// The resource kinds a filter names in its stored values, by the element that holds the name.
struct NamedResources
{
    // Sets, so a name used by several filters is reported once, and the names come out sorted.
    std::set<std::string> devices, contexts, windows;
};

// Null when the element has no ResourceName child or that child has no value attribute; callers
// must test for both null and empty text.
const char* ResourceNameIn(const TiXmlElement& element)
{
    const TiXmlElement* name = element.FirstChildElement("ResourceName");
    return name ? name->Attribute("value") : nullptr;
}

// Walks all descendants of the element, so a name is found however deep a filter nests it. The
// element passed in is not itself examined, just what lies below it.
void CollectNames(const TiXmlElement& element, NamedResources& names)
{
    for (const TiXmlElement* child = element.FirstChildElement(); child; child = child->NextSiblingElement())
    {
        const char* tag = child->Value();
        const char* resource = ResourceNameIn(*child);
        // The tag decides the kind and the ResourceName child gives the name. An absent or empty
        // name is passed over, since there is nothing to look up. WindowName differs: it carries
        // the name in its own value attribute.
        if (resource && *resource && std::strcmp(tag, "MainDevicePtr") == 0)
            names.devices.insert(resource);
        else if (resource && *resource && std::strcmp(tag, "MainContextPtr") == 0)
            names.contexts.insert(resource);
        else if (resource && *resource && std::strcmp(tag, "RenderWindow") == 0)
            names.windows.insert(resource);
        else if (std::strcmp(tag, "WindowName") == 0 && child->Attribute("value") && *child->Attribute("value"))
            names.windows.insert(child->Attribute("value"));
        // Runs for matched elements too, so resources nested inside another resource's element are
        // also collected.
        CollectNames(*child, names);
    }
}

// Works for any resource type with GetName. With "A" and "B" named and just "A" present, the kind
// "device" adds the entry device "B". Null entries in the present list are skipped, and names must
// match exactly.
template <typename Resource>
void AddMissing(const std::set<std::string>& named, const std::vector<Resource*>& present, const char* kind,
                std::vector<std::string>& missing)
{
    for (const std::string& name : named)
        if (std::none_of(present.begin(), present.end(), [&](Resource* r) { return r && r->GetName() == name; }))
            missing.push_back(std::string(kind) + " \"" + name + "\"");
}

// Null when either level is absent; callers take that as a document without a blueprint, not as an
// error.
const TiXmlElement* StoredGraph(const TiXmlDocument& document)
{
    const TiXmlElement* root = document.FirstChildElement("root");
    return root ? root->FirstChildElement("DiveDedav") : nullptr;
}

// MissingResources of the stored graph.
std::vector<std::string> MissingIn(const TiXmlElement& graph, const GFX::DeviceConfiguration& configuration)
{
    NamedResources names;
    // Looks at the direct children of the graph; an item without UserData names nothing and is
    // skipped.
    for (const TiXmlElement* item = graph.FirstChildElement(); item; item = item->NextSiblingElement())
        if (const TiXmlElement* data = item->FirstChildElement("UserData"))
            CollectNames(*data, names);
    std::vector<std::string> missing;
    // The order of these three calls is the order in which the user reads the entries.
    AddMissing(names.devices, configuration.GetRenderDevices(), "device", missing);
    AddMissing(names.contexts, configuration.GetContexts(), "context", missing);
    AddMissing(names.windows, configuration.GetRenderWindows(), "window", missing);
    return missing;
}

// Starts with a space because callers put it right after a colon: two entries give " device "A",
// window "C"", and an empty list gives empty text.
std::string Listed(const std::vector<std::string>& missing)
{
    std::string text;
    for (size_t i = 0; i < missing.size(); ++i)
        text += (i ? ", " : " ") + missing[i];
    return text;
}
} // namespace

std::vector<std::string> MissingResources(const TiXmlDocument& document, const GFX::DeviceConfiguration& configuration)
{
    const TiXmlElement* graph = StoredGraph(document);
    return graph ? MissingIn(*graph, configuration) : std::vector<std::string>();
}

std::size_t CountStoredItems(const TiXmlDocument& document)
{
    const TiXmlElement* graph = StoredGraph(document);
    std::size_t items = 0;
    // A missing graph starts the loop at null, so the count is zero.
    for (const TiXmlElement* item = graph ? graph->FirstChildElement() : nullptr; item; item = item->NextSiblingElement())
    {
        const char* tag = item->Value();
        // Other children of the graph are not items and must stay out of the count, or they would
        // be reported as skipped.
        if (std::strcmp(tag, "Filter") == 0 || std::strcmp(tag, "ControlFlowFilter") == 0 || std::strcmp(tag, "Edge") == 0)
            ++items;
    }
    return items;
}

std::string DescribeLoadProblems(const std::string& fileName, const TiXmlDocument& document, std::size_t loadedItems,
                                 const GFX::DeviceConfiguration& configuration, const LoadWaysOut& waysOut)
{
    const TiXmlElement* graph = StoredGraph(document);
    if (!graph)
        return std::string();
    const std::size_t storedItems = CountStoredItems(document);
    const std::vector<std::string> missing = MissingIn(*graph, configuration);

    // The sizes are unsigned, so the comparison guards the subtraction: 10 stored and 8 loaded
    // give 2, while 5 stored and 7 loaded give 0 instead of wrapping to a huge number.
    const std::size_t skipped = storedItems > loadedItems ? storedItems - loadedItems : 0;
    if (skipped == 0 && missing.empty())
        return std::string();
    std::string text = "\"" + fileName + "\" did not load whole.";
    // Each part is added on its own condition, so the text can report skipped items, missing
    // resources or both.
    if (skipped > 0)
        text += "\n" + std::to_string(skipped) + " of its " + std::to_string(storedItems) +
                " items were skipped: " + waysOut.m_sSeeRows + ".";
    if (!missing.empty())
    {
        text += "\nIts filters name what the device configuration lacks:" + Listed(missing) + ".\n" +
                waysOut.m_sLoadConfigurationFirst;
    }
    return text;
}
std::string DescribeSaveProblems(const std::string& fileName, const TiXmlDocument& document,
                                 const GFX::DeviceConfiguration& configuration)
{
    const TiXmlElement* graph = StoredGraph(document);
    const std::vector<std::string> missing = graph ? MissingIn(*graph, configuration) : std::vector<std::string>();
    // Empty text means there is nothing to ask, which also covers a document without a graph.
    if (missing.empty())
        return std::string();
    return "The configuration saved with \"" + fileName + "\" would lack what its filters name:" + Listed(missing) +
           ".\nA render window that was closed is no longer part of the configuration. Opened again, these "
           "filters wait for objects of those names: make them again (the Configuration pane's right-click menu), "
           "or load a configuration that has them.\nSave anyway?";
}
} // namespace Ulvo
