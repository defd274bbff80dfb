// Guards voice-clip transcription: a clip uploaded or transcribed twice, an answer misread, an unused cache.
#include "core/app_paths.h"
#include "core/preferences_store.h"
#include "core/services/audio_transcription_service.h"
#include "fakes/log_capture.h"
#include "service_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUuid>

using namespace vesk;
using namespace std::chrono_literals;
using vesk::fakes::FakeChatFiles;
using vesk::fakes::HttpFakeServer;
using vesk::testing::ServiceFixture;

// Lets the result type be a QTest data column and be held in a QVariant.
Q_DECLARE_METATYPE(vesk::AudioTranscriptionResult)

namespace {

// Used both to set the fake's reply and to count the requests the service made.
const QString kTranscribe = QStringLiteral("/api/ai/transcribe");

struct Fixture : ServiceFixture
{
    // Stores "tok" in the session and registers it with the chat fake; the header check in the
    // first test expects exactly that value.
    Fixture() { setToken(QStringLiteral("tok")); }
    // Recordings are written into the client's real recordings folder, so each one is removed when
    // the fixture ends.
    ~Fixture()
    {
        for (const QString &path : std::as_const(recordings))
            QFile::remove(path);
    }

    // Duration 7 and sender "Ana" are fixed; the first test finds both in the request body. own
    // marks the clip as the user's own recording.
    AudioTranscriptionResult transcribe(const QString &audio, bool own = false)
    {
        return QCoro::waitFor(service.transcribeAudio(audio, 7, QStringLiteral("Ana"), own));
    }
    // A clip the user recorded, in the client's recordings folder (under `name` there when given).
    QString record(const QByteArray &content, const QString &name = {})
    {
        // Without a name a random UUID plus ".ogg" is used; with one it may hold subfolders, e.g.
        // "sessao.2/gravacao" ends up at <recordings>/sessao.2/gravacao.
        const QString path = AppPaths::recordingsDir() + QLatin1Char('/')
            + (name.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".ogg")
                              : name);
        // Creates the parent folder, so a name with subfolders can be written.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // The path is recorded even if opening fails, so the test still gets a path that way.
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
        recordings.append(path);
        return path;
    }
    // Reads the first recorded request to the endpoint; with none, value(0) gives an empty body
    // and the result is an empty object.
    QJsonObject lastAsked()
    {
        return QJsonDocument::fromJson(chat.http().requestsTo(kTranscribe).value(0).body).object();
    }

    // Declared before the service, which holds a reference to it.
    std::unique_ptr<PreferencesStore> preferences = PreferencesStore::inMemory();
    // A 60-second deadline here; the deadline test builds its own service with 100 ms.
    AudioTranscriptionService service {http, session(), *preferences, chat.baseUrl(), 60s};
    QStringList recordings;
};

} // namespace

class TestAudioTranscription : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ownRecordingIsUploadedThenTranscribedOnce();
    void clipInADottedFolderIsUploadedAsM4a();
    void valuesThatAreNoAudio_data();
    void valuesThatAreNoAudio();
    void serverAnswers_data();
    void serverAnswers();
    void deadline();
    void failedUploadSendsNoLocalPath();
    void preferencesCache();
    void normalizeKey_data();
    void normalizeKey();
};

