// Guards the log upload and media services: a token sent to the wrong server, a refusal taken as success.
#include "core/diagnostic_log_sink.h"
#include "core/services/authenticated_media.h"
#include "core/services/diagnostic_log_service.h"
#include "core/services/http_download.h"
#include "core/services/upload_request.h"
#include "fakes/task_wait.h"
#include "service_fixture.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

using namespace vesk;
using namespace std::chrono_literals;
using vesk::fakes::HttpFakeServer;
using vesk::testing::ServiceFixture;

// Registering `std::optional<QString>` as a metatype lets it serve as a QTest data column; the
// token rows and the session-change rows use it to tell "no value" apart from "empty value".
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// The file is opened WriteOnly, so any earlier content is replaced; `writeFile(path, {})` leaves
// an empty file. A failed QVERIFY here returns only from this helper. The QFile closes when it
// goes out of scope, so the bytes are on disk before the caller uploads or reads them.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened reads as an empty array, so a missing file and an empty file
// compare equal here.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The fake stores uploads as "<n>_<sent name>".
QString sentName(const QString &storedName)
{
    // `section('_', 1)` keeps everything after the first underscore, later underscores included:
    // "3_diagnostic_x_1.log" gives "diagnostic_x_1.log".
    return storedName.section(QLatin1Char('_'), 1);
}

// Members initialise in declaration order: the path first, then `mkpath` creates the folder, then
// the sink is built on it, then the service is built on the sink. Moving `madeLogs` below `sink`
// would build the sink before the folder exists.
struct LogFixture : ServiceFixture
{
    QString logsDir = dir.filePath(QStringLiteral("logs"));
    bool madeLogs = QDir().mkpath(logsDir);
    DiagnosticLogSink sink {logsDir};
    DiagnosticLogService service {http, session(), chat.baseUrl(), sink};
};

