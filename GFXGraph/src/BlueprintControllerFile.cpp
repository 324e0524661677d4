// The blueprint controller's part of a blueprint file: the blueprint, then the editor's layout
// as "GUI" elements beside the elements the blueprint wrote.
#include "GFXGraph/src/BlueprintController.h"

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/LoggerInterface.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/Serializer.h"
#include "GFXGraph/src/BlueprintView.h"

#include <tinyxml.h>

#include <cmath>
#include <exception>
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
        throw std::runtime_error(missingText);
    serializer.SetCurrentNode(layout);
}

void LogError(Ulvo::LoggerInterface* logger, const std::string& text)
{
    if (logger)
        logger->LogError(text);
}
} // namespace

PortOwner* FindPortOwner(const TiXmlElement& element, const SaveInfo& saveInfo)
{
    const TiXmlElement* ownerNode = element.FirstChildElement("PortOwnerID");
    if (!ownerNode)
        throw std::runtime_error("pPortOwnerNode && \"Could not find PortOwnerID XML Node.\\n\"");
    const char* text = ownerNode->Attribute("value");
    if (!text)
        throw Ulvo::ExceptionXML("Could not find Attribute \"value\".\n");
    unsigned int id = 0;
    std::istringstream(text) >> id;
    const auto owner = saveInfo.m_IDToPortOwner.find(id);
    if (owner == saveInfo.m_IDToPortOwner.end())
        throw std::runtime_error("it != sInfo.m_IDToPortOwner.end()");
    if (!owner->second)
        throw std::runtime_error("pOwner != nullptr");
    return owner->second;
}

void BlueprintController::SerializeFilterLayout(Serializer& serializer)
{
    PortOwner* owner = FindPortOwner(CurrentElement(serializer), *serializer.GetSaveInfo());
    const std::shared_ptr<Ulvo::DiveDedav::ScopeItem> item = owner->GetScopeItem();
    if (!item)
        throw std::runtime_error("pScopeItem && \"Weird this can only be for scopes, not filters!\"");
    const auto entry = m_FilterMap.find(std::dynamic_pointer_cast<Filter>(item));
    if (entry == m_FilterMap.end())
        throw std::runtime_error(
            "mvc != m_FilterMap.end() && \"Corresponding View/Controller pair could not be found for filter\"");
    EnterLayoutElement(serializer, "pElemGUI && \"GUI Node could not be found in XML\"");

    FilterView& view = *entry->second.first;
    int x = view.GetX();
    int y = view.GetY();
    serializer.Serialize("x", x);
    serializer.Serialize("y", y);
    if (serializer.IsReader())
        view.SetPosition(wxPoint(x, y));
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

void BlueprintController::Save(TiXmlNode* document)
{
    SaveInfo saveInfo;
    m_pBlueprint->Save(saveInfo, document);
    TiXmlElement* diveDedav = GetOrCreateChildElement(GetOrCreateChildElement(document, "root", true), "DiveDedav", true);
    Serializer serializer(true, document, diveDedav, &saveInfo);

    for (TiXmlElement* element = diveDedav->FirstChildElement("Filter"); element;
         element = element->NextSiblingElement("Filter"))
    {
        serializer.SetCurrentNode(element);
        SerializeFilterLayout(serializer);
    }
    serializer.SetCurrentNode(GetOrCreateChildElement(diveDedav, "Blueprint", false));
    SerializeViewLayout(serializer);
}

void BlueprintController::Load(TiXmlNode* document)
{
    SaveInfo saveInfo;
    m_pBlueprint->Load(saveInfo, document);
    TiXmlElement* diveDedav = GetOrCreateChildElement(GetOrCreateChildElement(document, "root", false), "DiveDedav", false);
    Serializer serializer(false, document, diveDedav, &saveInfo);

    // A filter whose layout cannot be read keeps its default position; the others load.
    for (TiXmlElement* element = diveDedav->FirstChildElement("Filter"); element;
         element = element->NextSiblingElement("Filter"))
    {
        serializer.SetCurrentNode(element);
        try
        {
            SerializeFilterLayout(serializer);
        }
        catch (const std::exception& exception)
        {
            LogError(m_pLogger, std::string("Failed to load auxiliary data for filter because: ") + exception.what());
        }
        catch (...)
        {
            LogError(m_pLogger, "Unhandled exception: Failed to load auxiliary data for filter.");
        }
    }

    TiXmlNode* blueprintNode = diveDedav->FirstChild("Blueprint");
    TiXmlElement* blueprint = blueprintNode ? blueprintNode->ToElement() : nullptr;
    if (!blueprint)
        throw std::runtime_error("pBlueprint != nullptr && \"Missing blueprint XML node.\\n\"");
    // A view layout kept under "DiveDedav" is read from there; a file with neither keeps the view.
    TiXmlElement* viewLayoutOwner = blueprint;
    if (!blueprint->FirstChildElement("GUI"))
        viewLayoutOwner = diveDedav->FirstChildElement("GUI") ? diveDedav : nullptr;
    if (viewLayoutOwner)
    {
        serializer.SetCurrentNode(viewLayoutOwner);
        SerializeViewLayout(serializer);
    }
    RefreshCanvas();
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
