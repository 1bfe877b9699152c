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
#include <set>

const std::string_view kUsage =
    "Usage: varnex-calc --variables V --factors F --pattern FILE --loadings FILE\n"
    "                   [--second-order K | [--schmid-leiman [--csv]] [--report FILE]]\n"
    "       varnex-calc --variables V --factors F --pattern FILE --factor-correlations FILE\n"
    "                   [--method minres|ml] [--schmid-leiman [--csv]] [--report FILE]\n"
    "       varnex-calc --correlations FILE --factors F [--observations N] [--variables V]\n"
    "                   [analysis options] [--pattern-out FILE] [--phi-out FILE]\n"
    "                   [--method minres|ml] [--schmid-leiman [--csv]] [--report FILE]\n"
    "       varnex-calc --correlations FILE --suggest-factors [--observations N] [--seed X]\n"
    "                   [--report FILE]\n"
    "       varnex-calc --correlations FILE --factors F --audit FILE [--audit-phi FILE]\n"
    "                   [--observations N] [--perturb M] [--starts S] [--seed X] [--method minres|ml]\n"
    "\n"
    "Prints the influence of the second-order factor on each observed variable: the product of\n"
    "the first-order pattern matrix (V rows of F numbers, in FILE) and the second-order loadings\n"
    "(F lines of one number). FILE may be - for standard input (for one of the two only).\n"
    "V ranges from 4 to 99, F from 2 to 10, both whole numbers in digits. Numbers are separated\n"
    "by spaces or tabs, one matrix row per line; a matrix text may hold at most 16 MiB. Copied\n"
    "tables are read as a person sees them, or refused: cells by their columns (tabs, or where\n"
    "the numbers stand in a printout aligned with spaces), an empty cell refused (printouts hide\n"
    "loadings below a cutoff so), the header naming the columns (h2, u2, com and the like are set\n"
    "aside, said on standard error), labels in the first cell or the words before the numbers,\n"
    "titles, prompts and summary lines (SS loadings, Eigenvalue) skipped, model summaries (=~,\n"
    "Std.Err) refused. F loadings given as one row are read as the column. Messages name the file\n"
    "and the line.\n"
    "\n"
    "  --factor-correlations FILE\n"
    "                    in place of --loadings: the first-order factors' correlations, F by F\n"
    "                    (whole or the lower triangle, 1 on the diagonal), from which the\n"
    "                    loadings of one second-order factor are estimated (3 factors exactly,\n"
    "                    2 by taking both loadings equal); the estimate and its fit are said on\n"
    "                    standard error, in the Schmid-Leiman notes and in the report\n"
    "  --method M        with --factor-correlations: minres (least squares on the correlations,\n"
    "                    the default) or ml (maximum likelihood)\n"
    "  --second-order K  read the loadings as F lines of K numbers (K from 1 to F, 1 by default)\n"
    "                    and print the V by K product, values separated by tabs\n"
    "  --schmid-leiman   print the Schmid-Leiman solution instead (one second-order factor):\n"
    "                    per variable (named by its row's label, if any) g, the residualized\n"
    "                    loadings F1* to FF*, h2, u2, p2 and its first-order factor; then ECV,\n"
    "                    omega hierarchical, omega total and H; then per factor (g, F1 ... FF)\n"
    "                    its items, omega, omega hierarchical, H and factor determinacy (FD);\n"
    "                    then PUC; separated by tabs\n"
    "  --csv             with --schmid-leiman: separate the values by commas (CSV)\n"
    "  --report FILE     also write the whole hierarchical solution, with the inputs, a path\n"
    "                    diagram and the variance of each variable, to FILE as one\n"
    "                    self-contained HTML page (a file is written whole or not at all,\n"
    "                    keeping its owner and permissions; never one of the input files);\n"
    "                    FILE - writes the report alone to standard output\n"
    "\n"
    "From a correlation matrix (the analysis a paper's matrix allows):\n"
    "  --correlations FILE\n"
    "                    in place of --pattern and --loadings: the variables' correlations,\n"
    "                    whole or the lower triangle, with the labels a printout has; V (4 to\n"
    "                    99) is the matrix's own, and --variables, if given, must agree. F\n"
    "                    factors are extracted and rotated to a tight optimum; where they\n"
    "                    correlate, the loadings of one second-order factor are estimated from\n"
    "                    their correlations (--method) and everything goes on as with --pattern\n"
    "                    and --factor-correlations. After an orthogonal rotation or none, the\n"
    "                    rotated pattern is printed instead, and standard error says why\n"
    "  --observations N  the number of observations: the chi-square of maximum likelihood and\n"
    "                    parallel analysis need it\n"
    "  --extraction M    minres (least squares, the default), ml (maximum likelihood) or paf\n"
    "                    (principal axes, iterated to convergence)\n"
    "  --rotation M      oblimin (the default), quartimin, geomin, promax, varimax or none\n"
    "  --gamma G         oblimin's gamma (0, the default, is quartimin)\n"
    "  --geomin-epsilon E\n"
    "                    geomin's epsilon (0.01 by default)\n"
    "  --promax-power P  promax's power (4 by default)\n"
    "  --promax-target T raw (the target fitted to the varimax loadings, as R's promax, the\n"
    "                    default) or normalized (to their rows divided by their lengths, as psych\n"
    "                    and SPSS)\n"
    "  --no-kaiser       rotate without Kaiser's normalisation of the rows\n"
    "  --starts S        random starts of the rotation besides the identity (100 by default);\n"
    "                    how many converged, the distinct minima and the best's share are said\n"
    "                    (at most 100000, and no more than a run of about 5 minutes allows for\n"
    "                    the matrix's size, as --perturb; the message says how many)\n"
    "  --seed X          the random starts' and the simulations' seed (0 to 2^64 - 1, 1 by\n"
    "                    default)\n"
    "  --pattern-out FILE\n"
    "                    write the rotated pattern (V lines of F numbers, every digit)\n"
    "  --phi-out FILE    write the factors' correlations (F lines of F numbers; the identity\n"
    "                    after an orthogonal rotation or none)\n"
    "                    (the files of --report, --pattern-out and --phi-out are written all or\n"
    "                    none, each to a place of its own; one may be -, standard output, which\n"
    "                    then holds it alone)\n"
    "\n"
    "Which analysis reproduces a published table:\n"
    "  --audit FILE      the paper's pattern (V rows of F numbers, as printed): every convention\n"
    "                    is run on the correlations (minres, ml, paf converged and paf stopped\n"
    "                    as psych stops it; oblimin with and without Kaiser's normalisation,\n"
    "                    geomin with epsilon .01 and .001, promax with powers 3 and 4 to the raw\n"
    "                    and the normalized target, varimax), each distinct minimum its search\n"
    "                    finds matched to the printed columns (order and sign), and all ranked\n"
    "                    by the largest difference from a printed cell; printed as a table\n"
    "                    (extraction, rotation, settings, minimum, max_difference,\n"
    "                    rms_difference, cells_beyond_rounding: the cells that differ by more\n"
    "                    than half a unit of their last printed digit), best first, then a\n"
    "                    verdict line naming the convention that reproduces the table within\n"
    "                    its rounding, or the closest and its differing cells\n"
    "  --audit-phi FILE  the paper's factor correlations, F by F, compared too\n"
    "                    (each search of an audit makes 25 random starts unless --starts says\n"
    "                    otherwise)\n"
    "  --perturb M       then redraw the correlation matrix M times (200 by default, 0 for\n"
    "                    none) within its printed rounding, redo the best convention, and print\n"
    "                    the 2.5% and 97.5% points of omega hierarchical, omega total, ECV and\n"
    "                    each loading beside its value (widened to the value where it lies\n"
    "                    beyond them), after an empty line; --report FILE writes all of it as\n"
    "                    HTML, the cells not reproduced highlighted\n"
    "  --suggest-factors print the eigenvalues, parallel analysis (with N) and Velicer's MAP\n"
    "                    as a table, what each rule suggests on standard error, and with\n"
    "                    --report a scree plot\n"
    "\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "Exit status:\n"
    "  0   the result was printed\n"
    "  1   the calculation stopped with one of its messages: a count out of its range (the\n"
    "      variables, factors, observations, starts or redrawings), no data, factor\n"
    "      correlations that no one second-order factor fits (given, or of an oblique\n"
    "      rotation), or, for the Schmid-Leiman solution or the report only, a second-order\n"
    "      loading outside -1 to 1 (the product itself is defined for any loading) or factors\n"
    "      that do not correlate (an orthogonal rotation or none)\n"
    "  2   a matrix text is not a matrix of the expected shape (correlations that are none),\n"
    "      or is larger than 16 MiB\n"
    "  64  bad usage: an unknown or missing option, a count that is not a whole number in\n"
    "      digits, a setting out of its range, or a report or standard output that would write\n"
    "      over an input file\n"
    "  66  a file or standard input could not be read\n"
    "  74  the output, the report or a written matrix could not be written (a full disk, a\n"
    "      closed standard output or one whose reader stopped early, a missing folder)\n";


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