void TestAudioTranscription::ownRecordingIsUploadedThenTranscribedOnce()
{
    Fixture f;
    // 5000 bytes, so the stored size check can tell this file apart.
    const QString clip = f.record(QByteArray(5000, 'v'));
    // As the user's own recording it is uploaded first and then transcribed by its stored address.
    const AudioTranscriptionResult result = f.transcribe(clip, true);

    const QString stored = f.chat.files().lastStoredName();
    // The stored name carries the upload marker and keeps the clip's ".ogg" extension.
    QVERIFY(stored.contains(QStringLiteral("ptt_tx_")) && stored.endsWith(QStringLiteral(".ogg")));
    QCOMPARE(f.chat.files().file(stored).size(), 5000);
    // The fake derives transcript and summary from the stored name and size, so they match only if
    // the right file was sent.
    QCOMPARE(result.transcript, FakeChatFiles::transcriptFor(stored, 5000));
    QCOMPARE(result.summary, FakeChatFiles::summaryFor(stored));
    QCOMPARE(result.language, QStringLiteral("pt-BR"));
    QCOMPARE(result.confidence, 0.9);
    const QJsonObject asked = f.lastAsked();
    // The endpoint gets the absolute address of the upload, never the local path.
    QCOMPARE(asked.value(QLatin1String("audio_url")).toString(),
             f.chatUrl(QStringLiteral("/uploads/") + stored).toString());
    QCOMPARE(asked.value(QLatin1String("duration")).toInt(), 7);
    QCOMPARE(asked.value(QLatin1String("sender")).toString(), QStringLiteral("Ana"));
    QCOMPARE(f.chat.http().requestsTo(kTranscribe).first().header("X-Auth-Token"), QByteArray("tok"));

    // Kept under the local path and under the stored address, in memory and in the preferences.
    QCOMPARE(f.service.getCachedTranscriptSync(clip), result);
    const QString storedUrl = asked.value(QLatin1String("audio_url")).toString();
    QCOMPARE(f.service.getCachedTranscriptSync(storedUrl), result);
    QVERIFY(f.preferences->contains(QStringLiteral("corvanek_audio_tx_")
                                    + AudioTranscriptionService::normalizeKey(clip)));

    // Asked again, from either side, nothing goes to the server.
    QCOMPARE(f.transcribe(clip, true), result);
    QCOMPARE(f.transcribe(storedUrl), result);
    QCOMPARE(f.chat.http().requestsTo(kTranscribe).size(), 1);
    QCOMPARE(f.chat.http().requestsTo(QStringLiteral("/api/upload")).size(), 1);
}

// A clip with no extension in a folder with a dot goes up under the clip rule's "m4a", not the folder's
// tail.
void TestAudioTranscription::clipInADottedFolderIsUploadedAsM4a()
{
    Fixture f;
    // The path ends in ".../sessao.2/gravacao"; the text after its last dot would be "2/gravacao",
    // and the test requires ".m4a" instead.
    f.transcribe(f.record(QByteArray(800, 'v'), QStringLiteral("sessao.2/gravacao")), true);
    const QString stored = f.chat.files().lastStoredName();
    QVERIFY2(stored.contains(QStringLiteral("ptt_tx_")) && stored.endsWith(QStringLiteral(".m4a")),
             qPrintable(stored));
}

void TestAudioTranscription::valuesThatAreNoAudio_data()
{
    // Each row must end as noAudio without any HTTP request and without a cache entry.
    QTest::addColumn<QString>("audio");
    QTest::addColumn<bool>("own");
    QTest::newRow("empty") << QString() << true;
    // As someone else's value, a local path is refused even though the file exists.
    QTest::newRow("peer names a local file") << QStringLiteral("/etc/passwd") << false;
    // Even the user's own clip must be inside the recordings folder.
    QTest::newRow("own path outside recordings") << QStringLiteral("/etc/passwd") << true;
    // Starts inside the recordings folder and climbs out with "..".
    QTest::newRow("escape from recordings")
        << AppPaths::recordingsDir() + QStringLiteral("/../../../../etc/passwd") << true;
    // Placeholder, replaced in the test by a real recording: it is refused because the value is
    // not the user's own.
    QTest::newRow("peer names a recording") << QStringLiteral("RECORDING") << false;
    QTest::newRow("another server") << QStringLiteral("http://198.51.100.7/uploads/a.m4a") << false;
    QTest::newRow("file scheme") << QStringLiteral("file:///etc/passwd") << false;
}

void TestAudioTranscription::valuesThatAreNoAudio()
{
    QFETCH(QString, audio);
    QFETCH(bool, own);
    Fixture f;
    // The recordings path only exists once the fixture runs, so the data row cannot hold it.
    if (audio == QLatin1String("RECORDING"))
        audio = f.record("clip");
    QCOMPARE(f.transcribe(audio, own), AudioTranscriptionResult::noAudio());
    QVERIFY(f.chat.http().requests().isEmpty());
    QVERIFY(f.service.memoryCache().isEmpty());
}

