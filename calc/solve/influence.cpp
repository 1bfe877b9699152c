#include "calc/solve/influence.h"

#include "calc/text/count.h"

#include <algorithm>

namespace {

constexpr std::int64_t kMinVariables = 4;
constexpr std::int64_t kMaxVariables = 99;
constexpr std::int64_t kMinFactors = 2;
constexpr std::int64_t kMaxFactors = 10;

Mistake stop(Mistake::Kind kind, std::string message)
{
    return Mistake{kind, std::move(message), {}, std::nullopt};
}

} // namespace

std::variant<Mistake, InfluenceCounts> CheckCounts(std::string_view variableCount, std::string_view factorCount,
                                                       std::int64_t secondOrderFactors)
{
    const std::int64_t variables = countFromText(variableCount);
    if (variables < kMinVariables || variables > kMaxVariables)
        return stop(Mistake::Kind::VariablesOutOfRange, "The count of variables must range from 4 to 99.");
    // The factor count is read only once the variable count has passed.
    const std::int64_t factors = countFromText(factorCount);
    if (factors < kMinFactors || factors > kMaxFactors)
        return stop(Mistake::Kind::FactorsOutOfRange, "The count of first-order factors must range from 2 to 10.");
    if (secondOrderFactors < 1 || secondOrderFactors > factors)
        return stop(Mistake::Kind::SecondOrderOutOfRange,
                    "The count of second-order factors must range from 1 to that of the first-order factors.");
    return InfluenceCounts{variables, factors};
}

std::variant<Mistake, InfluenceMatrices> PrepareInfluence(std::string_view variableCount,
                                                              std::string_view factorCount,
                                                              std::string_view patternText,
                                                              std::string_view loadingsText,
                                                              std::int64_t secondOrderFactors,
                                                              MatrixSources sources)
{
    const auto counts = CheckCounts(variableCount, factorCount, secondOrderFactors);
    if (const auto *mistake = std::get_if<Mistake>(&counts))
        return *mistake;
    const auto [variables, factors] = std::get<InfluenceCounts>(counts);

    // Both matrices are built before the emptiness checks: an empty text builds a zero matrix.
    InfluenceMatrices matrices{Matrix(variables, factors, patternText, sources.pattern),
                               Matrix(factors, secondOrderFactors, loadingsText, sources.loadings)};
    if (patternText.empty())
        return Mistake{Mistake::Kind::NoPatternData, "The pattern matrix's text is empty.", std::string(sources.pattern),
                       std::nullopt};
    if (loadingsText.empty())
        return Mistake{Mistake::Kind::NoLoadingsData, "The second-order loadings' text is empty.",
                       std::string(sources.loadings), std::nullopt};
    return matrices;
}

std::string FormatInfluence(const InfluenceMatrices &matrices, LineEnd lineEnd)
{
    const std::string_view end = lineEnd == LineEnd::CrLf ? "\r\n" : "\n";
    std::string text;
    const std::string rows = (matrices.pattern * matrices.loadings).Str();
    for (std::string_view rest(rows); !rest.empty();) {
        const std::size_t stop = std::min(rest.find('\n'), rest.size());
        text.append(rest.substr(0, stop)).append(end);
        rest.remove_prefix(std::min(stop + 1, rest.size()));
    }
    return text;
}
