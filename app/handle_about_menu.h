#pragma once

#include "menus/menu_handlers.h"
#include "varnex_version.h"

#include <QApplication>

// The application object: the program's version data and the menu handlers bound on the
// application, the last stop of a menu command. It gives the menus those handlers and the
// program's end when it is made, and reports an error that escapes an event handler instead of
// ending the program.
class HandleAboutMenu : public QApplication {
    Q_OBJECT

public:
    enum class Stage { Development = 0, Alpha = 1, Beta = 2, Final = 3 };

    // Version data, set once when the object is made.
    static constexpr int MajorVersion = VARNEX_VERSION_MAJOR;
    static constexpr int MinorVersion = VARNEX_VERSION_MINOR;
    static constexpr int BugVersion = VARNEX_VERSION_PATCH;
    static constexpr int NonReleaseVersion = 0;
    static constexpr Stage StageCode = Stage::Final;
    static constexpr const char *ShortVersion = VARNEX_SHORT_VERSION;
    static constexpr const char *LongVersion = "Varnex " VARNEX_SHORT_VERSION ", second-order factor influence calculator";
    static constexpr const char *PackageInfo = "Varnex";

    HandleAboutMenu(int &argc, char **argv);
    ~HandleAboutMenu() override;

    // The application-wide handler of the item AboutMenuItem.
    bool showAboutFromMenu();
    const MenuHandlers &menuHandlers() const { return m_menuHandlers; }
    MenuHandlers &menuHandlers() { return m_menuHandlers; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    MenuHandlers m_menuHandlers;
};

// The application object; nullptr while there is none.
HandleAboutMenu *App();
