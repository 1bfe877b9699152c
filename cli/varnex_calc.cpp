// varnex-calc: the influence calculation without the window, for scripted analyses.

#include "calc/render/report.h"
#include "calc/render/schmid_leiman_table.h"
#include "calc/solve/analysis_tables.h"
#include "calc/solve/calculation.h"
#include "calc/text/visible_name.h"
#include "cli/command_line.h"
#include "cli/input_text.h"
#include "cli/usage.h"
#include "files/output_file.h"
#include "varnex_version.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace {

// Exit statuses, following sysexits.h where one fits.
constexpr int kExitStopped = 1;     // the calculation stopped with one of its messages
constexpr int kExitMatrixError = 2; // a matrix text could not be read or multiplied
constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;
constexpr int kExitOutputError = 74;

constexpr const char *kTryHelp = "Try 'varnex-calc --help' for more information.\n";

// Writes the whole text to standard output and flushes it; false, with errno kept, when the
// output fails (a full disk, a closed descriptor), which a bare `std::cout <<` would not tell.
bool writeOutput(std::string_view text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size())
        return false;
    return std::fflush(stdout) == 0;
}

int reportOutputFailure()
{
    const int error = errno != 0 ? errno : EIO;
    std::fprintf(stderr, "varnex-calc: cannot write standard output: %s\n", std::strerror(error));
    return kExitOutputError;
}

int printAndExit(std::string_view text)
{
    return writeOutput(text) ? 0 : reportOutputFailure();
}

// A file's name as the messages give it.
std::string fileName(const std::string &path, const char *what)
{
    return path == "-" ? std::string("standard input") : std::string(what) + " '" + visibleName(path) + "'";
}

// A count that is no whole number in digits is a usage error, as any option's wrong value is.
int usageError(const char *count, const Options &options)
{
    const std::string &given = std::string_view(count) == "variables" ? options.variables : options.factors;
    std::fprintf(stderr, "varnex-calc: option %s needs a whole number, not '%s'\n%s", option(count).c_str(),
                 given.c_str(), kTryHelp);
    return kExitUsage;
}

// Says what stops the calculation, in the command line's words (options and files, where the
// window names its fields), and gives the status that goes with it.
int stop(const Mistake &mistake, const Options &options)
{
    std::string text;
    int status = kExitStopped;
    switch (mistake.kind) {
    case Mistake::Kind::VariablesNotDigits:
    case Mistake::Kind::FactorsNotDigits:
        return usageError(mistake.kind == Mistake::Kind::VariablesNotDigits ? "variables" : "factors", options);
    case Mistake::Kind::VariablesOutOfRange:
        if (options.variables.empty())
            return usageError("variables", options);
        text = "--variables must range from " + std::to_string(kVariableRange.least) + " to "
            + std::to_string(kVariableRange.most) + ", not " + options.variables;
        break;
    case Mistake::Kind::FactorsOutOfRange:
        if (options.factors.empty())
            return usageError("factors", options);
        text = "--factors must range from " + std::to_string(kFactorRange.least) + " to "
            + std::to_string(kFactorRange.most) + ", not " + options.factors;
        break;
    case Mistake::Kind::SecondOrderOutOfRange:
        text = "--second-order must range from 1 to the number of first-order factors (--factors)";
        break;
    case Mistake::Kind::NoPatternData:
        // The audit's published pattern stands where the pattern would.
        text = fileName(options.audit.empty() ? options.pattern : options.audit, "the pattern file") + " holds no data";
        break;
    case Mistake::Kind::NoLoadingsData:
        text = fileName(options.loadings, "the loadings file") + " holds no data";
        break;
    case Mistake::Kind::NoFactorCorrelationsData:
        text = fileName(options.factorCorrelations, "the factor correlations file") + " holds no data";
        break;
    case Mistake::Kind::NoCorrelationsData:
        text = fileName(options.correlations, "the correlations file") + " holds no data";
        break;
    case Mistake::Kind::ObservationsNotDigits:
        std::fprintf(stderr, "varnex-calc: option '--observations' needs a whole number, not '%s'\n%s",
                     options.observations.c_str(), kTryHelp);
        return kExitUsage;
    case Mistake::Kind::ObservationsOutOfRange:
        text = "--observations " + mistake.message.substr(mistake.message.find("must"));
        break;
    case Mistake::Kind::AnalysisFailed:
    case Mistake::Kind::FactorsBeyondVariables:
    case Mistake::Kind::RunTooLong:
        text = mistake.shown();
        break;
    case Mistake::Kind::LoadingAboveOne:
    case Mistake::Kind::NoEstimate:
        text = mistake.shown();
        break;
    case Mistake::Kind::UnreadableText:
    case Mistake::Kind::ValueTooLarge:
    case Mistake::Kind::NotCorrelations:
        text = mistake.shown();
        status = kExitMatrixError;
        break;
    }
    std::fprintf(stderr, "varnex-calc: %s\n", text.c_str());
    return status;
}

