/*
 * Keeps the user's vault items in the chat state and in the preferences store under a per-user
 * key. loadVaultItems reads that key, copying the older shared key into it when the user's own key
 * is empty, and sets _vaultUserId only when the list decodes. Each change emits the new list first
 * and then persists it, and persisting refuses without _vaultUserId. An upload captures the owner
 * before awaiting, and drops its result if the cubit is gone or the vault owner changed meanwhile.
 */
#include "chat_cubit.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "core/services/upload_request.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace vesk {

namespace {

const char *const kTag = "ChatCubit";

const QString kLegacyVaultKey = QStringLiteral("corvanek_vault_items");

QString vaultKey(const QString &userId)
{
    return kLegacyVaultKey + QLatin1Char('_') + userId;
}

// Treats an absent or null value, an empty array or an empty string as nothing stored. The text
// "[]" is not empty, so it goes on to decoding and yields no items.
bool isEmptyList(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull() || (value.isArray() && value.toArray().isEmpty())
        || (value.isString() && value.toString().isEmpty());
}

// Earlier versions may have stored the array as JSON text.
std::optional<QList<VaultItemEntity>> decodeVaultItems(const QJsonValue &stored, QString *error)
{
    // A string is parsed as JSON and must hold an array. Any other non-array value fails here.
    QJsonArray array;
    if (stored.isArray()) {
        array = stored.toArray();
    } else {
        QJsonParseError parse;
        const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &parse);
        if (!stored.isString() || !document.isArray()) {
            *error = QStringLiteral("the stored value is not a list");
            return std::nullopt;
        }
        array = document.array();
    }
    QList<VaultItemEntity> items;
    // One bad element fails the whole decode instead of being skipped. Errors from fromJson are
    // passed on through error.
    for (const QJsonValue &element : array) {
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
    logLine(kTag, QStringLiteral("uploadVaultAsset error: ") + error);
    return Outcome<Done>::failure(error);
}

MultipartPart vaultFilePart(const QString &filePath)
{
    return MultipartPart::file(QStringLiteral("file"), QFileInfo(filePath).fileName(), filePath);
}

QString userChangedText()
{
    return QStringLiteral("the signed-in user changed during the upload");
}

QString vaultIdPrefix()
{
    return QStringLiteral("vault");
}

} // namespace

void ChatCubit::loadVaultItems()
{
    // Whatever the state holds belongs to nobody signed in now, so it is replaced in every case.
    _vaultUserId.reset();
    QList<VaultItemEntity> items;
    const QString userId = preferenceUserId();
    if (!userId.isEmpty()) {
        QJsonValue stored = _preferences.value(vaultKey(userId));
        if (isEmptyList(stored)) {
            // The legacy shared key is used only when the user's own key is empty. A failed copy
            // into the user key is logged, but the legacy list is still read this time.
            const QJsonValue legacy = _preferences.value(kLegacyVaultKey);
            if (!isEmptyList(legacy)) {
                if (!_preferences.setValue(vaultKey(userId), legacy)) {
                    logLine(kTag,
                            QStringLiteral("Failed to load vault items: cannot write ")
                                + _preferences.filePath());
                }
                stored = legacy;
            }
        }
        QString error;
        // Starts as an empty list, so a user with nothing stored still counts as readable and gets
        // _vaultUserId set.
        std::optional<QList<VaultItemEntity>> decoded = QList<VaultItemEntity> {};
        if (!isEmptyList(stored))
            decoded = decodeVaultItems(stored, &error);
        if (decoded) {
            items = *decoded;
            _vaultUserId = userId;
        } else {
            // Left unwritable: the next change would replace every item that could not be read.
            logLine(kTag, QStringLiteral("Failed to load vault items: ") + error);
        }
    }
    // The state always gets items: an empty list when no user is signed in or decoding failed.
    emit(state().copyWith({.vaultItems = items}));
}

