// A blueprint file and its configuration loaded below the toolkit, with the texts of each refusal.
#include "Engine/BlueprintLoading.h"

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/Blueprint.h"
#include "DiveDedav/Exceptions.h"
#include "DiveDedav/File.h"
#include "DiveDedav/SaveInfo.h"
#include "DiveDedav/XMLDocumentFile.h"
#include "Engine/DeviceConfiguration.h"
#include "Platform/Utf8.h"

#include <tinyxml.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace Ulvo
{
// Turns a blueprint file into a checked document, then a configuration, a base folder for file
// names and a graph, each step a separate function that the caller runs in that order. Checks come
// before the steps that change the model, so a refused file leaves it alone. Caught errors are
// rethrown as std::runtime_error with a text for the user, so callers cannot tell the original
// exception type.
bool HasConfiguration(const TiXmlDocument& document)
{
    const TiXmlElement* root = document.FirstChildElement("root");
    return root && root->FirstChildElement("Configuration");
}

std::string LoadRefusalText(const std::string& what, const std::exception& error)
{
    return "Could not load " + what + ": " + UserText(error) + " The graph and the configuration are unchanged.";
}

void CheckBlueprintLoadable(TiXmlNode* document)
{
    DiveDedav::Blueprint::CheckLoadable(document);
    TiXmlElement* diveDedav = Serialization::GetOrCreateChildElement(
        Serialization::GetOrCreateChildElement(document, "root", false), "DiveDedav", false);
    if (!diveDedav->FirstChildElement("Blueprint"))
        throw DescribedException<std::runtime_error>("pBlueprint != nullptr && \"Missing blueprint XML node.\\n\"",
                                                     MissingElementText(diveDedav, "Blueprint"));
}

void ReadBlueprintFile(TiXmlDocument& document, const std::wstring& path, const LoadWaysOut& waysOut)
{
    const std::string name = Platform::EncodeUtf8(path);
    // A parse failure must be reported before the elements are looked up, since the error text is
    // taken from the document itself.
    if (!Serialization::LoadXMLDocument(document, path))
        throw ExceptionXML("Error loading xml file.", &document,
                           "Could not load \"" + name + "\": " + XmlErrorText(document) +
                               " The graph and the configuration are unchanged.");
    const TiXmlElement* root = document.FirstChildElement("root");
    if (!root || !root->FirstChildElement("DiveDedav"))
    {
        // Reached only when "DiveDedav" is missing. A file holding both elements goes on as a
        // blueprint, and LoadBlueprintConfiguration reads its configuration later.
        if (HasConfiguration(document))
            throw std::runtime_error(name + " holds a device configuration; " + waysOut.m_sOpenConfiguration + ".");
        throw std::runtime_error(name + " holds no blueprint.");
    }
    try
    {
        CheckBlueprintLoadable(&document);
    }
    catch (const std::exception& error)
    {
        throw std::runtime_error(LoadRefusalText("\"" + name + "\"", error));
    }
}

void LoadBlueprintConfiguration(TiXmlDocument& document, const std::wstring& path,
                                GFX::DeviceConfiguration& configuration)
{
    // Without a "Configuration" element the configuration stays as it is: reading would clear it.
    if (!HasConfiguration(document))
        return;
    try
    {
        configuration.Load(document);
    }
    catch (const std::exception& error)
    {
        // For a file a.xml the text begins: Could not load the device configuration of "a.xml":
        // and the reader's reason follows.
        throw std::runtime_error(
            LoadRefusalText("the device configuration of \"" + Platform::EncodeUtf8(path) + "\"", error));
    }
}

void LoadConfigurationFile(GFX::DeviceConfiguration& configuration, const std::wstring& path)
{
    // Reading the file and building from it fail alike as exceptions, so one handler covers both.
    try
    {
        configuration.LoadFromFile(path);
    }
    catch (const std::exception& error)
    {
        throw std::runtime_error("Failed to load Configuration because \"" + Platform::EncodeUtf8(path) +
                                 "\": " + UserText(error) + " The configuration is unchanged.");
    }
}

void TakeFileNamesFrom(Core& core, const std::wstring& blueprintPath)
{
    // Stays empty for an empty path and is still set below, so the folder of an earlier blueprint
    // does not linger.
    std::filesystem::path folder;
    if (!blueprintPath.empty())
    {
        // With an error code, a failure to find the absolute path is reported here instead of
        // thrown, and the path as given serves in its place.
        std::error_code error;
        const std::filesystem::path path = Platform::PathFromWide(blueprintPath);
        const std::filesystem::path absolute = std::filesystem::absolute(path, error);
        folder = (error ? path : absolute.lexically_normal()).parent_path();
    }
    DependentSingleton<BlueprintFolder>::GetInstance(core).Set(folder);
}

void LoadGraph(DiveDedav::Blueprint& blueprint, TiXmlNode* document, DiveDedav::Serialization::SaveInfo& numbers)
{
    blueprint.LoadChecked(numbers, document);
}

std::size_t CountLoadedItems(const DiveDedav::Blueprint& blueprint)
{
    DiveDedav::Blueprint::FilterMap filters;
    DiveDedav::Blueprint::ControlFlowFilterMap controlFlowFilters;
    blueprint.GetFilterSets(filters, controlFlowFilters);
    // Control-flow filters come in a map of their own, so both sizes are needed: 3 filters, 1
    // control-flow filter and 4 edges count as 8.
    return filters.size() + controlFlowFilters.size() + blueprint.GetEdges().size();
}
} // namespace Ulvo
