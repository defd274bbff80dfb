#pragma once

#include "core/outcome.h"
#include "features/chat/domain/vault_item_entity.h"
#include "features/chat/domain/vault_item_type.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class ChatStatePort;
class ChatUploader;
class MillisecondIds;
class PreferencesStore;

// The signed-in user's personal vault: notes, to-dos and uploaded files, kept in the preferences under
// the user's key and shown through the chat state's vault slice.
class ChatVault : public QObject
{
    Q_OBJECT

public:
    ChatVault(ChatStatePort &state, PreferencesStore &preferences, MillisecondIds &ids,
              const ChatUploader &uploader, QObject *parent = nullptr);

    // The user's list (the old shared list is copied under the user's key when they have none); an empty
    // list without a user. A list that cannot be read is shown empty and never overwritten.
    void load(const QString &userId);
    // Sign-out: nothing may be written until the next load.
    void forget() { _userId.reset(); }

    void addNote(const QString &title, const QString &content);
    void addTodo(const QString &title);
    // Inverts isCompleted of every item with this id, whatever its kind.
    void toggleTodo(const QString &id);
    void remove(const QString &id);
    // Uploads the file and adds it as an item of the workspace selected when the call began. A refused
    // or failed upload changes nothing; it is logged and its reason comes back as the failure.
    QCoro::Task<Outcome<Done>> uploadAsset(QString fileName, QString filePath, qint64 size,
                                           VaultItemType type);

private:
    VaultItemEntity newItem(const QString &title, const QString &content, VaultItemType type) const;
    void prepend(VaultItemEntity item);
    void change(const QList<VaultItemEntity> &items);
    void persist(const QList<VaultItemEntity> &items);

    ChatStatePort &_state;
    PreferencesStore &_preferences;
    MillisecondIds &_ids;
    const ChatUploader &_uploader;
    // The user whose stored list the state holds; nothing while no list may be written (no user, or
    // the stored list could not be read).
    std::optional<QString> _userId;
};

} // namespace vesk