// A count of an option's, from 0 to `most`.
int countOption(std::string_view name, std::string_view text, int most)
{
    if (wholeNumber<std::uint64_t>(name, text, Beyond::Largest) > std::uint64_t(most))
        throw CountOutOfRange{"--" + std::string(name) + " must range from 0 to " + std::to_string(most) + ", not "
                              + std::string(text)};
    return int(wholeNumber<std::uint64_t>(name, text));
}

// A number such as "0.5", "-1" or "1e-3", within [least, most].
double realNumber(std::string_view name, std::string_view text, double least, double most)
{
    const DecimalNumber read = readDecimalNumber(text.substr(text.substr(0, 1) == "-"));
    const bool whole = read.status == DecimalNumber::Status::Read && read.stop == text.data() + text.size();
    const double value = text.substr(0, 1) == "-" ? -read.value : read.value;
    if (!whole || !(value >= least && value <= most))
        throw UsageError{"option " + option(name) + " takes a number from " + formatMatrixValue(least) + " to "
                         + formatMatrixValue(most) + ", not '" + std::string(text) + "'"};
    return value;
}

// One of the words an option takes.
template <typename Choice>
Choice chosen(std::string_view name, std::string_view text, std::initializer_list<std::pair<std::string_view, Choice>> choices)
{
    for (const auto &[word, choice] : choices)
        if (word == text)
            return choice;
    std::string words;
    std::size_t index = 0;
    for (const auto &[word, choice] : choices) {
        if (index > 0)
            words += index + 1 == choices.size() ? " or " : ", ";
        words += word;
        ++index;
    }
    throw UsageError{"option " + option(name) + " takes " + words + ", not '" + std::string(text) + "'"};
}

} // namespace

