/*
 * Keeps the signed-in user's vault list in the preferences and shows it through the chat state
 * port. load decodes the user's stored list, copying the old shared list across first when the
 * user has none. Each edit (add, toggle, remove, upload) builds a new list, applies it to the
 * state at once, then writes it under the user's key. _userId gates every write: load sets it only
 * after the stored list decoded, while forget and a failed load leave it empty, so persist writes
 * nothing. uploadAsset captures the owner and the new item before it awaits, and it drops the
 * result if the vault is destroyed or the user changes.
 */
#include "chat_vault.h"

#include "chat_state_port.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "core/services/upload_request.h"
#include "features/chat/data/chat_uploader.h"
#include "millisecond_ids.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace vesk {

namespace {

// The parts of the chat controller log under its name.
const char *const kVaultLog = "ChatCubit";

// The per-user key is this key followed by "_" and the user id; for user "u1" it is this key plus
// "_u1".
const QString kLegacyVaultKey = QStringLiteral("corvanek_vault_items");

QString vaultKey(const QString &userId)
{
    return kLegacyVaultKey + QLatin1Char('_') + userId;
}

bool isEmptyList(const QJsonValue &value)
{
    // Absent, null, an empty array and an empty string all count as nothing stored, which covers
    // both the array form and the older JSON-text form.
    return value.isUndefined() || value.isNull() || (value.isArray() && value.toArray().isEmpty())
        || (value.isString() && value.toString().isEmpty());
}

// Earlier versions may have stored the array as JSON text.
std::optional<QList<VaultItemEntity>> decodeVaultItems(const QJsonValue &stored, QString *error)
{
    QJsonArray array;
    if (stored.isArray()) {
        array = stored.toArray();
    } else {
        QJsonParseError parse;
        const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &parse);
        // A value that is neither an array nor a string, or a string whose JSON is not an array,
        // is rejected.
        if (!stored.isString() || !document.isArray()) {
            *error = QStringLiteral("the stored value is not a list");
            return std::nullopt;
        }
        array = document.array();
    }
    QList<VaultItemEntity> items;
    for (const QJsonValue &element : array) {
        // Decoding is all or nothing: one bad element discards the whole list, and the error comes
        // from that element.
        if (!element.isObject()) {
            *error = QStringLiteral("a stored item is not an object");
            return std::nullopt;
        }
        const std::optional<VaultItemEntity> item = VaultItemEntity::fromJson(element.toObject(), error);
        if (!item)
            return std::nullopt;
        items.append(*item);
    }
    return items;
}

// A refused or failed vault upload: logged, and handed to the caller to show.
Outcome<Done> vaultUploadFailure(const QString &error)
{
    logLine(kVaultLog, QStringLiteral("uploadVaultAsset error: ") + error);
    return Outcome<Done>::failure(error);
}

MultipartPart vaultFilePart(const QString &filePath)
{
    // The part is named "file" and carries only the base name of the path.
    return MultipartPart::file(QStringLiteral("file"), QFileInfo(filePath).fileName(), filePath);
}

QString userChangedText()
{
    return QStringLiteral("the signed-in user changed during the upload");
}

} // namespace

