// Guards the session file: a secret kept in the clear, damaged content read back, a sign-out deleting more.
#include "core/preferences_store.h"
#include "core/services/aes_gcm_sealer.h"
#include "core/services/in_memory_data_protector.h"
#include "core/services/keychain_data_protector.h"
#include "core/services/secure_session_storage.h"
#include "core/services/session_file_content.h"
#include "core/services/user_session_entity.h"
#include "fakes/log_capture.h"
#include "features/auth/data/login_preference_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

// The nine owner, group and other permission bits; masking with them leaves Qt's separate user
// bits out of each mode comparison, so 0600 and 0700 are matched on those nine bits alone.
constexpr auto kModeMask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
    | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::WriteOther | QFileDevice::ExeOther;

// Returns the file's raw bytes, or an empty array when it cannot be opened, so a missing file and
// an empty one compare alike in the checks below.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A protector that stores content as it is, so a test can place any text in the file.
class PassThroughProtector : public DataProtector
{
public:
    // Hands the plain bytes back as the stored form and never fails, so whatever a test puts on
    // disk is exactly what the storage parses.
    QCoro::Task<std::optional<QByteArray>> protect(QByteArray plain) override { co_return plain; }
    // Unsealing is a no-op too, so damaged content reaches the parser as written instead of
    // failing earlier at unsealing.
    QCoro::Task<std::optional<QByteArray>> unprotect(QByteArray stored) override { co_return stored; }
};

// Sets every field the tests inspect to a non-empty value, so a later replace or clear shows
// exactly which keys survive.
UserSessionEntity fullSession()
{
    UserSessionEntity session;
    session.id = QStringLiteral("u-1");
    session.email = QStringLiteral("ana@example.com");
    session.name = QStringLiteral("Ana");
    session.token = QStringLiteral("tok-1");
    session.role = QStringLiteral("admin");
    session.companyName = QStringLiteral("Empresa X");
    session.corporationId = QStringLiteral("corp-1");
    session.personId = QStringLiteral("p-1");
    session.avatarUrl = QStringLiteral("https://chat.example/a.png");
    return session;
}

} // namespace

class TestAuthStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every test function, so each test starts with an empty temporary
    // folder and a protector no earlier test has used.
    void init();

    void noFileReadsAbsentAndDeleteWritesNothing();
    void writeThenRead();
    void damagedContentReadsEmpty_data();
    void damagedContentReadsEmpty();
    void deleteOfMissingKeyLeavesFileUntouched();
    void fileIs0600InA0700Folder();
    void contentIsSealed();
    void signInReplacesEverySessionKey();
    void signOutClearsTheSessionOnly();
    void storedSessionNeedsTokenIdAndEmail_data();
    void storedSessionNeedsTokenIdAndEmail();

    void sealerRoundTripWithFixedKey();
    void keychainFallbackWithoutSecretService();
    void sealedSessionIsNeverDowngraded();

    void sessionCopyWith_data();
    void sessionCopyWith();
    void loginPreference();

private:
    // Replacing the pointer in init destroys the previous QTemporaryDir, which by default removes
    // its folder and the files a test left behind.
    std::unique_ptr<QTemporaryDir> _dir;
    // Shared by every storage built through storage() and by the direct constructions here, so
    // they can all open each other's sealed files; a separately created InMemoryDataProtector
    // cannot (see contentIsSealed).
    std::shared_ptr<InMemoryDataProtector> _protector;
    // The file lives in an "app" subfolder that does not exist at first, so a first write has to
    // create the folder as well as the file.
    QString path() const { return _dir->filePath(QStringLiteral("app/.zorp_session.json")); }
    // Builds a new storage on each call; tests that need one object across several steps keep it
    // in a local.
    SecureSessionStorage storage() const { return SecureSessionStorage(path(), _protector); }
};

void TestAuthStorage::init()
{
    _dir = std::make_unique<QTemporaryDir>();
    _protector = std::make_shared<InMemoryDataProtector>();
}

