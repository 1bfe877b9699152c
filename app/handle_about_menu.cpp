/*
 * Sets up Qt's application object with the program's name, version and icon, and lends the menus
 * its handlers for as long as it lives.
 */
#include "app/handle_about_menu.h"

#include "menus/menu.h"
#include "resources/program_icon.h"
#include "windows/failure_report.h"
#include "windows/window_instances.h"

HandleAboutMenu::HandleAboutMenu(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(PackageInfo);
    setApplicationVersion(ShortVersion);
    setDesktopFileName("org.varnex.Varnex");
    setWindowIcon(programIcon());
    Menu::setApplicationHandlers(&m_menuHandlers);
    Menu::setQuit(&quitProgram);
}

HandleAboutMenu::~HandleAboutMenu()
{
    // This body runs before m_menuHandlers is destroyed, so the pointer lent to Menu is withdrawn
    // while the handlers still exist.
    Menu::setApplicationHandlers(nullptr);
    Menu::setQuit({});
}

bool HandleAboutMenu::showAboutFromMenu()
{
    showAboutWindow();
    return false;
}

bool HandleAboutMenu::notify(QObject *receiver, QEvent *event)
{
    // The last line of defence: anything that escapes an event handler is reported here.
    return runReportingFailures([&] { return QApplication::notify(receiver, event); });
}

HandleAboutMenu *App()
{
    return qobject_cast<HandleAboutMenu *>(QCoreApplication::instance());
}
