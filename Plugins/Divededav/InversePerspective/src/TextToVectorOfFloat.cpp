// "TextToVectorOfFloat": a comma-separated list of numbers, typed in, as a list of floats.
#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/FloatList.h"
#include "DiveDedav/Instrumenter.h"
#include "DiveDedav/Serializer.h"

#include <memory>
#include <string>
#include <vector>

// Reads the text into the list in every run; the output is flagged valid in the first run after
// construction, loading or an edit of the text. A field that is no number throws out of the run
// with the values before it in the list, and every later run fails alike until the text is
// corrected. The text is saved under "Text"; a blueprint without it loads the default text.
class TextToVectorOfFloat : public Ulvo::DiveDedav::Filter
{
public:
    TextToVectorOfFloat(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}
    ~TextToVectorOfFloat() override {}

    void CreatePorts() override
    {
        using namespace Ulvo::DiveDedav;
        AddPort(m_hOut, std::make_unique<Ulvo::VecOfFloatPort>(PortSettings(Source, "vector<float>")));
    }

    void Instrument(Ulvo::Instrumenter& instrumenter) override
    {
        instrumenter.AddString("Input string", &m_sText, [this] { m_bChanged = true; });
    }

    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override
    {
        serializer.Serialize("Out", m_hOut);
        if (serializer.IsWriter() || serializer.HasNodeElement("Text"))
            serializer.Serialize("Text", m_sText);
        if (serializer.IsReader())
            m_bChanged = true;
    }

    void Execute(Ulvo::DiveDedav::ScopeExecuter&) override
    {
        const bool bChanged = m_bChanged;
        m_bChanged = false;
        Ulvo::ParseFloatList(m_sText, m_vValues);
        m_hOut->SetData(&m_vValues, bChanged);
    }

private:
    Ulvo::DiveDedav::PortHandle<Ulvo::VecOfFloatPort> m_hOut;
    std::string m_sText = "0.001, 1";
    std::vector<float> m_vValues;
    bool m_bChanged = true;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "TextToVectorOfFloat", "TextToVectorOfFloat", "Converting a string delimited by commas to a vector of floats",
    "Const;vector;float;string", Ulvo::DiveDedav::MakeFilterFactory<TextToVectorOfFloat>()));
} // namespace