struct MediaFixture : ServiceFixture
{
    // Each call builds a fresh AuthenticatedMedia over the fixture's shared `http` and session,
    // with its cache under `dir/media`. Tests that must keep one instance across a token change
    // take it once and reuse it.
    AuthenticatedMedia media(std::chrono::milliseconds deadline = 15s)
    {
        return AuthenticatedMedia(http, session(), chat.baseUrl(), dir.filePath(QStringLiteral("media")),
                                  deadline);
    }
    // `QCoro::waitFor` runs the event loop until the download coroutine ends; `std::nullopt` means
    // no file was kept.
    std::optional<QString> download(const QUrl &url, const QString &prefix = QStringLiteral("cache"),
                                    std::chrono::milliseconds deadline = 15s)
    {
        return QCoro::waitFor(media(deadline).downloadToCache(url.toString(), prefix));
    }
    // Stores `content` on the chat fake under `path`, the way an uploaded file is served.
    void serve(const QString &path, const QByteArray &content)
    {
        // Each served file answers with status 200 and the given bytes; the last two reply fields
        // stay empty.
        chat.http().setReply(path, HttpFakeServer::Reply {200, content, "application/octet-stream", {}, {}});
    }
    // Every file kept in the cache, in whichever session's folder.
    QStringList cachedFiles() const
    {
        QStringList files;
        // The walk goes into subfolders, so an empty list proves that nothing at all was left
        // under the cache root, not even a partial file.
        QDirIterator it(dir.filePath(QStringLiteral("media")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
};

} // namespace

// Every slot builds its own fixture, so no server, token or cache carries over from one test to
// the next. Each `_data` slot supplies the rows for the slot of the same name.
class TestServices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logSendsCurrentAndPreviousUnderTheirNames();
    void logWithoutFilesMakesNoRequest();
    void logRefusedOrUnreachable_data();
    void logRefusedOrUnreachable();
    void logTokenHeader_data();
    void logTokenHeader();
    void logLabelIsMadeSafe();

    void uploadThenDownloadRoundTrip();
    void mediaTokenGoesOnlyToTheChatServer_data();
    void mediaTokenGoesOnlyToTheChatServer();
    void mediaCacheIsReusedUnlessEmpty();
    void mediaSameFileNameAtTwoAddresses();
    void mediaCacheBelongsToItsSession();
    void mediaAnswerAfterTheSessionChangedIsNotKept_data();
    void mediaAnswerAfterTheSessionChangedIsNotKept();
    void mediaDeadline();
    void mediaFailuresYieldNothing_data();
    void mediaFailuresYieldNothing();
    void mediaDownloadKeepsOnlyWholeFiles_data();
    void mediaDownloadKeepsOnlyWholeFiles();
};

void TestServices::logSendsCurrentAndPreviousUnderTheirNames()
{
    LogFixture f;
    f.setToken(QStringLiteral("tok"));
    writeFile(f.sink.currentLogPath(), "2026-01-01T10:00:00.000 now\n");
    writeFile(f.sink.previousLogPath(), "2026-01-01T09:00:00.000 before\n");

    // `waitTask` yields an optional, so each result is checked to be present before it is
    // dereferenced.
    const auto sentCurrent = fakes::waitTask(f.service.sendCurrentLog(QStringLiteral("ana@vesk.local")));
    QVERIFY(sentCurrent);
    const Outcome<QString> &current = *sentCurrent;
    QVERIFY2(current.ok(), qPrintable(current.error()));
    QVERIFY(QRegularExpression(QStringLiteral("^diagnostic_ana_vesk\\.local_\\d{13}\\.log$"))
                .match(current.value())
                .hasMatch());
    // The fake stores the upload under a counter prefix; `sentName` strips it, so this checks the
    // file name sent in the multipart body.
    QCOMPARE(sentName(f.chat.files().lastStoredName()), current.value());
    QCOMPARE(f.chat.files().file(f.chat.files().lastStoredName()),
             QByteArray("2026-01-01T10:00:00.000 now\n"));

    const auto sentPrevious
        = fakes::waitTask(f.service.sendPreviousLogIfAny(QStringLiteral("ana@vesk.local")));
    QVERIFY(sentPrevious);
    const auto &previous = *sentPrevious;
    QVERIFY2(previous.ok(), qPrintable(previous.error()));
    QVERIFY(previous.value().has_value());
    QVERIFY(QRegularExpression(QStringLiteral("^diagnostic_ana_vesk\\.local_\\d{13}_previous\\.log$"))
                .match(*previous.value())
                .hasMatch());
    QCOMPARE(f.chat.files().file(f.chat.files().lastStoredName()),
             QByteArray("2026-01-01T09:00:00.000 before\n"));
    // Each send makes exactly one upload request, and both requests carry the stored token.
    const auto uploads = f.chat.http().requestsTo(QStringLiteral("/api/upload"));
    QCOMPARE(uploads.size(), 2);
    for (const auto &request : uploads)
        QCOMPARE(request.header("X-Auth-Token"), QByteArray("tok"));
}

// With no log files, the current-log send fails with a message, while the previous-log send
// succeeds with no value. No request reaches the server in either case.
void TestServices::logWithoutFilesMakesNoRequest()
{
    LogFixture f;
    const auto current = fakes::waitTask(f.service.sendCurrentLog(QStringLiteral("x")));
    QVERIFY(current && !current->ok());
    QCOMPARE(current->error(), QStringLiteral("Nenhum log encontrado nesta máquina ainda."));
    const auto previous = fakes::waitTask(f.service.sendPreviousLogIfAny(QStringLiteral("x")));
    QVERIFY(previous && previous->ok());
    QVERIFY(!previous->value().has_value());
    QVERIFY(f.chat.http().requests().isEmpty());
}

// Only a 200 counts as stored: the 201 row still fails even though its body names a URL. Status 0
// selects an unreachable server, and that row's error column goes unused.
void TestServices::logRefusedOrUnreachable_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("error");
    QTest::newRow("server error") << 500 << QStringLiteral("Falha ao enviar o log (500)");
    QTest::newRow("201 is not stored") << 201 << QStringLiteral("Falha ao enviar o log (201)");
    QTest::newRow("no server") << 0 << QString();
}

