// The XML serializer of the device-configuration file and the options written into it.
#pragma once

#include "DiveDedav/BasicXMLSerializer.h"

namespace Ulvo
{
namespace GFX
{
class ConfigurationSerializer : public Serialization::BasicXMLSerializer<ConfigurationSerializer>
{
public:
    using BasicXMLSerializer<ConfigurationSerializer>::BasicXMLSerializer;
};
} // namespace GFX
} // namespace Ulvo
