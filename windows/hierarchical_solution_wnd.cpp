#include "windows/hierarchical_solution_wnd.h"

#include "calc/render/diagrams.h"
#include "calc/render/report.h"
#include "calc/render/schmid_leiman_table.h"
#include "calc/solve/analysis_tables.h"
#include "windows/picture_view.h"
#include "windows/save_file.h"
#include "windows/solution_table_model.h"
#include "windows/solution_views.h"
#include "windows/window_instances.h"

#include <QApplication>
#include <QClipboard>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Where a pattern that came from a correlation matrix came from, in one sentence for the notes.
std::string analysisNote(const std::string &matrixName, const AnalysisTables &analysis)
{
    return "The first-order pattern is the rotated pattern of the " + matrixName + " (" + analysis.summary
        + "): " + analysis.settings + ".";
}

} // namespace

HierarchicalSolutionWnd::HierarchicalSolutionWnd()
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Hierarchical Solution");
    setObjectName("HierarchicalSolutionWnd");

    m_variables = new SolutionTableModel(this);
    m_factors = new SolutionTableModel(this);
    auto *tables = new QWidget(this);
    auto *tablesLayout = new QVBoxLayout(tables);
    tablesLayout->setContentsMargins(0, 0, 0, 0);
    tablesLayout->addWidget(createSolutionTable(tables, m_variables, "Schmid-Leiman solution by variable"), 3);
    m_coefficients = new QGroupBox("Coefficients of the whole solution", tables);
    m_coefficients->setObjectName("Coefficients");
    (new QHBoxLayout(m_coefficients))->setSpacing(24);
    tablesLayout->addWidget(m_coefficients);
    // The notes quote what the user pasted (variables' names): text, never markup.
    tablesLayout->addWidget(createSolutionTable(tables, m_factors, "Coefficients by factor"), 2);
    m_notes = new QLabel(tables);
    m_notes->setObjectName("Notes");
    m_notes->setAccessibleName("Notes");
    m_notes->setTextFormat(Qt::PlainText);
    m_notes->setWordWrap(true);
    m_notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tablesLayout->addWidget(m_notes);

    m_pictures = new QTabWidget(this);
    m_pathDiagram = new PictureView(m_pictures);
    m_pathDiagram->setAccessibleName("Path diagram");
    m_varianceBars = new PictureView(m_pictures);
    m_varianceBars->setAccessibleName("Variance of each variable");
    // The path diagram with its caption, which says what the threshold beside it leaves out.
    auto *diagram = new QWidget(m_pictures);
    auto *diagramLayout = new QVBoxLayout(diagram);
    diagramLayout->setContentsMargins(0, 0, 0, 0);
    diagramLayout->addWidget(m_pathDiagram, 1);
    m_threshold = new QDoubleSpinBox(diagram);
    m_threshold->setObjectName("ThresholdBox");
    m_threshold->setRange(0, 1);
    m_threshold->setDecimals(2);
    m_threshold->setSingleStep(0.05);
    m_threshold->setValue(kDefaultDiagramThreshold);
    m_threshold->setAccessibleName("Leave out coefficients below");
    m_threshold->setToolTip("Pattern coefficients below this in absolute value are not drawn; 0 draws every "
                            "coefficient other than 0. The tables keep every value.");
    auto *thresholdLabel = new QLabel("&Leave out coefficients below:", diagram);
    thresholdLabel->setBuddy(m_threshold);
    m_diagramCaption = new QLabel(diagram);
    m_diagramCaption->setObjectName("DiagramCaption");
    m_diagramCaption->setTextFormat(Qt::PlainText);
    m_diagramCaption->setWordWrap(true);
    auto *thresholdRow = new QHBoxLayout;
    thresholdRow->addWidget(thresholdLabel);
    thresholdRow->addWidget(m_threshold);
    thresholdRow->addWidget(m_diagramCaption, 1);
    diagramLayout->addLayout(thresholdRow);
    connect(m_threshold, &QDoubleSpinBox::valueChanged, this, &HierarchicalSolutionWnd::showPathDiagram);
    m_pictures->addTab(diagram, "Path Diagram");
    m_pictures->addTab(m_varianceBars, "Variance");
    auto *pictureButtons = new QHBoxLayout;
    const auto pictureButton = [&](const QString &text, const QString &name, auto action) {
        auto *button = new QPushButton(text, this);
        button->setObjectName(name);
        connect(button, &QPushButton::clicked, this, action);
        pictureButtons->addWidget(button);
        m_buttons.append(button);
    };
    pictureButton("Fit", "FitPictureBtn", [this] { currentPicture()->fit(); });
    pictureButton("Zoom In", "ZoomInBtn", [this] { currentPicture()->zoomBy(1.25); });
    pictureButton("Zoom Out", "ZoomOutBtn", [this] { currentPicture()->zoomBy(0.8); });
    pictureButton("100 %", "ActualSizeBtn", [this] { currentPicture()->setScale(1); });
    pictureButton("Save Picture\u2026", "SavePictureBtn", [this] { savePicture(); });
    pictureButtons->addStretch();
    auto *pictures = new QWidget(this);
    auto *picturesLayout = new QVBoxLayout(pictures);
    picturesLayout->setContentsMargins(0, 0, 0, 0);
    picturesLayout->addWidget(m_pictures, 1);
    picturesLayout->addLayout(pictureButtons);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(tables);
    splitter->addWidget(pictures);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);

    auto *copy = new QPushButton("Copy Table", this);
    copy->setObjectName("CopyTableBtn");
    connect(copy, &QPushButton::clicked, this, &HierarchicalSolutionWnd::copyTable);
    auto *saveCsvButton = new QPushButton("Save CSV\u2026", this);
    saveCsvButton->setObjectName("SaveCsvBtn");
    connect(saveCsvButton, &QPushButton::clicked, this, [this] {
        chooseAndSave("Save CSV", "CSV files (*.csv)", "csv", &HierarchicalSolutionWnd::saveCsv);
    });
    auto *saveReportButton = new QPushButton("Save Report\u2026", this);
    saveReportButton->setObjectName("SaveReportBtn");
    connect(saveReportButton, &QPushButton::clicked, this, [this] {
        chooseAndSave("Save Report", "HTML files (*.html)", "html", &HierarchicalSolutionWnd::saveReport);
    });
    m_buttons.append({copy, saveCsvButton, saveReportButton});
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(copy);
    buttons->addWidget(saveCsvButton);
    buttons->addWidget(saveReportButton);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);
    resize(1100, 720);

    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    // Ctrl+Q quits the program here as in every window.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, &quitProgram);
}