void TestServices::logRefusedOrUnreachable()
{
    QFETCH(int, status);
    QFETCH(QString, error);
    LogFixture f;
    writeFile(f.sink.currentLogPath(), "line\n");
    writeFile(f.sink.previousLogPath(), "line\n");
    // A separate service is built because the fixture's own service is bound to `chat.baseUrl()`,
    // and the port may need to change.
    QUrl server = f.chat.baseUrl();
    if (status == 0)
        server.setPort(1); // nobody listens there
    else
        f.chat.files().setUploadStatus(status, R"({"url":"/uploads/x.log"})");
    const DiagnosticLogService service(f.http, f.session(), server, f.sink);

    const auto current = fakes::waitTask(service.sendCurrentLog(QStringLiteral("x")));
    const auto previous = fakes::waitTask(service.sendPreviousLogIfAny(QStringLiteral("x")));
    QVERIFY(current && previous);
    QVERIFY(!current->ok());
    QVERIFY(!previous->ok());
    if (status == 0) {
        // The request's own failure is passed on as it is.
        QVERIFY(!current->error().isEmpty());
        // With no server there is no wrapped "Falha ao enviar o log" message: the error text comes
        // from the request itself.
        QVERIFY(!current->error().startsWith(QStringLiteral("Falha ao enviar o log")));
    } else {
        QCOMPARE(current->error(), error);
        QCOMPARE(previous->error(), error);
    }
}

void TestServices::logTokenHeader_data()
{
    // There are three cases: a token value, a stored empty token, and no token. The "stored empty"
    // row still expects the header, sent with an empty value.
    QTest::addColumn<std::optional<QString>>("token");
    QTest::newRow("stored") << std::optional<QString>(QStringLiteral("t-1"));
    QTest::newRow("stored empty") << std::optional<QString>(QString());
    QTest::newRow("none") << std::optional<QString>();
}

void TestServices::logTokenHeader()
{
    QFETCH(std::optional<QString>, token);
    LogFixture f;
    f.setToken(token);
    writeFile(f.sink.currentLogPath(), "line\n");
    const auto sent = fakes::waitTask(f.service.sendCurrentLog(QStringLiteral("x")));
    QVERIFY(sent && sent->ok());
    const auto request = f.chat.http().requestsTo(QStringLiteral("/api/upload")).value(0);
    // The header is present exactly when a token is stored, even an empty one. The media download
    // below does not send an empty token.
    QCOMPARE(request.hasHeader("X-Auth-Token"), token.has_value());
    QCOMPARE(request.header("X-Auth-Token"), token.value_or(QString()).toUtf8());
}

// In these cases, every character other than ASCII letters, digits, '.', '-' and '_' becomes one
// '_'. In "../ção-x_1", the '/', 'ç' and 'ã' each turn into '_', giving "..___o-x_1". The leading
// ".." stays.
void TestServices::logLabelIsMadeSafe()
{
    QCOMPARE(DiagnosticLogService::safeLabel(QStringLiteral("Ana Ribeiro <ana.r@vesk.local>")),
             QStringLiteral("Ana_Ribeiro__ana.r_vesk.local_"));
    QCOMPARE(DiagnosticLogService::safeLabel(QStringLiteral("../ção-x_1")), QStringLiteral("..___o-x_1"));
}

