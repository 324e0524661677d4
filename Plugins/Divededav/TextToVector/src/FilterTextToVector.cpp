// "TextToVector": a comma-separated list of numbers, typed in as wide text, as a list of floats.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/FloatList.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"
#include "DiveDedav/StringConversion.h"

#include <memory>
#include <string>
#include <vector>

namespace EssentialFilters
{
// Reads the text, converted to UTF-8, into the list in every run; the output is flagged valid in
// the first run after construction, loading or an edit of the text. A field that is no number
// throws out of the run with the values before it in the list, and every later run fails alike
// until the text is corrected. Saved: the output under "Out0", the list under "CurrentValue" and
// the text under "Text"; a blueprint without "Text" loads the default text.
class FilterTextToVector : public Ulvo::DiveDedav::Filter
{
public:
    FilterTextToVector(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~FilterTextToVector() override {}

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hOut0, std::make_unique<Ulvo::VecOfFloatPort>(PortSettings(Source, "VecOfFloat")));
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddString("Output Value", &m_sText, [this] { m_bChanged = true; });
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("Out0", m_hOut0);
        serializer.SerializeVector("CurrentValue", m_vCurrentValue, "Item");
        if (serializer.IsWriter() || serializer.HasNodeElement("Text"))
            serializer.Serialize("Text", m_sText);
        if (serializer.IsReader())
            m_bChanged = true;
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const bool bChanged = m_bChanged;
        m_bChanged = false;
        Ulvo::ParseFloatList(Ulvo::WStringToString(m_sText), m_vCurrentValue);
        m_hOut0->SetData(&m_vCurrentValue, bChanged);
    }

private:
    std::wstring m_sText = L"0.001,10";
    std::vector<float> m_vCurrentValue;
    bool m_bChanged = true;
    Ulvo::DiveDedav::PortHandle<Ulvo::VecOfFloatPort> m_hOut0;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "TextToVector", "FilterTextToVector", "For constructing a vector of floats from a string", "Const;vector;string",
    Ulvo::DiveDedav::MakeFilterFactory<FilterTextToVector>()));
} // namespace
} // namespace EssentialFilters
