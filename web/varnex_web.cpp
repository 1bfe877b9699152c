// The page's way into the calculation: plain JavaScript objects in, plain objects out. Every value
// the page shows is computed and formatted here, by the same code as the desktop program and
// varnex-calc; the page only places it.

#include "calc/render/calculator_words.h"
#include "calc/render/diagrams.h"
#include "calc/render/report.h"
#include "calc/render/schmid_leiman_table.h"
#include "calc/solve/analysis_form.h"
#include "calc/solve/analysis_tables.h"
#include "calc/solve/calculation.h"
#include "calc/text/field_limits.h"
#include "calc/text/number_format.h"
#include "calc/text/utf8.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

using emscripten::val;

namespace {

// The label of the page's correlation matrix field, which also names it in messages and the report.
constexpr std::string_view kCorrelationsLabel = "Correlation matrix";

val stringList(const std::vector<std::string> &texts)
{
    val list = val::array();
    for (const std::string &text : texts)
        list.call<void>("push", text);
    return list;
}

// A place in a field's text, in the units a text area counts: UTF-16 code units from the start
// (the offset of a selection), and the line and the column (in characters), from 1.
struct FieldPlace {
    std::size_t offset = 0;
    std::size_t line = 1;
    std::size_t column = 1;
};

FieldPlace placeOf(std::string_view text, std::size_t byteOffset)
{
    FieldPlace place;
    std::size_t at = 0;
    while (at < byteOffset && at < text.size()) {
        const auto decoded = decodeUtf8(text.substr(at));
        const std::size_t length = decoded ? decoded->second : 1;
        place.offset += decoded && decoded->first > 0xFFFF ? 2 : 1;
        if (text[at] == '\n') {
            ++place.line;
            place.column = 1;
        } else {
            ++place.column;
        }
        at += length;
    }
    return place;
}

// A control's value that is not taken (a setting outside its range, a name that is no method):
// the control's id and why.
struct SettingRefused {
    std::string field;
    std::string message;
};

// The page's fields, by the ids the page gives them: what it hands in.
struct PageFields {
    std::string variables;
    std::string factors;
    std::string pattern;
    std::string loadings;
    std::string phi;
    EstimationMethod method = EstimationMethod::MinimumResidual;
    bool methodKnown = true; // the method is one of the catalogue's

    static PageFields of(const val &fields)
    {
        const auto text = [&fields](const char *id) {
            return fields.hasOwnProperty(id) ? fields[id].as<std::string>() : std::string();
        };
        PageFields read{text("variables"), text("factors"), text("pattern"), text("loadings"), text("phi")};
        if (fields.hasOwnProperty("method")) {
            const EstimationRow *row = rowNamed(estimationRows(), text("method"));
            read.methodKnown = row != nullptr;
            read.method = row ? row->method : read.method;
        }
        return read;
    }

    // Why the method is refused, where it is not the catalogue's.
    std::optional<SettingRefused> methodRefused() const
    {
        if (methodKnown)
            return std::nullopt;
        return SettingRefused{"method", "Method must be " + fieldTakes(FormField::SecondOrder) + "."};
    }

