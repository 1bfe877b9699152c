#include "app/handle_about_menu.h"
#include "windows/background_work.h"
#include "windows/window_instances.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

constexpr const char *kNoDisplay =
    "varnex: cannot open a display; Varnex is a desktop program, start it from a desktop session.\n";

// Messages from the start of the window system, held back until it is known whether it started:
// if it cannot, one clear line replaces Qt's abort and its messages.
QStringList g_startMessages;
QtMessageHandler g_defaultHandler = nullptr;

void holdStartMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg) {
        std::fputs(kNoDisplay, stderr);
        std::_Exit(EXIT_FAILURE);
    }
    g_startMessages.append(qFormatLogMessage(type, context, message));
}

void releaseStartMessages()
{
    qInstallMessageHandler(g_defaultHandler);
    for (const QString &message : std::as_const(g_startMessages))
        std::fprintf(stderr, "%s\n", qPrintable(message));
    g_startMessages.clear();
}

bool displayNamed()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

} // namespace

int main(int argc, char **argv)
{
    // The program reads no command line: Qt is given the program name only, so that no start
    // argument, Qt's own options included, changes anything.
    (void)argc;
    int toolkitArgc = 1;
    char *toolkitArgv[] = {argv[0], nullptr};

    if (!displayNamed()) {
        std::fputs(kNoDisplay, stderr);
        return EXIT_FAILURE;
    }
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);

    try {
        g_defaultHandler = qInstallMessageHandler(holdStartMessage);
        HandleAboutMenu application(toolkitArgc, toolkitArgv);
        releaseStartMessages();
        application.menuHandlers().bind(MenuItem::AboutMenuItem,
                                        [&application] { return application.showAboutFromMenu(); });

        instances::AboutWnd(); // the splash: built visible, the first and only window
        const int status = application.exec();
        destroyAllWindows();
        waitForBackgroundWork();
        return status;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "varnex: could not start: %s\n", error.what());
    } catch (...) {
        std::fputs("varnex: could not start.\n", stderr);
    }
    return EXIT_FAILURE;
}
