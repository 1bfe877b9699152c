#include "windows/window_instances.h"

#include "windows/about_wnd.h"
#include "windows/control_wnd.h"
#include "windows/correlation_matrix_wnd.h"
#include "windows/description_wnd.h"
#include "windows/factor_correlations_wnd.h"
#include "windows/hierarchical_solution_wnd.h"

#include <QApplication>
#include <QPointer>
#include <QScopedValueRollback>

namespace {

bool g_closingForQuit = false;

template <typename Window>
Window *instance(QPointer<Window> &slot)
{
    // Qt clears WA_DeleteOnClose when it accepts a close and schedules the deletion, so a window
    // that has closed counts as gone even before it is deleted.
    if (!slot || !slot->testAttribute(Qt::WA_DeleteOnClose)) {
        slot = new Window;
        slot->show();
    }
    return slot;
}

} // namespace

namespace instances {

::ControlWnd *ControlWnd()
{
    static QPointer<::ControlWnd> window;
    return instance(window);
}

::DescriptionWnd *DescriptionWnd()
{
    static QPointer<::DescriptionWnd> window;
    return instance(window);
}

::AboutWnd *AboutWnd()
{
    static QPointer<::AboutWnd> window;
    return instance(window);
}

::FactorCorrelationsWnd *FactorCorrelationsWnd()
{
    static QPointer<::FactorCorrelationsWnd> window;
    return instance(window);
}

::CorrelationMatrixWnd *CorrelationMatrixWnd()
{
    static QPointer<::CorrelationMatrixWnd> window;
    return instance(window);
}

namespace {
QPointer<::HierarchicalSolutionWnd> g_hierarchicalSolution;
}

::HierarchicalSolutionWnd *HierarchicalSolutionWnd()
{
    return instance(g_hierarchicalSolution);
}

::HierarchicalSolutionWnd *openHierarchicalSolutionWnd()
{
    const bool open = g_hierarchicalSolution && g_hierarchicalSolution->testAttribute(Qt::WA_DeleteOnClose);
    return open ? g_hierarchicalSolution.data() : nullptr;
}

} // namespace instances

void showInFront(QWidget *window)
{
    // A minimised window would stay minimised through show() and raise(): the window manager
    // only marks it as wanting attention, and the command would seem to do nothing.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

void showAboutWindow()
{
    showInFront(instances::AboutWnd());
}

void quitProgram()
{
    if (g_closingForQuit)
        return;
    {
        const QScopedValueRollback closing(g_closingForQuit, true);
        QApplication::closeAllWindows();
    }
    QCoreApplication::exit(0);
}

void destroyAllWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (!widget->parentWidget())
            windows.append(widget);
    for (const QPointer<QWidget> &window : std::as_const(windows))
        delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool closingForQuit()
{
    return g_closingForQuit;
}
