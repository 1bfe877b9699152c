#include "windows/failure_report.h"

#include "windows/message_box.h"

#include <QApplication>

#include <exception>

void reportUncaughtFailure(const QString &message)
{
    QMetaObject::invokeMethod(
        qApp, [message] { showMessage(QApplication::activeWindow(), message); }, Qt::QueuedConnection);
}

bool runReportingFailures(const std::function<bool()> &work)
{
    try {
        return work();
    } catch (const std::exception &error) {
        reportUncaughtFailure(QString::fromUtf8(error.what()));
    } catch (...) {
        reportUncaughtFailure(QApplication::tr("An unexpected error stopped the last command."));
    }
    return false;
}
