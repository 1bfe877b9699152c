#pragma once

#include "menus/menu_handlers.h"

#include <QApplication>

#include <functional>

// The application object. It carries the program's version data and the application-wide
// handler of the About command, and reports any error that escapes an event handler in a
// message box instead of ending the program.
class HandleAboutMenu : public QApplication {
    Q_OBJECT

public:
    enum class Stage { Development = 0, Alpha = 1, Beta = 2, Final = 3 };

    // Version data, set once when the object is made.
    static constexpr int MajorVersion = 2;
    static constexpr int MinorVersion = 0;
    static constexpr int BugVersion = 0;
    static constexpr int NonReleaseVersion = 0;
    static constexpr Stage StageCode = Stage::Final;
    static constexpr const char *ShortVersion = "2.0";
    static constexpr const char *LongVersion = "Varnex 2.0, second-order factor influence calculator";
    static constexpr const char *PackageInfo = "Varnex";

    HandleAboutMenu(int &argc, char **argv);

    bool _AboutMenuItem_Action();
    const MenuHandlers &menuHandlers() const { return m_menuHandlers; }
    MenuHandlers &menuHandlers() { return m_menuHandlers; }

    bool notify(QObject *receiver, QEvent *event) override;

    // Shows `message` in a modal box once the current event has finished.
    void reportUncaughtError(const QString &message);

    // Runs a command from an event handler. An error that the command does not handle is
    // reported like any uncaught error, but caught here, before it would unwind through Qt's
    // event delivery, which is not exception-safe (it leaks and may leave a widget half-updated).
    static void runCommand(const std::function<void()> &command);

private:
    MenuHandlers m_menuHandlers;
};

// The application object; nullptr while there is none.
HandleAboutMenu *App();
