// "TextToVector": a comma-separated list of numbers, typed in as wide text, as a list of floats.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/TextListFilterT.h"

#include <string>

namespace EssentialFilters
{
// Wide text, "0.001,10" at first, in the field "Output Value"; output "VecOfFloat" (handle "Out0");
// the parsed list is saved under "CurrentValue" as well.
struct WideTextListRow
{
    using Text = std::wstring;
    static Text DefaultText() { return L"0.001,10"; }
    static constexpr const char* Output = "VecOfFloat";
    static constexpr const char* Label = "Output Value";
    static constexpr const char* OutputKey = "Out0";
    static constexpr bool SavesValues = true;
};

class FilterTextToVector : public Ulvo::DiveDedav::TextListFilterT<WideTextListRow>
{
public:
    using TextListFilterT::TextListFilterT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "TextToVector", "FilterTextToVector", "For constructing a vector of floats from a string", "Const;vector;string",
    Ulvo::DiveDedav::MakeFilterFactory<FilterTextToVector>()));
} // namespace
} // namespace EssentialFilters
