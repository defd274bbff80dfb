#pragma once

#include "features/chat/data/zorp_server_client.h"

#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QString>
#include <utility>

// Listens to every event signal of a client and keeps each emission as (signal name, JSON description),
// so a table can state what a frame must produce.
class ChatEventRecorder : public QObject
{
    Q_OBJECT

public:
    explicit ChatEventRecorder(vesk::ZorpServerClient *client);

    static QJsonValue describe(const vesk::MessageEntity &message);
    static QJsonValue describe(const vesk::ChannelEntity &channel);

    QList<std::pair<QString, QJsonValue>> events;

private:
    void record(const char *signal, const QJsonValue &value)
    {
        events.append({QLatin1String(signal), value});
    }
};
