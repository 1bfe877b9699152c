#include "windows/solution_views.h"

#include "windows/solution_table_model.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QTableView>

QTableView *createSolutionTable(QWidget *parent, SolutionTableModel *model, const QString &name)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setAccessibleName(name);
    view->verticalHeader()->hide();
    view->setSelectionMode(QAbstractItemView::ContiguousSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return view;
}

void showCoefficients(QGroupBox *box, const std::vector<SolutionCoefficient> &coefficients)
{
    QLayout *layout = box->layout();
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const SolutionCoefficient &coefficient : coefficients) {
        const QString name = QString::fromStdString(coefficient.name.name);
        auto *label = new QLabel(name + "  " + SolutionTableModel::shown(coefficient.value), box);
        label->setTextFormat(Qt::PlainText);
        label->setAccessibleName(name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const QString digits = SolutionTableModel::everyDigit(coefficient.value);
        label->setToolTip(QString::fromStdString(coefficient.name.meaning)
                          + (digits.isEmpty() ? QString("\nNot defined: the notes say why.") : "\n" + digits));
        layout->addWidget(label);
    }
}
