// The blueprint controller's part of a blueprint file: the blueprint, then the editor's layout
// as "GUI" elements beside the elements the blueprint wrote.
#include "GFXGraph/src/BlueprintController.h"

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/ControlFlowFilter.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/Serializer.h"
#include "Engine/BlueprintLoading.h"
#include "GFXGraph/src/BlueprintView.h"

#include <tinyxml.h>

#include <cmath>
#include <exception>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
using Ulvo::DiveDedav::Filter;
using Ulvo::DiveDedav::PortOwner;
using Ulvo::DiveDedav::Serialization::SaveInfo;
using Ulvo::DiveDedav::Serialization::Serializer;
using Ulvo::Serialization::GetOrCreateChildElement;

namespace
{
// The largest scope width or height, and the farthest a view's position lies from the origin along
// either axis, read from a file: positions and sizes add up and are scaled by the zoom when drawn,
// so larger values would overflow.
constexpr int kMaxScopeExtent = 1 << 20;
constexpr int kMaxViewCoordinate = 1 << 20;

// The current node as an element; ExceptionXML when it is none.
TiXmlElement& CurrentElement(const Serializer& serializer)
{
    TiXmlNode* node = serializer.GetCurrentNode();
    TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (!element)
        throw Ulvo::ExceptionXML("Could not get the XML Element of the current node.\n");
    return *element;
}

// Writing appends a new "GUI" element to the current one, reading takes its first "GUI"
// child (missingText when there is none); either becomes the current node.
void EnterLayoutElement(Serializer& serializer, const char* missingText)
{
    TiXmlElement& current = CurrentElement(serializer);
    TiXmlElement* layout = nullptr;
    if (serializer.IsWriter())
        layout = current.LinkEndChild(new TiXmlElement("GUI"))->ToElement();
    else
        layout = current.FirstChildElement("GUI");
    if (!layout)
        throw Ulvo::DescribedException<std::runtime_error>(missingText, Ulvo::MissingElementText(&current, "GUI"));
    serializer.SetCurrentNode(layout);
}

void LogError(Ulvo::LoggerInterface* logger, const std::string& text)
{
    if (logger)
        logger->LogError(text);
}

// The save number in the element's child of that name (missingText when there is none).
unsigned int ReadSaveNumber(const TiXmlElement& element, const char* child, const char* missingText)
{
    const TiXmlElement* node = element.FirstChildElement(child);
    if (!node)
        throw Ulvo::DescribedException<std::runtime_error>(missingText, Ulvo::MissingElementText(&element, child));
    const char* text = node->Attribute("value");
    if (!text)
        throw Ulvo::ExceptionXML("Could not find Attribute \"value\".\n", nullptr,
                                 Ulvo::MissingAttributeText(node, "value"));
    unsigned int id = 0;
    std::istringstream(text) >> id;
    return id;
}

// The "x" and "y" of a view's position, written from or read into the view.
template <typename View>
void SerializePosition(Serializer& serializer, View& view)
{
    int x = view.GetX();
    int y = view.GetY();
    serializer.Serialize("x", x);
    serializer.Serialize("y", y);
    if (serializer.IsWriter())
        return;
    if (x < -kMaxViewCoordinate || x > kMaxViewCoordinate || y < -kMaxViewCoordinate || y > kMaxViewCoordinate)
        throw std::runtime_error("Refused position " + Ulvo::Serialization::ToString(x) + ", " +
                                 Ulvo::Serialization::ToString(y) + ": a view lies at most " +
                                 Ulvo::Serialization::ToString(kMaxViewCoordinate) +
                                 " units from the origin along either axis; the view keeps its position.");
    view.SetPosition(wxPoint(x, y));
}

// Runs one layout read; what it throws is logged with the item's text and the load goes on.
template <typename Read>
void ReadOrLog(Ulvo::LoggerInterface* logger, const char* item, Read&& read)
{
    try
    {
        read();
    }
    catch (const std::exception& exception)
    {
        LogError(logger,
                 std::string("Failed to load auxiliary data for ") + item + " because: " + Ulvo::UserText(exception));
    }
    catch (...)
    {
        LogError(logger, std::string("Unhandled exception: Failed to load auxiliary data for ") + item + ".");
    }
}

// The "Scope" elements of a "ControlFlowFilter" element's first "Scopes" child.
template <typename Visit>
void ForEachScopeElement(TiXmlElement& filterElement, Visit&& visit)
{
    TiXmlElement* scopes = filterElement.FirstChildElement("Scopes");
    if (!scopes)
        return;
    for (TiXmlElement* scope = scopes->FirstChildElement("Scope"); scope; scope = scope->NextSiblingElement("Scope"))
        visit(*scope);
}
// A layout whose number ("PortOwnerID", "ScopeID") names nothing of the kind it belongs to: an item
// the load skipped, or a number of another item.
Ulvo::DescribedException<std::runtime_error> NamesNoItem(const TiXmlElement& element, const char* numberName,
                                                         const char* check, const std::string& kind)
{
    return {check, Ulvo::ElementText(element.FirstChildElement(numberName), "names no " + kind + " that loaded.")};
}
} // namespace

