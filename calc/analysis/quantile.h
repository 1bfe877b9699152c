#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// R's default quantile (type 7 of Hyndman & Fan, 1996) of values sorted in increasing order, for
// p from 0 to 1: at the place (n - 1) p counted from 0, linear between the order statistics on
// either side. Parallel analysis and the redrawing intervals both report it.
inline double sortedQuantile(const std::vector<double> &sorted, double p)
{
    const double place = p * double(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(place));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (place - double(below)) * (sorted[above] - sorted[below]);
}
