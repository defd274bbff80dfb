/*
 * Measures stalls of the thread that builds it. A 20 ms timer keeps the longest gap between ticks,
 * and a separate thread checks every 100 ms and aborts the run once the last tick is `giveUpMs`
 * old.
 */
#include "window_pulse.h"

#include <QObject>
#include <algorithm>
#include <chrono>

namespace vesk::fakes {

WindowPulse::WindowPulse(qint64 giveUpMs)
{
    _clock.start();
    _timer.setInterval(20);
    QObject::connect(&_timer, &QTimer::timeout, [this] {
        const qint64 now = _clock.elapsed();
        _longestMs = std::max(_longestMs, now - _lastTickMs);
        _lastTickMs = now;
    });
    _timer.start();
    _watchdog = std::thread([this, giveUpMs] {
        while (!_done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const qint64 held = _clock.elapsed() - _lastTickMs;
            if (held >= giveUpMs)
                qFatal("the window's thread has been held for %lld ms", held);
        }
    });
}

WindowPulse::~WindowPulse()
{
    // Set before join, otherwise the watchdog loop would never end.
    _done = true;
    _watchdog.join();
}

qint64 WindowPulse::longestWaitMs() const
{
    return std::max(_longestMs, _clock.elapsed() - _lastTickMs);
}

} // namespace vesk::fakes