ChatVault::ChatVault(ChatStatePort &state, PreferencesStore &preferences, MillisecondIds &ids,
                     const ChatUploader &uploader, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _preferences(preferences)
    , _ids(ids)
    , _uploader(uploader)
{ }

void ChatVault::load(const QString &userId)
{
    // Whatever the state holds belongs to nobody signed in now, so it is replaced in every case.
    _userId.reset();
    QList<VaultItemEntity> items;
    if (!userId.isEmpty()) {
        QJsonValue stored = _preferences.value(vaultKey(userId));
        if (isEmptyList(stored)) {
            const QJsonValue legacy = _preferences.value(kLegacyVaultKey);
            if (!isEmptyList(legacy)) {
                // The copy is written so that the next load finds it under the user's key. If the
                // write fails, the legacy list is still used for this session.
                if (!_preferences.setValue(vaultKey(userId), legacy)) {
                    logLine(kVaultLog,
                            QStringLiteral("Failed to load vault items: cannot write ")
                                + _preferences.filePath());
                }
                stored = legacy;
            }
        }
        QString error;
        // Starts as a readable empty list, so a user with nothing stored may still write.
        std::optional<QList<VaultItemEntity>> decoded = QList<VaultItemEntity> {};
        if (!isEmptyList(stored))
            decoded = decodeVaultItems(stored, &error);
        if (decoded) {
            items = *decoded;
            _userId = userId;
        } else {
            // Left unwritable: the next change would replace every item that could not be read.
            logLine(kVaultLog, QStringLiteral("Failed to load vault items: ") + error);
        }
    }
    // Applied in every case; no user, or a failed decode, shows an empty list.
    _state.apply(_state.current().copyWith({.vaultItems = items}));
}

VaultItemEntity ChatVault::newItem(const QString &title, const QString &content, VaultItemType type) const
{
    const ChatState &state = _state.current();
    VaultItemEntity item;
    item.title = title;
    item.content = content;
    item.type = type;
    item.isCompleted = false;
    item.isPersonal = state.isCurrentWorkspacePersonal();
    // The workspace and its kind are read from the state at the time of the call.
    item.workspaceId = state.selectedWorkspaceId;
    item.createdAt = QDateTime::fromMSecsSinceEpoch(_ids.now());
    return item;
}

void ChatVault::prepend(VaultItemEntity item)
{
    // The id is assigned only at insertion, so an uploaded item gets its id after the upload
    // finishes.
    item.id = _ids.next(QStringLiteral("vault"));
    QList<VaultItemEntity> items = _state.current().vaultItems;
    items.prepend(item);
    change(items);
}

void ChatVault::addNote(const QString &title, const QString &content)
{
    prepend(newItem(title.trimmed(), content.trimmed(), VaultItemType::note));
}

void ChatVault::addTodo(const QString &title)
{
    prepend(newItem(title.trimmed(), QString(), VaultItemType::todo));
}

void ChatVault::toggleTodo(const QString &id)
{
    QList<VaultItemEntity> items;
    for (const VaultItemEntity &item : _state.current().vaultItems)
        items.append(item.id == id ? item.copyWith(!item.isCompleted) : item);
    change(items);
}

void ChatVault::remove(const QString &id)
{
    QList<VaultItemEntity> items;
    for (const VaultItemEntity &item : _state.current().vaultItems) {
        if (item.id != id)
            items.append(item);
    }
    change(items);
}

QCoro::Task<Outcome<Done>> ChatVault::uploadAsset(QString fileName, QString filePath, qint64 size,
                                                  VaultItemType type)
{
    // The guard detects that the vault was destroyed during the await, before any member is
    // touched.
    QPointer<ChatVault> self(this);
    // The item belongs to whoever added it, where they added it.
    const std::optional<QString> owner = _userId;
    // Built before the await, so the item records the workspace and time at which the upload
    // began.
    VaultItemEntity item = newItem(fileName, QString(), type);

    QList<MultipartPart> parts;
    parts.append(vaultFilePart(filePath));
    const ChatUploader::Outcome uploaded = co_await _uploader.upload(parts);
    if (!self || !uploaded.url)
        co_return vaultUploadFailure(uploaded.error);
    // A sign-out during the upload resets _userId and refuses the item. When both values are
    // nothing, the item is shown but persist declines to write it.
    if (self->_userId != owner)
        co_return vaultUploadFailure(userChangedText());

    const QString url = uploaded.url->toString();
    // The uploaded URL serves as both the content and the url of the item.
    item.content = url;
    item.url = url;
    item.fileName = fileName;
    item.fileSize = size;
    self->prepend(item);
    co_return Outcome<Done>::success({});
}

void ChatVault::change(const QList<VaultItemEntity> &items)
{
    // Shown at once; the write follows.
    _state.apply(_state.current().copyWith({.vaultItems = items}));
    persist(items);
}

void ChatVault::persist(const QList<VaultItemEntity> &items)
{
    // No user would mean the key every account of the device shares; an unread list would be lost.
    if (!_userId) {
        logLine(kVaultLog,
                QStringLiteral("Failed to persist vault items: no readable list of a signed-in user"));
        return;
    }
    QJsonArray array;
    for (const VaultItemEntity &item : items)
        array.append(QJsonDocument::fromJson(item.toJson().toJson()).object());
    // A failed write is only logged; the state already shows the new list, so what is shown and
    // what is stored can differ until the next successful write.
    if (!_preferences.setValue(vaultKey(*_userId), array)) {
        logLine(kVaultLog,
                QStringLiteral("Failed to persist vault items: cannot write ") + _preferences.filePath());
    }
}

} // namespace vesk
