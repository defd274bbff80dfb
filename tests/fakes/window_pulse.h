#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QtGlobal>
#include <atomic>
#include <thread>

namespace vesk::fakes {

// Notes the longest wait between the ticks of a timer on the window's thread. A window's thread held
// for `giveUpMs` ends the test run with that figure: a thread held for good would never report it.
class WindowPulse
{
public:
    explicit WindowPulse(qint64 giveUpMs = 20000);
    ~WindowPulse();

    qint64 longestWaitMs() const;

private:
    QTimer _timer;
    QElapsedTimer _clock;
    std::atomic<qint64> _lastTickMs {0};
    qint64 _longestMs = 0;
    std::atomic<bool> _done {false};
    std::thread _watchdog;
};

} // namespace vesk::fakes
