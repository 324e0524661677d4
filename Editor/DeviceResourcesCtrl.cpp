// The "Configuration" pane.
#include "Editor/DeviceResourcesCtrl.h"

#include <sstream>

namespace UlvoEditor
{
std::string ToHexString(std::int32_t value)
{
    std::ostringstream stream;
    stream << std::hex << std::uppercase << value;
    return stream.str();
}

DeviceResourcesCtrl::DeviceResourcesCtrl(wxWindow* parent, Ulvo::Core& core, Ulvo::LoggerInterface* logger)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE)
    , m_Core(core)
    , m_pLogger(logger)
{
    AddRoot("Device Configuration");
}
} // namespace UlvoEditor
