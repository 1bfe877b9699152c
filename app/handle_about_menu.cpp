#include "app/handle_about_menu.h"

#include "app/window_instances.h"
#include "windows/message_box.h"

#include <QIcon>

#include <exception>

HandleAboutMenu::HandleAboutMenu(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(PackageInfo);
    setApplicationVersion(ShortVersion);
    setDesktopFileName("org.varnex.Varnex");
    QIcon icon;
    for (const char *size : {"16x16", "32x32", "48x48", "256x256"})
        icon.addFile(QString(":/varnex/%1/apps/varnex.png").arg(QLatin1String(size)));
    setWindowIcon(icon);
}

bool HandleAboutMenu::_AboutMenuItem_Action()
{
    showAboutWindow();
    return false;
}

namespace {

// Runs `work`; an exception it throws is reported and becomes `fallback`.
template <typename Work, typename Result>
Result reportingErrors(Work work, Result fallback)
{
    try {
        return work();
    } catch (const std::exception &error) {
        if (HandleAboutMenu *application = App())
            application->reportUncaughtError(QString::fromUtf8(error.what()));
    } catch (...) {
        if (HandleAboutMenu *application = App())
            application->reportUncaughtError(HandleAboutMenu::tr("An unexpected error stopped the last command."));
    }
    return fallback;
}

} // namespace

bool HandleAboutMenu::notify(QObject *receiver, QEvent *event)
{
    // The last line of defence: anything that escapes an event handler is reported here.
    return reportingErrors([&] { return QApplication::notify(receiver, event); }, false);
}

void HandleAboutMenu::runCommand(const std::function<void()> &command)
{
    reportingErrors(
        [&] {
            command();
            return true;
        },
        false);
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
