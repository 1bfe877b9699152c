// The page's way into the calculation: plain JavaScript objects in, plain objects out. Every value
// the page shows is computed and formatted here, by the same code as the desktop program and
// varnex-calc; the page only places it.

#include "calc/render/diagrams.h"
#include "calc/render/report.h"
#include "calc/render/schmid_leiman_table.h"
#include "calc/solve/factor_correlations.h"
#include "calc/solve/influence.h"
#include "calc/solve/schmid_leiman.h"
#include "calc/solve/solution_tables.h"
#include "calc/text/count.h"
#include "calc/text/matrix_errors.h"
#include "calc/text/number_format.h"
#include "calc/text/utf8.h"

#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <string>
#include <variant>
#include <vector>

using emscripten::val;

namespace {

// The fields' captions, which name them in messages and in the report, as in the calculator window.
constexpr const char *kPatternCaption = "First-Order Pattern Matrix";
constexpr const char *kLoadingsCaption = "Second-Order Loadings";
constexpr const char *kPhiCaption = "Factor Correlations";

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

struct FieldTexts {
    std::string_view pattern;
    std::string_view loadings;
    std::string_view phi;
};

// What the page shows of a failure: the message as the calculator words it, the field at fault
// ("variables", "factors", "pattern", "loadings", "phi"), and where in that field's text.
val failure(const Mistake &mistake, const FieldTexts &texts)
{
    std::string message = mistake.shown();
    std::string field;
    std::string_view text;
    switch (mistake.kind) {
    case Mistake::Kind::VariablesOutOfRange:
        message = "Variables must range from 4-99";
        field = "variables";
        break;
    case Mistake::Kind::FactorsOutOfRange:
        message = "Factors must range from 2-10";
        field = "factors";
        break;
    case Mistake::Kind::NoPatternData:
        message = "No data in First-Order Pattern matrix field";
        field = "pattern";
        break;
    case Mistake::Kind::NoLoadingsData:
        message = "No data in Second-Order Pattern matrix field";
        field = "loadings";
        break;
    default:
        if (mistake.source == kPatternCaption) {
            field = "pattern";
            text = texts.pattern;
        } else if (mistake.source == kPhiCaption) {
            field = "phi";
            text = texts.phi;
        } else if (!mistake.source.empty()) {
            field = "loadings";
            text = texts.loadings;
        }
    }
    val result = val::object();
    result.set("ok", false);
    result.set("message", message);
    result.set("field", field);
    if (mistake.span && !text.empty()) {
        const FieldPlace start = placeOf(text, mistake.span->offset);
        const FieldPlace end = placeOf(text, mistake.span->offset + mistake.span->length);
        result.set("start", start.offset);
        result.set("end", end.offset);
        result.set("line", start.line);
        result.set("column", start.column);
    }
    return result;
}

val cellObject(const SolutionCell &cell)
{
    val object = val::object();
    switch (cell.kind) {
    case SolutionCell::Kind::Text:
        object.set("shown", cell.text);
        break;
    case SolutionCell::Kind::Count:
        object.set("shown", std::to_string(static_cast<std::int64_t>(cell.number)));
        break;
    case SolutionCell::Kind::Number:
        object.set("shown", formatThreeDecimals(cell.number));
        object.set("full", formatMatrixValue(cell.number));
        break;
    case SolutionCell::Kind::Undefined:
        object.set("shown", "");
        object.set("undefined", true);
        break;
    }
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

// The hierarchical solution, as the report shows it: the tables, the pictures, and the two files
// the page offers (the report and the CSV table).
val solutionObject(const InfluenceMatrices &matrices, const SchmidLeimanSolution &solution,
                   const std::string &pattern, const std::string &loadings)
{
    const SolutionTables tables = TabulateSolution(solution);
    val coefficients = val::array();
    for (const SolutionCoefficient &coefficient : tables.coefficients) {
        val object = columnObject(coefficient.name);
        object.set("value", cellObject(coefficient.value));
        coefficients.call<void>("push", object);
    }
    val object = val::object();
    object.set("variables", tableObject(tables.variables));
    object.set("coefficients", coefficients);
    object.set("factors", tableObject(tables.factors));
    object.set("notes", stringList(tables.notes));
    object.set("pathDiagram", PathDiagramSvg(matrices, solution));
    object.set("varianceBars", VarianceBarsSvg(solution));
    object.set("report", FormatReport({kPatternCaption, pattern, kLoadingsCaption, loadings, matrices, solution}));
    object.set("csv", FormatSchmidLeiman(solution, TableFormat::CommaSeparated));
    return object;
}

// The counts alone, read and checked as the calculator reads them.
val checkCounts(const std::string &variables, const std::string &factors)
{
    const auto counts = CheckCounts(variables, factors);
    if (const auto *mistake = std::get_if<Mistake>(&counts))
        return failure(*mistake, {});
    val result = val::object();
    result.set("ok", true);
    result.set("variables", static_cast<double>(std::get<InfluenceCounts>(counts).variables));
    result.set("factors", static_cast<double>(std::get<InfluenceCounts>(counts).factors));
    return result;
}

// The calculation of the Calculate button: the influences (lines ended by LF, as a text area
// keeps them) and the hierarchical solution, or the reason there is none. `estimateNotes` say
// where the loadings came from when they were estimated from factor correlations.
val calculate(const std::string &variables, const std::string &factors, const std::string &pattern,
              const std::string &loadings, const val &estimateNotes)
{
    const FieldTexts texts{pattern, loadings, {}};
    const auto notes = emscripten::vecFromJSArray<std::string>(estimateNotes);
    try {
        const auto prepared = PrepareInfluence(variables, factors, pattern, loadings, 1, {kPatternCaption, kLoadingsCaption});
        if (const auto *mistake = std::get_if<Mistake>(&prepared))
            return failure(*mistake, texts);
        const auto &matrices = std::get<InfluenceMatrices>(prepared);
        val result = val::object();
        result.set("ok", true);
        result.set("influence", FormatInfluence(matrices, LineEnd::Lf));
        std::vector<std::string> readingNotes = matrices.pattern.readingNotes();
        readingNotes.insert(readingNotes.end(), matrices.loadings.readingNotes().begin(),
                            matrices.loadings.readingNotes().end());
        result.set("readingNotes", stringList(readingNotes));
        std::variant<Mistake, SchmidLeimanSolution> solved;
        try {
            solved = SchmidLeiman(matrices);
        } catch (const MatrixException &failure) {
            solved = Mistake::of(failure); // the influences stand; only their hierarchical solution is lacking
        }
        if (const auto *mistake = std::get_if<Mistake>(&solved)) {
            result.set("noSolution", mistake->kind == Mistake::Kind::LoadingAboveOne ? "a second-order loading is above 1"
                                                                                     : "the loadings are too large");
            result.set("noSolutionMessage", mistake->shown());
            return result;
        }
        auto &solution = std::get<SchmidLeimanSolution>(solved);
        solution.notes.insert(solution.notes.begin(), notes.begin(), notes.end());
        result.set("solution", solutionObject(matrices, solution, pattern, loadings));
        return result;
    } catch (const MatrixException &error) {
        return failure(Mistake::of(error), texts);
    }
}

// The second-order loadings estimated from the factor correlations: the text to put into the
// loadings' field (every digit), what the estimate says, and the notes it adds to the solution.
val estimateLoadings(const std::string &factors, const std::string &phiText, const std::string &method)
{
    const FieldTexts texts{{}, {}, phiText};
    const std::int64_t factorCount = countFromText(factors);
    if (factorCount < 2 || factorCount > 10) {
        val result = val::object();
        result.set("ok", false);
        result.set("message", "Enter the number of first-order factors (2-10) first.");
        result.set("field", "factors");
        return result;
    }
    try {
        const auto phi = ReadFactorCorrelations(phiText, factorCount, kPhiCaption);
        if (const auto *mistake = std::get_if<Mistake>(&phi))
            return failure(*mistake, texts);
        const auto chosen = method == "ml" ? EstimationMethod::MaximumLikelihood : EstimationMethod::MinimumResidual;
        const auto estimated = EstimateSecondOrderLoadings(std::get<FactorCorrelations>(phi), chosen);
        if (const auto *mistake = std::get_if<Mistake>(&estimated))
            return failure(*mistake, texts);
        const SecondOrderEstimate &estimate = std::get<SecondOrderEstimate>(estimated);
        std::string loadings;
        for (double loading : estimate.loadings)
            loadings += formatExactly(loading) + "\n";
        std::vector<std::string> notes{estimate.summary()};
        notes.insert(notes.end(), estimate.notes.begin(), estimate.notes.end());
        val result = val::object();
        result.set("ok", true);
        result.set("loadings", loadings);
        result.set("notes", stringList(notes));
        return result;
    } catch (const MatrixException &error) {
        return failure(Mistake::of(error), texts);
    }
}

} // namespace

EMSCRIPTEN_BINDINGS(varnex)
{
    emscripten::function("checkCounts", &checkCounts);
    emscripten::function("calculate", &calculate);
    emscripten::function("estimateLoadings", &estimateLoadings);
}
