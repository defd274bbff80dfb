/*
 * Builds the log-safe forms of engine output. summary keeps only a message's type, id, method and
 * event fields, in that fixed order, through OrderedJsonObject. errorStreamLine either replaces a
 * whole SDP-looking line or masks the rest of a line after a known secret marker. Neither keeps
 * any state.
 */
#include "engine_log_redactor.h"

#include "core/ordered_json.h"

#include <QRegularExpression>

namespace vesk {

QString EngineLogRedactor::summary(const QJsonObject &message, const QString &method)
{
    OrderedJsonObject out;
    out.add(QStringLiteral("type"), message.value(QStringLiteral("type")));
    if (message.contains(QStringLiteral("id")))
        out.add(QStringLiteral("id"), message.value(QStringLiteral("id")));
    if (!method.isEmpty())
        out.add(QStringLiteral("method"), method);
    if (message.contains(QStringLiteral("event")))
        out.add(QStringLiteral("event"), message.value(QStringLiteral("event")));
    return QString::fromUtf8(out.toJson());
}

QString EngineLogRedactor::errorStreamLine(const QString &line)
{
    // An SDP line ("a=...", "o=...") may hold the ICE password or the fingerprint: drop it whole.
    static const QRegularExpression sdpLine(QStringLiteral(R"(^\s*[a-z]=\S)"));
    // Everything from the marker to the line's end is masked, and `\1` keeps the marker itself, so
    // "ICE-PWD:abc def" becomes "ICE-PWD:<redacted>".
    static const QRegularExpression secrets(
        QStringLiteral(
            R"((candidate:|ice-ufrag:|ice-pwd:|fingerprint:|"sdp"\s*:\s*|"candidate"\s*:\s*|"pcm"\s*:\s*).*)"),
        QRegularExpression::CaseInsensitiveOption);
    if (sdpLine.match(line).hasMatch())
        return QStringLiteral("<sdp line redacted>");
    QString out = line;
    out.replace(secrets, QStringLiteral("\\1<redacted>"));
    return out;
}

} // namespace vesk
