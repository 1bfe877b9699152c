#pragma once

#include "calc/solve/analysis_form.h"
#include "calc/solve/analysis_tables.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>

class MatrixField;
class PictureView;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;
class SolutionTableModel;

// What Use These hands to the calculator, as numbers: the rotated pattern with the variables'
// labels, the loadings of one second-order factor estimated from the factors' correlations, and
// the analysis they came from with the text of its correlation matrix.
struct CorrelationAnalysisChoice {
    Matrix pattern;
    SecondOrderEstimate estimate;
    AnalysisTables analysis;
    std::string correlationsText;
};

// The analysis of a correlation matrix that a paper prints: the matrix, N and the number of
// factors, the extraction and the rotation with their settings (only those that apply are
// shown) and the method of the second-order loadings. "Suggest the Number of Factors" shows the
// eigenvalues, parallel analysis and MAP with the scree plot; "Extract and Rotate" the pattern with
// the communalities, the structure, Phi, the fit, the rotation's search and every note. Both run
// off the GUI thread, with the buttons disabled; an outcome is shown only if no input has changed
// since it was asked for. "Use These" hands the pattern and the loadings on and closes the
// window; after an orthogonal rotation it is disabled, and the window says why. "Check Against the
// Paper" opens a tab where a published pattern (and Phi) is checked against every convention of the
// common programs run on the matrix: the verdict, the conventions ranked (those that reproduce it
// marked), the printed tables with the cells the best one does not reproduce marked, and the
// intervals of the matrix redrawn within its rounding; "Save Report" writes it all as one page.
class CorrelationMatrixWnd : public QWidget {
    Q_OBJECT

public:
    CorrelationMatrixWnd();

    void extractAndRotate();
    void suggestFactors();
    void checkAgainstThePaper();

signals:
    void analysisChosen(const CorrelationAnalysisChoice &choice);

private:
    // The inputs as the controls hold them, in the form, copied, so that the engine can read them on
    // another thread.
    AnalysisForm inputs() const;

    // Runs `work` on a thread of its own; the function it returns shows its outcome, on the GUI
    // thread, once it has finished, unless an input has changed meanwhile.
    void runInBackground(const QString &doing, std::function<std::function<void()>()> work);
    void setBusy(const QString &doing);
    void inputsChanged();
    // The controls of the rotation's settings, each with its setting.
    std::vector<std::pair<RotationSetting, QWidget *>> settingControls() const;
    void showSettingsThatApply();
    void showAnalysis(const std::variant<CalculationProblem, AnalysisResult> &outcome, const std::string &text);
    void showFactorCount(const std::variant<CalculationProblem, FactorCountResult> &outcome);
    // An audit with the texts it was run on, for its report.
    struct AuditShown {
        AuditResult result;
        std::string correlations;
        std::string pattern;
        std::string phi;
    };
    void showAudit(std::variant<CalculationProblem, AuditShown> outcome);
    void showProblem(const CalculationProblem &problem);
    void saveAuditReport();
    void clearSolution();
    void useThese();

    MatrixField *m_correlations = nullptr;
    QLineEdit *m_observations = nullptr;
    QLineEdit *m_factors = nullptr;
    QComboBox *m_extraction = nullptr;
    QComboBox *m_rotation = nullptr;
    QDoubleSpinBox *m_gamma = nullptr;
    QDoubleSpinBox *m_epsilon = nullptr;
    QDoubleSpinBox *m_power = nullptr;
    QComboBox *m_target = nullptr;
    QCheckBox *m_kaiser = nullptr;
    QSpinBox *m_starts = nullptr;
    bool m_startsChosen = false; // by the user: an audit then makes as many
    QLineEdit *m_seed = nullptr;
    QComboBox *m_secondOrder = nullptr;
    QFormLayout *m_form = nullptr;
    QPushButton *m_suggest = nullptr;
    QPushButton *m_extract = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_status = nullptr;

    QTabWidget *m_results = nullptr;
    QLabel *m_settingsText = nullptr;
    SolutionTableModel *m_pattern = nullptr;
    SolutionTableModel *m_structure = nullptr;
    SolutionTableModel *m_phi = nullptr;
    QGroupBox *m_fit = nullptr;
    QGroupBox *m_search = nullptr;
    QLabel *m_secondOrderText = nullptr;
    QLabel *m_notes = nullptr;
    SolutionTableModel *m_factorCount = nullptr;
    QLabel *m_suggestions = nullptr;
    PictureView *m_screePlot = nullptr;
    QWidget *m_auditTab = nullptr;
    MatrixField *m_publishedPattern = nullptr;
    MatrixField *m_publishedPhi = nullptr;
    QSpinBox *m_redrawings = nullptr;
    QPushButton *m_runAudit = nullptr;
    QPushButton *m_saveAudit = nullptr;
    QLabel *m_verdict = nullptr;
    SolutionTableModel *m_ranking = nullptr;
    SolutionTableModel *m_printedPattern = nullptr;
    QTableView *m_printedPatternView = nullptr;
    SolutionTableModel *m_printedPhi = nullptr;
    QWidget *m_printedPhiView = nullptr;
    SolutionTableModel *m_sensitivity = nullptr;
    QWidget *m_sensitivityView = nullptr;
    QLabel *m_auditNotes = nullptr;
    QLabel *m_useReason = nullptr;
    QPushButton *m_use = nullptr;

    std::optional<CorrelationAnalysisChoice> m_choice;
    std::optional<AuditShown> m_audit;
    std::uint64_t m_generation = 0; // counts the changes of the inputs
};
