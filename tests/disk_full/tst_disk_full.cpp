// A save on a disk that has no room left must keep every stored file as it was and say so; a save that
// fits on that same disk still goes through.
#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "core/services/secure_session_storage.h"
#include "fakes/demo_seed.h"
#include "fakes/fake_account_server.h"
#include "fakes/log_capture.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/auth/data/login_preference_storage.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/call/data/unsent_minutes.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/family/data/family_local_data_source.h"
#include "features/family/data/family_store_error.h"
#include "support/main_window_harness.h"
#include "support/small_file_system.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <qcoro/qcorotask.h>

namespace vesk {

namespace {

// Size of each small disk made here: 64 × 1024 = 65536 bytes, the 64 KiB named in the message
// initTestCase prints.
constexpr qint64 kDiskBytes = 64 * 1024;

// Every file under `folder` but the disk's own filler, with its size and a digest of its bytes.
QStringList storedFiles(const QString &folder)
{
    QStringList listing;
    // Hidden is included because the session file's name starts with a dot. Subdirectories takes
    // in files in nested folders too, so each saver's output under folder is listed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Left out so the listing holds only the program's own files, and a before/after
        // comparison is not thrown off by the filler.
        if (it.fileName() == QLatin1String(".filler"))
            continue;
        QFile file(path);
        // One unreadable file turns the whole result into a single line naming it. A comparison
        // with an earlier listing then fails and shows which path could not be read.
        if (!file.open(QIODevice::ReadOnly))
            return {QStringLiteral("unreadable ") + path};
        const QByteArray bytes = file.readAll();
        // Each entry reads like "huddle-0.wav (512 bytes, …)": the path relative to folder, the
        // byte count and the first 12 hex digits of the SHA-1. A changed byte shows even when the
        // size stays the same.
        listing.append(QStringLiteral("%1 (%2 bytes, %3)")
                           .arg(QDir(folder).relativeFilePath(path))
                           .arg(bytes.size())
                           .arg(QString::fromLatin1(
                               QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(12))));
    }
    // Sorted because the iterator's order is not fixed, and QCOMPARE of two listings depends on
    // order.
    listing.sort();
    return listing;
}

// What the program keeps in its data folder, each saved the way the program saves it.
class ProgramFiles
{
public:
    // Members initialise in declaration order, not in the order written here. _preferences must
    // therefore stay declared above _family, which is built from *_preferences. Every store keeps
    // its file directly in folder.
    explicit ProgramFiles(const QString &folder)
        : _folder(folder)
        , _preferences(PreferencesStore::open(QDir(folder).filePath(QStringLiteral("preferences.json"))))
        , _family(*_preferences)
        , _session(QDir(folder).filePath(QStringLiteral(".zorp_session.json")),
                   std::make_shared<InMemoryDataProtector>())
        , _unsent(QDir(folder).filePath(QStringLiteral("unsent_minutes")))
    {
        // The finished recordings wait beside the kept ones, as the recorder leaves them.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // Three files, huddle-0 to huddle-2, of 512 bytes each, filled with 'a', 'b' and 'c'.
            // They are written while the disk still has room, so the later keep() calls have a
            // source. A file that cannot be opened is silently left out.
            QFile wav(recording(attempt));
            if (wav.open(QIODevice::WriteOnly))
                wav.write(QByteArray(512, char('a' + attempt)));
        }
    }

    // Change number `attempt` of `kind`; true when the saver says it was saved.
    bool save(const QString &kind, int attempt)
    {
        // Each kind goes to its own saver. Here attempts 0, 1 and 2 store "microfone-0",
        // "microfone-1" and "microfone-2", so the save made with room again changes the file's
        // bytes.
        if (kind == QLatin1String("preference"))
            return _preferences->setValue(QStringLiteral("preferred_microphone_id"),
                                          QStringLiteral("microfone-%1").arg(attempt));
        // Only attempt 0 picks email; attempts 1 and 2 both pick the code. The stored choice after
        // attempt 2 therefore differs from the one after attempt 0.
        if (kind == QLatin1String("login method")) {
            // The choice that could not be saved is made again once there is room.
            return LoginPreferenceStorage(*_preferences)
                .save(attempt == 0 ? LoginPreferenceStorage::kEmail : LoginPreferenceStorage::kCode);
        }
        if (kind == QLatin1String("family setting"))
            return saveFamilyMode(attempt);
        if (kind == QLatin1String("session")) {
            // QCoro::waitFor runs the coroutine to its end before ok() is read on the result, so
            // the write is over when save returns.
            return QCoro::waitFor(_session.write(SecureSessionStorage::kAuthToken,
                                                 QStringLiteral("token-%1").arg(attempt)))
                .ok();
        }
        // Keeps the recording the constructor made for the same attempt, so attempt must be 0, 1
        // or 2. Returns true when keep returns a value.
        if (kind == QLatin1String("kept recording"))
            return _unsent
                .keep(recording(attempt),
                      {QString(), QStringLiteral("ana@vesk.test"), fakes::DemoSeed::geralId(), std::nullopt,
                       QStringLiteral("[]"), 42})
                .has_value();
        // qFatal ends the process, so an unknown kind never reaches the end of the function
        // without a value.
        qFatal("no file kind %s", qPrintable(kind));
    }

private:
    QString recording(int attempt) const
    {
        // Attempt 1 gives "<folder>/huddle-1.wav".
        return QDir(_folder).filePath(QStringLiteral("huddle-%1.wav").arg(attempt));
    }

