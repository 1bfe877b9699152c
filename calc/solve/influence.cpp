#include "calc/solve/influence.h"

#include "calc/text/count.h"

#include <algorithm>

namespace {

constexpr std::int64_t kMinVariables = 4;
constexpr std::int64_t kMaxVariables = 99;
constexpr std::int64_t kMinFactors = 2;
constexpr std::int64_t kMaxFactors = 10;

StopMessage stop(std::string_view text) { return StopMessage{std::string(text)}; }

} // namespace

std::variant<StopMessage, InfluenceCounts> CheckCounts(std::string_view variableCount, std::string_view factorCount,
                                                       std::int64_t secondOrderFactors)
{
    const std::int64_t variables = countFromText(variableCount);
    if (variables < kMinVariables || variables > kMaxVariables)
        return stop(kVariablesOutOfRange);
    // The factor count is read only once the variable count has passed.
    const std::int64_t factors = countFromText(factorCount);
    if (factors < kMinFactors || factors > kMaxFactors)
        return stop(kFactorsOutOfRange);
    if (secondOrderFactors < 1 || secondOrderFactors > factors)
        return stop(kSecondOrderOutOfRange);
    return InfluenceCounts{variables, factors};
}

std::variant<StopMessage, InfluenceMatrices> PrepareInfluence(std::string_view variableCount,
                                                              std::string_view factorCount,
                                                              std::string_view patternText,
                                                              std::string_view loadingsText,
                                                              std::int64_t secondOrderFactors,
                                                              MatrixSources sources)
{
    const auto counts = CheckCounts(variableCount, factorCount, secondOrderFactors);
    if (const auto *message = std::get_if<StopMessage>(&counts))
        return *message;
    const auto [variables, factors] = std::get<InfluenceCounts>(counts);

    // Both matrices are built before the emptiness checks: an empty text builds a zero matrix.
    InfluenceMatrices matrices{Matrix(variables, factors, patternText, sources.pattern),
                               Matrix(factors, secondOrderFactors, loadingsText, sources.loadings)};
    if (patternText.empty())
        return stop(kNoPatternData);
    if (loadingsText.empty())
        return stop(kNoLoadingsData);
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

std::variant<StopMessage, std::string> ComputeInfluence(std::string_view variableCount,
                                                        std::string_view factorCount,
                                                        std::string_view patternText,
                                                        std::string_view loadingsText,
                                                        std::int64_t secondOrderFactors)
{
    auto prepared = PrepareInfluence(variableCount, factorCount, patternText, loadingsText, secondOrderFactors);
    if (const auto *message = std::get_if<StopMessage>(&prepared))
        return *message;
    return FormatInfluence(std::get<InfluenceMatrices>(prepared));
}
