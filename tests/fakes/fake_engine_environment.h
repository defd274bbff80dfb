#pragma once

#include <QString>
#include <QStringList>

namespace vesk::fakes {

// The environment that shapes the fake call engine (see fake_call_engine_main.cpp): `breaks` is the
// comma-separated method=mode list, `statsMs` the interval of its frame statistics (0 for none),
// `connects` whether a completed negotiation reports the connection as connected. The client's own
// environment is kept, as "KEY=value" entries.
QStringList fakeEngineEnvironment(const QString &breaks = {}, int statsMs = 0, bool connects = false);

} // namespace vesk::fakes
