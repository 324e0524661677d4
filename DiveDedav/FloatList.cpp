#include "DiveDedav/FloatList.h"

#include "DiveDedav/FloatNarrowing.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <stdexcept>

namespace Ulvo
{
namespace
{
// The "C" numeric conventions, made once: a toolkit may set the program's locale to one whose
// decimal separator is ',', which is also the list's field separator.
locale_t NumericCLocale()
{
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return locale;
}
} // namespace

float StringToFloat(const std::string& field)
{
    const char* begin = field.c_str();
    char* end = nullptr;
    const int savedErrno = errno;
    errno = 0;
    const double value = strtod_l(begin, &end, NumericCLocale());
    const int error = errno;
    errno = savedErrno;
    if (end == begin)
        throw std::invalid_argument("invalid stof argument");
    if (error == ERANGE)
        throw std::out_of_range("stof argument out of range");
    return NarrowToFloat(value);
}

void ParseFloatList(const std::string& text, std::vector<float>& values)
{
    values.clear();
    std::string::size_type begin = 0;
    while (begin < text.size())
    {
        std::string::size_type end = text.find(',', begin);
        if (end == std::string::npos)
            end = text.size();
        values.push_back(StringToFloat(text.substr(begin, end - begin)));
        begin = end + 1;
    }
}
} // namespace Ulvo
