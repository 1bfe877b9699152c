#pragma once

#include "calc/solve/schmid_leiman.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The hierarchical solution as tables of typed cells. Every view renders these: the command-line
// table (text and CSV), the window's tables, the report and the page. None of them reads printed
// text back.

// One cell: a name or label as typed, a count, a number, or a value that is not defined (the
// notes say why).
struct SolutionCell {
    enum class Kind { Text, Count, Number, Undefined };
    Kind kind = Kind::Undefined;
    std::string text;  // Text: the name or label
    double number = 0; // Number; Count: the count
    int decimals = -1; // a Number printed by a table, with its own decimals; -1: shown with three

    static SolutionCell name(std::string text) { return {Kind::Text, std::move(text), 0}; }
    static SolutionCell count(std::int64_t count) { return {Kind::Count, {}, double(count)}; }
    static SolutionCell value(std::optional<double> number)
    {
        return number ? SolutionCell{Kind::Number, {}, *number} : SolutionCell{};
    }
    // A number as a published table printed it, with `decimals` decimals ("0.10").
    static SolutionCell printed(double number, int decimals) { return {Kind::Number, {}, number, decimals}; }

    // The cell as a person reads it in a table: a name as typed, a count in digits, a number with
    // three decimals ("0.706") or, printed by a table, as it was printed ("0.10"), nothing where it
    // is not defined. Every view shows it so.
    std::string shown() const;
    // The cell with every digit a number needs to be read back exactly: what is copied, saved
    // and offered beside the shown form.
    std::string exact() const;
};

// A column's name and, in one sentence, what it measures.
struct SolutionColumn {
    std::string name;
    std::string meaning;
    // Whether a legend of the solution lists it: false for a column of a kind listed already
    // (F2* ... after F1*) or named again in another table.
    bool inLegend = true;
};

struct SolutionTable {
    std::vector<SolutionColumn> columns;
    std::vector<std::vector<SolutionCell>> rows;
};

// A coefficient of the whole solution.
struct SolutionCoefficient {
    SolutionColumn name;
    SolutionCell value;
};

struct SolutionTables {
    SolutionTable variables;                       // Variable, g, F1* ... Ff*, h2, u2, p2, Factor
    std::vector<SolutionCoefficient> coefficients; // ECV, omega hierarchical, omega total, H, PUC
    SolutionTable factors;                         // Factor, Items, Omega, Omega hierarchical, H, FD
    std::vector<std::string> notes;                // one sentence each
};

SolutionTables TabulateSolution(const SchmidLeimanSolution &solution);