void TestAuthStorage::noFileReadsAbsentAndDeleteWritesNothing()
{
    const SecureSessionStorage store = storage();
    QCOMPARE(QCoro::waitFor(store.read(SecureSessionStorage::kAuthToken)), std::nullopt);
    // Removing a key from a missing file still reports success, and the check below shows it
    // created neither the file nor its folder.
    QVERIFY(QCoro::waitFor(store.remove(SecureSessionStorage::kAuthToken)));
    QVERIFY(!QFile::exists(path()));
}

void TestAuthStorage::writeThenRead()
{
    const SecureSessionStorage store = storage();
    QVERIFY(QCoro::waitFor(store.write(SecureSessionStorage::kUserId, QStringLiteral("u-1"))));
    // Quotes inside the value check that it is escaped on write and restored exactly on read.
    QVERIFY(QCoro::waitFor(store.write(SecureSessionStorage::kAuthToken, QStringLiteral("tok \"1\""))));
    // A second write to the same key overwrites the value rather than adding a duplicate.
    QVERIFY(QCoro::waitFor(store.write(SecureSessionStorage::kUserId, QStringLiteral("u-2"))));
    QCOMPARE(QCoro::waitFor(store.read(SecureSessionStorage::kUserId)), QStringLiteral("u-2"));
    QCOMPARE(QCoro::waitFor(store.read(SecureSessionStorage::kAuthToken)), QStringLiteral("tok \"1\""));
    // A key that was never written reads as nullopt, not as an empty string.
    QCOMPARE(QCoro::waitFor(store.read(SecureSessionStorage::kUserName)), std::nullopt);
    // Nothing is cached: a second storage object on the same file and key sees the same values.
    const SecureSessionStorage other(path(), _protector);
    QCOMPARE(QCoro::waitFor(other.read(SecureSessionStorage::kUserId)), QStringLiteral("u-2"));
}

