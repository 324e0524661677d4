// "TextToVectorOfFloat": a comma-separated list of numbers, typed in, as a list of floats.
#include "DiveDedav/FilterRegistrar.h"
#include "DiveDedav/TextListFilterT.h"

#include <string>

namespace
{
// Text, "0.001, 1" at first, in the field "Input string"; output "vector<float>" (handle "Out").
struct TextListRow
{
    using Text = std::string;
    static Text DefaultText() { return "0.001, 1"; }
    static constexpr const char* Output = "vector<float>";
    static constexpr const char* Label = "Input string";
    static constexpr const char* OutputKey = "Out";
    static constexpr bool SavesValues = false;
};
} // namespace

class TextToVectorOfFloat : public Ulvo::DiveDedav::TextListFilterT<TextListRow>
{
public:
    using TextListFilterT::TextListFilterT;
};

namespace
{
const Ulvo::DiveDedav::FilterRegistrar s_Registrar(Ulvo::DiveDedav::FilterDesc(
    "TextToVectorOfFloat", "TextToVectorOfFloat", "Converting a string delimited by commas to a vector of floats",
    "Const;vector;float;string", Ulvo::DiveDedav::MakeFilterFactory<TextToVectorOfFloat>()));
} // namespace
