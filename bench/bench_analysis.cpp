// The analysis of a correlation matrix: the search the rotation makes from random starts, beside
// R doing the same search (bench/rotation_beside_r.sh runs both and gives the ratio).

#include "calc/analysis/analysis.h"
#include "calc/analysis/audit.h"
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

// The audit of a published table beside the one analysis it repeats 36 times (4 extractions by 9
// rotations; 20 searches, each from the identity and 100 random starts like the analysis, or the
// audit's own 25): Harman's 24 tests, 5 factors.
// The printed pattern is the analysis's own, rounded to 2 decimals.
void BM_Analysis_Harman74_Five_Oblimin(benchmark::State &state)
{
    const CorrelationMatrix r = harman74();
    for (auto _ : state)
        benchmark::DoNotOptimize(Analyse(r, {5}));
}
BENCHMARK(BM_Analysis_Harman74_Five_Oblimin)->Unit(benchmark::kMillisecond);

void BM_Audit_Harman74_Five(benchmark::State &state)
{
    const CorrelationMatrix r = harman74();
    const auto analysis = std::get<FactorAnalysis>(Analyse(r, {5}));
    PrintedTable printed{analysis.rotation.pattern.unaryExpr([](double x) { return std::round(x * 100) / 100; }),
                         Eigen::MatrixXd::Constant(r.variables(), 5, 0.005), {}};
    AnalysisSettings settings{5};
    settings.rotation.starts = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(AuditPublishedTable(r, settings, printed, std::nullopt));
}
BENCHMARK(BM_Audit_Harman74_Five)->Arg(kAuditStarts)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
