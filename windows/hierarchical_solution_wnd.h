#pragma once

#include "calc/solve/analysis_tables.h"
#include "calc/solve/influence.h"
#include "calc/solve/schmid_leiman.h"
#include "calc/solve/solution_tables.h"

#include <QWidget>

#include <optional>
#include <string>

class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class PictureView;
class QTabWidget;
class QTableView;
class SolutionTableModel;

// What the Hierarchical Solution window shows: the solution, and what it was computed from, under
// the names the user knows the two matrices by (for the report). Where the pattern is the rotated
// pattern of a correlation matrix, the pattern's name and text are the matrix's, and `analysis`
// says how it was extracted and rotated.
struct HierarchicalInput {
    InfluenceMatrices matrices;
    SchmidLeimanSolution solution;
    SolutionTables tables; // the solution's, as the result carries them
    std::string patternName;
    std::string patternText;
    std::string loadingsName;
    std::string loadingsText;
    std::optional<AnalysisTables> analysis{};
};

// The Schmid-Leiman solution of the calculator's last result: the table of the variables (three
// decimals shown, every digit copied and saved), the coefficients, the per-factor block, the
// notes, the path diagram and the variance bars (the report's own SVG, fitted to the pane or
// zoomed, saved as SVG or PNG), and the buttons that copy the table and save it or the report.
// The path diagram leaves out the pattern coefficients below a threshold that the user sets
// beside it, and its caption says which.
class HierarchicalSolutionWnd : public QWidget {
    Q_OBJECT

public:
    HierarchicalSolutionWnd();

    void showSolution(const HierarchicalInput &input);
    // The calculator has no solution to show (its last result has none, or it was cleared): the
    // window empties and says why, and nothing can be copied or saved.
    void showNoSolution(const QString &reason);

    // The whole table, tab-separated with every digit and LF line ends, as Copy Table gives it.
    QString tableText() const;
    // Write the table as CSV, or the report, to `path` whole or not at all; a failure is shown in
    // a message box and gives false.
    bool saveCsv(const QString &path);
    bool saveReport(const QString &path);
    // Write the picture on view as SVG, or as PNG where `path` ends in .png.
    bool savePicture(const QString &path);

private:
    PictureView *currentPicture() const;
    void savePicture();
    void showPathDiagram();
    void copyTable();
    void chooseAndSave(const QString &caption, const QString &filter, const QString &suffix,
                       bool (HierarchicalSolutionWnd::*save)(const QString &));
    bool saveText(const QString &path, const QByteArray &content);

    std::optional<HierarchicalInput> m_input;
    SolutionTableModel *m_variables = nullptr;
    SolutionTableModel *m_factors = nullptr;
    QGroupBox *m_coefficients = nullptr;
    QLabel *m_notes = nullptr;
    QTabWidget *m_pictures = nullptr;
    PictureView *m_pathDiagram = nullptr;
    QDoubleSpinBox *m_threshold = nullptr;
    QLabel *m_diagramCaption = nullptr;
    PictureView *m_varianceBars = nullptr;
    QList<QPushButton *> m_buttons; // all that act on a solution
};
