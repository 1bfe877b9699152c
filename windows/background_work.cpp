#include "windows/background_work.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr const char *kBackgroundWork = "backgroundWork";

} // namespace

QThread *makeBackgroundWork(std::function<void()> work)
{
    QThread *thread = QThread::create(std::move(work));
    thread->setObjectName(kBackgroundWork);
    // Owned by the application, not by the window that started it: the window may close first.
    thread->setParent(QCoreApplication::instance());
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    return thread;
}

void waitForBackgroundWork()
{
    const auto running = QCoreApplication::instance()->findChildren<QThread *>(kBackgroundWork, Qt::FindDirectChildrenOnly);
    for (QThread *thread : running)
        thread->wait();
}
