#include "cli/command_line.h"

#include "calc/text/decimal_number.h"
#include "calc/text/number_format.h"
#include "calc/text/visible_name.h"
#include "files/output_file.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <map>
#include <set>
#include <vector>

std::string option(std::string_view name)
{
    return "'--" + std::string(name) + "'";
}

namespace {

// How a whole number beyond its type's range is taken: refused, or, for a count whose range is
// checked after, as the largest, so that it is said to be out of that range as any other.
enum class Beyond { Refused, Largest };

// A whole number as a script passes it: digits only, so that a typo such as "5abc", "5,9" or "-1"
// is an error instead of a number read from the text's start.
template <typename Whole>
Whole wholeNumber(std::string_view name, std::string_view text, Beyond beyond = Beyond::Refused)
{
    Whole number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos
        || (error != std::errc() && error != std::errc::result_out_of_range) || end != text.data() + text.size())
        throw UsageError{"option " + option(name) + " needs a whole number, not '" + std::string(text) + "'"};
    if (error == std::errc::result_out_of_range && beyond == Beyond::Largest)
        return std::numeric_limits<Whole>::max();
    if (error == std::errc::result_out_of_range)
        throw UsageError{"option " + option(name) + " is out of range: '" + std::string(text) + "'"};
    return number;
}

// What varnex-calc is asked to do, as the options that stand for it say: the product of the two
// matrices (or the hierarchical solution), the same with the loadings estimated from Phi, or from
// a correlation matrix an analysis, the number of factors suggested, or an audit.
enum class Run { Calculate, Estimate, Analyse, Suggest, Audit };

constexpr unsigned bit(Run run)
{
    return 1u << unsigned(run);
}
constexpr unsigned kMatrices = bit(Run::Calculate) | bit(Run::Estimate);
constexpr unsigned kCorrelations = bit(Run::Analyse) | bit(Run::Suggest) | bit(Run::Audit);

// The run that the others refine (an audit is an analysis checked against a table), and the option
// that stands for a run.
Run baseOf(Run run)
{
    return bit(run) & kMatrices ? Run::Calculate : Run::Analyse;
}
std::string_view optionOf(Run run)
{
    switch (run) {
    case Run::Estimate:
        return "factor-correlations";
    case Run::Suggest:
        return "suggest-factors";
    case Run::Audit:
        return "audit";
    default:
        return "correlations";
    }
}

// Each option: whether it takes a value, the runs it belongs to, what the form takes it as, and
// why it does not combine with the option of a run it does not belong to.
struct OptionRow {
    std::string_view name;
    bool value;
    unsigned runs;
    std::optional<FormField> field = std::nullopt;
    std::string_view why = {};
};

constexpr unsigned kEvery = kMatrices | kCorrelations;
constexpr unsigned kAnalysis = bit(Run::Analyse);
const OptionRow kOptions[] = {
    {"help", false, kEvery},
    {"version", false, kEvery},
    {"variables", true, kEvery},
    {"factors", true, kEvery & ~bit(Run::Suggest)},
    {"pattern", true, kMatrices},
    {"loadings", true, bit(Run::Calculate)},
    {"factor-correlations", true, bit(Run::Estimate)},
    {"second-order", true, bit(Run::Calculate), std::nullopt, " (one second-order factor)"},
    {"schmid-leiman", false, kMatrices | kAnalysis},
    {"csv", false, kMatrices | kAnalysis},
    {"report", true, kEvery},
    {"correlations", true, kCorrelations},
    {"observations", true, kCorrelations},
    {"extraction", true, kAnalysis, FormField::Extraction},
    {"rotation", true, kAnalysis, FormField::Rotation},
    {"gamma", true, kAnalysis, FormField::Gamma},
    {"geomin-epsilon", true, kAnalysis, FormField::Epsilon},
    {"promax-power", true, kAnalysis, FormField::PromaxPower},
    {"promax-target", true, kAnalysis, FormField::PromaxTarget},
    {"no-kaiser", false, kAnalysis, FormField::Kaiser},
    {"starts", true, kAnalysis | bit(Run::Audit), FormField::Starts},
    {"seed", true, kCorrelations, FormField::Seed},
    {"pattern-out", true, kAnalysis},
    {"phi-out", true, kAnalysis},
    {"suggest-factors", false, bit(Run::Suggest)},
    {"audit", true, bit(Run::Audit)},
    {"audit-phi", true, bit(Run::Audit)},
    {"perturb", true, bit(Run::Audit), FormField::Redrawings},
    {"method", true, bit(Run::Estimate) | kAnalysis | bit(Run::Audit), FormField::SecondOrder},
};