void TestAudioTranscription::serverAnswers_data()
{
    // cached says whether the answer may be kept and reused.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<AudioTranscriptionResult>("expected");
    QTest::addColumn<bool>("cached");
    const auto unavailable = AudioTranscriptionResult::unavailable();
    // Surrounding spaces are trimmed, so " oi " becomes "oi".
    QTest::newRow("success")
        << 200
        << QByteArray(
               R"({"status":"success","transcript":" oi ","summary":"s","language":"en","confidence":0.7})")
        << AudioTranscriptionResult {QStringLiteral("oi"), QStringLiteral("s"), QStringLiteral("en"), 0.7}
        << true;
    // A blank transcript is replaced by the no-speech text with default summary, language and
    // confidence, and is still cached.
    QTest::newRow("blank transcript")
        << 200 << QByteArray(R"({"status":"success","transcript":"  "})")
        << AudioTranscriptionResult {QStringLiteral("(Áudio sem fala identificável)"),
                                     QStringLiteral("Mensagem de voz."), QStringLiteral("pt"), 0.98}
        << true;
    // Missing status, summary, language and confidence take the defaults.
    QTest::newRow("no status, transcript")
        << 200 << QByteArray(R"({"transcript":"oi"})")
        << AudioTranscriptionResult {QStringLiteral("oi"), QStringLiteral("Mensagem de voz."),
                                     QStringLiteral("pt"), 0.98}
        << true;
    // A server error with a message becomes a processing failure carrying that text; an error
    // without one becomes the unavailable result.
    QTest::newRow("error with message")
        << 200 << QByteArray(R"({"status":"error","message":"ruído"})")
        << AudioTranscriptionResult::processingFailure(QStringLiteral("ruído")) << false;
    QTest::newRow("error without message")
        << 200 << QByteArray(R"({"status":"error"})") << unavailable << false;
    // Confidence 0 is returned as it came but never cached.
    QTest::newRow("confidence 0") << 200 << QByteArray(R"({"transcript":"oi","confidence":0})")
                                  << AudioTranscriptionResult {QStringLiteral("oi"),
                                                               QStringLiteral("Mensagem de voz."),
                                                               QStringLiteral("pt"), 0}
                                  << false;
    // A 500 is unavailable even though its body holds a usable transcript.
    QTest::newRow("500") << 500 << QByteArray(R"({"transcript":"oi"})") << unavailable << false;
    QTest::newRow("not json") << 200 << QByteArray("<html>") << unavailable << false;
    QTest::newRow("wrong type") << 200 << QByteArray(R"({"transcript":5})") << unavailable << false;
}

void TestAudioTranscription::serverAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(AudioTranscriptionResult, expected);
    QFETCH(bool, cached);
    Fixture f;
    // Every row gets the same request; only the fake's reply differs.
    f.chat.http().setReply(kTranscribe, HttpFakeServer::Reply::json(body, status));
    // An address on the chat server, so nothing is uploaded first.
    const QString audio = f.chatUrl(QStringLiteral("/uploads/9_clip.m4a")).toString();
    QCOMPARE(f.transcribe(audio), expected);
    // The address goes to the endpoint unchanged.
    QCOMPARE(f.lastAsked().value(QLatin1String("audio_url")).toString(), audio);
    QCOMPARE(f.service.getCachedTranscriptSync(audio).has_value(), cached);
    // Whatever was not cached is asked for again.
    f.transcribe(audio);
    QCOMPARE(f.chat.http().requestsTo(kTranscribe).size(), cached ? 1 : 2);
}

void TestAudioTranscription::deadline()
{
    Fixture f;
    // Created before the call so it catches the error line.
    fakes::LogCapture log;
    AudioTranscriptionService quick(f.http, f.session(), *f.preferences, f.chat.baseUrl(), 100ms);
    // The answer comes after 3 s, well past the 100 ms deadline.
    f.chat.http().setReply(kTranscribe, HttpFakeServer::Reply::json(R"({"transcript":"tarde"})").after(3s));
    const QString audio = f.chatUrl(QStringLiteral("/uploads/slow.m4a")).toString();
    QCOMPARE(QCoro::waitFor(quick.transcribeAudio(audio, 5, {}, false)),
             AudioTranscriptionResult::unavailable());
    QVERIFY(log.contains(QStringLiteral(">>> [AudioTranscriptionService] Real AI transcribe error: ")));
}

