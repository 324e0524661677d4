// The "Configuration" pane.
#include "Editor/DeviceResourcesCtrl.h"

namespace UlvoEditor
{
DeviceResourcesCtrl::DeviceResourcesCtrl(wxWindow* parent, Ulvo::Core& core, Ulvo::LoggerInterface* logger)
    : wxTreeCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTR_DEFAULT_STYLE)
    , m_Core(core)
    , m_pLogger(logger)
{
    AddRoot("Device Configuration");
}
} // namespace UlvoEditor