// The options of the runs an option belongs to, as the message that it applies to them only says:
// "'--factor-correlations' and '--correlations'".
std::string runsOf(const OptionRow &row)
{
    std::vector<std::string> options;
    for (const Run run : {Run::Estimate, Run::Analyse, Run::Suggest, Run::Audit}) {
        if (!(row.runs & bit(run)) || (run != baseOf(run) && (row.runs & bit(baseOf(run)))))
            continue;
        const std::string named = option(optionOf(run) == row.name ? optionOf(baseOf(run)) : optionOf(run));
        if (std::find(options.begin(), options.end(), named) == options.end())
            options.push_back(named);
    }
    return listed(options, " and ");
}

// Whether an option belongs to none of the runs of the correlation matrix's kind, given with one.
bool replacedByCorrelations(const OptionRow &row, Run run)
{
    return (bit(run) & kCorrelations) && !(row.runs & kCorrelations);
}

// Refuses an option given in a run it does not belong to: one that another run's option stands
// for (an audit's --perturb) applies to that run only; one of the run this one refines (an
// analysis's --rotation in an audit) does not combine with this run's option.
void refuseOutOfItsRun(const OptionRow &row, Run run)
{
    if (row.runs & bit(run))
        return;
    const std::string named = "option " + option(row.name);
    if (replacedByCorrelations(row, run))
        throw UsageError{named + " does not combine with '--correlations', which stands in place of the pattern and "
                                 "the loadings"};
    const unsigned family = bit(run) & kMatrices ? kMatrices : kCorrelations;
    bool standsForARun = false;
    for (const Run other : {Run::Estimate, Run::Analyse, Run::Suggest, Run::Audit})
        standsForARun = standsForARun || optionOf(other) == row.name;
    if (run != baseOf(run) && ((row.runs & bit(baseOf(run))) || ((row.runs & family) && standsForARun)))
        throw UsageError{named + " does not combine with " + option(optionOf(run)) + std::string(row.why)};
    throw UsageError{named + " applies to " + runsOf(row) + " only"};
}

// A value the form did not take, said as the option's. A count given in digits but out of its
// range stops as the calculation's counts do.
[[noreturn]] void refuse(const FormRefusal &refusal, std::string_view given)
{
    const auto row = std::find_if(std::begin(kOptions), std::end(kOptions),
                                  [&](const OptionRow &candidate) { return candidate.field == refusal.field; });
    const std::string named = option(row->name);
    const bool count = refusal.field == FormField::Starts || refusal.field == FormField::Redrawings;
    if (count && refusal.outOfRange)
        throw CountOutOfRange{"--" + std::string(row->name) + " must range from 0 to "
                              + formatMatrixValue(numberRange(refusal.field)->most) + ", not " + std::string(given)};
    if (count)
        throw UsageError{"option " + named + " needs a whole number, not '" + std::string(given) + "'"};
    throw UsageError{"option " + named + " takes " + fieldTakes(refusal.field) + ", not '" + std::string(given) + "'"};
}

void take(std::optional<FormRefusal> refusal, std::string_view given)
{
    if (refusal)
        refuse(*refusal, given);
}

} // namespace

