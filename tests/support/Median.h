// The median of a benchmark's samples.
#pragma once

#include <algorithm>
#include <vector>

namespace UlvoTest
{
// The median of the values; of an even count, the mean of the two middle ones (the upper one alone
// would report the larger of two pairs as their median).
inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<long>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    if (values.size() % 2 != 0)
        return *middle;
    return (*std::max_element(values.begin(), middle) + *middle) / 2;
}
} // namespace UlvoTest
