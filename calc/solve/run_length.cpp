#include "calc/solve/run_length.h"

#include "calc/analysis/audit.h"
#include "calc/solve/sensitivity.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace {

// Measured: maximum likelihood extracts 10 factors of 99 variables in 0.57 s; geomin takes 9.4 ms
// a start there (the other methods take less).
constexpr double kExtractionSecondsPerCube = 6e-7;      // of the variables
constexpr double kStartSecondsPerSize = 1e-6;           // of variables times factors squared

double extraction(const RunSize &size)
{
    return kExtractionSecondsPerCube * std::pow(double(size.variables), 3);
}

double search(const RunSize &size, int starts)
{
    return kStartSecondsPerSize * double(size.variables) * double(size.factors * size.factors) * (double(starts) + 1);
}

// "17 minutes", "5 hours": as a person reads a wait.
std::string duration(double seconds)
{
    const auto whole = [](double value, const char *unit) {
        const auto count = std::int64_t(std::lround(value));
        return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
    };
    if (seconds < 120)
        return whole(seconds, "second");
    if (seconds < 2 * 3600)
        return whole(seconds / 60, "minute");
    if (seconds < 2 * 86400)
        return whole(seconds / 3600, "hour");
    return whole(seconds / 86400, "day");
}

// The largest count from 0 to `given` for which the run fits, or -1 where none does.
int largestFitting(int given, const std::function<double(int)> &seconds)
{
    if (seconds(0) > kLongestRunSeconds)
        return -1;
    int low = 0, high = given; // seconds(low) fits, seconds(given) does not
    while (high - low > 1) {
        const int middle = low + (high - low) / 2;
        (seconds(middle) <= kLongestRunSeconds ? low : high) = middle;
    }
    return low;
}

} // namespace

double estimatedSeconds(const RunSize &size)
{
    if (!size.audit)
        return extraction(size) + search(size, size.starts);
    return kAuditExtractions * extraction(size) + kAuditSearches * search(size, size.starts)
        + double(size.redrawings) * (extraction(size) + search(size, std::min(size.starts, kPerturbationStarts)));
}

std::optional<RunTooLong> refuseLongRun(const RunSize &size)
{
    const double seconds = estimatedSeconds(size);
    if (seconds <= kLongestRunSeconds)
        return std::nullopt;
    const auto with = [&](bool redrawings, int count) {
        RunSize changed = size;
        (redrawings ? changed.redrawings : changed.starts) = count;
        return estimatedSeconds(changed);
    };
    // The audit's starts were chosen for its ranking: fewer redrawings first, where they can do.
    const bool redrawings = size.audit && size.redrawings > 0 && with(true, 0) <= kLongestRunSeconds;
    const int given = redrawings ? size.redrawings : size.starts;
    const int most = largestFitting(given, [&](int count) { return with(redrawings, count); });
    const std::string what = redrawings ? std::to_string(given) + " redrawings of the matrix"
                                        : std::to_string(given) + " random starts of each rotation";
    return RunTooLong{redrawings,
                      {Mistake::Kind::RunTooLong,
                       what + " for " + std::to_string(size.variables) + " variables and "
                           + std::to_string(size.factors) + " factors would take some " + duration(seconds)
                           + ", longer than a run may (" + duration(kLongestRunSeconds) + "): give at most "
                           + std::to_string(std::max(most, 0)) + ".",
                       {},
                       std::nullopt}};
}
