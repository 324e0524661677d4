// The file-name filter.
#include "FilterFilename.h"

#include "DiveDedav/Instrumenter.h"

#include <memory>

namespace EssentialFilters
{
// Offers a stored wide-text name on an output and flags it valid once per change. The pane edits
// m_sFilename in place and its callback raises m_bChanged; the next run passes that flag on with
// the name.
FilterFilename::FilterFilename(Ulvo::Core& core, const std::string& name) : Filter(core, name, name) {}

FilterFilename::~FilterFilename() = default;

void FilterFilename::Execute(Ulvo::DiveDedav::ScopeExecuter&)
{
    m_hOutFilename->SetData(&m_sFilename, m_bChanged);
    // Lowered after the hand-over, so later runs still offer the name but unflagged until another
    // pick.
    m_bChanged = false;
}

void FilterFilename::Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer)
{
    serializer.Serialize("hOutFilename", m_hOutFilename);
    // Blueprints saved before the name was stored have no "sFilename": they load with no name.
    if (serializer.IsWriter() || serializer.HasNodeElement("sFilename"))
        serializer.Serialize("sFilename", m_sFilename);
    else
        m_sFilename.clear();
}

void FilterFilename::CreatePorts()
{
    using namespace Ulvo::DiveDedav;
    AddPort(m_hOutFilename, std::make_unique<Ulvo::WStringPort>(PortSettings(Source, "Filename", false)));
}

void FilterFilename::Instrument(Ulvo::Instrumenter& pane)
{
    pane.AddFile("Filename", &m_sFilename, L"*.*", [this] { OnFilenameChanged(); });
}
} // namespace EssentialFilters
