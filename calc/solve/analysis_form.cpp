#include "calc/solve/analysis_form.h"

#include "calc/text/decimal_number.h"
#include "calc/text/number_format.h"

#include <cmath>
#include <limits>

std::optional<RotationSetting> settingOf(FormField field)
{
    static constexpr std::pair<FormField, RotationSetting> kSettings[] = {
        {FormField::Gamma, RotationSetting::Gamma},         {FormField::Epsilon, RotationSetting::Epsilon},
        {FormField::PromaxPower, RotationSetting::PromaxPower}, {FormField::PromaxTarget, RotationSetting::PromaxTarget},
        {FormField::Kaiser, RotationSetting::Kaiser},       {FormField::Starts, RotationSetting::Starts},
        {FormField::Seed, RotationSetting::Seed}};
    for (const auto &[named, setting] : kSettings)
        if (named == field)
            return setting;
    return std::nullopt;
}

std::optional<SettingRange> numberRange(FormField field)
{
    if (field == FormField::Redrawings)
        return SettingRange{0, double(kMostPerturbations)};
    const auto setting = settingOf(field);
    if (setting && (rowOf(*setting).number || field == FormField::Starts))
        return rowOf(*setting).range;
    return std::nullopt;
}

namespace {

// A number field's range, and whether it takes whole numbers only.
std::pair<SettingRange, bool> rangeOf(FormField field)
{
    return {*numberRange(field), field == FormField::Starts || field == FormField::Redrawings};
}

} // namespace

std::string fieldTakes(FormField field)
{
    switch (field) {
    case FormField::Extraction:
        return namesListed(extractionRows());
    case FormField::Rotation:
        return namesListed(rotationRows());
    case FormField::SecondOrder:
        return namesListed(estimationRows());
    case FormField::PromaxTarget:
        return namesListed(promaxTargetRows());
    case FormField::Kaiser:
        return "on or off";
    case FormField::Seed:
        return "a whole number from 0 to " + std::to_string(kMostSeed);
    default:
        break;
    }
    const auto [range, whole] = rangeOf(field);
    return std::string(whole ? "a whole number" : "a number") + " from " + formatMatrixValue(range.least) + " to "
        + formatMatrixValue(range.most);
}

namespace {

// The value of the row a name names, where the catalogue has one.
template <typename Row, typename Value>
bool pick(const std::vector<Row> &rows, std::string_view name, Value Row::*value, Value &target)
{
    const Row *row = rowNamed(rows, name);
    if (row)
        target = row->*value;
    return row != nullptr;
}

} // namespace

std::optional<FormRefusal> AnalysisForm::choose(FormField field, std::string_view name)
{
    bool taken = false;
    switch (field) {
    case FormField::Extraction:
        taken = pick(extractionRows(), name, &ExtractionRow::method, m_settings.extraction);
        break;
    case FormField::Rotation:
        taken = pick(rotationRows(), name, &RotationRow::method, m_settings.rotation.method);
        break;
    case FormField::SecondOrder:
        taken = pick(estimationRows(), name, &EstimationRow::method, m_settings.secondOrderMethod);
        break;
    case FormField::PromaxTarget:
        taken = pick(promaxTargetRows(), name, &PromaxTargetRow::target, m_settings.rotation.promaxTarget);
        break;
    default:
        break;
    }
    return taken ? std::nullopt : std::optional(FormRefusal{field, false});
}

std::optional<FormRefusal> AnalysisForm::setNumber(FormField field, double value)
{
    const auto [range, whole] = rangeOf(field);
    if (!std::isfinite(value) || (whole && std::floor(value) != value))
        return FormRefusal{field, false};
    if (!(value >= range.least && value <= range.most))
        return FormRefusal{field, true};
    if (field == FormField::Starts)
        m_starts = int(value);
    else if (field == FormField::Redrawings)
        m_redrawings = int(value);
    else
        m_settings.rotation.*rowOf(*settingOf(field)).number = value;
    return std::nullopt;
}

std::optional<FormRefusal> AnalysisForm::setNumber(FormField field, std::string_view text)
{
    const auto [range, whole] = rangeOf(field);
    double value = std::numeric_limits<double>::quiet_NaN();
    if (whole) {
        // Digits only; a count beyond any number is as far out of its range as one just past it.
        if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
            const DecimalNumber read = readDecimalNumber(text);
            value = read.status == DecimalNumber::Status::Read ? read.value : std::numeric_limits<double>::infinity();
            if (!std::isfinite(value))
                return FormRefusal{field, true};
        }
    } else {
        // A sign, then a number such as "0.5" or "1e-3".
        const bool negative = text.substr(0, 1) == "-";
        const DecimalNumber read = readDecimalNumber(text.substr(negative ? 1 : 0));
        if (read.status == DecimalNumber::Status::Read && read.stop == text.data() + text.size())
            value = negative ? -read.value : read.value;
    }
    return setNumber(field, value);
}

std::optional<FormRefusal> AnalysisForm::setSeed(std::string_view text)
{
    const auto seed = seedFromText(text);
    if (!seed)
        return FormRefusal{FormField::Seed, false};
    m_settings.rotation.seed = *seed;
    return std::nullopt;
}

void AnalysisForm::setKaiser(bool kaiser)
{
    m_settings.rotation.kaiser = kaiser;
}

bool AnalysisForm::applies(FormField field) const
{
    if (field == FormField::Seed)
        return true; // parallel analysis's simulations take it too
    if (const auto setting = settingOf(field))
        return ::applies(*setting, m_settings.rotation.method);
    if (field == FormField::SecondOrder)
        return rowOf(m_settings.rotation.method).oblique;
    return true;
}

CorrelationsRequest AnalysisForm::analysisSettings() const
{
    CorrelationsRequest settings = withTexts(m_settings);
    settings.rotation.starts = m_starts.value_or(RotationSettings{}.starts);
    return settings;
}

CorrelationsRequest AnalysisForm::auditSettings() const
{
    CorrelationsRequest settings = withTexts(m_settings);
    settings.rotation.starts = m_starts.value_or(kAuditStarts);
    return settings;
}

ParallelSettings AnalysisForm::parallelSettings() const
{
    ParallelSettings parallel;
    parallel.seed = m_settings.rotation.seed;
    return parallel;
}

CalculationRequest AnalysisForm::calculation() const
{
    return {.variables = variables,
            .factors = factors,
            .countReading = CountReading::Digits,
            .hierarchicalSolution = hierarchicalSolution,
            .names = names};
}

CorrelationsRequest AnalysisForm::withTexts(CorrelationsRequest settings) const
{
    settings.text = correlations;
    settings.observations = observations;
    return settings;
}

std::variant<CalculationProblem, AnalysisResult> AnalysisForm::analyse() const
{
    return AnalyseCorrelations(calculation(), analysisSettings());
}

std::variant<CalculationProblem, FactorCountResult> AnalysisForm::suggest() const
{
    return SuggestFactors(calculation(), analysisSettings(), parallelSettings());
}

std::variant<CalculationProblem, AuditResult> AnalysisForm::audit() const
{
    return AuditCorrelations(calculation(), auditSettings(), {publishedPattern, publishedPhi, m_redrawings});
}