    // The field that holds an input, and its text (for a stretch of it to be selected).
    std::pair<std::string, std::string_view> field(CalculationInput input) const
    {
        switch (input) {
        case CalculationInput::VariableCount:
            return {"variables", variables};
        case CalculationInput::FactorCount:
            return {"factors", factors};
        case CalculationInput::Pattern:
            return {"pattern", pattern};
        case CalculationInput::Loadings:
            return {"loadings", loadings};
        case CalculationInput::FactorCorrelations:
            return {"phi", phi};
        default:
            return {"", {}};
        }
    }
};

// The labels of the audit's fields, which also name them in messages and the report.
constexpr std::string_view kPublishedPatternLabel = "Published pattern";
constexpr std::string_view kPublishedPhiLabel = "Published factor correlations";

// The page's controls of the analysis, by their ids, with the field of the form each stands for
// and its label, which names it in messages.
struct AnalysisControl {
    const char *id;
    FormField field;
    std::string_view label;
};

// A setting's label as a control shows it, without the keyboard's mark.
std::string_view labelOf(RotationSetting setting)
{
    static const auto labels = [] {
        std::vector<std::pair<RotationSetting, std::string>> unmarked;
        for (const SettingRow &row : settingRows()) {
            std::string label(row.label);
            label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
            unmarked.emplace_back(row.setting, label);
        }
        return unmarked;
    }();
    for (const auto &[row, label] : labels)
        if (row == setting)
            return label;
    return {};
}

const std::vector<AnalysisControl> &analysisControls()
{
    static const std::vector<AnalysisControl> controls{
        {"extraction", FormField::Extraction, "Extraction"},
        {"rotation", FormField::Rotation, "Rotation"},
        {"analysis-method", FormField::SecondOrder, "Second-order loadings by"},
        {"gamma", FormField::Gamma, labelOf(RotationSetting::Gamma)},
        {"epsilon", FormField::Epsilon, labelOf(RotationSetting::Epsilon)},
        {"promax-power", FormField::PromaxPower, labelOf(RotationSetting::PromaxPower)},
        {"promax-target", FormField::PromaxTarget, labelOf(RotationSetting::PromaxTarget)},
        {"kaiser", FormField::Kaiser, labelOf(RotationSetting::Kaiser)},
        {"starts", FormField::Starts, labelOf(RotationSetting::Starts)},
        {"seed", FormField::Seed, labelOf(RotationSetting::Seed)},
        {"redrawings", FormField::Redrawings, "Redrawings"},
    };
    return controls;
}

// The fields of the analysis of a correlation matrix, by the ids the page gives them, in the form:
// a value that the form does not take (a setting outside its range, a name the catalogue does not
// hold) is refused in the field that holds it, never passed on. Only the settings that apply to the
// rotation chosen are read, as only they show on the page; the audit reads none of the rotation's
// own, and its starts only where the page sends them (where the user chose a number).
struct AnalysisFields {
    std::string correlations;
    std::string observations;
    std::string factors;
    std::string auditPattern;
    std::string auditPhi;
    AnalysisForm form;
    std::optional<SettingRefused> refused;

    static AnalysisFields of(const val &fields, bool audit = false)
    {
        const auto text = [&fields](const char *id) {
            return fields.hasOwnProperty(id) ? fields[id].as<std::string>() : std::string();
        };
        AnalysisFields read{text("correlations"), text("observations"), text("analysis-factors"),
                            text("audit-pattern"), text("audit-phi"), {}, {}};
        AnalysisForm &form = read.form;
        form.correlations = read.correlations;
        form.observations = read.observations;
        form.factors = read.factors;
        form.publishedPattern = read.auditPattern;
        form.publishedPhi = read.auditPhi;
        form.names = {.pattern = kPublishedPatternLabel,
                      .factorCorrelations = kPublishedPhiLabel,
                      .correlations = kCorrelationsLabel};
        for (const AnalysisControl &control : analysisControls()) {
            if (read.refused || !fields.hasOwnProperty(control.id))
                continue;
            const val given = fields[control.id];
            std::optional<FormRefusal> refusal;
            switch (control.field) {
            case FormField::Extraction:
            case FormField::Rotation:
            case FormField::SecondOrder:
                refusal = form.choose(control.field, text(control.id));
                break;
            case FormField::PromaxTarget:
                if (!audit)
                    refusal = form.choose(control.field, text(control.id));
                break;
            case FormField::Kaiser:
                form.setKaiser(given.as<bool>());
                break;
            case FormField::Seed:
                // As typed, since a page's number holds whole numbers exactly only to 2^53.
                refusal = form.setSeed(text(control.id));
                break;
            case FormField::Starts:
                if (audit || form.applies(control.field))
                    refusal = form.setNumber(control.field, given.isNumber() ? given.as<double>() : std::nan(""));
                break;
            case FormField::Redrawings:
                if (audit)
                    refusal = form.setNumber(control.field, given.isNumber() ? given.as<double>() : std::nan(""));
                break;
            default:
                if (!audit && form.applies(control.field))
                    refusal = form.setNumber(control.field, given.isNumber() ? given.as<double>() : std::nan(""));
                break;
            }
            if (refusal)
                read.refused = SettingRefused{control.id, std::string(control.label) + " must be "
                                                              + fieldTakes(control.field) + "."};
        }
        return read;
    }

