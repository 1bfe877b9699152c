#include "calc/text/table_block.h"

#include "calc/text/printout_names.h"
#include "calc/text/table_columns.h"
#include "calc/text/table_header.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace {

class BlockFinder : protected RoledStage {
public:
    BlockFinder(const TableText &table, const LineRoles &roles) : RoledStage(table, roles), m_table(table), m_roles(roles) {}

    std::vector<TableBlock> findBlocks() const
    {
        std::vector<TableBlock> blocks;
        std::optional<std::size_t> previous;
        for (std::size_t i = 0; i < m_facts.size(); ++i) {
            if (kind(i) != LineKind::Row)
                continue;
            // Summary lines among the rows do not part them.
            const bool adjacent = previous && line(*previous).layout == line(i).layout
                && std::all_of(m_facts.begin() + std::ptrdiff_t(*previous) + 1, m_facts.begin() + std::ptrdiff_t(i),
                               [](const LineFacts &f) { return f.kind == LineKind::Summary; });
            if (!adjacent) {
                TableBlock block;
                findHeader(m_table, m_roles, i, block);
                blocks.push_back(std::move(block));
            }
            blocks.back().rowLines.push_back(i);
            blocks.back().leads.push_back(m_facts[i].lead);
            previous = i;
        }
        std::size_t rowsBefore = 0;
        for (TableBlock &block : blocks) {
            block.rowsBefore = rowsBefore;
            placeColumns(m_lines, block);
            rowsBefore += block.rows.size();
        }
        // A table that R printed in blocks of columns, each repeating the row names, is one block.
        std::vector<TableBlock> joined;
        std::size_t lastRowLine = 0; // of the block last placed, joined or not
        for (TableBlock &block : blocks) {
            const bool continuing = !joined.empty() && continues(joined.back(), lastRowLine, block);
            lastRowLine = block.rowLines.back();
            for (PlacedRow &row : block.rows)
                row.cellLines.assign(row.cells.size(), row.line);
            if (continuing)
                joinSideBySide(joined.back(), block);
            else
                joined.push_back(std::move(block));
        }
        return joined;
    }

    // The table of the shape, among the candidates: the rows of every block, and each block
    // alone that could be a table of its own. Exactly one must give the shape.
    MatrixText readTheTable(const std::vector<TableBlock> &blocks, const ReadBetween &readBetween) const
    {
        std::optional<MatrixText> found;
        std::optional<Candidate> chosen;
        std::exception_ptr wholeFailure;
        std::vector<std::exception_ptr> closest; // the failures of blocks alone of the rows expected
        for (const Candidate &candidate : candidates(blocks)) {
            std::optional<MatrixText> read;
            try {
                read = readBetween(candidate.from, candidate.to);
            } catch (const MatrixException &) {
                if (candidate.whole)
                    wholeFailure = std::current_exception();
                else if (std::int64_t(candidate.rows) == m_rows && !candidate.partOfAnother)
                    closest.push_back(std::current_exception());
                continue;
            }
            // Either may be meant.
            if (chosen)
                fail(expectation() + "; lines " + lineNumber(chosen->first) + " to " + lineNumber(chosen->last)
                         + " and lines " + lineNumber(candidate.first) + " to " + lineNumber(candidate.last)
                         + " each hold such a table: paste the one that is meant.",
                     std::nullopt);
            found = std::move(read);
            chosen = candidate;
        }
        // What is wrong with the one block of the rows expected says most.
        if (!found || chosen->partOfAnother)
            std::rethrow_exception(closest.size() == 1 ? closest.front() : wholeFailure);
        if (!chosen->whole)
            found->notes.push_back("Lines " + lineNumber(chosen->first) + " to " + lineNumber(chosen->last)
                                   + " were read as the table; the other lines with numbers were set aside.");
        return std::move(*found);
    }

private:
    // A run of lines that may be the table: the rows of every block (the text as a whole), or
    // one block alone.
    struct Candidate {
        std::size_t from = 0; // the lines read, `to` past the end
        std::size_t to = 0;
        std::size_t first = 0; // the lines of its first and last rows
        std::size_t last = 0;
        std::size_t rows = 0;
        bool whole = false;
        bool partOfAnother = false; // a block that may be part of another table, so never chosen alone
    };

