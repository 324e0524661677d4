// Loading a blueprint file and its device configuration as model work: the file read and checked,
// the configuration built aside and swapped in, the graph read. The editor and the command-line
// run take the same steps, with the same refusal texts.
#pragma once

#include <cstddef>
#include <exception>
#include <string>

class TiXmlDocument;
class TiXmlNode;

namespace Ulvo
{
class Core;

namespace DiveDedav
{
class Blueprint;
namespace Serialization
{
struct SaveInfo;
} // namespace Serialization
} // namespace DiveDedav
namespace GFX
{
class DeviceConfiguration;
} // namespace GFX

// Where a refusal or a summary sends the user: the editor's panes or the command's options.
struct LoadWaysOut
{
    // Ends "<file> holds a device configuration; ..." for a configuration file given as a blueprint.
    std::string m_sOpenConfiguration;
    // Where the rows of the skipped items are: "see the Error List".
    std::string m_sSeeRows;
    // What to do when the filters name what the configuration lacks: the sentence after the list.
    std::string m_sLoadConfigurationFirst;
};

// Whether the document holds a device configuration ("root" / "Configuration").
bool HasConfiguration(const TiXmlDocument& document);

// What the refusal of a file says: "Could not load <what>: <the reader's text> The graph and the
// configuration are unchanged."
std::string LoadRefusalText(const std::string& what, const std::exception& error);

// Checks what would stop a blueprint's load (Blueprint::CheckLoadable, and a "Blueprint" element
// below "DiveDedav"); throws with the reason.
void CheckBlueprintLoadable(TiXmlNode* document);

// Reads the file (its path as the file system names it) into the document and checks everything
// that would stop the load: a file that does not parse, a document without a blueprint ("root" /
// "DiveDedav"), a configuration file, and a blueprint that CheckBlueprintLoadable refuses are
// refused with the text the user is shown, changing nothing.
void ReadBlueprintFile(TiXmlDocument& document, const std::wstring& path, const LoadWaysOut& waysOut);

// Loads the device configuration that the document read from the path holds into the
// configuration, which builds it aside and swaps it in whole; a document without one leaves it as
// it is. A configuration that cannot be built is refused (LoadRefusalText), changing nothing.
void LoadBlueprintConfiguration(TiXmlDocument& document, const std::wstring& path,
                                GFX::DeviceConfiguration& configuration);

// "Load Configuration" of a file: a file that cannot be read or built is refused with the text the
// user is shown ("Failed to load Configuration because ..."), leaving the configuration as it was.
void LoadConfigurationFile(GFX::DeviceConfiguration& configuration, const std::wstring& path);

// Makes the folder of the blueprint file at the path the one that the graph's relative file names
// are taken from (BlueprintFolder); an empty path makes it none (the current folder), as for a new
// graph. A load takes this step once its file has passed every check, before the graph is read.
void TakeFileNamesFrom(Core& core, const std::wstring& blueprintPath);

// Reads the checked document's graph into the blueprint (Blueprint::LoadChecked): the numbers the
// file gave its items go into the save information.
void LoadGraph(DiveDedav::Blueprint& blueprint, TiXmlNode* document, DiveDedav::Serialization::SaveInfo& numbers);

// The items (filters, control-flow filters, edges) the blueprint holds, to set beside
// CountStoredItems: fewer than the file stored were skipped.
std::size_t CountLoadedItems(const DiveDedav::Blueprint& blueprint);
} // namespace Ulvo
