// varnex-calc: the influence calculation without the window, for scripted analyses.

#include "calc/influence.h"
#include "calc/matrix_errors.h"
#include "calc/schmid_leiman.h"
#include "calc/schmid_leiman_table.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// Exit statuses, following sysexits.h where one fits.
constexpr int kExitStopped = 1;     // the calculation stopped with one of its messages
constexpr int kExitMatrixError = 2; // a matrix text could not be read or multiplied
constexpr int kExitUsage = 64;
constexpr int kExitNoInput = 66;

constexpr std::string_view kUsage =
    "Usage: varnex-calc --variables V --factors F --pattern FILE --loadings FILE\n"
    "                   [--second-order K | --schmid-leiman [--csv]]\n"
    "\n"
    "Prints the influence of the second-order factor on each observed variable: the product of\n"
    "the first-order pattern matrix (V rows of F numbers, in FILE) and the second-order loadings\n"
    "(F lines of one number). FILE may be - for standard input (for one of the two only).\n"
    "V ranges from 4 to 99, F from 2 to 10. Numbers are separated by spaces or tabs, one matrix\n"
    "row per line.\n"
    "\n"
    "  --second-order K  read the loadings as F lines of K numbers (K from 1 to F, 1 by default)\n"
    "                    and print the V by K product, values separated by tabs\n"
    "  --schmid-leiman   print the Schmid-Leiman solution instead (one second-order factor):\n"
    "                    per variable g, the residualized loadings F1* to FF*, h2, u2 and p2,\n"
    "                    then ECV, omega hierarchical, omega total and H, separated by tabs\n"
    "  --csv             with --schmid-leiman: separate the values by commas (CSV)\n"
    "  --help            show this text\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 result printed, 1 the calculation stopped with a message, 2 a matrix could\n"
    "not be read, 64 bad usage, 66 a file could not be read.\n";

struct UsageError {
    std::string text;
};

struct Options {
    std::map<std::string, std::string, std::less<>> values;
    std::set<std::string, std::less<>> flags;
    std::int64_t secondOrderFactors = 1;
};

constexpr std::string_view kRequired[] = {"variables", "factors", "pattern", "loadings"};
constexpr std::string_view kOptional[] = {"second-order"};
constexpr std::string_view kFlags[] = {"help", "version", "schmid-leiman", "csv"};

bool isOneOf(std::string_view name, std::span<const std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::string option(std::string_view name) { return "'--" + std::string(name) + "'"; }

// A whole number written in digits, as a script passes it; anything else is a usage error.
std::int64_t wholeNumber(std::string_view name, std::string_view text)
{
    std::int64_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError{"option " + option(name) + " needs a whole number, not '" + std::string(text) + "'"};
    return number;
}

Options parseArguments(int argc, char **argv)
{
    Options options;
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
        if (isOneOf(argument, kFlags)) {
            if (value)
                throw UsageError{"option " + option(argument) + " takes no value"};
            if (!options.flags.emplace(argument).second)
                throw UsageError{"option " + option(argument) + " is given twice"};
            continue;
        }
        if (!isOneOf(argument, kRequired) && !isOneOf(argument, kOptional))
            throw UsageError{"unknown option " + option(argument)};
        if (!value) {
            if (i + 1 >= argc)
                throw UsageError{"option " + option(argument) + " needs a value"};
            value = argv[++i];
        }
        if (!options.values.emplace(argument, *value).second)
            throw UsageError{"option " + option(argument) + " is given twice"};
    }
    if (options.flags.count("help") || options.flags.count("version"))
        return options;
    for (std::string_view name : kRequired)
        if (!options.values.count(name))
            throw UsageError{"option " + option(name) + " is missing"};
    if (options.values["pattern"] == "-" && options.values["loadings"] == "-")
        throw UsageError{"only one of the two matrices can come from standard input"};
    if (const auto k = options.values.find("second-order"); k != options.values.end())
        options.secondOrderFactors = wholeNumber(k->first, k->second);
    if (options.flags.count("schmid-leiman") && options.secondOrderFactors != 1)
        throw UsageError{"the Schmid-Leiman solution needs one second-order factor (--second-order 1)"};
    if (options.flags.count("csv") && !options.flags.count("schmid-leiman"))
        throw UsageError{"option '--csv' applies to the Schmid-Leiman solution only (--schmid-leiman)"};
    return options;
}

// The file's bytes exactly as they are; nullopt when it cannot be read.
std::optional<std::string> readInput(const std::string &path)
{
    if (path == "-") {
        std::ostringstream content;
        content << std::cin.rdbuf();
        if (std::cin.bad())
            return std::nullopt;
        return content.str();
    }
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return std::nullopt;
    return content;
}

// The calculation ends its lines with CR LF; a terminal and a pipe expect LF.
std::string withUnixLineEnds(const std::string &text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        result += text[i];
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    std::ios::sync_with_stdio(false);
    Options options;
    try {
        options = parseArguments(argc, argv);
    } catch (const UsageError &error) {
        std::cerr << "varnex-calc: " << error.text << "\n\n" << kUsage;
        return kExitUsage;
    }
    if (options.flags.count("help")) {
        std::cout << kUsage;
        return 0;
    }
    if (options.flags.count("version")) {
        std::cout << "varnex-calc " VARNEX_VERSION "\n";
        return 0;
    }

    std::map<std::string, std::string> texts;
    for (const char *name : {"pattern", "loadings"}) {
        const std::string &path = options.values[name];
        const auto content = readInput(path);
        if (!content) {
            std::cerr << "varnex-calc: cannot read " << (path == "-" ? "standard input" : "'" + path + "'") << "\n";
            return kExitNoInput;
        }
        texts[name] = *content;
    }

    try {
        const auto prepared = PrepareInfluence(options.values["variables"], options.values["factors"],
                                               texts["pattern"], texts["loadings"], options.secondOrderFactors);
        if (const auto *message = std::get_if<StopMessage>(&prepared)) {
            std::cerr << message->text << "\n";
            return kExitStopped;
        }
        const auto &matrices = std::get<InfluenceMatrices>(prepared);
        if (!options.flags.count("schmid-leiman")) {
            std::cout << withUnixLineEnds(FormatInfluence(matrices));
            return 0;
        }
        const auto solution = SchmidLeiman(matrices);
        if (const auto *message = std::get_if<StopMessage>(&solution)) {
            std::cerr << message->text << "\n";
            return kExitStopped;
        }
        const auto format = options.flags.count("csv") ? TableFormat::CommaSeparated : TableFormat::TabSeparated;
        std::cout << withUnixLineEnds(FormatSchmidLeiman(std::get<SchmidLeimanSolution>(solution), format));
    } catch (const MatrixException &error) {
        std::cerr << error.what() << "\n";
        return kExitMatrixError;
    }
    return 0;
}
