#include "calc/solve/factor_correlations.h"
#include "calc/solve/influence.h"
#include "calc/text/matrix.h"
#include "calc/solve/schmid_leiman.h"
#include "calc/render/schmid_leiman_table.h"
#include "fixtures/worked_example.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <random>
#include <cstdio>
#include <string>

namespace {

std::string onesPattern(int rows, int columns)
{
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            text += c == 0 ? ".51" : "\t.51";
        text += "\r\n";
    }
    return text;
}

// About 10 MB of pattern text in the form a statistics program exports: 10 columns of signed
// two-decimal loadings, tab-separated, CR LF line ends.
constexpr int kLargeColumns = 10;

const std::string &largeText()
{
    static const std::string text = [] {
        std::mt19937 random(20261213);
        std::uniform_int_distribution<int> hundredths(-99, 99);
        std::string t;
        while (t.size() < 10'000'000) {
            for (int c = 0; c < kLargeColumns; ++c) {
                const int h = hundredths(random);
                t += (c == 0 ? "" : "\t");
                t += (h < 0 ? "-." : ".");
                t += std::to_string(100 + std::abs(h)).substr(1);
            }
            t += "\r\n";
        }
        return t;
    }();
    return text;
}

std::int64_t largeRows()
{
    static const std::int64_t rows = [] {
        std::int64_t n = 0;
        for (char c : largeText())
            n += c == '\n';
        return n;
    }();
    return rows;
}

// The whole calculation as the window runs it: the counts and texts to the result's text.
std::string influence(std::string_view variables, std::string_view factors, std::string_view pattern,
                      std::string_view loadings)
{
    return FormatInfluence(std::get<InfluenceMatrices>(PrepareInfluence(variables, factors, pattern, loadings)));
}

void BM_ComputeInfluence_WorkedExample(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(influence("15", "5", kExamplePattern, kExampleLoadings));
}
BENCHMARK(BM_ComputeInfluence_WorkedExample);

void BM_ComputeInfluence_Largest(benchmark::State &state)
{
    const std::string pattern = onesPattern(99, 10);
    const std::string loadings = onesPattern(10, 1);
    for (auto _ : state)
        benchmark::DoNotOptimize(influence("99", "10", pattern, loadings));
}
BENCHMARK(BM_ComputeInfluence_Largest);

// Ten factors' correlations as a paper prints them: implied by loadings .4 to .85, then rounded to
// three decimals, so that no loadings fit them exactly.
std::string tenFactorCorrelations()
{
    std::string text;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j <= i; ++j) {
            const double value = i == j ? 1 : (0.4 + 0.05 * i) * (0.4 + 0.05 * j) + 0.003 * ((i * 7 + j * 3) % 5 - 2);
            char cell[16];
            std::snprintf(cell, sizeof cell, "%.3f ", value);
            text += cell;
        }
        text += '\n';
    }
    return text;
}

// The estimate for the largest count of factors, from the text of Phi to the loadings.
void BM_EstimateLoadings_TenFactors(benchmark::State &state)
{
    const std::string text = tenFactorCorrelations();
    const auto method = state.range(0) == 0 ? EstimationMethod::MinimumResidual : EstimationMethod::MaximumLikelihood;
    for (auto _ : state) {
        const auto phi = std::get<FactorCorrelations>(ReadFactorCorrelations(text, 10));
        benchmark::DoNotOptimize(EstimateSecondOrderLoadings(phi, method));
    }
}
BENCHMARK(BM_EstimateLoadings_TenFactors)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The Schmid-Leiman table of the largest input, from the texts to the printed table.
void BM_SchmidLeimanTable_Largest(benchmark::State &state)
{
    const std::string pattern = onesPattern(99, 10);
    const std::string loadings = onesPattern(10, 1);
    for (auto _ : state) {
        const auto prepared = PrepareInfluence("99", "10", pattern, loadings);
        const auto solution = SchmidLeiman(std::get<InfluenceMatrices>(prepared));
        benchmark::DoNotOptimize(
            FormatSchmidLeiman(std::get<SchmidLeimanSolution>(solution), TableFormat::TabSeparated));
    }
}
BENCHMARK(BM_SchmidLeimanTable_Largest);

void BM_ReadMatrix_10MB(benchmark::State &state)
{
    const std::string &text = largeText();
    for (auto _ : state)
        benchmark::DoNotOptimize(Matrix(largeRows(), kLargeColumns, text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadMatrix_10MB)->Unit(benchmark::kMillisecond);

// The reference: std::from_chars over the same entries, with nothing else done than skipping the
// separators between them and keeping the values.
void BM_Reference_FromChars_10MB(benchmark::State &state)
{
    const std::string &text = largeText();
    for (auto _ : state) {
        std::vector<double> values;
        const char *p = text.data();
        const char *end = p + text.size();
        while (p < end) {
            if (*p == '\t' || *p == '\r' || *p == '\n' || *p == '-') {
                ++p;
                continue;
            }
            double value = 0;
            p = std::from_chars(p, end, value).ptr;
            values.push_back(value);
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Reference_FromChars_10MB)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
