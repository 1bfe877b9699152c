#include "windows/solution_table_model.h"

SolutionTableModel::SolutionTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void SolutionTableModel::setTable(SolutionTable table)
{
    beginResetModel();
    m_table = std::move(table);
    m_marks.clear();
    endResetModel();
}

void SolutionTableModel::markCell(int row, int column, const QColor &colour, const QString &note)
{
    m_marks.insert({row, column}, {colour, note});
    emit dataChanged(index(row, column), index(row, column), {Qt::BackgroundRole, Qt::ToolTipRole});
}

int SolutionTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int SolutionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_table.columns.size());
}

QString SolutionTableModel::shown(const SolutionCell &cell)
{
    if (cell.kind == SolutionCell::Kind::Undefined)
        return QString::fromUtf8("\u2014"); // —
    return QString::fromStdString(cell.shown());
}

QString SolutionTableModel::everyDigit(const SolutionCell &cell)
{
    return QString::fromStdString(cell.exact());
}

QVariant SolutionTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= m_table.rows.size())
        return {};
    const auto &row = m_table.rows[std::size_t(index.row())];
    if (std::size_t(index.column()) >= row.size())
        return {};
    const SolutionCell &cell = row[std::size_t(index.column())];
    const auto mark = m_marks.constFind({index.row(), index.column()});
    const bool marked = mark != m_marks.cend();
    switch (role) {
    case Qt::DisplayRole:
        return shown(cell);
    case Qt::EditRole:
        return everyDigit(cell);
    case Qt::ToolTipRole: {
        const QString digits = cell.kind == SolutionCell::Kind::Undefined ? QString("Not defined: the notes say why.")
                                                                          : everyDigit(cell);
        return marked && !mark->note.isEmpty() ? digits + "\n" + mark->note : digits;
    }
    case Qt::BackgroundRole:
        return marked ? QVariant(mark->colour) : QVariant();
    // The marks' light backgrounds keep the text dark whatever the palette.
    case Qt::ForegroundRole:
        return marked ? QVariant(QColor(Qt::black)) : QVariant();
    case Qt::TextAlignmentRole:
        return int((cell.kind == SolutionCell::Kind::Text ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SolutionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || std::size_t(section) >= m_table.columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const SolutionColumn &column = m_table.columns[std::size_t(section)];
    if (role == Qt::DisplayRole)
        return QString::fromStdString(column.name);
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(column.meaning);
    return {};
}
