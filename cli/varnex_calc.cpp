// varnex-calc: the influence calculation without the window, for scripted analyses.

#include "calc/influence.h"
#include "calc/matrix_errors.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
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
    "\n"
    "Prints the influence of the second-order factor on each observed variable: the product of\n"
    "the first-order pattern matrix (V rows of F numbers, in FILE) and the second-order loadings\n"
    "(F lines of one number). FILE may be - for standard input (for one of the two only).\n"
    "V ranges from 4 to 99, F from 2 to 10. Numbers are separated by spaces or tabs, one matrix\n"
    "row per line.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n"
    "\n"
    "Exit status: 0 result printed, 1 the calculation stopped with a message, 2 a matrix could\n"
    "not be read, 64 bad usage, 66 a file could not be read.\n";

struct UsageError {
    std::string text;
};

struct Options {
    std::map<std::string, std::string> values;
    bool help = false;
    bool version = false;
};

Options parseArguments(int argc, char **argv)
{
    static const std::string_view kNames[] = {"variables", "factors", "pattern", "loadings"};
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        if (argument.substr(0, 2) != "--")
            throw UsageError{"unexpected argument '" + std::string(argument) + "'"};
        argument.remove_prefix(2);
        std::optional<std::string_view> value;
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
        }
        bool known = false;
        for (std::string_view name : kNames)
            known = known || argument == name;
        if (!known)
            throw UsageError{"unknown option '--" + std::string(argument) + "'"};
        if (!value) {
            if (i + 1 >= argc)
                throw UsageError{"option '--" + std::string(argument) + "' needs a value"};
            value = argv[++i];
        }
        if (!options.values.emplace(argument, *value).second)
            throw UsageError{"option '--" + std::string(argument) + "' is given twice"};
    }
    if (options.help || options.version)
        return options;
    for (std::string_view name : kNames)
        if (!options.values.count(std::string(name)))
            throw UsageError{"option '--" + std::string(name) + "' is missing"};
    if (options.values["pattern"] == "-" && options.values["loadings"] == "-")
        throw UsageError{"only one of the two matrices can come from standard input"};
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
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.version) {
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
        const auto outcome = ComputeInfluence(options.values["variables"], options.values["factors"],
                                              texts["pattern"], texts["loadings"]);
        if (const auto *message = std::get_if<StopMessage>(&outcome)) {
            std::cerr << message->text << "\n";
            return kExitStopped;
        }
        std::cout << withUnixLineEnds(std::get<std::string>(outcome));
    } catch (const MatrixException &error) {
        std::cerr << error.what() << "\n";
        return kExitMatrixError;
    }
    return 0;
}
