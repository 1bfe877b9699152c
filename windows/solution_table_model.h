#pragma once

#include "calc/solve/solution_tables.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QMap>

// One table of the hierarchical solution for a QTableView. Numbers are shown with three decimals;
// every digit is the cell's EditRole (what a copied cell gives) and its tooltip; a column's header
// says in its tooltip what the column measures.
class SolutionTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit SolutionTableModel(QObject *parent = nullptr);

    // A new table drops the marks of the last one.
    void setTable(SolutionTable table);
    // Gives a cell a background of `colour` and, where `note` is not empty, says it in the cell's
    // tooltip after every digit.
    void markCell(int row, int column, const QColor &colour, const QString &note = {});

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // A cell as the window shows it (three decimals), and with every digit.
    static QString shown(const SolutionCell &cell);
    static QString everyDigit(const SolutionCell &cell);

private:
    struct Mark {
        QColor colour;
        QString note;
    };

    SolutionTable m_table;
    QMap<std::pair<int, int>, Mark> m_marks; // by row and column
};
