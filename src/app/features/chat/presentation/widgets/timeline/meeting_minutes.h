#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vesk {

struct MessageEntity;

// What the minutes card shows of a meeting-minutes message, with the card's fallbacks applied.
struct MeetingMinutes
{
    struct ActionItem
    {
        QString task;
        QString assignee;
    };

    QString title;
    QString summary;
    QStringList decisions;
    QList<ActionItem> actionItems;
    // Meeting length rounded up to whole minutes; 0 shows no chip.
    int minutes = 0;

    static MeetingMinutes fromMessage(const MessageEntity &message);
    // The minutes as the Markdown text the copy button puts on the clipboard; empty without minutes.
    static QString markdown(const std::optional<QJsonObject> &minutes);
};

} // namespace vesk
