// The combo-box widget: one of fixed options, handed to the callback by index.
#pragma once

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <functional>
#include <string>
#include <vector>

class wxComboBox;

namespace UlvoEditor
{
namespace Instrumentation
{
// A read-only combo box with the option texts, showing the option at the given index (none
// when the index names no option). A choice calls the callback with its index; no member
// is kept or written.
class Instrument_Option : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    Instrument_Option(wxWindow* parent, const std::string& name, const std::vector<std::string>& options,
                      int selected, std::function<void(int)> callback);

    // The value is the chosen option's index (-1 for none).
    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

private:
    void OnSelected(wxCommandEvent& event);

    wxComboBox* m_pComboBox;
    std::function<void(int)> m_Callback;
};
} // namespace Instrumentation
} // namespace UlvoEditor
