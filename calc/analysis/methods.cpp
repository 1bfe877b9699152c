#include "calc/analysis/methods.h"

#include <algorithm>
#include <stdexcept>

namespace {

using S = RotationSetting;

// The settings every search takes.
const std::vector<RotationSetting> kSearched{S::Kaiser, S::Starts, S::Seed};

std::vector<RotationSetting> searchedWith(std::initializer_list<RotationSetting> parameters)
{
    std::vector<RotationSetting> settings(parameters);
    settings.insert(settings.end(), kSearched.begin(), kSearched.end());
    return settings;
}

RotationSettings audited(RotationMethod method, bool kaiser, double gamma = 0, double epsilon = 0.01, double power = 4,
                         PromaxTarget target = PromaxTarget::Raw)
{
    RotationSettings settings;
    settings.method = method;
    settings.kaiser = kaiser;
    settings.gamma = gamma;
    settings.epsilon = epsilon;
    settings.promaxPower = power;
    settings.promaxTarget = target;
    return settings;
}

template <typename Row, typename Key>
const Row &find(const std::vector<Row> &rows, Key key, Key Row::*field)
{
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.*field == key; });
    if (row == rows.end())
        throw std::logic_error("a method without its row in the catalogue");
    return *row;
}

} // namespace

const std::vector<ExtractionRow> &extractionRows()
{
    static const std::vector<ExtractionRow> rows{
        {ExtractionMethod::MinimumResidual, "minres", "minres (least squares)", "least squares", {{}}},
        {ExtractionMethod::MaximumLikelihood, "ml", "maximum likelihood", "maximum likelihood", {{}}},
        {ExtractionMethod::PrincipalAxes, "paf", "principal axes", "principal axes, iterated to convergence",
         {{}, kPsychPrincipalAxes}},
    };
    return rows;
}

const std::vector<RotationRow> &rotationRows()
{
    using M = RotationMethod;
    static const std::vector<RotationRow> rows{
        {M::Oblimin, "oblimin", "oblimin", true, RotationCriterion::Oblimin, S::Gamma, searchedWith({S::Gamma}),
         {audited(M::Oblimin, true), audited(M::Oblimin, false)}},
        {M::Quartimin, "quartimin", "quartimin", true, RotationCriterion::Oblimin, std::nullopt, kSearched, {}},
        {M::Geomin, "geomin", "geomin", true, RotationCriterion::Geomin, S::Epsilon, searchedWith({S::Epsilon}),
         {audited(M::Geomin, false, 0, 0.01), audited(M::Geomin, false, 0, 0.001)}},
        {M::Promax, "promax", "promax", true, RotationCriterion::Varimax, std::nullopt,
         searchedWith({S::PromaxPower, S::PromaxTarget}),
         {audited(M::Promax, true, 0, 0.01, 3, PromaxTarget::Raw), audited(M::Promax, true, 0, 0.01, 3, PromaxTarget::Normalized),
          audited(M::Promax, true, 0, 0.01, 4, PromaxTarget::Raw), audited(M::Promax, true, 0, 0.01, 4, PromaxTarget::Normalized)}},
        {M::Varimax, "varimax", "varimax", false, RotationCriterion::Varimax, std::nullopt, kSearched,
         {audited(M::Varimax, true)}},
        {M::None, "none", "none", false, std::nullopt, std::nullopt, {}, {}},
    };
    return rows;
}

const std::vector<PromaxTargetRow> &promaxTargetRows()
{
    static const std::vector<PromaxTargetRow> rows{
        {PromaxTarget::Raw, "raw", "raw varimax loadings (R's promax)",
         "the target fitted to the varimax loadings, as R's promax"},
        {PromaxTarget::Normalized, "normalized", "rows normalised (psych, SPSS)",
         "to their rows divided by their lengths, as psych and SPSS"},
    };
    return rows;
}

const std::vector<EstimationRow> &estimationRows()
{
    static const std::vector<EstimationRow> rows{
        {EstimationMethod::MinimumResidual, "minres", "minres (least squares)", "minres",
         "least squares on the correlations"},
        {EstimationMethod::MaximumLikelihood, "ml", "maximum likelihood", "maximum likelihood", "maximum likelihood"},
    };
    return rows;
}

const std::vector<SettingRow> &settingRows()
{
    static const std::vector<SettingRow> rows{
        {S::Gamma, &RotationSettings::gamma, "&Gamma", "gamma", "oblimin's gamma, 0 for quartimin", {-100, 1}, 3, 0.1},
        {S::Epsilon, &RotationSettings::epsilon, "E&psilon", "epsilon", "geomin's epsilon", {1e-6, 1}, 6, 0.005},
        {S::PromaxPower, &RotationSettings::promaxPower, "Po&wer", "power", "promax's power", {1, 10}, 2, 1},
        {S::PromaxTarget, nullptr, "&Target", "", "what promax fits its target to", {}, 0, 1},
        {S::Kaiser, nullptr, "Kaiser normalisation of the rows", "",
         "the rows normalised to unit length for the rotation, and back after it", {}, 0, 1},
        {S::Starts, nullptr, "Random st&arts", "", "random starts of the rotation besides the identity",
         {0, kMostStarts}, 0, 1},
        {S::Seed, nullptr, "See&d", "", "the seed of the random starts and of parallel analysis's simulations", {}, 0,
         1},
    };
    return rows;
}

const ExtractionRow &rowOf(ExtractionMethod method)
{
    return find(extractionRows(), method, &ExtractionRow::method);
}

const RotationRow &rowOf(RotationMethod method)
{
    return find(rotationRows(), method, &RotationRow::method);
}

const PromaxTargetRow &rowOf(PromaxTarget target)
{
    return find(promaxTargetRows(), target, &PromaxTargetRow::target);
}

const EstimationRow &rowOf(EstimationMethod method)
{
    return find(estimationRows(), method, &EstimationRow::method);
}

const SettingRow &rowOf(RotationSetting setting)
{
    return find(settingRows(), setting, &SettingRow::setting);
}

std::string listed(const std::vector<std::string> &items, std::string_view last)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? std::string(last) : std::string(", ")) + items[i];
    return text;
}

bool applies(RotationSetting setting, RotationMethod method)
{
    const std::vector<RotationSetting> &settings = rowOf(method).settings;
    return std::find(settings.begin(), settings.end(), setting) != settings.end();
}

std::vector<RotationMethod> rotationsTaking(RotationSetting setting)
{
    if (std::find(kSearched.begin(), kSearched.end(), setting) != kSearched.end())
        return {};
    std::vector<RotationMethod> taking;
    for (const RotationRow &row : rotationRows())
        if (applies(setting, row.method))
            taking.push_back(row.method);
    return taking;
}
