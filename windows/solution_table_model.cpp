#include "windows/solution_table_model.h"

SolutionTableModel::SolutionTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void SolutionTableModel::setRows(const QList<QStringList> &rows)
{
    beginResetModel();
    m_header = rows.isEmpty() ? QStringList() : rows.first();
    m_rows = rows.mid(1);
    endResetModel();
}

int SolutionTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SolutionTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_header.size());
}

QVariant SolutionTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QStringList &row = m_rows[index.row()];
    const QString cell = index.column() < row.size() ? row[index.column()] : QString();
    switch (role) {
    case Qt::EditRole:
        return cell;
    case Qt::DisplayRole: {
        bool isNumber = false;
        const double value = cell.toDouble(&isNumber);
        if (!isNumber || !cell.contains('.'))
            return cell; // names, counts and empty cells as they are
        return QString::number(value, 'f', 3);
    }
    case Qt::TextAlignmentRole:
        return int((index.column() == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant SolutionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section >= m_header.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_header[section];
}
