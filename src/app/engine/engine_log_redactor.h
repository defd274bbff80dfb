#pragma once

#include <QJsonObject>
#include <QString>

namespace vesk {

// What of the engine's output may reach the diagnostic log: never an SDP body, an ICE candidate or a
// data-channel payload, since those carry connection credentials and user content.
class EngineLogRedactor
{
public:
    // The log form of one decoded output message: its type, id and method (or event name) only.
    static QString summary(const QJsonObject &message, const QString &method);
    // A free-text error-stream line with SDP lines, candidates and credentials masked.
    static QString errorStreamLine(const QString &line);
};

} // namespace vesk
