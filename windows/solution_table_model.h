#pragma once

#include <QAbstractTableModel>
#include <QStringList>

// A table of the hierarchical solution for a QTableView: its first row is the header. Numbers are
// shown with three decimals; the full text of a cell, every digit of it, is its EditRole (what
// Copy Table and the files take).
class SolutionTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit SolutionTableModel(QObject *parent = nullptr);

    // Replaces the table: rows of cells, the first row the header.
    void setRows(const QList<QStringList> &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_header;
    QList<QStringList> m_rows;
};
