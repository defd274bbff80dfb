#pragma once

#include "engine/call_bridge.h"

#include <QJsonValue>
#include <QString>

namespace vesk::testing {

// One line of a chat-server frame: the envelope's type and payload, and its channel, server-stamped
// sender and time when given.
QString frame(const QString &type, const QJsonValue &payload, const QString &channelId = {},
              const QString &senderId = {}, qint64 timestamp = 0);

// Bridge options that start the fake call engine built beside the tests.
CallBridge::Options fakeEngineOptions();

} // namespace vesk::testing