Options parseArguments(int argc, char **argv)
{
    Options options;
    std::map<std::string_view, std::string> values;
    std::set<std::string_view> given;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "-h")
            argument = "--help";
        if (argument.substr(0, 2) != "--")
            throw UsageError{"unexpected argument '" + std::string(argument) + "'"};
        argument.remove_prefix(2);
        std::optional<std::string_view> value;
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
        }
        const auto row = std::find_if(std::begin(kOptions), std::end(kOptions),
                                      [&](const OptionRow &candidate) { return candidate.name == argument; });
        if (row == std::end(kOptions))
            throw UsageError{"unknown option " + option(argument)};
        if (!given.insert(row->name).second)
            throw UsageError{"option " + option(argument) + " is given twice"};
        if (!row->value) {
            if (value)
                throw UsageError{"option " + option(argument) + " takes no value"};
            continue;
        }
        if (!value) {
            if (i + 1 >= argc)
                throw UsageError{"option " + option(argument) + " needs a value"};
            value = argv[++i];
        }
        values[row->name] = *value;
    }
    const auto has = [&given](std::string_view name) { return given.count(name) > 0; };
    const auto valueOf = [&values](std::string_view name) { return values.count(name) ? values.at(name) : std::string(); };
    options.help = has("help");
    options.version = has("version");
    if (options.help || options.version)
        return options;
    const auto require = [&has](std::string_view name) {
        if (!has(name))
            throw UsageError{"option " + option(name) + " is missing"};
    };
    for (const auto &[name, field] : {std::pair{"variables", &options.variables}, {"factors", &options.factors},
                                      {"pattern", &options.pattern}, {"loadings", &options.loadings},
                                      {"factor-correlations", &options.factorCorrelations},
                                      {"report", &options.report}, {"correlations", &options.correlations},
                                      {"observations", &options.observations}, {"pattern-out", &options.patternOut},
                                      {"phi-out", &options.phiOut}, {"audit", &options.audit},
                                      {"audit-phi", &options.auditPhi}})
        *field = valueOf(name);
    options.schmidLeiman = has("schmid-leiman");
    options.csv = has("csv");
    options.suggestFactors = has("suggest-factors");

    const Run run = !has("correlations")       ? (has("factor-correlations") ? Run::Estimate : Run::Calculate)
                    : has("audit")             ? Run::Audit
                    : options.suggestFactors   ? Run::Suggest
                                               : Run::Analyse;
    if (bit(run) & kMatrices) {
        require("variables");
        require("factors");
        require("pattern");
        if (has("factor-correlations") == has("loadings"))
            throw UsageError{"give either '--loadings' or '--factor-correlations', one of the two"};
    }
    // The options that the correlation matrix stands in place of first, then what it needs, then
    // every option in the order of the table.
    for (const OptionRow &row : kOptions)
        if (has(row.name) && replacedByCorrelations(row, run))
            refuseOutOfItsRun(row, run);
    if (!(bit(run) & kMatrices) && !options.suggestFactors)
        require("factors");
    for (const OptionRow &row : kOptions)
        if (has(row.name))
            refuseOutOfItsRun(row, run);
    if (bit(run) & kMatrices) {
        if (run == Run::Estimate)
            options.loadings = options.factorCorrelations;
        if (options.pattern == "-" && options.loadings == "-")
            throw UsageError{"only one of the two matrices can come from standard input"};
    } else {
        if (options.correlations.empty())
            throw UsageError{"option '--correlations' needs a file name"};
    }
    if (run == Run::Audit) {
        for (const auto &[name, file] : {std::pair<std::string_view, const std::string *>{"audit", &options.audit},
                                         {"audit-phi", &options.auditPhi}})
            if (has(name) && file->empty())
                throw UsageError{"option " + option(name) + " needs a file name"};
        if (options.audit == "-" && options.auditPhi == "-")
            throw UsageError{"only one of the two tables can come from standard input"};
        if (options.correlations == "-" && (options.audit == "-" || options.auditPhi == "-"))
            throw UsageError{"only one of the correlations and the tables can come from standard input"};
    }

    // The settings, as the form takes them: the choices first, so that the others can be checked
    // against the rotation chosen.
    AnalysisForm &form = options.form;
    if (has("method")) {
        if (run == Run::Estimate) {
            const EstimationRow *row = rowNamed(estimationRows(), valueOf("method"));
            if (!row)
                refuse({FormField::SecondOrder}, valueOf("method"));
            options.method = row->method;
        } else {
            take(form.choose(FormField::SecondOrder, valueOf("method")), valueOf("method"));
        }
    }
    for (const auto &[name, field] : {std::pair{"extraction", FormField::Extraction}, {"rotation", FormField::Rotation}})
        if (has(name))
            take(form.choose(field, valueOf(name)), valueOf(name));
    // A parameter of some rotations only, given for another, is a mistake.
    for (const OptionRow &row : kOptions)
        if (has(row.name) && row.field && run == Run::Analyse && !form.applies(*row.field))
            if (const auto setting = settingOf(*row.field)) {
                std::vector<std::string> rotations;
                for (const RotationMethod method : rotationsTaking(*setting))
                    rotations.push_back("'--rotation " + std::string(rowOf(method).name) + "'");
                if (!rotations.empty())
                    throw UsageError{"option " + option(row.name) + " applies to " + listed(rotations, " or ") + " only"};
            }
    for (const OptionRow &row : kOptions) {
        if (!has(row.name) || !row.field)
            continue;
        const std::string value = valueOf(row.name);
        switch (*row.field) {
        case FormField::Extraction:
        case FormField::Rotation:
        case FormField::SecondOrder:
            break;
        case FormField::PromaxTarget:
            take(form.choose(*row.field, value), value);
            break;
        case FormField::Kaiser:
            form.setKaiser(false);
            break;
        case FormField::Seed:
            take(form.setSeed(value), value);
            break;
        default:
            take(form.setNumber(*row.field, std::string_view(value)), value);
            break;
        }
    }
    form.observations = options.observations;
    form.factors = options.factors;
    form.variables = options.variables;

    if (has("second-order"))
        options.secondOrderFactors = wholeNumber<std::int64_t>("second-order", valueOf("second-order"), Beyond::Largest);
    if ((options.schmidLeiman || has("report")) && options.secondOrderFactors != 1)
        throw UsageError{"the Schmid-Leiman solution needs one second-order factor (--second-order 1)"};
    // Nothing is written over what is read: compared as files, so that "./x.txt", a link to it or
    // standard input or output opened on it (< x.txt, >> x.txt) count too.
    const auto file = [](const std::string &path, int standard) {
        return path == "-" ? FileOrDescriptor(standard) : FileOrDescriptor(path);
    };
    const std::pair<std::string_view, const std::string *> outputs[] = {
        {"report", &options.report}, {"pattern-out", &options.patternOut}, {"phi-out", &options.phiOut}};
    for (const auto &[name, written] : outputs)
        if (has(name) && written->empty())
            throw UsageError{"option " + option(name) + " needs a file name"};
    // Each output has a place of its own, so that none is written over another's.
    for (std::size_t a = 0; a < std::size(outputs); ++a)
        for (std::size_t b = a + 1; b < std::size(outputs); ++b) {
            const std::string &one = *outputs[a].second;
            const std::string &other = *outputs[b].second;
            if (one.empty() || other.empty())
                continue;
            const std::string both = option(outputs[a].first) + " and " + option(outputs[b].first);
            if (one == "-" && other == "-")
                throw UsageError{"options " + both + " both name standard output (-), which can hold one of them"};
            if (one != "-" && other != "-" && samePlace(one, other))
                throw UsageError{"options " + both + " name the same file"};
        }
    for (const std::string *input :
         {&options.pattern, &options.loadings, &options.correlations, &options.audit, &options.auditPhi}) {
        if (input->empty())
            continue;
        const std::string inputName =
            *input == "-" ? "standard input's file" : "the input file '" + visibleName(*input) + "'";
        for (const auto &[name, written] : outputs)
            if (!written->empty() && *written != "-" && sameRegularFile(*written, file(*input, fileno(stdin))))
                throw UsageError{"option " + option(name) + " names " + inputName};
        if (sameRegularFile(fileno(stdout), file(*input, fileno(stdin))))
            throw UsageError{"standard output is " + inputName};
    }
    if (options.csv && !options.schmidLeiman)
        throw UsageError{"option '--csv' applies to the Schmid-Leiman solution only (--schmid-leiman)"};
    return options;
}
