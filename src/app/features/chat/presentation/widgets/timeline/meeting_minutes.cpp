/*
 * Turns the meeting-minutes JSON carried by a message into what the card shows and into the
 * Markdown that gets copied. Values are read loosely: fields of the wrong type count as absent and
 * fall back to fixed Portuguese defaults. The card and the Markdown read the same keys but apply
 * different fallbacks.
 */
#include "meeting_minutes.h"

#include "features/chat/domain/message_entity.h"

#include <QJsonArray>

namespace vesk {

namespace {

// A value of another type than text reads as absent, so the card's fallbacks apply.
std::optional<QString> textOf(const QJsonObject &map, const QString &key)
{
    const QJsonValue value = map.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

} // namespace

MeetingMinutes MeetingMinutes::fromMessage(const MessageEntity &message)
{
    MeetingMinutes result;
    const QJsonObject map = message.meetingMinutes.value_or(QJsonObject());
    result.title = textOf(map, QStringLiteral("title")).value_or(QStringLiteral("Ata de Reunião por IA"));
    // Without a text summary, the card shows the message's own content instead.
    result.summary = textOf(map, QStringLiteral("summary")).value_or(message.content);
    for (const QJsonValue &decision : map.value(QLatin1String("decisions")).toArray()) {
        // Non-text decisions are dropped from the card.
        if (decision.isString())
            result.decisions.append(decision.toString());
    }
    for (const QJsonValue &item : map.value(QLatin1String("action_items")).toArray()) {
        // Non-object entries are skipped; a task defaults to empty text and an assignee to
        // "Equipe".
        if (!item.isObject())
            continue;
        const QJsonObject entry = item.toObject();
        result.actionItems.append(
            {textOf(entry, QStringLiteral("task")).value_or(QString()),
             textOf(entry, QStringLiteral("assignee")).value_or(QStringLiteral("Equipe"))});
    }
    qint64 seconds = 0;
    const QJsonValue duration = map.value(QLatin1String("duration_sec"));
    // Only a numeric "duration_sec" is used, truncated toward zero; any other type falls back to
    // the message's audio duration, while a numeric 0 does not fall back.
    if (duration.isDouble())
        seconds = qint64(duration.toDouble());
    else if (message.audioDuration)
        seconds = message.audioDuration->count();
    // Rounded up to whole minutes: 61 s gives (61+59)/60 = 2, 60 s gives 1, and 0 or a negative
    // value gives 0.
    result.minutes = seconds > 0 ? int((seconds + 59) / 60) : 0;
    return result;
}

QString MeetingMinutes::markdown(const std::optional<QJsonObject> &minutes)
{
    if (!minutes)
        return {};
    const QJsonObject &map = *minutes;
    QString text;
    text += QStringLiteral("# 📋 ")
        + textOf(map, QStringLiteral("title")).value_or(QStringLiteral("Ata de Reunião")) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += QStringLiteral("## Resumo Executivo\n");
    text += textOf(map, QStringLiteral("summary")).value_or(QString()) + QLatin1Char('\n');
    text += QLatin1Char('\n');
    const QJsonArray decisions = map.value(QLatin1String("decisions")).toArray();
    if (!decisions.isEmpty()) {
        text += QStringLiteral("## Decisões Tomadas\n");
        for (const QJsonValue &decision : decisions)
            text += QStringLiteral("* ") + decision.toVariant().toString() + QLatin1Char('\n');
        text += QLatin1Char('\n');
    }
    const QJsonArray items = map.value(QLatin1String("action_items")).toArray();
    if (!items.isEmpty()) {
        // The heading appears whenever the array is non-empty, even if every entry is skipped as
        // not an object.
        text += QStringLiteral("## Plano de Ação\n");
        for (const QJsonValue &item : items) {
            if (!item.isObject())
                continue;
            const QJsonObject entry = item.toObject();
            text += QStringLiteral("- [ ] **@")
                + textOf(entry, QStringLiteral("assignee")).value_or(QStringLiteral("Equipe"))
                + QStringLiteral("**: ") + textOf(entry, QStringLiteral("task")).value_or(QString())
                + QLatin1Char('\n');
        }
    }
    return text;
}

} // namespace vesk
