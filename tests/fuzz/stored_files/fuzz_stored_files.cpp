// libFuzzer target over stored values read back: the first byte picks the reader (transcription cache
// entry, stored vault list, preferences file, each family store value, the session file's content),
// the rest is the stored text. A family value or a session that reads must read the same after being
// written back.

#include "core/ordered_json.h"
#include "core/preferences_store.h"
#include "core/services/aes_gcm_sealer.h"
#include "core/services/audio_transcription_result.h"
#include "core/services/secure_session_storage.h"
#include "core/services/session_file_content.h"
#include "features/chat/domain/vault_item_entity.h"
#include "features/family/domain/zorp_contact_permission_entity.h"
#include "features/family/domain/zorp_family_member_entity.h"
#include "features/family/domain/zorp_family_plan_entity.h"
#include "features/family/domain/zorp_member_privacy_settings_entity.h"
#include "features/family/domain/zorp_sos_alert_entity.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const QDateTime kReadTime = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);

QJsonValue storedValue(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (document.isArray())
        return document.array();
    return document.object();
}

template<typename Entity, typename... Args> void readBack(const QJsonValue &value, const Args &...args)
{
    const std::optional<Entity> entity = Entity::fromJson(value, args...);
    if (!entity)
        return;
    const QJsonValue written = QJsonDocument::fromJson(entity->toJson().toJson()).object();
    if (Entity::fromJson(written, args...) != entity)
        std::abort();
}

void readPreferences(const QByteArray &text)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/vesk_fuzz_preferences.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    file.write(text);
    file.close();
    const auto store = vesk::PreferencesStore::open(path);
    for (const QString &key : store->keys()) {
        store->stringValue(key);
        store->boolValue(key);
        store->intValue(key);
    }
}

// The session file as stored: sealed with the fuzz key (the seeds' key) or, where no secret service
// answered, plain. A session that reads must read the same once its values are written back.
void readSession(const QByteArray &stored)
{
    static const QByteArray key(vesk::AesGcmSealer::kKeySize, 'k');
    QByteArray plain = stored;
    if (vesk::AesGcmSealer::isSealed(stored)) {
        const std::optional<QByteArray> opened = vesk::AesGcmSealer::open(key, stored);
        if (!opened)
            return;
        plain = *opened;
    }
    const std::optional<vesk::UserSessionEntity> session
        = vesk::SessionFileContent::session(vesk::SessionFileContent::decode(plain));
    if (!session)
        return;
    QJsonObject written;
    const QHash<QString, QString> values = vesk::SecureSessionStorage::storedValues(*session);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        written.insert(it.key(), it.value());
    const std::optional<vesk::UserSessionEntity> again = vesk::SessionFileContent::session(
        vesk::SessionFileContent::decode(QJsonDocument(written).toJson(QJsonDocument::Compact)));
    // An empty corporation id or photo address is left out when written: both read as none.
    vesk::UserSessionEntity expected = *session;
    if (expected.corporationId && expected.corporationId->isEmpty())
        expected.corporationId.reset();
    if (expected.avatarUrl && expected.avatarUrl->isEmpty())
        expected.avatarUrl.reset();
    if (again != expected)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 9) {
    case 0:
        if (const auto result
            = vesk::AudioTranscriptionResult::fromJson(QJsonDocument::fromJson(text).object()))
            result->isUsable();
        break;
    case 1:
        for (const QJsonValue &item : QJsonDocument::fromJson(text).array())
            vesk::VaultItemEntity::fromJson(item.toObject());
        break;
    case 2:
        readPreferences(text);
        break;
    case 3:
        readBack<vesk::ZorpFamilyMemberEntity>(storedValue(text));
        break;
    case 4:
        readBack<vesk::ZorpContactPermissionEntity>(storedValue(text), kReadTime);
        break;
    case 5:
        readBack<vesk::ZorpSosAlertEntity>(storedValue(text), kReadTime);
        break;
    case 6:
        vesk::ZorpFamilyPlanEntity::fromJson(storedValue(text));
        break;
    case 7:
        vesk::ZorpMemberPrivacySettingsEntity::fromJson(storedValue(text));
        break;
    case 8:
        readSession(text);
        break;
    }
    return 0;
}