// A 70000-byte file is uploaded, then fetched back. The stored URL points at the chat server's
// port and its "/uploads/" path. The cached copy keeps the ".m4a" extension and has no group or
// other read permission.
void TestServices::uploadThenDownloadRoundTrip()
{
    MediaFixture f;
    f.setToken(QStringLiteral("tok"));
    const QByteArray clip(70000, 'a');
    const QString source = f.dir.filePath(QStringLiteral("clip.m4a"));
    writeFile(source, clip);
    const UploadResult uploaded = QCoro::waitFor(UploadRequest::send(
        f.http, f.chat.baseUrl(), QStringLiteral("tok"),
        {MultipartPart::file(QStringLiteral("file"), QStringLiteral("clip.m4a"), source)}));
    QVERIFY2(uploaded.stored(), qPrintable(uploaded.error));
    QCOMPARE(uploaded.storedUrl->path(), QStringLiteral("/uploads/") + f.chat.files().lastStoredName());
    QCOMPARE(uploaded.storedUrl->port(), f.chat.baseUrl().port());

    const auto local = f.download(*uploaded.storedUrl);
    QVERIFY(local);
    QCOMPARE(readFile(*local), clip);
    QVERIFY(local->endsWith(QStringLiteral(".m4a")));
    QCOMPARE(QFileInfo(*local).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

// The token goes out only when it is non-empty and the address resolves to the chat server. An
// address with no host resolves against the chat server's base URL.
void TestServices::mediaTokenGoesOnlyToTheChatServer_data()
{
    QTest::addColumn<bool>("chatOrigin");
    QTest::addColumn<bool>("relative");
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<bool>("sent");
    const std::optional<QString> tok(QStringLiteral("tok"));
    QTest::newRow("chat server, token") << true << false << tok << true;
    QTest::newRow("chat server, empty token") << true << false << std::optional<QString>(QString()) << false;
    QTest::newRow("chat server, no token") << true << false << std::optional<QString>() << false;
    // A seeded photo's address names no host: it is on the chat server.
    QTest::newRow("relative address, token") << true << true << tok << true;
    QTest::newRow("other origin, token") << false << false << tok << false;
}

void TestServices::mediaTokenGoesOnlyToTheChatServer()
{
    QFETCH(bool, chatOrigin);
    QFETCH(bool, relative);
    QFETCH(std::optional<QString>, token);
    QFETCH(bool, sent);
    MediaFixture f;
    f.setToken(token);
    // The "other origin" row serves the picture from the fixture's `foreign` server instead of the
    // chat server.
    HttpFakeServer &server = chatOrigin ? f.chat.http() : f.foreign;
    const QString path = QStringLiteral("/uploads/pic.png");
    server.setReply(path, HttpFakeServer::Reply {200, "png", "image/png", {}, {}});
    const QString address = relative ? path : server.url(path).toString();

    const auto local = QCoro::waitFor(f.media().downloadToCache(address, QStringLiteral("cache")));
    QVERIFY(local);
    QCOMPARE(readFile(*local), QByteArray("png"));
    QCOMPARE(server.requestsTo(path).size(), 1);
    QCOMPARE(server.requestsTo(path).first().hasHeader("X-Auth-Token"), sent);

    // `resolve` maps a relative address to the full chat-server URL. `mediaAuthHeaders` must give
    // the same send-or-not decision as the download made.
    QCOMPARE(f.media().resolve(address), std::optional<QUrl>(server.url(path)));
    const auto headers = QCoro::waitFor(f.media().mediaAuthHeaders(server.url(path)));
    QCOMPARE(headers.size(), sent ? 1 : 0);
    if (sent)
        QCOMPARE(headers.first(), (std::pair<QByteArray, QByteArray>("X-Auth-Token", "tok")));
}

// A cache file is reused for the same address and prefix as long as it is non-empty. The second
// `serve` changes the content, yet the first bytes stay and only one request is made, until the
// file is emptied.
void TestServices::mediaCacheIsReusedUnlessEmpty()
{
    MediaFixture f;
    const QString path = QStringLiteral("/uploads/voice.ogg");
    f.serve(path, "first");
    const auto first = f.download(f.chatUrl(path));
    QVERIFY(first);
    f.serve(path, "second");
    QCOMPARE(f.download(f.chatUrl(path)), first);
    QCOMPARE(readFile(*first), QByteArray("first"));
    QCOMPARE(f.chat.http().requestsTo(path).size(), 1);

    // An empty cache file is not a copy of anything: fetched again.
    writeFile(*first, {});
    QCOMPARE(f.download(f.chatUrl(path)), first);
    QCOMPARE(readFile(*first), QByteArray("second"));
    QCOMPARE(f.chat.http().requestsTo(path).size(), 2);

    // Another use of the same address has its own file.
    const auto other = f.download(f.chatUrl(path), QStringLiteral("download"));
    QVERIFY(other && *other != *first);
}

// Two files with the same name at different paths, and the same path with a query added, each get
// their own cache file.
void TestServices::mediaSameFileNameAtTwoAddresses()
{
    MediaFixture f;
    f.serve(QStringLiteral("/a/clip.m4a"), "from a");
    f.serve(QStringLiteral("/b/clip.m4a"), "from b");
    const auto a = f.download(f.chatUrl(QStringLiteral("/a/clip.m4a")));
    const auto b = f.download(f.chatUrl(QStringLiteral("/b/clip.m4a")));
    const auto query = f.download(f.chatUrl(QStringLiteral("/a/clip.m4a?v=2")));
    QVERIFY(a && b && query);
    QVERIFY(*a != *b);
    QVERIFY(*query != *a);
    QCOMPARE(readFile(*a), QByteArray("from a"));
    QCOMPARE(readFile(*b), QByteArray("from b"));
}

// The token changes on one reused AuthenticatedMedia, so the cache decision follows the current
// session rather than the instance. A second request carries the new token, and
// `clearSessionFiles` leaves nothing under "media".
void TestServices::mediaCacheBelongsToItsSession()
{
    MediaFixture f;
    const QString path = QStringLiteral("/uploads/Plano.pdf");
    f.serve(path, "plano");
    f.setToken(QStringLiteral("tok-ana"));
    AuthenticatedMedia media = f.media();
    const auto anas
        = QCoro::waitFor(media.downloadToCache(f.chatUrl(path).toString(), QStringLiteral("download")));
    QVERIFY(anas);
    // Someone else signs in: the address is fetched again, with their token, into another file.
    f.setToken(QStringLiteral("tok-carla"));
    const auto carlas
        = QCoro::waitFor(media.downloadToCache(f.chatUrl(path).toString(), QStringLiteral("download")));
    QVERIFY(carlas && *carlas != *anas);
    const QList<HttpFakeServer::Request> requests = f.chat.http().requestsTo(path);
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).header("X-Auth-Token"), QByteArray("tok-ana"));
    QCOMPARE(requests.at(1).header("X-Auth-Token"), QByteArray("tok-carla"));
    // Within one session the copy is reused.
    QCOMPARE(QCoro::waitFor(media.downloadToCache(f.chatUrl(path).toString(), QStringLiteral("download"))),
             carlas);
    QCOMPARE(f.chat.http().requestsTo(path).size(), 2);
    // Signing out removes what was kept.
    media.clearSessionFiles();
    QCOMPARE(f.cachedFiles(), QStringList());
}