    std::pair<std::string, std::string_view> field(CalculationInput input) const
    {
        switch (input) {
        case CalculationInput::Correlations:
            return {"correlations", correlations};
        case CalculationInput::Observations:
            return {"observations", observations};
        case CalculationInput::FactorCount:
            return {"analysis-factors", factors};
        case CalculationInput::Pattern:
            return {"audit-pattern", auditPattern};
        case CalculationInput::FactorCorrelations:
            return {"audit-phi", auditPhi};
        case CalculationInput::Starts:
            return {"starts", {}};
        case CalculationInput::Redrawings:
            return {"redrawings", {}};
        default:
            return {"", {}};
        }
    }
};

// What the page shows of a problem: the message, the field at fault (by its id) and where in that
// field's text.
val failure(const CalculationProblem &problem, std::pair<std::string, std::string_view> at, std::string message)
{
    const auto [field, text] = at;
    val result = val::object();
    result.set("ok", false);
    result.set("message", message);
    result.set("field", field);
    if (const auto span = problem.mistake.span; span && !text.empty()) {
        const FieldPlace start = placeOf(text, span->offset);
        const FieldPlace end = placeOf(text, span->offset + span->length);
        result.set("start", start.offset);
        result.set("end", end.offset);
        result.set("line", start.line);
        result.set("column", start.column);
    }
    return result;
}

// A problem of the calculator's fields, as the calculator words it.
val failure(const CalculationProblem &problem, const PageFields &fields)
{
    return failure(problem, fields.field(problem.input), calculatorMessage(problem, CalculatorWording::Page));
}

// A problem of the analysis' fields, in the engine's own words (its counts are not the calculator's).
val failure(const CalculationProblem &problem, const AnalysisFields &fields)
{
    return failure(problem, fields.field(problem.input), problem.mistake.shown());
}

// A setting refused before anything is computed.
val failure(const SettingRefused &refused)
{
    val result = val::object();
    result.set("ok", false);
    result.set("message", refused.message);
    result.set("field", refused.field);
    return result;
}

// A failure that concerns no field.
val failureOfNoField(const std::string &message)
{
    val result = val::object();
    result.set("ok", false);
    result.set("message", message);
    result.set("field", std::string());
    return result;
}

// Runs a computation of the page; one too large for the memory a browser gives the page is said,
// never let through to end the module.
template <typename Compute>
val guarded(Compute compute)
{
    try {
        return compute();
    } catch (const std::bad_alloc &) {
        return failureOfNoField("The browser has too little memory for this calculation.");
    }
}

val cellObject(const SolutionCell &cell)
{
    val object = val::object();
    object.set("shown", cell.shown());
    if (cell.kind == SolutionCell::Kind::Number)
        object.set("full", cell.exact());
    if (cell.kind == SolutionCell::Kind::Undefined)
        object.set("undefined", true);
    return object;
}

val columnObject(const SolutionColumn &column)
{
    val object = val::object();
    object.set("name", column.name);
    object.set("meaning", column.meaning);
    return object;
}

val tableObject(const SolutionTable &table)
{
    val columns = val::array();
    for (const SolutionColumn &column : table.columns)
        columns.call<void>("push", columnObject(column));
    val rows = val::array();
    for (const auto &row : table.rows) {
        val cells = val::array();
        for (const SolutionCell &cell : row)
            cells.call<void>("push", cellObject(cell));
        rows.call<void>("push", cells);
    }
    val object = val::object();
    object.set("columns", columns);
    object.set("rows", rows);
    return object;
}

val coefficientsObject(const std::vector<SolutionCoefficient> &coefficients)
{
    val list = val::array();
    for (const SolutionCoefficient &coefficient : coefficients) {
        val object = columnObject(coefficient.name);
        object.set("value", cellObject(coefficient.value));
        list.call<void>("push", object);
    }
    return list;
}

// The path diagram with the display threshold the page chose, and the caption's words for it.
double displayThreshold(const val &threshold)
{
    return threshold.isNumber() && std::isfinite(threshold.as<double>()) ? threshold.as<double>()
                                                                          : kDefaultDiagramThreshold;
}

// The hierarchical solution, as the report shows it: the tables, the pictures, and the two files
// the page offers (the report and the CSV table).
val solutionObject(const CalculationResult &result, double threshold, const std::string &report)
{
    const SolutionTables &tables = *result.tables;
    val object = val::object();
    object.set("variables", tableObject(tables.variables));
    object.set("coefficients", coefficientsObject(tables.coefficients));
    object.set("factors", tableObject(tables.factors));
    object.set("notes", stringList(tables.notes));
    object.set("pathDiagram", PathDiagramSvg(result.matrices, *result.solution, threshold));
    object.set("pathDiagramCaption", pathDiagramThresholdText(threshold));
    object.set("varianceBars", VarianceBarsSvg(*result.solution));
    object.set("report", report);
    object.set("csv", FormatSchmidLeiman(tables, TableFormat::CommaSeparated));
    return object;
}

val resultObject(const CalculationResult &result, double threshold, const std::function<std::string()> &report)
{
    val object = val::object();
    object.set("ok", true);
    object.set("influence", FormatInfluence(result.influence, LineEnd::Lf));
    object.set("readingNotes", stringList(result.readingNotes));
    if (result.solution) {
        object.set("solution", solutionObject(result, threshold, report()));
    } else {
        object.set("noSolution", result.noSolutionReason);
        object.set("noSolutionMessage", result.noSolution->shown());
    }
    return object;
}

// The calculation of the Calculate button, on the fields' texts: the influences (lines ended by
// LF, as a text area keeps them) and the hierarchical solution, or the reason there is none.
// Where the loadings' field holds loadings estimated from factor correlations, `estimatedFrom`
// gives the factor correlations and the method they were estimated from, and the estimate, every
// digit, is what the calculation takes. Where the pattern and the loadings were taken from the
// analysis of a correlation matrix, `analysedFrom` gives the analysis' fields, and the analysis
// (the same every time) gives them as numbers. `threshold` is the path diagram's.
val calculate(const val &fieldTexts, const val &estimatedFrom, const val &analysedFrom, const val &threshold)
{
    const PageFields fields = PageFields::of(fieldTexts);
    const double shownFrom = displayThreshold(threshold);
    if (!analysedFrom.isNull() && !analysedFrom.isUndefined()) {
        AnalysisFields analysis = AnalysisFields::of(analysedFrom);
        if (analysis.refused)
            return failure(*analysis.refused);
        analysis.form.variables = fields.variables;
        analysis.form.factors = fields.factors;
        const auto outcome = analysis.form.analyse();
        if (const auto *problem = std::get_if<CalculationProblem>(&outcome))
            return failure(*problem, problem->input == CalculationInput::Correlations
                                             || problem->input == CalculationInput::Observations
                                             || problem->input == CalculationInput::Starts
                                         ? analysis.field(problem->input)
                                         : fields.field(problem->input),
                           problem->mistake.shown());
        const AnalysisResult &result = std::get<AnalysisResult>(outcome);
        if (!result.calculation)
            return failureOfNoField(result.noSecondOrder);
        val object = resultObject(*result.calculation, shownFrom, [&] {
            const AnalysisTables tables = TabulateAnalysis(result.analysis);
            return FormatReport({kCorrelationsLabel, analysis.correlations, {}, {}, result.calculation->matrices,
                                 *result.calculation->solution, &tables, &*result.calculation->tables});
        });
        object.set("source", "The pattern comes from the factor analysis of the " + std::string(kCorrelationsLabel)
                                 + " (" + TabulateAnalysis(result.analysis).settings
                                 + "), the second-order loadings from its factors' correlations.");
        return object;
    }
    // The page's count fields take digits only, whether typed or pasted; a count that is none is
    // said as varnex-calc says it, never read from its start.
    CalculationRequest request{.variables = fields.variables, .factors = fields.factors,
                               .countReading = CountReading::Digits, .pattern = fields.pattern,
                               .loadings = LoadingsText{fields.loadings},
                               .names = {kPatternCaption, kLoadingsCaption, kFactorCorrelationsCaption}};
    PageFields source;
    if (!estimatedFrom.isNull() && !estimatedFrom.isUndefined()) {
        source = PageFields::of(estimatedFrom);
        if (const auto refused = source.methodRefused())
            return failure(*refused);
        request.loadings = LoadingsFromFactorCorrelations{source.phi, source.method};
    }
    const CalculationOutcome outcome = Calculate(request);
    if (const auto *problem = std::get_if<CalculationProblem>(&outcome))
        return failure(*problem, fields);
    const auto &result = std::get<CalculationResult>(outcome);
    return resultObject(result, shownFrom, [&] {
        return FormatReport({kPatternCaption, fields.pattern, kLoadingsCaption, fields.loadings, result.matrices,
                             *result.solution, nullptr, &*result.tables});
    });
}

// A pattern as the pattern's field shows it when it is taken over: a header of the factors, then
// each row's label and its coefficients with every digit, tab-separated, as a spreadsheet pastes.
std::string patternText(const Matrix &pattern)
{
    std::string text;
    for (std::int64_t j = 0; j < pattern.columns(); ++j)
        text += "\tF" + std::to_string(j + 1);
    text += '\n';
    for (std::int64_t i = 0; i < pattern.rows(); ++i) {
        text += pattern.rowLabels().at(std::size_t(i));
        for (std::int64_t j = 0; j < pattern.columns(); ++j)
            text += '\t' + formatExactly(pattern.at(i, j));
        text += '\n';
    }
    return text;
}

std::string loadingsText(const std::vector<double> &loadings)
{
    std::string text;
    for (double loading : loadings)
        text += formatExactly(loading) + "\n";
    return text;
}

// The analysis of "Extract and rotate": its tables, the pattern and Phi with every digit (as
// varnex-calc's --pattern-out and --phi-out write them), and, where the factors correlate, the
// second-order loadings estimated from Phi with what the calculator's fields take from it.
val analyse(const val &fieldTexts)
{
    const AnalysisFields fields = AnalysisFields::of(fieldTexts);
    if (fields.refused)
        return failure(*fields.refused);
    const auto outcome = fields.form.analyse();
    if (const auto *problem = std::get_if<CalculationProblem>(&outcome))
        return failure(*problem, fields);
    const AnalysisResult &result = std::get<AnalysisResult>(outcome);
    const FactorAnalysis &analysis = result.analysis;
    const AnalysisTables tables = TabulateAnalysis(analysis);
    val object = val::object();
    object.set("ok", true);
    object.set("settings", tables.sentence());
    object.set("variables", int(analysis.correlations.variables()));
    object.set("factors", int(analysis.settings.factors));
    object.set("pattern", tableObject(tables.pattern));
    object.set("structure", tableObject(tables.structure));
    object.set("phi", tableObject(tables.phi));
    object.set("fit", coefficientsObject(tables.fit));
    object.set("search", coefficientsObject(tables.search));
    object.set("notes", stringList(tables.notes));
    object.set("patternRows", tables.patternRows);
    object.set("phiRows", tables.phiRows);
    if (!result.calculation) {
        object.set("noSecondOrder", result.noSecondOrder);
        return object;
    }
    const CalculationResult &calculation = *result.calculation;
    SolutionTable loadings{{{"Factor", "The first-order factor."},
                            {"Loading", "Its loading on the second-order factor, estimated from the factors' "
                                        "correlations."}},
                           {}};
    for (std::size_t j = 0; j < calculation.estimate->loadings.size(); ++j)
        loadings.rows.push_back({SolutionCell::name("F" + std::to_string(j + 1)),
                                 SolutionCell::value(calculation.estimate->loadings[j])});
    object.set("loadings", tableObject(loadings));
    object.set("estimateNotes", stringList(EstimateNotes(*calculation.estimate)));
    if (!calculation.solution)
        object.set("noSolution", calculation.noSolutionReason);
    val use = val::object();
    use.set("variables", std::to_string(calculation.matrices.pattern.rows()));
    use.set("factors", std::to_string(calculation.matrices.pattern.columns()));
    use.set("pattern", patternText(calculation.matrices.pattern));
    use.set("loadings", loadingsText(calculation.estimate->loadings));
    object.set("use", use);
    return object;
}

// "Suggest the number of factors": the table of eigenvalues, random quantiles (with N) and
// average partials, what each rule suggests, and the scree plot. The simulations take the seed of
// the rotation's random starts, as varnex-calc's --seed sets both.
val suggestFactors(const val &fieldTexts)
{
    const AnalysisFields fields = AnalysisFields::of(fieldTexts);
    if (fields.refused)
        return failure(*fields.refused);
    const auto outcome = fields.form.suggest();
    if (const auto *problem = std::get_if<CalculationProblem>(&outcome))
        return failure(*problem, fields);
    const FactorCountSuggestion &suggestion = std::get<FactorCountResult>(outcome).suggestion;
    const FactorCountTables tables = TabulateFactorCount(suggestion);
    val object = val::object();
    object.set("ok", true);
    object.set("table", tableObject(tables.table));
    object.set("suggestions", stringList(tables.suggestions));
    object.set("screePlot", ScreePlotSvg(suggestion));
    return object;
}

// The second-order loadings estimated from the factor correlations: the text to put into the
// loadings' field (every digit), and what the estimate says.
val estimateLoadings(const val &fieldTexts)
{
    const PageFields fields = PageFields::of(fieldTexts);
    if (const auto refused = fields.methodRefused())
        return failure(*refused);
    const auto estimated = EstimateLoadings(fields.factors, CountReading::Digits, {fields.phi, fields.method},
                                            kFactorCorrelationsCaption);
    if (const auto *problem = std::get_if<CalculationProblem>(&estimated)) {
        if (problem->input == CalculationInput::FactorCount)
            return failure(*problem, fields.field(problem->input), factorCountNeededMessage(CalculatorWording::Page));
        return failure(*problem, fields);
    }
    const SecondOrderEstimate &estimate = std::get<SecondOrderEstimate>(estimated);
    val result = val::object();
    result.set("ok", true);
    result.set("loadings", loadingsText(estimate.loadings));
    result.set("notes", stringList(EstimateNotes(estimate)));
    return result;
}

// A published table as printed, each cell as printed; those the best convention does not
// reproduce within their rounding carry what it gives instead.
val printedObject(const SolutionTable &printed, const std::vector<DifferingCell> &differing, bool phi)
{
    val object = tableObject(printed);
    val rows = object["rows"];
    for (const DifferingCell &cell : differing)
        if (cell.phi == phi)
            rows[std::size_t(cell.row)][std::size_t(cell.column + 1)].set("reproduced", formatFixed(cell.reproduced, 4));
    return object;
}

// "Check against the paper": every convention of the audit run on the correlation matrix, ranked
// against the published pattern (and Phi), the best redrawn within the matrix's rounding
// `redrawings` times; with the report to download.
val audit(const val &fieldTexts)
{
    const AnalysisFields fields = AnalysisFields::of(fieldTexts, true);
    if (fields.refused)
        return failure(*fields.refused);
    const auto outcome = fields.form.audit();
    if (const auto *problem = std::get_if<CalculationProblem>(&outcome))
        return failure(*problem, fields);
    const AuditResult &result = std::get<AuditResult>(outcome);
    const AuditTables tables = TabulateAudit(result.audit, result.rowNames, result.sensitivity, &result.pattern,
                                             result.phi ? &*result.phi : nullptr);
    val object = val::object();
    object.set("ok", true);
    object.set("verdict", tables.verdict);
    object.set("ranking", tableObject(tables.ranking));
    val reproduces = val::array();
    for (const AuditCandidate &candidate : result.audit.candidates)
        reproduces.call<void>("push", candidate.reproduces());
    object.set("reproduces", reproduces);
    if (!result.audit.candidates.empty()) {
        const AuditCandidate &best = result.audit.candidates.front();
        val differing = val::array();
        for (const DifferingCell &cell : best.beyondRounding) {
            val place = val::object();
            place.set("phi", cell.phi);
            place.set("row", int(cell.row));
            place.set("column", int(cell.column));
            place.set("printed", cell.printed);
            place.set("reproduced", cell.reproduced);
            differing.call<void>("push", place);
        }
        object.set("differing", differing);
        object.set("pattern", printedObject(tables.printedPattern, best.beyondRounding, false));
        if (result.phi)
            object.set("phi", printedObject(tables.printedPhi, best.beyondRounding, true));
    }
    object.set("sensitivity", tableObject(tables.sensitivity));
    std::vector<std::string> notes = result.correlations.notes;
    notes.insert(notes.end(), tables.notes.begin(), tables.notes.end());
    object.set("notes", stringList(notes));
    object.set("report", FormatAuditReport({kCorrelationsLabel, fields.correlations, kPublishedPatternLabel,
                                            fields.auditPattern, fields.auditPhi.empty() ? "" : kPublishedPhiLabel,
                                            fields.auditPhi, result}));
    return object;
}

// Why a matrix field refuses a paste or a drop of `text`, or the empty text where it takes it.
std::string insertionRefused(const std::string &text)
{
    return insertionRefusal(text).value_or(std::string());
}

} // namespace