void HierarchicalSolutionWnd::showSolution(const HierarchicalInput &input)
{
    m_input = input;
    for (QPushButton *button : m_buttons)
        button->setEnabled(true);
    const SolutionTables &tables = input.tables;
    m_variables->setTable(tables.variables);
    m_factors->setTable(tables.factors);
    showCoefficients(m_coefficients, tables.coefficients);
    QStringList notes;
    if (input.analysis)
        notes << QString::fromStdString(analysisNote(input.patternName, *input.analysis));
    for (const std::string &note : tables.notes)
        notes << QString::fromStdString(note);
    m_notes->setText(notes.join('\n'));
    m_notes->setVisible(!notes.isEmpty());

    showPathDiagram();
    m_varianceBars->setPicture(QByteArray::fromStdString(VarianceBarsSvg(input.solution)));
}

void HierarchicalSolutionWnd::showNoSolution(const QString &reason)
{
    // Nothing of an earlier result stays on view, to be copied or saved as if it were the last.
    m_input.reset();
    m_variables->setTable({});
    m_factors->setTable({});
    showCoefficients(m_coefficients, {});
    m_notes->setText("No hierarchical solution: " + reason + ".");
    m_notes->show();
    showPathDiagram();
    m_varianceBars->setPicture({});
    for (QPushButton *button : m_buttons)
        button->setEnabled(false);
}

void HierarchicalSolutionWnd::showPathDiagram()
{
    const double threshold = m_threshold->value();
    m_diagramCaption->setText(QString::fromStdString(pathDiagramThresholdText(threshold)));
    m_pathDiagram->setPicture(m_input ? QByteArray::fromStdString(PathDiagramSvg(m_input->matrices, m_input->solution,
                                                                                  threshold))
                                      : QByteArray());
}

QString HierarchicalSolutionWnd::tableText() const
{
    if (!m_input)
        return {};
    return QString::fromStdString(FormatSchmidLeiman(m_input->tables, TableFormat::TabSeparated));
}

void HierarchicalSolutionWnd::copyTable()
{
    QApplication::clipboard()->setText(tableText());
}

void HierarchicalSolutionWnd::chooseAndSave(const QString &caption, const QString &filter, const QString &suffix,
                                            bool (HierarchicalSolutionWnd::*save)(const QString &))
{
    // The dialog adds the suffix itself, so that it asks before replacing the very file that is
    // written ("results" saves "results.csv").
    QFileDialog dialog(this, caption, "hierarchical-solution." + suffix, filter);
    dialog.setObjectName("SaveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    (this->*save)(dialog.selectedFiles().constFirst());
}

PictureView *HierarchicalSolutionWnd::currentPicture() const
{
    return m_pictures->currentIndex() == 0 ? m_pathDiagram : m_varianceBars;
}

void HierarchicalSolutionWnd::savePicture()
{
    const bool diagram = currentPicture() == m_pathDiagram;
    QFileDialog dialog(this, "Save Picture", diagram ? "path-diagram.svg" : "variance.svg",
                       "SVG pictures (*.svg);;PNG pictures (*.png)");
    dialog.setObjectName("SaveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("svg");
    connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog](const QString &filter) { dialog.setDefaultSuffix(filter.startsWith("PNG") ? "png" : "svg"); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    savePicture(path);
}

bool HierarchicalSolutionWnd::savePicture(const QString &path)
{
    const PictureView *picture = currentPicture();
    return saveText(path, path.endsWith(".png", Qt::CaseInsensitive) ? picture->png() : picture->picture());
}

bool HierarchicalSolutionWnd::saveText(const QString &path, const QByteArray &content)
{
    return saveFile(this, path, content);
}

bool HierarchicalSolutionWnd::saveCsv(const QString &path)
{
    if (!m_input)
        return false;
    return saveText(path, QByteArray::fromStdString(FormatSchmidLeiman(m_input->tables, TableFormat::CommaSeparated)));
}

bool HierarchicalSolutionWnd::saveReport(const QString &path)
{
    if (!m_input)
        return false;
    return saveText(path, QByteArray::fromStdString(FormatReport({m_input->patternName, m_input->patternText,
                                                                  m_input->loadingsName, m_input->loadingsText,
                                                                  m_input->matrices, m_input->solution,
                                                                  m_input->analysis ? &*m_input->analysis : nullptr,
                                                                  &m_input->tables})));
}