void TestAuthStorage::damagedContentReadsEmpty_data()
{
    QTest::addColumn<QByteArray>("content");
    // Four ways the content fails to be a JSON object: valid JSON that is an array, plain text,
    // zero bytes, and an object cut off inside a string.
    QTest::newRow("json list") << QByteArray(R"(["zorp_auth_token","tok"])");
    QTest::newRow("not json") << QByteArray("zorp_auth_token=tok");
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut short") << QByteArray(R"({"zorp_auth_token":"to)");
}

void TestAuthStorage::damagedContentReadsEmpty()
{
    QFETCH(QByteArray, content);
    // path() points into a subfolder that does not exist yet, so it is created before the raw
    // bytes are written directly, bypassing the storage.
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // With the pass-through protector the bytes reach the parser unchanged, so this read tests
    // parsing rather than unsealing.
    const SecureSessionStorage plain(path(), std::make_shared<PassThroughProtector>());
    QCOMPARE(QCoro::waitFor(plain.read(SecureSessionStorage::kAuthToken)), std::nullopt);
    // Nor does it unseal under a real protector.
    QCOMPARE(QCoro::waitFor(storage().read(SecureSessionStorage::kAuthToken)), std::nullopt);
    // The next write replaces the damaged file with only what was written since.
    QVERIFY(QCoro::waitFor(plain.write(SecureSessionStorage::kUserId, QStringLiteral("u-1"))));
    // The file is plain JSON under the pass-through protector, so it can be compared as a whole
    // object; nothing from the damaged content, not even a token the text seemed to hold, is
    // carried over.
    QCOMPARE(QJsonDocument::fromJson(readFile(path())).object(),
             (QJsonObject {{QStringLiteral("zorp_user_id"), QStringLiteral("u-1")}}));

    // A member that is not a text reads as absent.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A well-formed object whose token is a number: the storage does not convert it to text.
    file.write(R"({"zorp_auth_token":42,"zorp_user_id":"u-1"})");
    file.close();
    QCOMPARE(QCoro::waitFor(plain.read(SecureSessionStorage::kAuthToken)), std::nullopt);
    // Another member of the same object still reads, so one wrong-typed member does not discard
    // the whole file.
    QCOMPARE(QCoro::waitFor(plain.read(SecureSessionStorage::kUserId)), QStringLiteral("u-1"));
}

void TestAuthStorage::deleteOfMissingKeyLeavesFileUntouched()
{
    const SecureSessionStorage store = storage();
    QVERIFY(QCoro::waitFor(store.write(SecureSessionStorage::kUserId, QStringLiteral("u-1"))));
    const QByteArray before = readFile(path());
    // Both the modification time and the metadata change time are recorded; the change time also
    // moves when the file is replaced by a new one, which the content and modification time alone
    // might not reveal.
    const QDateTime modified = QFileInfo(path()).lastModified();
    const auto inode = QFileInfo(path()).fileTime(QFileDevice::FileMetadataChangeTime);
    // Puts a pause between the recorded times and the remove, so a rewrite after it would show a
    // later time.
    QTest::qWait(15);
    QVERIFY(QCoro::waitFor(store.remove(SecureSessionStorage::kAvatarUrl)));
    // Sealing uses a fresh nonce, so any rewrite would change the bytes.
    QCOMPARE(readFile(path()), before);
    QCOMPARE(QFileInfo(path()).lastModified(), modified);
    QCOMPARE(QFileInfo(path()).fileTime(QFileDevice::FileMetadataChangeTime), inode);

    // Removing a key that is present succeeds, and the key then reads as absent.
    QVERIFY(QCoro::waitFor(store.remove(SecureSessionStorage::kUserId)));
    QCOMPARE(QCoro::waitFor(store.read(SecureSessionStorage::kUserId)), std::nullopt);
}

void TestAuthStorage::fileIs0600InA0700Folder()
{
    const QString folder = QFileInfo(path()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    // Starts the folder with group and other bits set, so the check below shows the store narrows
    // an existing folder to owner-only, not just that it creates one that way.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7755));
    const SecureSessionStorage store = storage();
    QVERIFY(QCoro::waitFor(store.write(SecureSessionStorage::kAuthToken, QStringLiteral("tok"))));
    // The file may be read and written by its owner only, with no execute bit.
    QCOMPARE(QFile::permissions(path()) & kModeMask, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(QFile::permissions(folder) & kModeMask,
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Rewrites keep the mode, and no temporary file is left beside it.
    QVERIFY(QCoro::waitFor(store.write(SecureSessionStorage::kUserId, QStringLiteral("u"))));
    QCOMPARE(QFile::permissions(path()) & kModeMask, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The Hidden flag is needed because the session file's name starts with a dot; the list must
    // hold only that file, so any helper file used while rewriting is gone afterwards.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral(".zorp_session.json")});
}

void TestAuthStorage::contentIsSealed()
{
    const SecureSessionStorage store = storage();
    QVERIFY(
        QCoro::waitFor(store.write(SecureSessionStorage::kAuthToken, QStringLiteral("very-secret-token"))));
    const QByteArray stored = readFile(path());
    QVERIFY(!stored.contains("very-secret-token"));
    // The key name is absent as well as the value, so the whole JSON text is sealed, not just the
    // values.
    QVERIFY(!stored.contains("zorp_auth_token"));
    // Another key cannot open it: the store reads as empty, as a damaged file would.
    const SecureSessionStorage stranger(path(), std::make_shared<InMemoryDataProtector>());
    QCOMPARE(QCoro::waitFor(stranger.read(SecureSessionStorage::kAuthToken)), std::nullopt);
}

void TestAuthStorage::signInReplacesEverySessionKey()
{
    const SecureSessionStorage store = storage();
    // storedValues turns the entity into key and value pairs; replaceSession writes them as one
    // session.
    QVERIFY(QCoro::waitFor(store.replaceSession(SecureSessionStorage::storedValues(fullSession()))));
    // A key outside the session set, used to show that replacing the session leaves other keys
    // alone.
    QVERIFY(QCoro::waitFor(store.write(QStringLiteral("unrelated"), QStringLiteral("kept"))));

    // The next account has no role, person, company id or photo: none of the first one's may remain.
    UserSessionEntity next;
    next.id = QStringLiteral("u-2");
    next.email = QStringLiteral("bia@example.com");
    next.name = QStringLiteral("Bia");
    next.token = QStringLiteral("tok-2");
    next.companyName = QStringLiteral("Espaço Pessoal");
    // Emptied explicitly, unlike role and person id, which stay unset; both kinds must read back
    // as absent rather than as empty strings.
    next.corporationId = QString();
    next.avatarUrl = QString();
    QVERIFY(QCoro::waitFor(store.replaceSession(SecureSessionStorage::storedValues(next))));

    // Waits on each read so the checks below stay one line each.
    const auto read = [&store](const QString &key) { return QCoro::waitFor(store.read(key)); };
    QCOMPARE(read(SecureSessionStorage::kUserId), QStringLiteral("u-2"));
    QCOMPARE(read(SecureSessionStorage::kUserEmail), QStringLiteral("bia@example.com"));
    QCOMPARE(read(SecureSessionStorage::kUserName), QStringLiteral("Bia"));
    QCOMPARE(read(SecureSessionStorage::kAuthToken), QStringLiteral("tok-2"));
    QCOMPARE(read(SecureSessionStorage::kCompanyName), QStringLiteral("Espaço Pessoal"));
    // These four keys had values from the first session and are not supplied by the second, yet
    // none survives: replacement covers every session key, not only those the new session
    // provides.
    QCOMPARE(read(SecureSessionStorage::kUserRole), std::nullopt);
    QCOMPARE(read(SecureSessionStorage::kPersonId), std::nullopt);
    QCOMPARE(read(SecureSessionStorage::kCorporationId), std::nullopt);
    QCOMPARE(read(SecureSessionStorage::kAvatarUrl), std::nullopt);
    QCOMPARE(read(QStringLiteral("unrelated")), QStringLiteral("kept"));
}

void TestAuthStorage::signOutClearsTheSessionOnly()
{
    const SecureSessionStorage store = storage();
    QVERIFY(QCoro::waitFor(store.replaceSession(SecureSessionStorage::storedValues(fullSession()))));
    QVERIFY(QCoro::waitFor(store.write(QStringLiteral("unrelated"), QStringLiteral("kept"))));
    // clearSession removes the session keys only; the loop below walks sessionKeys() so every key
    // is checked, not only the ones fullSession set.
    QVERIFY(QCoro::waitFor(store.clearSession()));
    for (const QString &key : SecureSessionStorage::sessionKeys())
        QCOMPARE(QCoro::waitFor(store.read(key)), std::nullopt);
    QCOMPARE(QCoro::waitFor(store.read(QStringLiteral("unrelated"))), QStringLiteral("kept"));
    // Pins the session key set at nine, so adding or removing a key shows up here and the clearing
    // checks above can be reviewed.
    QCOMPARE(SecureSessionStorage::sessionKeys().size(), 9);
}

void TestAuthStorage::storedSessionNeedsTokenIdAndEmail_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<QString>("name");
    // The three required members with no braces around them, so rows can wrap them into an object,
    // an array or a truncated object.
    const QByteArray base = R"("zorp_auth_token":"tok","zorp_user_id":"u-1","zorp_user_email":"a@x.test")";
    // Without a name the session's name falls back to the e-mail.
    QTest::newRow("the three, no name: the e-mail") << "{" + base + "}" << true << "a@x.test";
    QTest::newRow("with a name") << "{" + base + R"(,"zorp_user_name":"Ana"})" << true << "Ana";
    // A name that is not a string is ignored the same way, again giving the e-mail.
    QTest::newRow("a name that is not a text")
        << "{" + base + R"(,"zorp_user_name":7})" << true << "a@x.test";
    // An empty token counts as missing, so no session is built.
    QTest::newRow("empty token") << QByteArray(
        R"({"zorp_auth_token":"","zorp_user_id":"u-1","zorp_user_email":"a@x.test"})")
                                 << false << "";
    QTest::newRow("id not a text") << QByteArray(
        R"({"zorp_auth_token":"tok","zorp_user_id":1,"zorp_user_email":"a@x.test"})")
                                   << false << "";
    QTest::newRow("no e-mail") << QByteArray(R"({"zorp_auth_token":"tok","zorp_user_id":"u-1"})") << false
                               << "";
    // Valid JSON but an array: no session even though all three members are present.
    QTest::newRow("an array") << QByteArray("[" + base + "]") << false << "";
    QTest::newRow("cut short") << QByteArray("{" + base) << false << "";
}

void TestAuthStorage::storedSessionNeedsTokenIdAndEmail()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, reads);
    QFETCH(QString, name);
    // decode parses the bytes and session builds the entity from them, with no file or protector
    // involved, so these rows test parsing alone.
    const std::optional<UserSessionEntity> session
        = SessionFileContent::session(SessionFileContent::decode(content));
    QCOMPARE(session.has_value(), reads);
    if (!reads)
        return;
    QCOMPARE(session->token, QStringLiteral("tok"));
    QCOMPARE(session->name, name);
    // No role was in the content, so it stays nullopt rather than becoming an empty string.
    QCOMPARE(session->role, std::nullopt);
}

void TestAuthStorage::sealerRoundTripWithFixedKey()
{
    // A fixed key of 32 bytes (64 hex digits), so the round trip does not depend on a random key.
    const QByteArray key
        = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    const QByteArray plain = R"({"zorp_auth_token":"tok","zorp_user_name":"Zé"})";
    const QByteArray sealed = AesGcmSealer::seal(key, plain);
    QVERIFY(AesGcmSealer::isSealed(sealed));
    QVERIFY(!sealed.contains("tok"));
    QCOMPARE(AesGcmSealer::open(key, sealed), plain);
    // A fresh nonce each time.
    QVERIFY(AesGcmSealer::seal(key, plain) != sealed);
    // An empty plain text seals and opens back to an empty array, not to nullopt.
    QCOMPARE(AesGcmSealer::open(key, AesGcmSealer::seal(key, QByteArray())), QByteArray());

    QByteArray flipped = sealed;
    // Flips the lowest bit of the middle byte; opening must then fail instead of returning altered
    // plain text.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    QCOMPARE(AesGcmSealer::open(key, flipped), std::nullopt);
    QByteArray otherKey = key;
    otherKey[0] = 'x';
    QCOMPARE(AesGcmSealer::open(otherKey, sealed), std::nullopt);
    // The first 20 bytes alone are rejected.
    QCOMPARE(AesGcmSealer::open(key, sealed.left(20)), std::nullopt);
    // Plain text that was never sealed is rejected rather than returned as is.
    QCOMPARE(AesGcmSealer::open(key, plain), std::nullopt);
    // A 16-byte key is refused: seal yields an empty array instead of sealed bytes.
    QVERIFY(AesGcmSealer::seal(key.left(16), plain).isEmpty());
}

void TestAuthStorage::keychainFallbackWithoutSecretService()
{
    // Only without a session bus does the keychain protector fall back, which is the path this
    // test checks.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("a session bus is present; this checks the headless fallback only");
    // With no secret service answering, the write below still succeeds, so the protector is not
    // failing here.
    auto protector = std::make_shared<KeychainDataProtector>(QStringLiteral("vesk-test"), 500ms);
    const SecureSessionStorage store(path(), protector);
    QVERIFY(QCoro::waitFor(store.write(SecureSessionStorage::kAuthToken, QStringLiteral("tok"))));
    QCOMPARE(QCoro::waitFor(store.read(SecureSessionStorage::kAuthToken)), QStringLiteral("tok"));
    // Unsealed, but private to the user.
    QCOMPARE(QJsonDocument::fromJson(readFile(path()))
                 .object()
                 .value(QStringLiteral("zorp_auth_token"))
                 .toString(),
             QStringLiteral("tok"));
    QCOMPARE(QFile::permissions(path()) & kModeMask, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void TestAuthStorage::sealedSessionIsNeverDowngraded()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        QSKIP("a session bus is present; this checks the headless fallback only");
    // A previous run sealed the session; this run's secret service does not answer.
    const QByteArray sealed = AesGcmSealer::seal(AesGcmSealer::randomKey(), R"({"zorp_auth_token":"tok"})");
    QVERIFY(QDir().mkpath(QFileInfo(path()).absolutePath()));
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sealed);
    file.close();
    // Captures log output so the message from the refused write can be checked.
    fakes::LogCapture log;
    auto protector = std::make_shared<KeychainDataProtector>(QStringLiteral("vesk-test"), 500ms);
    const SecureSessionStorage store(path(), protector);
    // The write fails rather than replacing sealed content with plain JSON, and the file's bytes
    // stay exactly as they were.
    QVERIFY(!QCoro::waitFor(store.write(SecureSessionStorage::kUserName, QStringLiteral("Ana"))));
    QCOMPARE(readFile(path()), sealed);
    QVERIFY(log.contains(QStringLiteral(">>> [SecureSessionStorage] the session is stored sealed and cannot "
                                        "be sealed now; nothing written")));
}

void TestAuthStorage::sessionCopyWith_data()
{
    // nullopt in any column means keep the original value; each row overrides at most one field.
    QTest::addColumn<std::optional<QString>>("avatarUrl");
    QTest::addColumn<std::optional<QString>>("personId");
    QTest::addColumn<std::optional<bool>>("profileCompleted");
    QTest::newRow("only completed") << std::optional<QString>() << std::optional<QString>()
                                    << std::optional<bool>(true);
    QTest::newRow("only photo") << std::optional<QString>(QStringLiteral("https://x/b.png"))
                                << std::optional<QString>() << std::optional<bool>();
    QTest::newRow("only person") << std::optional<QString>() << std::optional<QString>(QStringLiteral("p-2"))
                                 << std::optional<bool>();
    QTest::newRow("nothing") << std::optional<QString>() << std::optional<QString>() << std::optional<bool>();
}

void TestAuthStorage::sessionCopyWith()
{
    QFETCH(std::optional<QString>, avatarUrl);
    QFETCH(std::optional<QString>, personId);
    QFETCH(std::optional<bool>, profileCompleted);
    UserSessionEntity original = fullSession();
    // A non-default avatar, to show that copyWith resets it to kDefaultAvatar instead of copying
    // it.
    original.avatar = QStringLiteral("x");
    const UserSessionEntity copy = original.copyWith(avatarUrl, personId, profileCompleted);
    // Compares optionals directly, so an override must replace the value and a nullopt must keep
    // the original.
    QCOMPARE(copy.avatarUrl, avatarUrl ? avatarUrl : original.avatarUrl);
    QCOMPARE(copy.personId, personId ? personId : original.personId);
    QCOMPARE(copy.profileCompleted, profileCompleted.value_or(original.profileCompleted));
    QCOMPARE(copy.avatar, UserSessionEntity::kDefaultAvatar);
    QCOMPARE(copy.token, original.token);
    QCOMPARE(copy.role, original.role);
    QCOMPARE(copy.corporationId, original.corporationId);
    // Two calls with the same arguments give equal copies, which also exercises the equality
    // operator on the entity.
    QCOMPARE(copy == original.copyWith(avatarUrl, personId, profileCompleted), true);
}

void TestAuthStorage::loginPreference()
{
    // An in-memory store, so the test reads and writes no settings on disk.
    auto store = PreferencesStore::inMemory();
    LoginPreferenceStorage preference(*store);
    QCOMPARE(preference.read(), std::nullopt);
    QVERIFY(preference.save(LoginPreferenceStorage::kCode));
    QCOMPARE(preference.read(), QStringLiteral("code"));
    // The preference is kept as a plain string under this key, readable straight from the store.
    QCOMPARE(store->stringValue(QStringLiteral("zorp_preferred_login_method")), QStringLiteral("code"));
    // A value that is not a string under the same key reads as absent instead of being converted.
    store->setValue(LoginPreferenceStorage::kKey, 1);
    QCOMPARE(preference.read(), std::nullopt);
}

// Creates an application object without a GUI and runs every private slot of the test class, each
// after init.
QTEST_GUILESS_MAIN(TestAuthStorage)
#include "tst_auth_storage.moc"
