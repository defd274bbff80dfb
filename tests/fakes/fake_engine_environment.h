#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace vesk::fakes {

// The environment that shapes the fake call engine (see fake_call_engine_main.cpp): `breaks` is the
// comma-separated method=mode list, `statsMs` the interval of its frame statistics (0 for none),
// `connects` whether a completed negotiation reports the connection as connected.
QProcessEnvironment fakeEngineEnvironment(const QString &breaks = {}, int statsMs = 0, bool connects = false);

} // namespace vesk::fakes
