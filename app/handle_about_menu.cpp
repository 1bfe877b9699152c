#include "app/handle_about_menu.h"

#include "app/window_instances.h"
#include "windows/message_box.h"

#include <QPointer>

#include <exception>

HandleAboutMenu::HandleAboutMenu(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(PackageInfo);
    setApplicationVersion(ShortVersion);
}

bool HandleAboutMenu::_AboutMenuItem_Action()
{
    showAboutWindow();
    return false;
}

bool HandleAboutMenu::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportUncaughtError(QString::fromUtf8(error.what()));
    } catch (...) {
        reportUncaughtError(tr("An unexpected error stopped the last command."));
    }
    return false;
}

void HandleAboutMenu::reportUncaughtError(const QString &message)
{
    // Queued, so the box runs from a clean stack rather than inside the failed handler.
    QMetaObject::invokeMethod(
        this, [message] { showMessage(QApplication::activeWindow(), message); }, Qt::QueuedConnection);
}

HandleAboutMenu *App()
{
    return qobject_cast<HandleAboutMenu *>(QCoreApplication::instance());
}
