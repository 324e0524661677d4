// The editor's "Configuration" pane: the tree of devices, contexts and render windows.
#pragma once

#include <wx/treectrl.h>

namespace Ulvo
{
class Core;
class LoggerInterface;
} // namespace Ulvo

namespace UlvoEditor
{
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