void TestServices::mediaAnswerAfterTheSessionChangedIsNotKept_data()
{
    QTest::addColumn<std::optional<QString>>("next");
    QTest::newRow("signed out") << std::optional<QString>();
    QTest::newRow("someone else signed in") << std::optional<QString>(QStringLiteral("tok-carla"));
}

void TestServices::mediaAnswerAfterTheSessionChangedIsNotKept()
{
    QFETCH(std::optional<QString>, next);
    MediaFixture f;
    const QString path = QStringLiteral("/uploads/slow.png");
    // `.after(2s)` holds the reply back, so the token can change while the request is in flight.
    f.chat.http().setReply(path, HttpFakeServer::Reply {200, "png", "image/png", {}, {}}.after(2s));
    f.setToken(QStringLiteral("tok-ana"));
    AuthenticatedMedia media = f.media();
    std::optional<std::optional<QString>> result;
    QObject context;
    QCoro::connect(media.downloadToCache(f.chatUrl(path).toString(), QStringLiteral("download")), &context,
                   [&result](std::optional<QString> file) { result = std::move(file); });
    QTRY_COMPARE(f.chat.http().requestsTo(path).size(), 1);
    f.setToken(next);
    QTRY_VERIFY(result.has_value());
    // An answer that arrives after a sign-out or a change of user yields no file and leaves
    // nothing in the cache.
    QCOMPARE(*result, std::nullopt);
    QCOMPARE(f.cachedFiles(), QStringList());
}

void TestServices::mediaDeadline()
{
    MediaFixture f;
    const QString path = QStringLiteral("/uploads/slow.png");
    f.chat.http().setReply(path, HttpFakeServer::Reply {200, "late", "image/png", {}, {}}.after(3s));
    // A 100 ms deadline against a reply delayed by 3 s: the download gives up with no value and
    // keeps no file.
    QVERIFY(!f.download(f.chatUrl(path), QStringLiteral("cache"), 100ms));
    QCOMPARE(f.cachedFiles(), QStringList());
}

void TestServices::mediaFailuresYieldNothing_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("404") << QStringLiteral("/uploads/x.png") << 404 << QByteArray("gone");
    QTest::newRow("201") << QStringLiteral("/uploads/x.png") << 201 << QByteArray("png");
    // A 200 reply with an empty body still counts as a failure.
    QTest::newRow("empty body") << QStringLiteral("/uploads/x.png") << 200 << QByteArray();
    // The rows with status 0 are never served; their addresses are tried as written and must fail
    // without any request.
    QTest::newRow("local file") << QStringLiteral("file:///etc/passwd") << 0 << QByteArray();
    QTest::newRow("no host") << QStringLiteral("http:///uploads/x.png") << 0 << QByteArray();
}

void TestServices::mediaFailuresYieldNothing()
{
    QFETCH(QString, url);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    MediaFixture f;
    QUrl address(url);
    // Only rows with a status get a reply on the chat fake and are addressed to it.
    if (status != 0) {
        f.chat.http().setReply(url, HttpFakeServer::Reply {status, body, "image/png", {}, {}});
        address = f.chatUrl(url);
    }
    QVERIFY(!QCoro::waitFor(f.media().downloadToCache(address.toString(), QStringLiteral("download"))));
    // The "local file" and "no host" rows must fail before making any request.
    QCOMPARE(f.chat.http().requests().size(), status != 0 ? 1 : 0);
    QCOMPARE(f.cachedFiles(), QStringList());
}