PortOwner* FindPortOwner(const TiXmlElement& element, const SaveInfo& saveInfo)
{
    const unsigned int id = ReadSaveNumber(element, "PortOwnerID",
                                           "pPortOwnerNode && \"Could not find PortOwnerID XML Node.\\n\"");
    const auto owner = saveInfo.m_IDToPortOwner.find(id);
    if (owner == saveInfo.m_IDToPortOwner.end())
        throw NamesNoItem(element, "PortOwnerID", "it != sInfo.m_IDToPortOwner.end()", "item");
    if (!owner->second)
        throw NamesNoItem(element, "PortOwnerID", "pOwner != nullptr", "item");
    return owner->second;
}

Ulvo::DiveDedav::ScopeHandle FindScope(const TiXmlElement& element, const SaveInfo& saveInfo)
{
    const unsigned int id = ReadSaveNumber(element, "ScopeID", "pScopeIDNode && \"Could not find ScopeID XML Node\"");
    const auto scope = saveInfo.m_IDToScope.find(id);
    if (scope == saveInfo.m_IDToScope.end())
        throw NamesNoItem(element, "ScopeID", "it != sInfo.m_IDToScope.end() && \"Could not find scope in map\"", "scope");
    return scope->second;
}

void BlueprintController::SerializeFilterLayout(Serializer& serializer)
{
    const TiXmlElement& element = CurrentElement(serializer);
    PortOwner* owner = FindPortOwner(element, *serializer.GetSaveInfo());
    const std::shared_ptr<Ulvo::DiveDedav::ScopeItem> item = owner->GetScopeItem();
    if (!item)
        throw NamesNoItem(element, "PortOwnerID", "pScopeItem && \"Weird this can only be for scopes, not filters!\"",
                          "filter");
    const auto entry = m_FilterMap.find(std::dynamic_pointer_cast<Filter>(item));
    if (entry == m_FilterMap.end())
        throw NamesNoItem(element, "PortOwnerID",
                          "mvc != m_FilterMap.end() && \"Corresponding View/Controller pair could not be found for filter\"",
                          "filter");
    EnterLayoutElement(serializer, "pElemGUI && \"GUI Node could not be found in XML\"");

    SerializePosition(serializer, *entry->second.first);
}

void BlueprintController::SerializeControlFlowFilterLayout(Serializer& serializer)
{
    const TiXmlElement& element = CurrentElement(serializer);
    PortOwner* owner = FindPortOwner(element, *serializer.GetSaveInfo());
    const std::shared_ptr<Ulvo::DiveDedav::ScopeItem> item = owner->GetScopeItem();
    if (!item)
        throw NamesNoItem(element, "PortOwnerID", "pScopeItem && \"Weird this can only be for scopes, not filters!\"",
                          "control-flow filter");
    const auto entry = m_ControlFlowFilterMap.find(std::dynamic_pointer_cast<Ulvo::DiveDedav::ControlFlowFilter>(item));
    if (entry == m_ControlFlowFilterMap.end())
        throw NamesNoItem(element, "PortOwnerID",
                          "mvc != m_ControlFlowFilterMap.end() && \"Corresponding View/Controller pair could not be "
                          "found for ControlFlowFilter.\\n\"",
                          "control-flow filter");
    EnterLayoutElement(serializer, "pElemGUI && \"Could not find XML GUI node for ControlFlowFilter.\\n\"");
    SerializePosition(serializer, *entry->second.first);
}

void BlueprintController::SerializeScopeLayout(Serializer& serializer)
{
    const TiXmlElement& element = CurrentElement(serializer);
    const Ulvo::DiveDedav::ScopeHandle scope = FindScope(element, *serializer.GetSaveInfo());
    const auto entry = m_ScopeMap.find(scope);
    if (entry == m_ScopeMap.end() || !entry->second)
        throw NamesNoItem(element, "ScopeID", "it != m_ScopeMap.end() && \"Could not find view of scope!\"", "scope");
    EnterLayoutElement(serializer, "pElemGUI && \"Could not find GUI-Node of scope\"");
    CtrlScopeView& view = *entry->second;
    int width = view.GetWidth();
    int height = view.GetHeight();
    serializer.Serialize("w", width);
    serializer.Serialize("h", height);
    if (serializer.IsReader())
    {
        // Widths and heights add up with positions and are scaled by the zoom when drawn: a size
        // beyond this would overflow them. Smaller sizes than the scope needs are raised by the layout.
        if (width > kMaxScopeExtent || height > kMaxScopeExtent)
            throw std::runtime_error("Refused scope size " + Ulvo::Serialization::ToString(width) + " x " +
                                     Ulvo::Serialization::ToString(height) + ": a scope is at most " +
                                     Ulvo::Serialization::ToString(kMaxScopeExtent) +
                                     " units wide and high; the scope keeps its size.");
        view.SetWidth(width);
        view.SetHeight(height);
    }
}

