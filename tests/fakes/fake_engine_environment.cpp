#include "fake_engine_environment.h"

namespace vesk::fakes {

QProcessEnvironment fakeEngineEnvironment(const QString &breaks, int statsMs, bool connects)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VESK_FAKE_ENGINE_BREAK"), breaks);
    if (statsMs > 0)
        environment.insert(QStringLiteral("VESK_FAKE_ENGINE_STATS_MS"), QString::number(statsMs));
    if (connects)
        environment.insert(QStringLiteral("VESK_FAKE_ENGINE_CONNECTS"), QStringLiteral("1"));
    return environment;
}

} // namespace vesk::fakes
