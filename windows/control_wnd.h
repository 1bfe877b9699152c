#pragma once

#include "calc/solve/calculation.h"
#include "menus/menu_window.h"
#include "windows/correlation_matrix_wnd.h"
#include "windows/hierarchical_solution_wnd.h"

#include <QMainWindow>
#include <QPointer>

#include <optional>
#include <string>

class FactorCorrelationsWnd;
class PictureCanvas;
class QLabel;
class QMenu;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The calculator window: two count fields, the two matrix fields, the result column (hidden
// until the first result), Calculate, Clear and the help picture, under a fixed layout.
class ControlWnd : public QMainWindow, public MenuWindow {
    Q_OBJECT

public:
    ControlWnd();

    // One accessor per control, named like it.
    QLineEdit *Nvariables() const;
    QLineEdit *Nfactors() const;
    QPlainTextEdit *PmatrixFld() const;
    QPlainTextEdit *FmatrixFld() const;
    QPlainTextEdit *SmatrixFld() const;
    QPushButton *ClearBtn() const;
    QPushButton *CalculateBtn() const;
    QLabel *StaticText1() const;
    QLabel *StaticText3() const;
    QLabel *VXtext() const;
    QLabel *StaticText4() const;
    QLabel *StaticText6() const;
    PictureCanvas *helpBtn() const;
    PictureCanvas *Canvas1() const;
    PictureCanvas *Canvas2() const;
    PictureCanvas *Canvas3() const;

    // Control handlers. A key handler returns true to consume the key.
    bool Nvariables_KeyDown(QLineEdit *field, const QString &key);
    bool Nfactors_KeyDown(QLineEdit *field, const QString &key);
    void ClearBtn_Action(QPushButton *button);
    void CalculateBtn_Action(QPushButton *button);
    bool helpBtn_MouseDown(PictureCanvas *canvas, qint64 x, qint64 y);

    // Window events.
    void Event_Close();
    void Event_Activate();
    void Event_EnableMenuItems() override;

    // Menu handlers, for the items DescriptionMenuItem, FileQuit, CloseMenuItem, AboutMenuItem and
    // EditCopy; true ends the command, false passes it on.
    bool showDescriptionFromMenu();
    bool quitFromMenu();
    bool closeFromMenu();
    bool showAboutFromMenu();
    bool copyFromMenu();

    // The result area's context menu: "Hierarchical Solution…" above the standard editing entries,
    // disabled, with the reason in its text, when the last result has no solution. The menu is a
    // child of the result area; the caller deletes it, or lets it delete itself when it closes.
    QMenu *createResultContextMenu();
    // The loadings' field's context menu: "Loadings from Factor Correlations…" above the standard
    // editing entries, which opens the window that estimates them. The caller owns the menu.
    QMenu *createLoadingsContextMenu();
    void showFactorCorrelations();
    // The pattern's field's context menu: "From a Correlation Matrix…" above the standard editing
    // entries, which opens the window that extracts and rotates the pattern. The caller owns the menu.
    QMenu *createPatternContextMenu();
    void showCorrelationMatrix();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // A refused Calculate: its message in a box, then the field at fault focused with the stretch
    // at fault selected; the Hierarchical Solution window empties itself.
    void showProblem(const CalculationProblem &problem);
    // After a result is shown: what the Hierarchical Solution window shows, which follows each
    // new result while it is open.
    void keepSolution(const CalculationResult &result, const std::string &patternText,
                      const std::string &loadingsText);
    void showHierarchicalSolution();
    void showNoSolution(const QString &reason);

    std::optional<HierarchicalInput> m_hierarchical;
    QString m_noSolutionReason;
    // Loadings estimated from the factor correlations, which the loadings' field shows until it is
    // edited: Calculate then takes them as numbers, and the solution says where they came from.
    std::optional<SecondOrderEstimate> m_loadingsEstimate;
    QPointer<FactorCorrelationsWnd> m_factorCorrelations; // the one whose loadings come here
    // The analysis of a correlation matrix whose pattern the pattern's field shows until it is
    // edited: Calculate then takes the pattern as numbers, and the solution says where it came from.
    std::optional<CorrelationAnalysisChoice> m_analysisTaken;
    QPointer<CorrelationMatrixWnd> m_correlationMatrix; // the one whose analysis comes here

    void Layout();
    void CreateControls();
    void AddMenuHandlers();
};
