// A file name picked in the parameter pane, offered on an output.
#pragma once

#include "DiveDedav/DefaultPorts.h"
#include "DiveDedav/Filter.h"
#include "DiveDedav/Serializer.h"

#include <string>

namespace EssentialFilters
{
// Output "Filename" (handle "hOutFilename"), flagged valid in the first run after the filter was
// made or loaded and after each pick. The name is stored as wide text under "sFilename"; a
// blueprint without it loads with an empty name.
class FilterFilename : public Ulvo::DiveDedav::Filter
{
public:
    bool ChangesByItself() const override { return false; }
    FilterFilename(Ulvo::Core& core, const std::string& name);
    ~FilterFilename() override;

    void Execute(Ulvo::DiveDedav::ScopeExecuter& executer) override;
    void Serialize(Ulvo::DiveDedav::Serialization::Serializer& serializer) override;
    void CreatePorts() override;
    void Instrument(Ulvo::Instrumenter& pane) override;

    void OnFilenameChanged() { m_bChanged = true; }

private:
    std::wstring m_sFilename;
    bool m_bChanged = true;
    Ulvo::DiveDedav::PortHandle<Ulvo::WStringPort> m_hOutFilename;
};
} // namespace EssentialFilters
