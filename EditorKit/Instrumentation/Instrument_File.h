// The file-picker widget for a file name held in a std::wstring member.
#pragma once

#include "EditorKit/Instrumentation/BaseInstrumentWx.h"

#include <functional>
#include <string>

class wxFilePickerCtrl;
class wxFileDirPickerEvent;

namespace UlvoEditor
{
namespace Instrumentation
{
// A text field with a browse button whose dialog says "Hello!" and filters by the wildcard.
// Every change of the path (each keystroke, a chosen file) is stored in the member, then the
// callback runs. The file need not exist.
class Instrument_File : public wxPanel, public BaseInstrumentWx, public ValueWidget
{
public:
    Instrument_File(wxWindow* parent, const std::string& name, std::wstring* fileName, const std::wstring& wildcard,
                    std::function<void()> callback);

    std::string GetValueText() const override;
    void SetValueText(const std::string& text) override;
    void RunCallback() override;

private:
    void OnChanged(wxFileDirPickerEvent& event);

    wxFilePickerCtrl* m_pPicker;
    std::wstring* m_pFileName;
    std::function<void()> m_Callback;
};
} // namespace Instrumentation
} // namespace UlvoEditor
