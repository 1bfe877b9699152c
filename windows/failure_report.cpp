#include "windows/failure_report.h"

#include "windows/message_box.h"

#include <QApplication>

#include <utility>

void reportUncaughtFailure(const QString &message, std::function<void()> afterwards)
{
    QMetaObject::invokeMethod(
        qApp,
        [message, afterwards = std::move(afterwards)] {
            showMessage(QApplication::activeWindow(), message);
            if (afterwards)
                afterwards();
        },
        Qt::QueuedConnection);
}

bool runReportingFailures(const std::function<bool()> &work, const FollowUp &followUp)
{
    try {
        return work();
    } catch (const std::exception &error) {
        reportUncaughtFailure(QString::fromUtf8(error.what()), followUp ? followUp(error) : std::function<void()>());
    } catch (...) {
        reportUncaughtFailure(QApplication::tr("An unexpected error stopped the last command."));
    }
    return false;
}