void TestAudioTranscription::failedUploadSendsNoLocalPath()
{
    Fixture f;
    // Uploads fail with 500, so an own clip can never get a stored address.
    f.chat.files().setUploadStatus(500, "full");
    const QString clip = f.record("clip");
    // The clip exists, it just could not be transcribed: the unavailable text, not "no audio".
    QCOMPARE(f.transcribe(clip, true), AudioTranscriptionResult::unavailable());
    // A clip that is not there at all ends the same way; neither asks the server.
    QCOMPARE(f.transcribe(AppPaths::recordingsDir() + QStringLiteral("/sumiu.m4a"), true),
             AudioTranscriptionResult::unavailable());
    // In neither case is a local path sent to the endpoint.
    QVERIFY(f.chat.http().requestsTo(kTranscribe).isEmpty());
}

void TestAudioTranscription::preferencesCache()
{
    Fixture f;
    fakes::LogCapture log;
    // The key for this address is "a.m4a", the name the stored entry below uses.
    const QString audio = f.chatUrl(QStringLiteral("/uploads/a.m4a")).toString();
    // Written by an earlier run, without confidence: read back as 0.99 and used without asking.
    f.preferences->setValue(QStringLiteral("corvanek_audio_tx_a.m4a"),
                            QStringLiteral(R"({"transcript":"antes"})"));
    const AudioTranscriptionResult earlier {QStringLiteral("antes"), QString(), QStringLiteral("pt-BR"),
                                            0.99};
    // The stored entry is only picked up once transcribeAudio has run.
    QCOMPARE(f.service.getCachedTranscriptSync(audio), std::nullopt);
    // normalizeKey drops the "?v=2" query, so this finds the "a.m4a" entry and answers without a
    // request.
    QCOMPARE(f.transcribe(audio + QStringLiteral("?v=2")), earlier);
    QCOMPARE(f.service.getCachedTranscriptSync(audio), earlier);
    QVERIFY(f.chat.http().requests().isEmpty());

    // A cached fallback does not stop a new request; a broken entry is logged and ignored.
    f.preferences->setValue(QStringLiteral("corvanek_audio_tx_b.m4a"),
                            QStringLiteral(R"({"transcript":"x","confidence":0})"));
    f.preferences->setValue(QStringLiteral("corvanek_audio_tx_c.m4a"), QStringLiteral("{broken"));
    f.chat.http().setReply(kTranscribe, HttpFakeServer::Reply::json(R"({"transcript":"novo"})"));
    QCOMPARE(f.transcribe(f.chatUrl(QStringLiteral("/uploads/b.m4a")).toString()).transcript,
             QStringLiteral("novo"));
    QCOMPARE(f.transcribe(f.chatUrl(QStringLiteral("/uploads/c.m4a")).toString()).transcript,
             QStringLiteral("novo"));
    // One request each for b and c.
    QCOMPARE(f.chat.http().requestsTo(kTranscribe).size(), 2);
    QVERIFY(log.contains(QStringLiteral(">>> [AudioTranscriptionService] Error reading cache: ")));
    // The fresh answer replaces c's broken entry.
    const QJsonObject saved
        = QJsonDocument::fromJson(
              f.preferences->stringValue(QStringLiteral("corvanek_audio_tx_c.m4a")).toUtf8())
              .object();
    // keys() comes back sorted, so this order holds whatever order the service wrote them in.
    QCOMPARE(saved.keys(),
             (QStringList {QStringLiteral("confidence"), QStringLiteral("language"),
                           QStringLiteral("summary"), QStringLiteral("transcript")}));
}

void TestAudioTranscription::normalizeKey_data()
{
    QTest::addColumn<QString>("audio");
    QTest::addColumn<QString>("key");
    // Trims spaces, keeps only the last path segment, drops the query and turns the space into
    // "_", giving 3_a_b.m4a.
    QTest::newRow("address") << QStringLiteral(" https://chat.example/uploads/3_a b.m4a?x=/y ")
                             << QStringLiteral("3_a_b.m4a");
    // The colon and each backslash become "_", giving C__Users_ana_rec.m4a.
    QTest::newRow("windows path") << QStringLiteral("C:\\Users\\ana\\rec.m4a")
                                  << QStringLiteral("C__Users_ana_rec.m4a");
    // Nothing follows the last "/", so the key is empty.
    QTest::newRow("trailing slash") << QStringLiteral("https://chat.example/uploads/") << QString();
}

void TestAudioTranscription::normalizeKey()
{
    QFETCH(QString, audio);
    QFETCH(QString, key);
    QCOMPARE(AudioTranscriptionService::normalizeKey(audio), key);
}

// Runs under QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestAudioTranscription)
#include "tst_audio_transcription.moc"
