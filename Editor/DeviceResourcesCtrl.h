// The editor's "Configuration" pane: the tree of devices, contexts and render windows.
#pragma once

#include <wx/treectrl.h>

#include <cstdint>
#include <string>

namespace Ulvo
{
class Core;
class LoggerInterface;
} // namespace Ulvo

namespace UlvoEditor
{
// The value in upper-case hexadecimal digits without leading zeros; a negative value shows
// its 32-bit two's complement (-1 gives "FFFFFFFF"). Window handles are shown this way.
std::string ToHexString(std::int32_t value);

// For now the tree shows its root only.
class DeviceResourcesCtrl : public wxTreeCtrl
{
public:
    DeviceResourcesCtrl(wxWindow* parent, Ulvo::Core& core, Ulvo::LoggerInterface* logger);

private:
    Ulvo::Core& m_Core;
    Ulvo::LoggerInterface* m_pLogger;
};
} // namespace UlvoEditor