Options parseArguments(int argc, char **argv)
{
    Options options;
    std::string secondOrder, method, extraction, rotation, gamma, epsilon, power, target, starts, seed, perturb;
    struct ValueOption {
        std::string_view name;
        std::string *field;
    };
    const ValueOption valueOptions[] = {{"variables", &options.variables},
                                        {"factors", &options.factors},
                                        {"pattern", &options.pattern},
                                        {"loadings", &options.loadings},
                                        {"factor-correlations", &options.factorCorrelations},
                                        {"method", &method},
                                        {"second-order", &secondOrder},
                                        {"report", &options.report},
                                        {"correlations", &options.correlations},
                                        {"observations", &options.observations},
                                        {"extraction", &extraction},
                                        {"rotation", &rotation},
                                        {"gamma", &gamma},
                                        {"geomin-epsilon", &epsilon},
                                        {"promax-power", &power},
                                        {"promax-target", &target},
                                        {"starts", &starts},
                                        {"seed", &seed},
                                        {"pattern-out", &options.patternOut},
                                        {"phi-out", &options.phiOut},
                                        {"audit", &options.audit},
                                        {"audit-phi", &options.auditPhi},
                                        {"perturb", &perturb}};
    bool noKaiser = false;
    const std::pair<std::string_view, bool *> flagOptions[] = {{"help", &options.help},
                                                                {"version", &options.version},
                                                                {"schmid-leiman", &options.schmidLeiman},
                                                                {"csv", &options.csv},
                                                                {"no-kaiser", &noKaiser},
                                                                {"suggest-factors", &options.suggestFactors}};

    std::set<std::string, std::less<>> given;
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
        const auto flag = std::find_if(std::begin(flagOptions), std::end(flagOptions),
                                       [&](const auto &candidate) { return candidate.first == argument; });
        const auto valueOption = std::find_if(std::begin(valueOptions), std::end(valueOptions),
                                              [&](const ValueOption &candidate) { return candidate.name == argument; });
        if (flag == std::end(flagOptions) && valueOption == std::end(valueOptions))
            throw UsageError{"unknown option " + option(argument)};
        if (!given.emplace(argument).second)
            throw UsageError{"option " + option(argument) + " is given twice"};
        if (flag != std::end(flagOptions)) {
            if (value)
                throw UsageError{"option " + option(argument) + " takes no value"};
            *flag->second = true;
            continue;
        }
        if (!value) {
            if (i + 1 >= argc)
                throw UsageError{"option " + option(argument) + " needs a value"};
            value = argv[++i];
        }
        *valueOption->field = *value;
    }
    if (options.help || options.version)
        return options;
    const auto has = [&given](std::string_view name) { return given.count(name) > 0; };
    const auto require = [&has](std::string_view name) {
        if (!has(name))
            throw UsageError{"option " + option(name) + " is missing"};
    };
    const auto onlyWith = [&has](std::string_view name, bool allowed, std::string_view with) {
        if (has(name) && !allowed)
            throw UsageError{"option " + option(name) + " applies to " + std::string(with) + " only"};
    };

    const bool analysing = has("correlations");
    if (analysing) {
        for (std::string_view replaced : {"pattern", "loadings", "factor-correlations", "second-order"})
            if (has(replaced))
                throw UsageError{"option " + option(replaced) + " does not combine with '--correlations', which "
                                 "stands in place of the pattern and the loadings"};
        if (!options.suggestFactors)
            require("factors");
        if (options.correlations.empty())
            throw UsageError{"option '--correlations' needs a file name"};
    } else {
        require("variables");
        require("factors");
        require("pattern");
        const bool phi = has("factor-correlations");
        if (phi == has("loadings"))
            throw UsageError{"give either '--loadings' or '--factor-correlations', one of the two"};
        if (phi)
            options.loadings = options.factorCorrelations;
        if (phi && has("second-order"))
            throw UsageError{"option '--second-order' does not combine with '--factor-correlations' (one "
                             "second-order factor)"};
        if (options.pattern == "-" && options.loadings == "-")
            throw UsageError{"only one of the two matrices can come from standard input"};
    }
    const std::string_view analysisOnly = "'--correlations'";
    for (std::string_view name : {"observations", "extraction", "rotation", "gamma", "geomin-epsilon", "promax-power",
                                  "promax-target", "no-kaiser", "starts", "seed", "pattern-out", "phi-out",
                                  "suggest-factors", "audit"})
        onlyWith(name, analysing, analysisOnly);
    for (std::string_view name : {"audit-phi", "perturb"})
        onlyWith(name, has("audit"), "'--audit'");
    if (has("audit")) {
        // The audit runs every convention itself, and reports a ranking, not one solution.
        for (std::string_view name : {"extraction", "rotation", "gamma", "geomin-epsilon", "promax-power",
                                      "promax-target", "no-kaiser", "pattern-out", "phi-out", "suggest-factors",
                                      "schmid-leiman", "csv"})
            if (has(name))
                throw UsageError{"option " + option(name) + " does not combine with '--audit'"};
        for (const auto &[name, file] : {std::pair<std::string_view, const std::string *>{"audit", &options.audit},
                                         {"audit-phi", &options.auditPhi}})
            if (has(name) && file->empty())
                throw UsageError{"option " + option(name) + " needs a file name"};
        if (options.audit == "-" && options.auditPhi == "-")
            throw UsageError{"only one of the two tables can come from standard input"};
        if (options.correlations == "-" && (options.audit == "-" || options.auditPhi == "-"))
            throw UsageError{"only one of the correlations and the tables can come from standard input"};
    }
    if (has("perturb"))
        options.perturbations = countOption("perturb", perturb, kMostPerturbations);
    if (options.suggestFactors)
        for (std::string_view name : {"factors", "extraction", "rotation", "gamma", "geomin-epsilon",
                                      "promax-power", "promax-target", "no-kaiser", "starts", "pattern-out", "phi-out",
                                      "method", "schmid-leiman", "csv"})
            if (has(name))
                throw UsageError{"option " + option(name) + " does not combine with '--suggest-factors'"};

    if (has("method")) {
        onlyWith("method", analysing || has("factor-correlations"), "'--factor-correlations' and '--correlations'");
        options.method = chosen<EstimationMethod>("method", method, {{"minres", EstimationMethod::MinimumResidual},
                                                                     {"ml", EstimationMethod::MaximumLikelihood}});
    }
    CorrelationsRequest &analysis = options.analysis;
    analysis.secondOrderMethod = options.method;
    if (has("extraction"))
        analysis.extraction = chosen<ExtractionMethod>("extraction", extraction,
                                                       {{"minres", ExtractionMethod::MinimumResidual},
                                                        {"ml", ExtractionMethod::MaximumLikelihood},
                                                        {"paf", ExtractionMethod::PrincipalAxes}});
    RotationSettings &rotate = analysis.rotation;
    if (has("rotation"))
        rotate.method = chosen<RotationMethod>("rotation", rotation,
                                               {{"oblimin", RotationMethod::Oblimin},
                                                {"quartimin", RotationMethod::Quartimin},
                                                {"geomin", RotationMethod::Geomin},
                                                {"promax", RotationMethod::Promax},
                                                {"varimax", RotationMethod::Varimax},
                                                {"none", RotationMethod::None}});
    onlyWith("gamma", rotate.method == RotationMethod::Oblimin, "'--rotation oblimin'");
    onlyWith("geomin-epsilon", rotate.method == RotationMethod::Geomin, "'--rotation geomin'");
    onlyWith("promax-power", rotate.method == RotationMethod::Promax, "'--rotation promax'");
    onlyWith("promax-target", rotate.method == RotationMethod::Promax, "'--rotation promax'");
    if (has("gamma"))
        rotate.gamma = realNumber("gamma", gamma, kGammaRange.least, kGammaRange.most);
    if (has("geomin-epsilon"))
        rotate.epsilon = realNumber("geomin-epsilon", epsilon, kEpsilonRange.least, kEpsilonRange.most);
    if (has("promax-power"))
        rotate.promaxPower = realNumber("promax-power", power, kPromaxPowerRange.least, kPromaxPowerRange.most);
    if (has("promax-target"))
        rotate.promaxTarget = chosen<PromaxTarget>("promax-target", target,
                                                   {{"raw", PromaxTarget::Raw}, {"normalized", PromaxTarget::Normalized}});
    rotate.kaiser = !noKaiser;
    if (has("starts")) {
        rotate.starts = countOption("starts", starts, kMostStarts);
    } else if (has("audit")) {
        rotate.starts = kAuditStarts;
    }
    if (has("seed")) {
        const auto read = seedFromText(seed);
        if (!read)
            throw UsageError{"option '--seed' takes a whole number from 0 to " + std::to_string(kMostSeed) + ", not '"
                             + seed + "'"};
        rotate.seed = options.parallel.seed = *read;
    }

    if (has("second-order"))
        options.secondOrderFactors = wholeNumber<std::int64_t>("second-order", secondOrder, Beyond::Largest);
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
