// A panel that lists labelled values, two columns: "label:" and the value.
#pragma once

#include <wx/panel.h>

#include <string>
#include <utility>
#include <vector>

namespace UlvoEditor
{
class NameValuePanel : public wxPanel
{
public:
    using Rows = std::vector<std::pair<std::wstring, std::wstring>>;

    NameValuePanel(wxWindow* parent, const Rows& rows);
};
} // namespace UlvoEditor
