// The XML serializer of the device configuration, and the element forms of the values it
// holds: the settings dictionary and the render-window description.
#pragma once

#include "DiveDedav/BasicXMLSerializer.h"
#include "DiveDedav/Dictionary.h"
#include "Engine/RenderWindowDesc.h"

#include <map>
#include <string>

namespace Ulvo
{
namespace GFX
{
// Reads or writes named values below its current node; context options write themselves
// through it.
class ConfigurationSerializer : public Serialization::BasicXMLSerializer<ConfigurationSerializer>
{
public:
    // (writing flag, document, current node)
    using BasicXMLSerializer<ConfigurationSerializer>::BasicXMLSerializer;
};
} // namespace GFX

namespace Serialization
{
// The dictionary form: its entries under "InternalMap".
template <typename S>
void SerializeContent(S& serializer, Dictionary& dictionary)
{
    serializer.Serialize("InternalMap", static_cast<std::map<std::wstring, std::wstring>&>(dictionary));
}

// "AllowEmbedding", "Size", "Position", "Name", "IsFullScreen", "Bpp".
template <typename S>
void SerializeContent(S& serializer, GFX::RenderWindowDesc& desc)
{
    serializer.Serialize("AllowEmbedding", desc.AllowEmbedding);
    Serialize(serializer, "Size", desc.Size);
    Serialize(serializer, "Position", desc.Position);
    serializer.Serialize("Name", desc.Name);
    serializer.Serialize("IsFullScreen", desc.IsFullScreen);
    serializer.Serialize("Bpp", desc.Bpp);
}
} // namespace Serialization
} // namespace Ulvo