    bool saveFamilyMode(int attempt)
    {
        // Attempts 0, 1 and 2 pick senior, child and teen, a different mode each time.
        // std::array::at throws std::out_of_range for any other attempt.
        const ZorpAccountModeEnum mode
            = std::array {ZorpAccountModeEnum::senior, ZorpAccountModeEnum::child, ZorpAccountModeEnum::teen}
                  .at(attempt);
        // A FamilyStoreError from the save is the failure signal. It is caught so the row goes on
        // to check the files instead of ending on an exception.
        try {
            _family.saveCurrentMode(mode);
        } catch (const FamilyStoreError &) {
            return false;
        }
        // A save that raised nothing still counts as failed unless reading the mode back gives the
        // one just set.
        return _family.getSavedMode() == mode;
    }

    QString _folder;
    std::unique_ptr<PreferencesStore> _preferences;
    FamilyLocalDataSource _family;
    SecureSessionStorage _session;
    UnsentMinutes _unsent;
};

} // namespace

class TestDiskFull : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A probe made only to report which full disk this machine gives the other tests: a tmpfs
        // mount, whose writes fail with ENOSPC, or the file-size limit. The same choice decides
        // which error text fullDiskKeepsWhatWasStored expects.
        testsupport::SmallFileSystem probe(kDiskBytes);
        qInfo("full disk: %s",
              probe.isMounted() ? "a 64 KiB tmpfs filled to the last byte"
                                : "no mount allowed: a file-size limit of 0 bytes (writes fail with EFBIG)");
    }

    void fullDiskKeepsWhatWasStored_data()
    {
        // Each row pairs a kind handed to ProgramFiles::save with the start of the log line its
        // saver must write when the disk is full.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("logged");
        // The three preference kinds share one file and the same logged prefix.
        QTest::newRow("preferences.json: a preference")
            << QStringLiteral("preference") << QStringLiteral(">>> [PreferencesStore] cannot write ");
        QTest::newRow("preferences.json: login method")
            << QStringLiteral("login method") << QStringLiteral(">>> [PreferencesStore] cannot write ");
        QTest::newRow("preferences.json: family setting")
            << QStringLiteral("family setting") << QStringLiteral(">>> [PreferencesStore] cannot write ");
        QTest::newRow(".zorp_session.json")
            << QStringLiteral("session") << QStringLiteral(">>> [SecureSessionStorage] cannot write ");
        QTest::newRow("kept recording's description")
            << QStringLiteral("kept recording")
            << QStringLiteral(">>> [MeetingMinutes] ❌ Could not keep the recording for a later upload: ");
    }

    void fullDiskKeepsWhatWasStored()
    {
        QFETCH(QString, kind);
        QFETCH(QString, logged);
        // A fresh disk for each row, so one row's files never show in another row's listing.
        testsupport::SmallFileSystem disk(kDiskBytes);
        QVERIFY(disk.isValid());
        ProgramFiles files(disk.path());
        // Attempt 0 goes through while there is room, giving a stored state the full-disk save
        // must leave alone.
        QVERIFY(files.save(kind, 0));
        const QStringList before = storedFiles(disk.path());

        // Capture starts before the failing save so its log lines are caught.
        fakes::LogCapture log;
        QVERIFY(disk.fill());
        // Attempt 1 on the full disk must fail without touching what attempt 0 left.
        const bool saved = files.save(kind, 1);
        disk.makeRoom();

        QCOMPARE(storedFiles(disk.path()), before);
        QVERIFY(!saved);
        // The system's own text for the error: ENOSPC when the tmpfs is mounted, EFBIG under the
        // file-size limit. strerror's bytes are in the local 8-bit encoding, hence fromLocal8Bit.
        const QString reason = QString::fromLocal8Bit(std::strerror(disk.isMounted() ? ENOSPC : EFBIG));
        // Both the saver's prefix and the system reason must be logged. On failure the whole
        // capture is printed.
        QVERIFY2(log.contains(logged) && log.contains(reason), qPrintable(log.lines().join('\n')));
        // With room again the same save goes through.
        QVERIFY(files.save(kind, 2));
        // Proves the retry actually wrote: attempt 2 saves a value different from attempt 0's.
        QVERIFY(storedFiles(disk.path()) != before);
    }

    // Every change fails the same way on a full disk: the store tells it once, and again only after a
    // save has gone through in between.
    void preferencesTellAFullDiskOnce()
    {
        testsupport::SmallFileSystem disk(kDiskBytes);
        // The store writes straight onto the small disk, without ProgramFiles.
        auto store = PreferencesStore::open(QDir(disk.path()).filePath(QStringLiteral("preferences.json")));
        QList<bool> told;
        // Each report's diskFull() is recorded. The expected lists use isMounted(), so diskFull()
        // must be true on the tmpfs and false under the file-size limit.
        connect(store.get(), &PreferencesStore::writeFailed, this,
                [&told](const FileWriteResult &result) { told.append(result.diskFull()); });
        QVERIFY(store->setValue(QStringLiteral("k"), 0));
        QVERIFY(disk.fill());
        // Two failed changes in a row must give one report, not two.
        QVERIFY(!store->setValue(QStringLiteral("k"), 1));
        QVERIFY(!store->setValue(QStringLiteral("k"), 2));
        QCOMPARE(told, QList<bool> {disk.isMounted()});
        disk.makeRoom();
        // A save that goes through in between re-arms the report, so the next failure is told
        // again.
        QVERIFY(store->setValue(QStringLiteral("k"), 3));
        QVERIFY(disk.fill());
        QVERIFY(!store->setValue(QStringLiteral("k"), 4));
        QCOMPARE(told, (QList<bool> {disk.isMounted(), disk.isMounted()}));
    }

    // Signing in again on a full disk: the stored session stays whole and the user reads why it failed.
    void signInOnAFullDiskSaysSo()
    {
        testsupport::SmallFileSystem disk(kDiskBytes);
        if (!disk.isMounted())
            QSKIP("needs a disk that fills (tmpfs): the text names a full disk");
        // A local server with one user, so both logins go through the real HTTP client, repository
        // and cubit.
        fakes::FakeAccountServer account;
        QVERIFY(account.listen());
        fakes::FakeAccountServer::User ana;
        ana.email = QStringLiteral("ana@acme.com");
        ana.password = QStringLiteral("segredo");
        account.addUser(ana);
        SecureSessionStorage session(QDir(disk.path()).filePath(QStringLiteral(".zorp_session.json")),
                                     std::make_shared<InMemoryDataProtector>());
        HttpClient http {QList<QUrl> {account.baseUrl()}};
        // The same server URL is passed for both URL parameters.
        AuthRepositoryImpl repository {http, session, account.baseUrl(), account.baseUrl()};
        AuthCubit cubit {repository};
        // The first login, made with room, writes the session file that the second login must
        // leave intact.
        QCoro::waitFor(cubit.login(ana.email, ana.password));
        QCOMPARE(cubit.state().kind, AuthState::Kind::Authenticated);
        const QStringList before = storedFiles(disk.path());

        QVERIFY(disk.fill());
        // Second login on the full disk. The session cannot be written, and the cubit must turn
        // that into the failure checked below.
        QCoro::waitFor(cubit.login(ana.email, ana.password));
        disk.makeRoom();

        QCOMPARE(cubit.state().kind, AuthState::Kind::Failure);
        QCOMPARE(cubit.state().message,
                 QStringLiteral("Sem espaço em disco: não foi possível salvar a sessão."));
        QCOMPARE(storedFiles(disk.path()), before);
    }

    // Switching conversations on a full disk: the window says once that the choice was not saved.
    void mainWindowTellsAFullDiskOnce()
    {
        testsupport::SmallFileSystem disk(kDiskBytes);
        if (!disk.isMounted())
            QSKIP("needs a disk that fills (tmpfs): a file-size limit is not a full disk");
        MainWindowHarness harness;
        // Pointed at the small disk before start, so the window's preference writes go there.
        harness.usePreferencesFile(QDir(disk.path()).filePath(QStringLiteral("preferences.json")));
        QVERIFY(harness.start());
        // Filled only after start, so whatever the window writes while starting still fits.
        QVERIFY(disk.fill());
        const QString text = QStringLiteral(
            "Sem espaço em disco: as últimas alterações das suas preferências ainda não foram salvas.");
        tulvane::TulvaneSnackbarHost *snackbars = tulvane::TulvaneOverlay::of(&harness.window()).snackbars();
        // Four switches, the last back to a channel already chosen. QTRY_COMPARE waits each time
        // until the state follows.
        for (const QString &channel : {fakes::DemoSeed::engenhariaId(), fakes::DemoSeed::geralId(),
                                       fakes::DemoSeed::diretoriaId(), fakes::DemoSeed::geralId()}) {
            harness.chat().selectChannel(channel);
            QTRY_COMPARE(harness.state().selectedChannelId, channel);
        }
        QTRY_VERIFY(snackbars->current().has_value());
        // The text is counted across the shown notice and every queued one, so a second copy
        // waiting in the queue would still fail the check.
        QStringList shown {snackbars->current()->text};
        for (const tulvane::TulvaneNotice &notice : snackbars->pending())
            shown.append(notice.text);
        QCOMPARE(shown.count(text), 1);
        QCOMPARE(snackbars->current()->kind, tulvane::TulvaneNotice::Kind::Failure);
        disk.makeRoom();
    }
};

} // namespace vesk

QTEST_MAIN(vesk::TestDiskFull)
#include "tst_disk_full.moc"
