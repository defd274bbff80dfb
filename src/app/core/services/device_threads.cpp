#include "device_threads.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QThread>

namespace vesk::devicethreads {

namespace {

// How long the program's end waits for the device threads still finishing, all together.
constexpr int kExitGraceMs = 1500;

struct Running
{
    QMutex mutex;
    QSet<QThread *> threads;
    bool waitAtExit = false;
};

// Never destroyed: a thread held past the program's end may still finish while the process exits.
Running &running()
{
    static auto *threads = new Running;
    return *threads;
}

void finishAtExit()
{
    Running &all = running();
    QSet<QThread *> threads;
    {
        QMutexLocker lock(&all.mutex);
        threads = all.threads;
    }
    // A thread whose object is still there ends too; its object goes with the process.
    for (QThread *thread : std::as_const(threads))
        thread->quit();
    const QDeadlineTimer deadline(kExitGraceMs);
    for (QThread *thread : std::as_const(threads))
        thread->wait(deadline);
}

} // namespace

void adopt(QObject *object)
{
    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("device"));
    object->moveToThread(thread);
    QObject::connect(object, &QObject::destroyed, thread, &QThread::quit, Qt::DirectConnection);
    QObject::connect(
        thread, &QThread::finished, thread,
        [thread] {
            Running &all = running();
            QMutexLocker lock(&all.mutex);
            all.threads.remove(thread);
        },
        Qt::DirectConnection);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    {
        Running &all = running();
        QMutexLocker lock(&all.mutex);
        all.threads.insert(thread);
        if (!std::exchange(all.waitAtExit, true))
            qAddPostRoutine(finishAtExit);
    }
    thread->start();
}

void retire(QObject *object)
{
    object->deleteLater();
}

} // namespace vesk::devicethreads
