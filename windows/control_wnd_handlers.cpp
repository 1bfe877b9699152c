// The calculator window's handlers: the count fields' key filter, Clear, Calculate, the help
// button, the window events and the menu commands.

#include "windows/control_wnd.h"

#include "calc/render/calculator_words.h"
#include "calc/text/number_format.h"
#include "windows/about_wnd.h"
#include "windows/correlation_matrix_wnd.h"
#include "windows/beep.h"
#include "windows/description_wnd.h"
#include "windows/factor_correlations_wnd.h"
#include "windows/matrix_field.h"
#include "windows/message_box.h"
#include "windows/picture_canvas.h"
#include "windows/window_instances.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace {

// Digits and control characters (editing and navigation keys, below 32, and Delete) pass;
// anything else is refused with a beep. A key without text passes.
bool refuseNonDigit(const QString &key)
{
    const bool digits = !key.isEmpty() && std::all_of(key.begin(), key.end(), [](QChar c) {
        return c >= u'0' && c <= u'9';
    });
    const char16_t code = key.isEmpty() ? 0 : key.front().unicode();
    if (digits || code < 32 || code == 127)
        return false;
    beep();
    return true;
}

// The key's text as the keyboard gives it: with Ctrl held, a letter gives its control character
// (Ctrl+V gives 22), as X11 and Windows report it.
QString keyText(const QKeyEvent *event)
{
    const int key = event->key();
    if ((event->modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar(char16_t(key - Qt::Key_A + 1)));
    return event->text();
}

// An estimate's loadings as the loadings' field shows them: one per line, every digit.
QString loadingsText(const SecondOrderEstimate &estimate)
{
    QString text;
    for (double loading : estimate.loadings)
        text += QString::fromStdString(formatExactly(loading)) + "\n";
    return text;
}

// A pattern taken over as the pattern's field shows it: a header of the factors, then each row's
// label and its coefficients with every digit, tab-separated, as a spreadsheet would paste it.
QString patternText(const Matrix &pattern)
{
    QString text;
    for (std::int64_t j = 0; j < pattern.columns(); ++j)
        text += QString("\tF%1").arg(j + 1);
    text += "\n";
    for (std::int64_t i = 0; i < pattern.rows(); ++i) {
        text += QString::fromStdString(pattern.rowLabels().at(std::size_t(i)));
        for (std::int64_t j = 0; j < pattern.columns(); ++j)
            text += "\t" + QString::fromStdString(formatExactly(pattern.at(i, j)));
        text += "\n";
    }
    return text;
}

} // namespace

bool ControlWnd::Nvariables_KeyDown(QLineEdit *, const QString &key)
{
    return refuseNonDigit(key);
}

bool ControlWnd::Nfactors_KeyDown(QLineEdit *, const QString &key)
{
    return refuseNonDigit(key);
}

void ControlWnd::ClearBtn_Action(QPushButton *)
{
    Nvariables()->setText(QString());
    Nfactors()->setText(QString());
    Nvariables()->setFocus();
    PmatrixFld()->setPlainText(QString());
    FmatrixFld()->setPlainText(QString());
    SmatrixFld()->setPlainText(QString());
    SmatrixFld()->hide();
    VXtext()->hide();
    showNoSolution("the calculator was cleared");
}

void ControlWnd::CalculateBtn_Action(QPushButton *)
{
    const std::string variables = Nvariables()->text().toStdString();
    const std::string factors = Nfactors()->text().toStdString();
    const std::string patternText = PmatrixFld()->toPlainText().toStdString();
    const std::string loadingsText = FmatrixFld()->toPlainText().toStdString();
    CalculationRequest request{.variables = variables, .factors = factors, .pattern = patternText,
                               .names = {kPatternCaption, kLoadingsCaption, kFactorCorrelationsCaption}};
    if (m_analysisTaken)
        request.patternTaken = m_analysisTaken->pattern;
    if (m_loadingsEstimate)
        request.loadings = *m_loadingsEstimate;
    else
        request.loadings = LoadingsText{loadingsText};
    const CalculationOutcome outcome = Calculate(request);
    if (const auto *problem = std::get_if<CalculationProblem>(&outcome)) {
        // Inputs that were read but could not be multiplied: the result column shows, keeping its
        // earlier text, as when the product fails after the checks.
        if (problem->input == CalculationInput::None) {
            SmatrixFld()->show();
            VXtext()->show();
        }
        showProblem(*problem);
        return;
    }
    const auto &result = std::get<CalculationResult>(outcome);
    SmatrixFld()->show();
    VXtext()->show();
    // The result ends its lines with CR LF; the text area keeps its own line end.
    SmatrixFld()->setPlainText(QString::fromStdString(FormatInfluence(result.influence)));
    keepSolution(result, patternText, loadingsText);
}

