#pragma once

#include "chat_state.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace vesk {

class PreferencesStore;

// The messages deleted for everyone that an account has seen, kept across restarts and sign-ins: a server
// that still serves a deleted message's words (in a history, in a reply's quote) never shows them here
// again. One preferences key per account, written in one place. Above a ceiling, a conversation whose
// history is loaded forgets its oldest deletions that nothing it holds shows any more (the placeholder or
// a quote of it); a deletion still shown is never forgotten.
class RememberedDeletions
{
public:
    static constexpr qsizetype kCeiling = 2000;

    explicit RememberedDeletions(PreferencesStore &preferences);

    // The deletions kept for the account, which from now on is the one `keep` stores for.
    DeletedByConversation load(const QString &userId);
    // Stores the deletions `state` knows, when they changed; nothing while no account is loaded.
    void keep(const ChatState &state);
    // Signed out: nothing is stored until the next `load`.
    void forget();

private:
    void pruneAbove(qsizetype total, const ChatState &state);
    void write();

    PreferencesStore &_preferences;
    QString _userId;
    // What was stored or loaded last; by conversation, the ids in the order they became known.
    DeletedByConversation _seen;
    QHash<QString, QStringList> _kept;
};

} // namespace vesk