void printNotes(const std::vector<std::string> &notes)
{
    for (const std::string &note : notes)
        std::fprintf(stderr, "varnex-calc: %s\n", note.c_str());
}


// Reads a file, or standard input for "-", whole; a failure is said and gives its status.
std::optional<int> readFile(const std::string &path, std::string &text)
{
    auto content = readInput(path);
    if (const auto *failure = std::get_if<InputFailure>(&content)) {
        std::fprintf(stderr, "varnex-calc: %s\n", failure->message.c_str());
        return failure->kind == InputFailure::Kind::TooLarge ? kExitMatrixError : kExitNoInput;
    }
    text = std::move(std::get<std::string>(content));
    return std::nullopt;
}

// What a run writes, all of it or none: the files asked for, and its standard output, which a file
// named "-" takes over alone (at most one is, as the command line checks).
class Delivery {
public:
    void file(const std::string &path, std::string content)
    {
        if (path == "-") {
            m_standardOutput = std::move(content);
            m_standardOutputTaken = true;
        } else {
            m_files.push_back({path, std::move(content)});
        }
    }
    void print(std::string text)
    {
        if (!m_standardOutputTaken)
            m_standardOutput = std::move(text);
    }

    // The files first, whole or not at all, then standard output; a failure is said and gives its status.
    int deliver() const
    {
        std::vector<OutputFile> files;
        for (const auto &[path, content] : m_files)
            files.push_back({path, content});
        if (const auto failure = writeOutputFiles(files)) {
            std::fprintf(stderr, "varnex-calc: cannot write '%s': %s\n", visibleName(m_files[failure->file].first).c_str(),
                         failure->reason.c_str());
            return kExitOutputError;
        }
        return printAndExit(m_standardOutput);
    }

private:
    std::vector<std::pair<std::string, std::string>> m_files;
    std::string m_standardOutput;
    bool m_standardOutputTaken = false;
};

// The name a file is known by in messages: its path, or "standard input".
std::string sourceName(const std::string &path)
{
    return path == "-" ? std::string("standard input") : visibleName(path);
}

// What a calculation's result writes: the influences, or the Schmid-Leiman table; and the report
// where it is asked for. `report` makes the report of the result.
int deliverResult(const Options &options, const CalculationResult &result, Delivery delivery,
                  const std::function<std::string()> &report)
{
    if (result.estimate)
        printNotes(EstimateNotes(*result.estimate));
    printNotes(result.readingNotes);
    const bool hierarchical = options.schmidLeiman || !options.report.empty();
    if (hierarchical && result.noSolution)
        return stop(*result.noSolution, options);
    if (!options.report.empty())
        delivery.file(options.report, report());
    if (!options.schmidLeiman)
        delivery.print(FormatInfluence(result.influence, LineEnd::Lf));
    else
        delivery.print(FormatSchmidLeiman(*result.tables,
                                          options.csv ? TableFormat::CommaSeparated : TableFormat::TabSeparated));
    return delivery.deliver();
}

int calculate(const Options &options, CalculationRequest request)
{
    std::string pattern;
    std::string loadings;
    for (auto [path, text] : {std::pair{&options.pattern, &pattern}, std::pair{&options.loadings, &loadings}})
        if (const auto status = readFile(*path, *text))
            return *status;
    request.pattern = pattern;
    const bool estimated = !options.factorCorrelations.empty();
    if (estimated)
        request.loadings = LoadingsFromFactorCorrelations{loadings, options.method};
    else
        request.loadings = LoadingsText{loadings};

    const CalculationOutcome outcome = Calculate(request);
    if (const auto *problem = std::get_if<CalculationProblem>(&outcome))
        return stop(problem->mistake, options);
    const auto &result = std::get<CalculationResult>(outcome);
    const std::string loadingsName =
        estimated ? sourceName(options.loadings) + " (factor correlations)" : sourceName(options.loadings);
    return deliverResult(options, result, {}, [&] {
        return FormatReport({sourceName(options.pattern), pattern, loadingsName, loadings, result.matrices,
                             *result.solution, nullptr, &*result.tables});
    });
}

// The form of the analysis, with the correlation matrix's text and the names of the files.
AnalysisForm formFor(const Options &options, const CalculationRequest &request, const std::string &text)
{
    AnalysisForm form = options.form;
    form.correlations = text;
    form.names = request.names;
    form.hierarchicalSolution = request.hierarchicalSolution;
    return form;
}

int suggestFactors(const Options &options, const CalculationRequest &request, const std::string &text)
{
    const auto suggested = formFor(options, request, text).suggest();
    if (const auto *problem = std::get_if<CalculationProblem>(&suggested))
        return stop(problem->mistake, options);
    const auto &result = std::get<FactorCountResult>(suggested);
    const FactorCountTables tables = TabulateFactorCount(result.suggestion);
    printNotes(tables.suggestions);
    Delivery delivery;
    if (!options.report.empty())
        delivery.file(options.report, FormatFactorCountReport(sourceName(options.correlations), text, result.suggestion));
    delivery.print(FormatTable(tables.table, TableFormat::TabSeparated));
    return delivery.deliver();
}

