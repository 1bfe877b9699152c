#include "calc/text/printout_names.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Lower case, with each run of blanks as one space.
std::string normalized(std::string_view text)
{
    std::string result;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t') {
            blank = !result.empty();
            continue;
        }
        if (blank)
            result += ' ';
        blank = false;
        result += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return result;
}

template <std::size_t N>
bool among(const std::array<std::string_view, N> &names, std::string_view text)
{
    const std::string name = normalized(text);
    return std::find(names.begin(), names.end(), name) != names.end();
}

constexpr std::array<std::string_view, 31> kSummaryRows = {
    "ss loadings", "proportion var", "cumulative var", "proportion explained", "cumulative proportion",
    "eigenvalue", "eigenvalues", "initial eigenvalues", "sum", "sum of squares", "sum of squared loadings",
    "ss", "% of variance", "% variance", "cumulative %", "cumulative", "variance", "variance explained",
    "explained variance", "proportion of variance", "total", "total variance", "mean", "sd", "alpha",
    "\xCE\xB1" /* α */, "cronbach's alpha", "omega", "\xCF\x89" /* ω */, "cr", "ave"};

constexpr std::array<std::string_view, 13> kStatisticColumns = {
    "h2", "h\xC2\xB2", "u2", "u\xC2\xB2", "p2", "com", "complexity", "communality", "communalities", "uniqueness",
    "uniquenesses", "unique.var", "item"};

constexpr std::array<std::string_view, 14> kEstimationColumns = {
    "std.err", "se", "z-value", "z value", "p(>|z|)", "pvalue", "p-value", "ci.lower", "ci.upper",
    "std.lv", "std.all", "std.nox", "std.error", "est.std"};

constexpr std::array<std::string_view, 6> kFactorWords = {"factor", "factors", "component", "components",
                                                          "dimension", "dimensions"};

constexpr std::array<std::string_view, 5> kCaptionWords = {"table", "tab.", "figure", "fig.", "exhibit"};

} // namespace

bool isSummaryRowName(std::string_view label)
{
    // Without blanks, so that a blank lost in a copy ("SSloadings") leaves it a summary.
    std::string name = normalized(label);
    std::erase(name, ' ');
    while (!name.empty() && name.back() == ':')
        name.pop_back();
    return std::any_of(kSummaryRows.begin(), kSummaryRows.end(), [&](std::string_view summary) {
        std::string squeezed(summary);
        std::erase(squeezed, ' ');
        return squeezed == name;
    });
}

bool isStatisticColumnName(std::string_view name) { return among(kStatisticColumns, name); }

std::string statisticColumnNames()
{
    std::string list;
    for (std::size_t i = 0; i < kStatisticColumns.size(); ++i)
        list += (i == 0 ? "" : i + 1 == kStatisticColumns.size() ? " and " : ", ") + std::string(kStatisticColumns[i]);
    return list;
}

bool isEstimationColumnName(std::string_view name) { return among(kEstimationColumns, name); }

bool isFactorWord(std::string_view word) { return among(kFactorWords, word); }

bool isCaptionWord(std::string_view word) { return among(kCaptionWords, word); }
