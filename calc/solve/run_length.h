#pragma once

#include "calc/text/mistake.h"

#include <cstdint>
#include <optional>

// How long a run of the analysis takes, from the sizes that decide it, so that no count a front end
// takes starts a run of hours. The costly steps are the extraction, which grows with the cube of the
// variables, and each start of a rotation, which grows with the variables times the square of the
// factors; their weights were measured with varnex-calc on 99 variables and 10 factors, at the
// slowest of the methods (maximum likelihood, geomin), on the computer bench/README.md names.
// A run estimated to take longer than kLongestRunSeconds there is refused, saying how many of the
// count at fault would fit.

inline constexpr double kLongestRunSeconds = 300;

struct RunSize {
    std::int64_t variables = 0;
    std::int64_t factors = 0;
    int starts = 0;     // random starts of each rotation's search, besides the identity
    int redrawings = 0; // of an audit
    bool audit = false; // every convention of an audit, rather than one analysis
};

// The seconds the run would take on the computer the weights were measured on.
double estimatedSeconds(const RunSize &size);

// Why the run is refused, naming the starts or the redrawings (the redrawings where both could
// be fewer, since the audit's starts were chosen for its ranking); none where it fits.
struct RunTooLong {
    bool redrawings = false; // the redrawings are at fault, otherwise the starts
    Mistake mistake;
};
std::optional<RunTooLong> refuseLongRun(const RunSize &size);
