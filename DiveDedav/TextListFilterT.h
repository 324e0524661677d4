// The text-to-list family: a comma-separated list of numbers, typed in the pane, as a list of floats.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FloatList.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/PortHandle.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StringConversion.h"

#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
namespace DiveDedav
{
// Reads the text, as UTF-8, into the list in every run; the output is flagged valid in the first
// run after construction, loading or an edit of the text. A field that is no number throws out of
// the run with the values before it in the list, and every later run fails alike until the text is
// corrected. Saved: the output handle, the list under "CurrentValue" where the row says so, and
// the text under "Text"; a blueprint without "Text" loads the default text.
// A plug-in derives its registered class from it with a row:
//     using Text = std::string or std::wstring;      the text field's type
//     static Text DefaultText();
//     static constexpr const char* Output, Label;    the list output's port name, the field's label
//     static constexpr const char* OutputKey;        the key of the output handle
//     static constexpr bool SavesValues;             the list is saved under "CurrentValue"
template <typename Row>
class TextListFilterT : public Filter
{
public:
    bool ChangesByItself() const override { return false; }
    TextListFilterT(Core& core, const std::string& name) : Filter(core, name, name) {}

    void CreatePorts() override
    {
        AddPort(m_hOut, std::make_unique<VecOfFloatPort>(PortSettings(Source, Row::Output)));
    }

    void Instrument(Instrumenter& instrumenter) override
    {
        instrumenter.AddString(Row::Label, &m_Text, [this] { m_bChanged = true; });
    }

    void Serialize(Serialization::Serializer& serializer) override
    {
        serializer.Serialize(Row::OutputKey, m_hOut);
        if constexpr (Row::SavesValues)
            serializer.SerializeVector("CurrentValue", m_vValues, "Item");
        if (serializer.IsWriter() || serializer.HasNodeElement("Text"))
            serializer.Serialize("Text", m_Text);
        if (serializer.IsReader())
            m_bChanged = true;
    }

    void Execute(ScopeExecuter&) override
    {
        const bool changed = m_bChanged;
        m_bChanged = false;
        ParseFloatList(Utf8(m_Text), m_vValues);
        m_hOut->SetData(&m_vValues, changed);
    }

private:
    static const std::string& Utf8(const std::string& text) { return text; }
    static std::string Utf8(const std::wstring& text) { return WStringToString(text); }

    typename Row::Text m_Text = Row::DefaultText();
    std::vector<float> m_vValues;
    bool m_bChanged = true;
    PortHandle<VecOfFloatPort> m_hOut;
};
} // namespace DiveDedav
} // namespace Ulvo
