// The analysis of a correlation matrix: the search the rotation makes from random starts, beside
// R doing the same search (bench/rotation_beside_r.sh runs both and gives the ratio).

#include "calc/analysis/correlation_matrix.h"
#include "calc/analysis/extraction.h"
#include "calc/analysis/rotation.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace {

CorrelationMatrix harman74()
{
    std::ifstream file(VARNEX_FIXTURES_DIR "/correlations/harman74.txt");
    std::stringstream text;
    text << file.rdbuf();
    return std::get<CorrelationMatrix>(ReadCorrelationMatrix(text.str()));
}

// Harman's 24 tests, 5 factors by least squares, then geomin (epsilon .01, Kaiser's normalisation)
// from the identity and 100 random starts, each to a projected gradient below 1e-12: the search R
// makes with GPArotation in bench/r_rotation_search.R (which stops each start at 1e-5).
void BM_RotationSearch_Harman74_Geomin_100Starts(benchmark::State &state)
{
    const Extraction extraction = Extract(harman74(), 5, ExtractionMethod::MinimumResidual);
    RotationSettings settings;
    settings.method = RotationMethod::Geomin;
    for (auto _ : state)
        benchmark::DoNotOptimize(Rotate(extraction.loadings, settings));
}
BENCHMARK(BM_RotationSearch_Harman74_Geomin_100Starts)->Unit(benchmark::kMillisecond);

// The extraction alone, from its several starts.
void BM_Extraction_Harman74_Five(benchmark::State &state)
{
    const CorrelationMatrix r = harman74();
    for (auto _ : state)
        benchmark::DoNotOptimize(Extract(r, 5, ExtractionMethod(state.range(0))));
}
BENCHMARK(BM_Extraction_Harman74_Five)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
