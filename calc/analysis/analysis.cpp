/*
 * Runs a factor analysis in one pass: the count of factors is checked, the factors extracted,
 * their loadings rotated, and the fit computed from the unrotated loadings. The notes of the steps
 * are gathered in the result, and a refusal or a failed rotation returns a Mistake in its place.
 */
#include "calc/analysis/analysis.h"

#include "calc/text/count.h"
#include "calc/text/number_format.h"

Mistake factorsBeyondVariables(std::int64_t factors, std::int64_t variables)
{
    // The upper limit named is the smaller of the general one and v - 1, so with 4 variables the
    // message offers at most 3.
    return {Mistake::Kind::FactorsBeyondVariables,
            std::to_string(factors) + " factors cannot be extracted from " + std::to_string(variables)
                + " variables: the number of factors must range from " + std::to_string(kFactorRange.least) + " to "
                + std::to_string(std::min(kFactorRange.most, variables - 1)) + ".",
            {}, std::nullopt};
}

std::variant<Mistake, FactorAnalysis> Analyse(CorrelationMatrix correlations, const AnalysisSettings &settings)
{
    const std::int64_t v = correlations.variables();
    const std::int64_t k = settings.factors;
    if (k >= v)
        return factorsBeyondVariables(k, v);

    FactorAnalysis analysis;
    analysis.settings = settings;
    analysis.extraction = Extract(correlations, k, settings.extraction, settings.principalAxesStop);
    analysis.rotation = Rotate(analysis.extraction.loadings, settings.rotation);
    // Only RotationMethod::None may come without minima. For the others the first note becomes the
    // message, so Rotate must have left one.
    if (analysis.rotation.minima.empty() && settings.rotation.method != RotationMethod::None)
        return Mistake{Mistake::Kind::AnalysisFailed, analysis.rotation.notes.front(), {}, std::nullopt};
    const bool likelihood = settings.extraction == ExtractionMethod::MaximumLikelihood;
    analysis.fit = fitOf(correlations.values, analysis.extraction.loadings,
                         likelihood ? std::optional<double>(analysis.extraction.criterion) : std::nullopt,
                         settings.observations);

    for (const auto *notes : {&correlations.notes, &analysis.extraction.notes, &analysis.rotation.notes})
        analysis.notes.insert(analysis.notes.end(), notes->begin(), notes->end());
    // A negative df is printed as its size: -2 reads "(2 more)". This note takes precedence over
    // the one on the chi-square test.
    if (const std::int64_t df = degreesOfFreedom(v, k); df < 0)
        analysis.notes.push_back(std::to_string(k) + " factors have more parameters than " + std::to_string(v)
                                 + " variables' correlations (" + std::to_string(-df)
                                 + " more): the loadings are not determined by the data alone.");
    else if (likelihood && !settings.observations)
        analysis.notes.push_back("Without the number of observations there is no chi-square test of the fit.");
    // Moved last, because the extraction, the fit and the notes above still read the matrix.
    analysis.correlations = std::move(correlations);
    return analysis;
}
