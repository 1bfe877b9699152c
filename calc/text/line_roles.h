#pragma once

#include "calc/text/table_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a line is, told by its own cells (the factors' numbers also by the rows beside them).
enum class LineKind : std::uint8_t {
    Skipped, // blank, a console line, a rule
    Words,   // no number: a title, a header, a footer, or a row whose values the printout hides
    Summary, // a line that sums the table's columns ("SS loadings"): never a row
    Numbers, // the factors' numbers ("1 2 3") right above or under the rows: a header
    Row,
};

struct LineFacts {
    LineKind kind = LineKind::Skipped;
    std::size_t lead = 0;  // leading cells that are the line's label
    bool weakLead = false; // begins with "NA", "Inf" or "NaN": a label in a labelled table
    bool hidden = false;   // a Words line that is a row whose values the printout hides
    bool prose = false;    // a Words line that holds a number in a sentence: a title's or footnote's
};

struct LineRoles {
    std::vector<LineFacts> facts; // per line
    bool labelled = false;        // some row has a label
    std::vector<TableRow> hiddenRows; // lines that are rows whose values the printout hides, each with its fault
    std::vector<TableRow> titlesBetweenTables; // lines without numbers between the rows of two tables, each with its fault
};

// Tells each line of `table` what it is, joining the words of a row's label that one blank parts
// into one cell. Refuses a model's summary (its syntax, or the columns of its estimates).
LineRoles findLineRoles(TableText &table);

// The label with each run of digits as '#' and without blanks: "F1" and "F5" have one shape,
// "Item 1" and "Item10" too, "Sentences" none.
std::string labelShape(std::string_view label);

// A stage that comes after the lines' roles: the roles by the names such stages use.
class RoledStage : protected TableStage {
protected:
    RoledStage(const TableText &table, const LineRoles &roles)
        : TableStage(table), m_facts(roles.facts), m_labelled(roles.labelled), m_hiddenRows(roles.hiddenRows),
          m_titlesBetweenTables(roles.titlesBetweenTables)
    {
    }

    LineKind kind(std::size_t index) const { return m_facts[index].kind; }

    const std::vector<LineFacts> &m_facts;
    bool m_labelled;
    const std::vector<TableRow> &m_hiddenRows;
    const std::vector<TableRow> &m_titlesBetweenTables;
};
