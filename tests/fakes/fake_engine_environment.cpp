/*
 * Builds the environment for launching the fake call engine: the current system environment plus
 * its break list, an optional stats interval and a connect flag.
 */
#include "fake_engine_environment.h"

#include <QProcessEnvironment>

namespace vesk::fakes {

QStringList fakeEngineEnvironment(const QString &breaks, int statsMs, bool connects)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Always set, even when empty, so it replaces any inherited value.
    environment.insert(QStringLiteral("VESK_FAKE_ENGINE_BREAK"), breaks);
    if (statsMs > 0)
        environment.insert(QStringLiteral("VESK_FAKE_ENGINE_STATS_MS"), QString::number(statsMs));
    if (connects)
        environment.insert(QStringLiteral("VESK_FAKE_ENGINE_CONNECTS"), QStringLiteral("1"));
    return environment.toStringList();
}

} // namespace vesk::fakes