// This defines the test program's `main()` with a non-GUI application object, running every
// TestServices slot.
QTEST_GUILESS_MAIN(TestServices)
void TestServices::mediaDownloadKeepsOnlyWholeFiles_data()
{
    // `heldAfter` and `closedAfter` are byte offsets where the stream stalls or closes, with -1
    // meaning neither. `half` is 10 × 16384 = 163840 bytes, reached about 2 s into the stream.
    QTest::addColumn<qint64>("heldAfter");
    QTest::addColumn<qint64>("closedAfter");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("arrives");
    // 20 pieces of 16 KiB, one every 200 ms: 4 s in all, twice the download's 2 s deadline.
    constexpr qint64 half = 10 * 16 * 1024;
    // This row takes 4 s against a 2 s deadline and still arrives, so a stream that keeps moving
    // is not cut by the deadline. A stream that goes silent at `half` fails.
    QTest::newRow("slow but moving past the deadline") << qint64(-1) << qint64(-1) << false << true;
    QTest::newRow("silent past the deadline") << half << qint64(-1) << false << false;
    QTest::newRow("server closes mid-body") << qint64(-1) << half << false << false;
    QTest::newRow("cancelled midway") << half << qint64(-1) << true << false;
}

void TestServices::mediaDownloadKeepsOnlyWholeFiles()
{
    QFETCH(qint64, heldAfter);
    QFETCH(qint64, closedAfter);
    QFETCH(bool, cancelled);
    QFETCH(bool, arrives);
    MediaFixture f;
    const QString path = QStringLiteral("/uploads/Relatório anual.pdf");
    QByteArray body;
    // Each piece is a number padded with dots to 16 characters, "...............0" and so on.
    // Because 327680 / 16 = 20480, the body ends at exactly 20 × 16 KiB bytes.
    for (int i = 0; body.size() < 20 * 16 * 1024; ++i)
        body += QByteArray::number(i).rightJustified(16, '.');
    HttpFakeServer::StreamedReply answer;
    answer.body = body;
    answer.chunkSize = 16 * 1024;
    answer.interval = 200ms;
    answer.stallAfter = heldAfter;
    answer.closeAfter = closedAfter;
    f.chat.http().setStreamedReply(path, answer);

    HttpCancelToken cancel;
    QList<std::pair<qint64, qint64>> moved;
    // The Watch carries a pointer to the cancel token and a progress callback; the callback
    // records each (received, total) pair.
    AuthenticatedMedia::Watch watch;
    watch.cancel = &cancel;
    watch.progress = [&moved](qint64 received, qint64 total) { moved.append({received, total}); };
    AuthenticatedMedia media = f.media(2s);
    std::optional<std::optional<QString>> result;
    QObject context;
    QCoro::connect(media.downloadToCache(f.chatUrl(path).toString(), QStringLiteral("download"), watch),
                   &context, [&result](std::optional<QString> file) { result = std::move(file); });
    if (cancelled) {
        // Cancelling only after progress has reached exactly `heldAfter` puts the cancel mid-body,
        // during the stall. The 60 s timeout covers the 4 s stream.
        QTRY_VERIFY_WITH_TIMEOUT(!moved.isEmpty() && moved.last().first == heldAfter, 60000);
        cancel.cancel();
    }
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 60000);

    QCOMPARE(result->has_value(), arrives);
    if (arrives) {
        QCOMPARE(readFile(**result), body);
        // A whole download leaves exactly one cache file, and the last progress pair is (327680,
        // 327680).
        QCOMPARE(f.cachedFiles(), QStringList {**result});
        QCOMPARE(moved.last(), (std::pair<qint64, qint64>(body.size(), body.size())));
    } else {
        // Neither the cache name nor a partial file beside it.
        QCOMPARE(f.cachedFiles(), QStringList());
    }
    // The cancel must reach the fake server as a stream cut short, not just drop the result on the
    // client side.
    if (cancelled)
        QTRY_VERIFY(f.chat.http().streamsCutShort().contains(path));
}

#include "tst_services.moc"