void ControlWnd::showProblem(const CalculationProblem &problem)
{
    // What was shown came from the inputs as they were before: it is no longer the calculator's.
    showNoSolution("the last Calculate was refused");
    showMessage(this, QString::fromStdString(calculatorMessage(problem, CalculatorWording::Window)));
    auto *field = problem.input == CalculationInput::Pattern  ? PmatrixFld()
                : problem.input == CalculationInput::Loadings ? FmatrixFld()
                                                              : nullptr;
    if (!field)
        return;
    field->setFocus();
    if (const auto span = problem.mistake.span)
        static_cast<MatrixField *>(field)->selectBytes(span->offset, span->length);
}

void ControlWnd::keepSolution(const CalculationResult &result, const std::string &patternText,
                              const std::string &loadingsText)
{
    if (!result.solution) {
        showNoSolution(QString::fromStdString(result.noSolutionReason));
        return;
    }
    m_hierarchical = HierarchicalInput{result.matrices, *result.solution, *result.tables, std::string(kPatternCaption),
                                       patternText, std::string(kLoadingsCaption), loadingsText};
    if (m_analysisTaken) {
        m_hierarchical->patternName = kCorrelationsCaption;
        m_hierarchical->patternText = m_analysisTaken->correlationsText;
        m_hierarchical->analysis = m_analysisTaken->analysis;
    }
    if (auto *window = instances::openHierarchicalSolutionWnd())
        window->showSolution(*m_hierarchical);
}

void ControlWnd::showNoSolution(const QString &reason)
{
    m_hierarchical.reset();
    m_noSolutionReason = reason;
    if (auto *window = instances::openHierarchicalSolutionWnd())
        window->showNoSolution(reason);
}

void ControlWnd::showHierarchicalSolution()
{
    if (!m_hierarchical)
        return;
    HierarchicalSolutionWnd *window = instances::HierarchicalSolutionWnd();
    window->showSolution(*m_hierarchical);
    showInFront(window);
}

QMenu *ControlWnd::createResultContextMenu()
{
    QMenu *menu = SmatrixFld()->createStandardContextMenu();
    auto *solution = new QAction(menu);
    solution->setObjectName("HierarchicalSolutionAction");
    if (m_hierarchical) {
        solution->setText("Hierarchical Solution\u2026");
    } else {
        solution->setText("Hierarchical Solution (" + m_noSolutionReason + ")");
        solution->setEnabled(false);
    }
    connect(solution, &QAction::triggered, this, &ControlWnd::showHierarchicalSolution);
    QAction *first = menu->actions().value(0);
    menu->insertAction(first, solution);
    menu->insertSeparator(first);
    return menu;
}

QMenu *ControlWnd::createLoadingsContextMenu()
{
    QMenu *menu = FmatrixFld()->createStandardContextMenu();
    auto *fromCorrelations = new QAction("Loadings from Factor Correlations\u2026", menu);
    fromCorrelations->setObjectName("FactorCorrelationsAction");
    connect(fromCorrelations, &QAction::triggered, this, &ControlWnd::showFactorCorrelations);
    QAction *first = menu->actions().value(0);
    menu->insertAction(first, fromCorrelations);
    menu->insertSeparator(first);
    return menu;
}

void ControlWnd::showFactorCorrelations()
{
    FactorCorrelationsWnd *window = instances::FactorCorrelationsWnd();
    // The estimated loadings come into this window's field; the count of factors is this window's.
    if (window != m_factorCorrelations) {
        m_factorCorrelations = window;
        window->setFactorCount([this] { return Nfactors()->text(); });
        connect(window, &FactorCorrelationsWnd::loadingsChosen, this, [this](const SecondOrderEstimate &estimate) {
            FmatrixFld()->setPlainText(loadingsText(estimate));
            m_loadingsEstimate = estimate; // after the text, whose change forgets an earlier estimate
        });
    }
    showInFront(window);
}