VaultItemEntity ChatCubit::newVaultItem(const QString &title, const QString &content,
                                        VaultItemType type) const
{
    VaultItemEntity item;
    item.title = title;
    item.content = content;
    item.type = type;
    item.isCompleted = false;
    // The item is scoped to the workspace selected now. createdAt comes from _clock, read as
    // milliseconds since the epoch.
    item.isPersonal = state().isCurrentWorkspacePersonal();
    item.workspaceId = state().selectedWorkspaceId;
    item.createdAt = QDateTime::fromMSecsSinceEpoch(_clock());
    return item;
}

void ChatCubit::addVaultNote(const QString &title, const QString &content)
{
    VaultItemEntity item = newVaultItem(title.trimmed(), content.trimmed(), VaultItemType::note);
    item.id = nextMillisecondId(QStringLiteral("vault"));
    QList<VaultItemEntity> items = state().vaultItems;
    items.prepend(item);
    changeVaultItems(items);
}

void ChatCubit::addVaultTodo(const QString &title)
{
    VaultItemEntity item = newVaultItem(title.trimmed(), QString(), VaultItemType::todo);
    item.id = nextMillisecondId(QStringLiteral("vault"));
    QList<VaultItemEntity> items = state().vaultItems;
    items.prepend(item);
    changeVaultItems(items);
}

void ChatCubit::toggleVaultTodo(const QString &id)
{
    QList<VaultItemEntity> items;
    for (const VaultItemEntity &item : state().vaultItems)
        items.append(item.id == id ? item.copyWith(!item.isCompleted) : item);
    changeVaultItems(items);
}

void ChatCubit::deleteVaultItem(const QString &id)
{
    QList<VaultItemEntity> items;
    for (const VaultItemEntity &item : state().vaultItems) {
        if (item.id != id)
            items.append(item);
    }
    // Deleting an unknown id still emits and persists the unchanged list.
    changeVaultItems(items);
}

QCoro::Task<Outcome<Done>> ChatCubit::uploadVaultAsset(QString fileName, QString filePath, qint64 size,
                                                       VaultItemType type)
{
    // self becomes null if the cubit is destroyed during the await, so it is checked before any
    // member is touched.
    QPointer<ChatCubit> self(this);
    // The item belongs to whoever added it, where they added it.
    const std::optional<QString> owner = _vaultUserId;
    // Built before the await, so the workspace and personal flag are the ones selected when the
    // upload began.
    VaultItemEntity item = newVaultItem(fileName, QString(), type);

    QList<MultipartPart> parts;
    parts.append(vaultFilePart(filePath));
    const UploadOutcome uploaded = co_await upload(parts);
    if (!self)
        co_return vaultUploadFailure(uploaded.error);
    if (!uploaded.url)
        co_return vaultUploadFailure(uploaded.error);
    // If loading for a sign-out or another user changed _vaultUserId during the upload, the item
    // is not added to the new owner's list.
    if (self->_vaultUserId != owner)
        co_return vaultUploadFailure(userChangedText());

    const QString url = uploaded.url->toString();
    item.id = self->nextMillisecondId(vaultIdPrefix());
    // The uploaded URL fills both content and url.
    item.content = url;
    item.url = url;
    item.fileName = fileName;
    item.fileSize = size;
    QList<VaultItemEntity> items = self->state().vaultItems;
    items.prepend(item);
    self->changeVaultItems(items);
    co_return Outcome<Done>::success({});
}

void ChatCubit::changeVaultItems(const QList<VaultItemEntity> &items)
{
    // Shown at once; the write follows.
    emit(state().copyWith({.vaultItems = items}));
    persistVaultItems(items);
}

void ChatCubit::persistVaultItems(const QList<VaultItemEntity> &items)
{
    // No user would mean the key every account of the device shares; an unread list would be lost.
    if (!_vaultUserId) {
        logLine(kTag, QStringLiteral("Failed to persist vault items: no readable list of a signed-in user"));
        return;
    }
    QJsonArray array;
    for (const VaultItemEntity &item : items)
        array.append(QJsonDocument::fromJson(item.toJson().toJson()).object());
    // A failed write is only logged. The state already shows the items, so memory and the store
    // differ until a later write succeeds.
    if (!_preferences.setValue(vaultKey(*_vaultUserId), array)) {
        logLine(kTag,
                QStringLiteral("Failed to persist vault items: cannot write ") + _preferences.filePath());
    }
}

} // namespace vesk
