/*
 * Installs a process-wide Qt message handler that appends each message to a list shared by every
 * LogCapture, guarded by one mutex. It also runs registered actions once a matching line appears.
 * The constructor installs the handler and empties the list; the destructor puts the previous
 * handler back.
 */
#include "log_capture.h"

#include <QCoreApplication>
#include <QList>
#include <QMetaObject>
#include <QMutex>
#include <QtGlobal>
#include <utility>

namespace vesk::fakes {

namespace {

QMutex mutex;
QStringList captured;
QtMessageHandler previous = nullptr;
QList<std::pair<QString, std::function<void()>>> pendingActions;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Actions are gathered under the lock and queued after it is released, so no action and no
    // previous handler runs with the mutex held.
    QList<std::function<void()>> due;
    {
        QMutexLocker lock(&mutex);
        captured.append(message);
        for (auto it = pendingActions.begin(); it != pendingActions.end();) {
            if (message.contains(it->first)) {
                due.append(std::move(it->second));
                it = pendingActions.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (std::function<void()> &action : due)
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(action), Qt::QueuedConnection);
    if (previous)
        previous(type, context, message);
}

} // namespace

LogCapture::LogCapture()
{
    clear();
    previous = qInstallMessageHandler(capture);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous);
    QMutexLocker lock(&mutex);
    // Actions not yet triggered are dropped; ones already queued still run.
    pendingActions.clear();
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&mutex);
    return captured;
}

bool LogCapture::contains(const QString &text) const
{
    return count(text) > 0;
}

int LogCapture::count(const QString &text) const
{
    int n = 0;
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    for (const QString &line : lines())
        n += line.contains(text);
    return n;
}

void LogCapture::clear()
{
    QMutexLocker lock(&mutex);
    captured.clear();
    pendingActions.clear();
}

void LogCapture::whenLogged(const QString &text, std::function<void()> action)
{
    QMutexLocker lock(&mutex);
    pendingActions.append({text, std::move(action)});
}

} // namespace vesk::fakes