void BlueprintController::SerializeViewLayout(Serializer& serializer)
{
    EnterLayoutElement(serializer, "Could not find the GUI node of the view.");
    if (!m_pCanvas)
        return;
    ViewStyle& style = m_pCanvas->GetStyle();
    float zoom = style.m_fZoom;
    int offsetX = style.m_iOffsetX;
    int offsetY = style.m_iOffsetY;
    serializer.Serialize("Zoomfactor", zoom);
    serializer.Serialize("ViewOffsetX", offsetX);
    serializer.Serialize("ViewOffsetY", offsetY);
    if (serializer.IsWriter())
        return;
    // Every conversion between screen and world divides by the zoom: a zoom that is not
    // positive and finite would break them all. Positive values stay as read.
    if (std::isfinite(zoom) && zoom > 0.0f)
        style.m_fZoom = zoom;
    else
        LogError(m_pLogger, "Refused Zoomfactor " + Ulvo::Serialization::ToString(zoom) +
                                ": the zoom must be positive and finite; the current zoom stays.");
    style.m_iOffsetX = offsetX;
    style.m_iOffsetY = offsetY;
}

void BlueprintController::SerializeItemLayouts(Serializer& serializer, TiXmlElement& diveDedav)
{
    // While reading, an item whose layout cannot be read (one the load skipped among them) keeps
    // its default position or size and the others load; any failure while writing ends the
    // operation.
    const auto step = [&](const char* item, const std::function<void()>& work) {
        if (serializer.IsReader())
            ReadOrLog(m_pLogger, item, work);
        else
            work();
    };
    for (TiXmlElement* element = diveDedav.FirstChildElement("Filter"); element;
         element = element->NextSiblingElement("Filter"))
    {
        serializer.SetCurrentNode(element);
        step("filter", [&] { SerializeFilterLayout(serializer); });
    }
    for (TiXmlElement* element = diveDedav.FirstChildElement("ControlFlowFilter"); element;
         element = element->NextSiblingElement("ControlFlowFilter"))
    {
        serializer.SetCurrentNode(element);
        step("controlflow filter", [&] { SerializeControlFlowFilterLayout(serializer); });
        ForEachScopeElement(*element, [&](TiXmlElement& scope) {
            serializer.SetCurrentNode(&scope);
            step("controlflow filter", [&] { SerializeScopeLayout(serializer); });
        });
    }
}

void BlueprintController::Save(TiXmlNode* document)
{
    SaveInfo saveInfo;
    m_pBlueprint->Save(saveInfo, document);
    TiXmlElement* diveDedav = GetOrCreateChildElement(GetOrCreateChildElement(document, "root", true), "DiveDedav", true);
    Serializer serializer(true, document, diveDedav, &saveInfo);

    SerializeItemLayouts(serializer, *diveDedav);
    serializer.SetCurrentNode(GetOrCreateChildElement(diveDedav, "Blueprint", false));
    SerializeViewLayout(serializer);
}

void BlueprintController::CheckLoadable(TiXmlNode* document)
{
    Ulvo::CheckBlueprintLoadable(document);
}

void BlueprintController::Load(TiXmlNode* document, SaveInfo* numbers)
{
    CheckLoadable(document);
    LoadChecked(document, numbers);
}

void BlueprintController::LoadChecked(TiXmlNode* document, SaveInfo* numbers)
{
    EndGestures();
    TiXmlElement* diveDedav = GetOrCreateChildElement(GetOrCreateChildElement(document, "root", false), "DiveDedav", false);
    TiXmlElement* blueprint = diveDedav->FirstChildElement("Blueprint");
    SaveInfo saveInfo;
    Ulvo::LoadGraph(*m_pBlueprint, document, saveInfo);
    Serializer serializer(false, document, diveDedav, &saveInfo);

    SerializeItemLayouts(serializer, *diveDedav);

    // A view layout kept under "DiveDedav" is read from there; a file with neither keeps the view,
    // and so does one whose layout cannot be read.
    TiXmlElement* viewLayoutOwner = blueprint;
    if (!blueprint->FirstChildElement("GUI"))
        viewLayoutOwner = diveDedav->FirstChildElement("GUI") ? diveDedav : nullptr;
    if (viewLayoutOwner)
    {
        serializer.SetCurrentNode(viewLayoutOwner);
        ReadOrLog(m_pLogger, "the view", [&] { SerializeViewLayout(serializer); });
    }
    for (const auto& entry : m_ControlFlowFilterMap)
        entry.second.first->UpdateLayoutTwice();
    RefreshCanvas();
    if (numbers)
        *numbers = saveInfo;
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
