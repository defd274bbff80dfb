/*
 * Stores, for each account, the ids of messages deleted for everyone, grouped by conversation, as
 * a JSON object of id arrays under one preferences key. load resets the in-memory state and reads
 * that key. keep compares the state's deletions with what was last seen, appends the new ids in
 * arrival order, prunes above the ceiling and writes. forget stops all writing until the next
 * load. _seen mirrors the last stored sets for a cheap change check, while _kept holds the ordered
 * lists that are pruned and written.
 */
#include "remembered_deletions.h"

#include "core/log.h"
#include "core/preferences_store.h"

#include <QJsonArray>
#include <QJsonObject>

namespace vesk {

namespace {

const char *const kLog = "ChatCubit";

QString keyOf(const QString &userId)
{
    // The key carries the user id, so two accounts on one machine keep separate lists.
    return QStringLiteral("zorp_deleted_messages_") + userId;
}

// The deleted messages a conversation shows: their placeholders and the quotes of them, in full or compact
// form.
QSet<QString> shownIn(const ChatState &state, const QString &channelId)
{
    QSet<QString> shown;
    const auto note = [&shown](const MessageEntity &message) {
        if (message.isDeletedForEveryone)
            shown.insert(message.id);
        // A quote of a deleted message counts under the replied id, so that deletion stays kept.
        if (message.isReplyToDeleted && message.replyToId)
            shown.insert(*message.replyToId);
    };
    for (const MessageEntity &message : state.messagesByChannel.value(channelId))
        note(message);
    const CompactMessages compact = state.compactMessages.value(channelId);
    for (qsizetype i = 0; i < compact.size(); ++i)
        note(compact.at(i));
    return shown;
}

} // namespace

RememberedDeletions::RememberedDeletions(PreferencesStore &preferences)
    : _preferences(preferences)
{ }

DeletedByConversation RememberedDeletions::load(const QString &userId)
{
    _userId = userId;
    _kept.clear();
    _seen.clear();
    // Even when it returns nothing, the previous account's lists have already been cleared above.
    if (userId.isEmpty() || !_preferences.contains(keyOf(userId)))
        return {};
    const QJsonValue stored = _preferences.value(keyOf(userId));
    if (!stored.isObject()) {
        logLine(kLog, QStringLiteral("Ignoring unreadable deleted messages in ") + _preferences.filePath());
        return {};
    }
    const QJsonObject byConversation = stored.toObject();
    for (auto it = byConversation.begin(); it != byConversation.end(); ++it) {
        QStringList ids;
        // Non-string or empty entries are dropped, and a conversation left with no ids is not kept
        // at all.
        for (const QJsonValue &id : it.value().toArray()) {
            if (!id.toString().isEmpty())
                ids.append(id.toString());
        }
        if (ids.isEmpty())
            continue;
        _kept.insert(it.key(), ids);
        _seen.insert(it.key(), QSet<QString>(ids.cbegin(), ids.cend()));
    }
    return _seen;
}

void RememberedDeletions::keep(const ChatState &state)
{
    // Nothing is written while no account is loaded or when the deletions equal what was last
    // stored, which avoids a write on every state change.
    if (_userId.isEmpty() || state.deletedMessageIds == _seen)
        return;
    qsizetype total = 0;
    for (auto it = state.deletedMessageIds.cbegin(); it != state.deletedMessageIds.cend(); ++it) {
        const QSet<QString> known = _seen.value(it.key());
        QStringList &ids = _kept[it.key()];
        for (const QString &id : it.value()) {
            // Only ids not known before are appended, so a list keeps the order its ids became
            // known and repeated calls add no duplicates.
            if (!known.contains(id))
                ids.append(id);
        }
        // Example: with kCeiling at 2000, a total of 2005 makes pruning remove at most five ids.
        total += ids.size();
    }
    _seen = state.deletedMessageIds;
    if (total > kCeiling)
        pruneAbove(total, state);
    write();
}

void RememberedDeletions::forget()
{
    _userId.clear();
    _kept.clear();
    _seen.clear();
}

void RememberedDeletions::pruneAbove(qsizetype total, const ChatState &state)
{
    // Conversations are walked in hash order, and the walk stops as soon as the total is back at
    // the ceiling.
    for (auto it = _kept.begin(); it != _kept.end() && total > kCeiling; ++it) {
        // What a conversation not loaded yet will show is not known.
        if (!state.loadedChannelHistories.contains(it.key()))
            continue;
        const QSet<QString> shown = shownIn(state, it.key());
        QStringList &ids = it.value();
        // Ids are tried from the front, oldest first. The index moves only past a shown id,
        // because after removeAt the same index already holds the next id.
        for (qsizetype i = 0; i < ids.size() && total > kCeiling;) {
            if (shown.contains(ids.at(i))) {
                ++i;
                continue;
            }
            ids.removeAt(i);
            --total;
        }
    }
}

void RememberedDeletions::write()
{
    QJsonObject byConversation;
    for (auto it = _kept.cbegin(); it != _kept.cend(); ++it) {
        // Conversations that pruning has emptied are left out of the stored object.
        if (!it.value().isEmpty())
            byConversation.insert(it.key(), QJsonArray::fromStringList(it.value()));
    }
    // A failed write is only logged. _seen already matches the state, so the same deletions are
    // not written again until they change.
    if (!_preferences.setValue(keyOf(_userId), byConversation))
        logLine(kLog,
                QStringLiteral("Failed to keep deleted messages: cannot write ") + _preferences.filePath());
}

} // namespace vesk
