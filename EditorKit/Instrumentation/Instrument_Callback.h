// The button widget: an action of the instrumented object, or the "Open" button.
#pragma once

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <functional>
#include <string>

class wxButton;

namespace UlvoEditor
{
namespace Instrumentation
{
// A button labelled with the name; a click calls the callback. It keeps no member.
class Instrument_Callback : public wxPanel, public BaseInstrumentWx
{
public:
    Instrument_Callback(wxWindow* parent, const std::string& name, std::function<void()> callback);

private:
    void OnClicked(wxCommandEvent& event);

    wxButton* m_pButton;
    std::function<void()> m_Callback;
};
} // namespace Instrumentation
} // namespace UlvoEditor
