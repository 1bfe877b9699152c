#pragma once

// Support for the widget tests: the program's own application object, a helper that answers
// modal message boxes, and the state of the windows at the start of a test. Between tests,
// windows/window_instances.h's destroyAllWindows() leaves a clean slate.

#include "app/handle_about_menu.h"
#include "windows/window_instances.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

// Reads and closes every modal message box that appears while it lives.
class MessageBoxAnswerer : public QObject {
public:
    MessageBoxAnswerer()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                plainText = plainText && box->textFormat() == Qt::PlainText;
                box->accept();
            }
        });
        m_poll.start(10);
    }

    QStringList texts;
    bool plainText = true; // every box showed its text as text, not as markup

private:
    QTimer m_poll;
};

// The visible parentless windows, by class name, sorted.
inline QStringList visibleWindows()
{
    QStringList names;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (!widget->parentWidget() && widget->isVisible())
            names.append(widget->metaObject()->className());
    names.sort();
    return names;
}

// Runs `action` from inside the event loop and returns the loop's exit status, or -1 when the
// action did not end the loop within five seconds.
template <typename Action>
int exitStatusOf(Action action)
{
    QTimer start;
    QTimer limit;
    start.setSingleShot(true);
    limit.setSingleShot(true);
    QObject::connect(&start, &QTimer::timeout, qApp, action);
    QObject::connect(&limit, &QTimer::timeout, qApp, [] { QCoreApplication::exit(-1); });
    start.start(0);
    limit.start(5000);
    return QCoreApplication::exec();
}

#define VARNEX_GUI_TEST_MAIN(TestClass)                                                                               \
    int main(int argc, char **argv)                                                                                   \
    {                                                                                                                 \
        HandleAboutMenu application(argc, argv);                                                                      \
        application.menuHandlers().bind(MenuItem::AboutMenuItem, [&application] { return application.showAboutFromMenu(); }); \
        TestClass test;                                                                                               \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                    \
        return QTest::qExec(&test, argc, argv);                                                                       \
    }

#include "windows/window_instances.h"
#include "windows/about_wnd.h"
#include "windows/control_wnd.h"

// The state after start-up and hand-over: the splash hidden (its timer stopped, so that it cannot
// take the front in the middle of a test) and the calculator window active.
inline ControlWnd *startWorking()
{
    instances::AboutWnd()->Timer1()->stop();
    ControlWnd *window = instances::ControlWnd();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        qWarning("the calculator window did not become active");
    return window;
}

// Makes `window` the active window, as a click on it would.
inline bool activate(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}