EMSCRIPTEN_BINDINGS(varnex)
{
    emscripten::function("calculate", +[](const val &fields, const val &estimatedFrom, const val &analysedFrom,
                                          const val &threshold) {
        return guarded([&] { return calculate(fields, estimatedFrom, analysedFrom, threshold); });
    });
    emscripten::function("estimateLoadings", &estimateLoadings);
    emscripten::function("analyse", +[](const val &fields) { return guarded([&] { return analyse(fields); }); });
    emscripten::function("suggestFactors",
                         +[](const val &fields) { return guarded([&] { return suggestFactors(fields); }); });
    emscripten::function("audit", +[](const val &fields) { return guarded([&] { return audit(fields); }); });
    emscripten::function("insertionRefused", &insertionRefused);
    emscripten::constant("maxInsertedCharacters", double(kMaxInsertedCharacters));
    // The ranges of the settings' controls, for their spin buttons; the engine refuses what lies outside.
    emscripten::function("settingRanges", +[] {
        val ranges = val::object();
        for (const AnalysisControl &control : analysisControls())
            if (const auto range = numberRange(control.field)) {
                val pair = val::array();
                pair.call<void>("push", range->least);
                pair.call<void>("push", range->most);
                ranges.set(control.id, pair);
            }
        return ranges;
    });
    // The choices of the page's lists, by the catalogue (the first is the default), and the rotations
    // each setting's box applies to.
    emscripten::function("catalogue", +[] {
        const auto choices = [](const auto &rows) {
            val list = val::array();
            for (const auto &row : rows) {
                val choice = val::object();
                choice.set("name", std::string(row.name));
                choice.set("words", std::string(row.words));
                list.call<void>("push", choice);
            }
            return list;
        };
        val catalogue = val::object();
        catalogue.set("extraction", choices(extractionRows()));
        catalogue.set("rotation", choices(rotationRows()));
        catalogue.set("promax-target", choices(promaxTargetRows()));
        catalogue.set("analysis-method", choices(estimationRows()));
        catalogue.set("method", choices(estimationRows()));
        val appliesTo = val::object();
        for (const AnalysisControl &control : analysisControls()) {
            const auto setting = settingOf(control.field);
            if (!setting || control.field == FormField::Seed)
                continue; // the seed is parallel analysis's too
            val rotations = val::array();
            for (const RotationRow &row : rotationRows())
                if (applies(*setting, row.method))
                    rotations.call<void>("push", std::string(row.name));
            appliesTo.set(control.id, rotations);
        }
        catalogue.set("appliesTo", appliesTo);
        return catalogue;
    });
}
