// The calculator window's handlers: the count fields' key filter, Clear, Calculate, the help
// button, the window events and the menu commands.

#include "windows/control_wnd.h"

#include "windows/window_instances.h"
#include "calc/solve/influence.h"
#include "calc/text/matrix_errors.h"
#include "calc/solve/schmid_leiman.h"
#include "windows/about_wnd.h"
#include "windows/beep.h"
#include "windows/description_wnd.h"
#include "windows/factor_correlations_wnd.h"
#include "windows/matrix_field.h"
#include "windows/message_box.h"
#include "windows/picture_canvas.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>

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
    m_hierarchical.reset();
    m_noSolutionReason = "the calculator was cleared";
    if (auto *window = instances::openHierarchicalSolutionWnd())
        window->showNoSolution(m_noSolutionReason);
}

void ControlWnd::CalculateBtn_Action(QPushButton *)
{
    // A matrix failure is not caught here: it ends the command and the application reports it.
    // Its message names the field by the caption the user sees.
    const std::string patternCaption = StaticText3()->text().toStdString();
    const std::string loadingsCaption = StaticText4()->text().toStdString();
    const std::string patternText = PmatrixFld()->toPlainText().toStdString();
    const std::string loadingsText = FmatrixFld()->toPlainText().toStdString();
    const auto prepared = PrepareInfluence(Nvariables()->text().toStdString(), Nfactors()->text().toStdString(),
                                           patternText, loadingsText, 1, {patternCaption, loadingsCaption});
    if (const auto *mistake = std::get_if<Mistake>(&prepared)) {
        showMessage(this, stopMessage(*mistake));
        return;
    }
    SmatrixFld()->show();
    VXtext()->show();
    // The result ends its lines with CR LF; the text area keeps its own line end.
    SmatrixFld()->setPlainText(QString::fromStdString(FormatInfluence(std::get<InfluenceMatrices>(prepared))));
    solveHierarchically(std::get<InfluenceMatrices>(prepared), patternText, loadingsText);
}

QString ControlWnd::stopMessage(const Mistake &mistake)
{
    // The calculator's fixed messages for the counts and the empty fields; anything else as it is.
    switch (mistake.kind) {
    case Mistake::Kind::VariablesOutOfRange:
        return "Variables must range from 4-99";
    case Mistake::Kind::FactorsOutOfRange:
        return "Factors must range from 2-10";
    case Mistake::Kind::NoPatternData:
        return "No data in First-Order Pattern matrix field";
    case Mistake::Kind::NoLoadingsData:
        return "No data in Second-Order Pattern matrix field";
    default:
        return QString::fromStdString(mistake.shown());
    }
}

void ControlWnd::solveHierarchically(const InfluenceMatrices &matrices, const std::string &patternText,
                                     const std::string &loadingsText)
{
    m_hierarchical.reset();
    std::variant<Mistake, SchmidLeimanSolution> solved;
    try {
        solved = SchmidLeiman(matrices);
    } catch (const MatrixException &failure) {
        solved = Mistake::of(failure); // the result is shown; only its hierarchical solution is lacking
    }
    if (const auto *mistake = std::get_if<Mistake>(&solved)) {
        m_noSolutionReason = mistake->kind == Mistake::Kind::LoadingAboveOne ? "a second-order loading is above 1"
                                                                             : "the loadings are too large";
    } else {
        auto &solution = std::get<SchmidLeimanSolution>(solved);
        if (m_estimatedLoadings && m_estimatedLoadings->text.toStdString() == loadingsText) {
            std::vector<std::string> notes;
            for (const QString &note : m_estimatedLoadings->notes)
                notes.push_back(note.toStdString());
            solution.notes.insert(solution.notes.begin(), notes.begin(), notes.end());
        }
        m_hierarchical = HierarchicalInput{matrices, std::move(solution), StaticText3()->text().toStdString(),
                                           patternText, StaticText4()->text().toStdString(), loadingsText};
    }
    // An open window follows each result, and says so when the result has no solution.
    if (auto *window = instances::openHierarchicalSolutionWnd()) {
        if (m_hierarchical)
            window->showSolution(*m_hierarchical);
        else
            window->showNoSolution(m_noSolutionReason);
    }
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
    // The estimated loadings come into this window's field, every digit; the solution then says
    // where they came from, as long as the field holds them unchanged.
    if (window != m_factorCorrelations) {
        m_factorCorrelations = window;
        connect(window, &FactorCorrelationsWnd::loadingsChosen, this,
                [this](const QString &loadings, const QStringList &notes) {
                    FmatrixFld()->setPlainText(loadings);
                    m_estimatedLoadings = EstimatedLoadings{loadings, notes};
                });
    }
    showInFront(window);
}

std::function<void()> ControlWnd::showFaultAfterwards(const std::exception &failure)
{
    const auto *matrixFailure = dynamic_cast<const MatrixException *>(&failure);
    if (!matrixFailure)
        return {};
    const QString source = QString::fromStdString(matrixFailure->source());
    QPlainTextEdit *field = source == StaticText3()->text()   ? PmatrixFld()
                          : source == StaticText4()->text() ? FmatrixFld()
                                                            : nullptr;
    if (!field)
        return {};
    return [field = QPointer<MatrixField>(qobject_cast<MatrixField *>(field)), span = matrixFailure->span()] {
        if (!field)
            return;
        field->setFocus();
        if (span)
            field->selectBytes(span->offset, span->length);
    };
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