int analyse(const Options &options, const CalculationRequest &request, const std::string &text)
{
    const auto analysed = formFor(options, request, text).analyse();
    if (const auto *problem = std::get_if<CalculationProblem>(&analysed))
        return stop(problem->mistake, options);
    const AnalysisResult &result = std::get<AnalysisResult>(analysed);
    const AnalysisTables tables = TabulateAnalysis(result.analysis);
    printNotes(tables.notes);
    Delivery delivery;
    for (const auto &[path, rows] : {std::pair{&options.patternOut, &tables.patternRows},
                                     std::pair{&options.phiOut, &tables.phiRows}})
        if (!path->empty())
            delivery.file(*path, *rows);
    if (!result.calculation) {
        std::fprintf(stderr, "varnex-calc: %s\n", result.noSecondOrder.c_str());
        // Correlated factors that no second-order factor fits stop the calculation; factors that
        // do not correlate leave their pattern to print, unless the solution was asked for.
        if (result.analysis.oblique() || options.schmidLeiman || !options.report.empty())
            return kExitStopped;
        delivery.print(tables.patternRows);
        return delivery.deliver();
    }
    const CalculationResult &calculation = *result.calculation;
    return deliverResult(options, calculation, std::move(delivery), [&] {
        return FormatReport({sourceName(options.correlations), text, {}, {}, calculation.matrices,
                             *calculation.solution, &tables, &*calculation.tables});
    });
}

int audit(const Options &options, const CalculationRequest &request, const std::string &text)
{
    AnalysisForm form = formFor(options, request, text);
    for (auto [path, read] : {std::pair{&options.audit, &form.publishedPattern},
                              std::pair{&options.auditPhi, &form.publishedPhi}})
        if (!path->empty())
            if (const auto status = readFile(*path, *read))
                return *status;
    const std::string patternName = sourceName(options.audit);
    const std::string phiName = sourceName(options.auditPhi);
    form.names.pattern = patternName;
    form.names.factorCorrelations = phiName;
    const auto audited = form.audit();
    if (const auto *problem = std::get_if<CalculationProblem>(&audited))
        return stop(problem->mistake, options);
    const AuditResult &result = std::get<AuditResult>(audited);
    const AuditTables tables = TabulateAudit(result.audit, result.rowNames, result.sensitivity);
    printNotes(result.correlations.notes);
    printNotes(tables.notes);
    Delivery delivery;
    if (!options.report.empty())
        delivery.file(options.report, FormatAuditReport({sourceName(options.correlations), text, patternName,
                                                         form.publishedPattern,
                                                         options.auditPhi.empty() ? std::string() : phiName,
                                                         form.publishedPhi, result}));
    std::string output = FormatTable(tables.ranking, TableFormat::TabSeparated) + tables.verdict + "\n";
    if (!tables.sensitivity.rows.empty())
        output += "\n" + FormatTable(tables.sensitivity, TableFormat::TabSeparated);
    delivery.print(std::move(output));
    return delivery.deliver();
}

} // namespace

int main(int argc, char **argv)
{
    // A reader that stops early (varnex-calc ... | head) makes the write fail with EPIPE, a failure
    // to write like any other, said and given status 74, rather than ending the program in silence.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    Options options;
    try {
        options = parseArguments(argc, argv);
    } catch (const UsageError &error) {
        std::fprintf(stderr, "varnex-calc: %s\n%s", error.text.c_str(), kTryHelp);
        return kExitUsage;
    } catch (const CountOutOfRange &error) {
        std::fprintf(stderr, "varnex-calc: %s\n", error.text.c_str());
        return kExitStopped;
    }
    if (options.help)
        return printAndExit(usageText());
    if (options.version)
        return printAndExit("varnex-calc " VARNEX_SHORT_VERSION "\n");

    // Failures name the file, as a compiler's do.
    const std::string patternSource = sourceName(options.pattern);
    const std::string loadingsSource = sourceName(options.loadings);
    const std::string correlationsSource = sourceName(options.correlations);
    CalculationRequest request{.variables = options.variables,
                               .factors = options.factors,
                               .countReading = CountReading::Digits,
                               .secondOrderFactors = options.secondOrderFactors,
                               .hierarchicalSolution = options.schmidLeiman || !options.report.empty(),
                               .names = {patternSource, loadingsSource, loadingsSource, correlationsSource}};
    if (!options.analysing()) {
        // Bad counts are refused before any file is read: no point reading what cannot be used.
        if (const auto problem = CheckCalculationCounts(request))
            return stop(problem->mistake, options);
        return calculate(options, request);
    }
    std::string text;
    if (const auto status = readFile(options.correlations, text))
        return *status;
    if (!options.audit.empty())
        return audit(options, request, text);
    return options.suggestFactors ? suggestFactors(options, request, text) : analyse(options, request, text);
}