QMenu *ControlWnd::createPatternContextMenu()
{
    QMenu *menu = PmatrixFld()->createStandardContextMenu();
    auto *fromCorrelations = new QAction("From a Correlation Matrix\u2026", menu);
    fromCorrelations->setObjectName("CorrelationMatrixAction");
    connect(fromCorrelations, &QAction::triggered, this, &ControlWnd::showCorrelationMatrix);
    QAction *first = menu->actions().value(0);
    menu->insertAction(first, fromCorrelations);
    menu->insertSeparator(first);
    return menu;
}

void ControlWnd::showCorrelationMatrix()
{
    CorrelationMatrixWnd *window = instances::CorrelationMatrixWnd();
    if (window != m_correlationMatrix) {
        m_correlationMatrix = window;
        connect(window, &CorrelationMatrixWnd::analysisChosen, this, [this](const CorrelationAnalysisChoice &choice) {
            Nvariables()->setText(QString::number(choice.pattern.rows()));
            Nfactors()->setText(QString::number(choice.pattern.columns()));
            PmatrixFld()->setPlainText(patternText(choice.pattern));
            FmatrixFld()->setPlainText(loadingsText(choice.estimate));
            // After the texts, whose change forgets what was taken over before.
            m_analysisTaken = choice;
            m_loadingsEstimate = choice.estimate;
        });
    }
    showInFront(window);
}

bool ControlWnd::helpBtn_MouseDown(PictureCanvas *, qint64, qint64)
{
    showInFront(instances::DescriptionWnd());
    return false;
}

bool ControlWnd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const QString key = keyText(static_cast<QKeyEvent *>(event));
        if (watched == Nvariables())
            return Nvariables_KeyDown(Nvariables(), key);
        if (watched == Nfactors())
            return Nfactors_KeyDown(Nfactors(), key);
    }
    return QMainWindow::eventFilter(watched, event);
}

void ControlWnd::Event_Close()
{
    // Closing the calculator ends the program.
    quitProgram();
}

void ControlWnd::Event_Activate()
{
    instances::AboutWnd()->hide();
}

void ControlWnd::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Event_Activate();
}

void ControlWnd::closeEvent(QCloseEvent *event)
{
    QMainWindow::closeEvent(event);
    Event_Close();
}

void ControlWnd::AddMenuHandlers()
{
    bindings().bind(MenuItem::DescriptionMenuItem, [this] { return showDescriptionFromMenu(); });
    bindings().bind(MenuItem::FileQuit, [this] { return quitFromMenu(); });
    bindings().bind(MenuItem::CloseMenuItem, [this] { return closeFromMenu(); });
    bindings().bind(MenuItem::AboutMenuItem, [this] { return showAboutFromMenu(); });
    bindings().bind(MenuItem::EditCopy, [this] { return copyFromMenu(); });
}

void ControlWnd::Event_EnableMenuItems()
{
    ControlMenuItem()->setEnabled(false);
    DescriptionMenuItem()->setEnabled(true);
    AboutMenuItem()->setEnabled(true);
    CloseMenuItem()->setEnabled(true);
    EditUndo()->setEnabled(true);
    EditCut()->setEnabled(true);
    EditCopy()->setEnabled(true);
    EditPaste()->setEnabled(true);
}

bool ControlWnd::showDescriptionFromMenu()
{
    showInFront(instances::DescriptionWnd());
    return false;
}

bool ControlWnd::quitFromMenu()
{
    quitProgram();
    // False passes the command on, as the menu bar's rules ask of this handler: the quit item's
    // own action then runs quitProgram again, which finds no window left to close.
    return false;
}

bool ControlWnd::closeFromMenu()
{
    instances::ControlWnd()->close();
    return false;
}

bool ControlWnd::showAboutFromMenu()
{
    showAboutWindow();
    return false;
}

bool ControlWnd::copyFromMenu()
{
    // Copy with no text control in focus: nothing to copy, and nothing else should happen.
    return true;
}