    // The text as a whole; and, where it has blocks apart, each that does not stand right under
    // another's rows. Such a block may be a table of its own where it is labelled and no other block
    // shares its labels; a block without labels, or with the labels of another (blocks of a wrapped
    // table, or another table of the same variables), may be part of another table, and so only
    // makes the choice ambiguous.
    std::vector<Candidate> candidates(const std::vector<TableBlock> &blocks) const
    {
        std::vector<Candidate> found{{0, m_lines.lines.size(), 0, 0, 0, true}};
        if (!blocks.empty())
            found.front().first = blocks.front().rowLines.front(), found.front().last = blocks.back().rowLines.back();
        if (blocks.size() < 2)
            return found;
        // A block of statistics alone (psych's "h2 u2 com" printed apart) shares its labels with none
        // and holds no table of loadings.
        std::vector<bool> statistics(blocks.size());
        std::vector<std::pair<std::string_view, std::size_t>> labels; // sorted: a shared label lies beside itself
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            statistics[b] = blocks[b].named && std::all_of(blocks[b].columns.begin(), blocks[b].columns.end(),
                                                           [](const TableColumn &c) { return isStatisticColumnName(c.name); });
            for (const PlacedRow &row : blocks[b].rows)
                if (!statistics[b])
                    labels.emplace_back(textOf(row.labelCells), b);
        }
        std::sort(labels.begin(), labels.end());
        std::vector<bool> alone(blocks.size(), true); // may be a table of its own
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const auto sharedWith = [&](std::size_t j) { return labels[j].first == labels[i].first && labels[j].second != labels[i].second; };
            if (labels[i].first.empty() || (i > 0 && sharedWith(i - 1)) || (i + 1 < labels.size() && sharedWith(i + 1)))
                alone[labels[i].second] = false;
        }
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            const auto above = nearLine(blocks[b].rowLines.front(), -1, false);
            const std::size_t first = blocks[b].rowLines.front();
            const std::size_t last = blocks[b].rowLines.back();
            if (!(above && kind(*above) == LineKind::Row) && !statistics[b])
                found.push_back({first, last + 1, first, last, blocks[b].rows.size(), false, !alone[b]});
        }
        return found;
    }

    // Whether `next` continues `block` to the right, as R prints a wide table in blocks of
    // columns: it follows right after the block's last row, under a header of other names, with as
    // many rows.
    bool continues(const TableBlock &block, std::size_t lastRowLine, const TableBlock &next) const
    {
        if (!block.named || !next.named || !next.headerLine || block.rows.size() != next.rows.size()
            || nearLine(lastRowLine, 1, false) != next.headerLine)
            return false;
        for (const TableColumn &column : next.columns)
            for (const TableColumn &other : block.columns)
                if (column.name == other.name)
                    return false;
        return true;
    }

    // The rows of `block` go on to the right with those of `next`, whose labels must be the same.
    void joinSideBySide(TableBlock &into, const TableBlock &block) const
    {
        for (std::size_t r = 0; r < into.rows.size(); ++r) {
            if (textOf(into.rows[r].labelCells) != textOf(block.rows[r].labelCells))
                fail("Lines " + lineNumber(*into.headerLine) + " and " + lineNumber(*block.headerLine)
                         + " head two blocks of one table, but their rows differ: line " + lineNumber(into.rows[r].line)
                         + " has " + quoted(textOf(into.rows[r].labelCells)) + " where line "
                         + lineNumber(block.rows[r].line) + " has " + quoted(textOf(block.rows[r].labelCells))
                         + ". Paste one table, or print it in one block (e.g. options(width = 200) in R).",
                     lineSpan(block.rows[r].line));
            auto &cells = into.rows[r].cells;
            cells.insert(cells.end(), block.rows[r].cells.begin(), block.rows[r].cells.end());
            into.rows[r].cellLines.insert(into.rows[r].cellLines.end(), block.rows[r].cells.size(), block.rows[r].line);
        }
        into.columns.insert(into.columns.end(), block.columns.begin(), block.columns.end());
    }

    const TableText &m_table;
    const LineRoles &m_roles;
};

} // namespace

std::vector<TableBlock> findBlocks(const TableText &table, const LineRoles &roles)
{
    return BlockFinder(table, roles).findBlocks();
}

MatrixText readTheTable(const TableText &table, const LineRoles &roles, const std::vector<TableBlock> &blocks,
                        const ReadBetween &readBetween)
{
    return BlockFinder(table, roles).readTheTable(blocks, readBetween);
}
