// Guards the HTTP client: a token sent to another origin, a slow server never cut off, no upload progress.
#include "core/async_guard.h"
#include "core/services/http_client.h"
#include "core/services/http_download.h"
#include "core/services/http_response.h"
#include "fakes/http_fake_server.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace vesk;
using vesk::fakes::HttpFakeServer;
using namespace std::chrono_literals;

namespace {

// Something that asks for an answer and may be gone before it arrives.
class Asker : public QObject
{
public:
    QCoro::Task<bool> fetch(HttpClient &http, QUrl url)
    {
        // When the guard gives an empty result, as askerGoneWhileWaiting expects once the Asker is
        // deleted, the coroutine returns false before touching any member.
        const auto response = co_await whileAlive(this, http.get(url));
        if (!response)
            co_return false;
        answered = true;
        co_return true;
    }
    bool answered = false;
};

// How a download's reply goes away before it finished.
enum ReplyEnd { CancelThenClientGone, TokenGoneThenClientGone, ReplyDestroyed };

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void jsonRoundTrip();
    void deadlineAbortsASlowServer();
    void answerWithinDeadlineArrives();
    void answerOverTheSizeCapFails_data();
    void answerOverTheSizeCapFails();
    void tokenGoesOnlyToConfiguredServers_data();
    void tokenGoesOnlyToConfiguredServers();
    void emptyTokenIsSentEmpty();
    void tokenDoesNotFollowRedirectToAnotherOrigin();
    void originComparison_data();
    void originComparison();
    void multipartStreamsAFileWithProgress();
    void multipartWithMissingFileSendsNothing();
    void destroyingTheClientResumesCallers();
    void downloadEndsWhenItsReplyGoes_data();
    void downloadEndsWhenItsReplyGoes();
    void askerGoneWhileWaiting();

private:
    // The configured server whose origin the client trusts. _foreign listens on another loopback
    // port and is trusted only where a test lists it.
    std::unique_ptr<HttpFakeServer> _server;
    std::unique_ptr<HttpFakeServer> _foreign;
};

// Runs before every test function, so each one starts with fresh servers, no replies set and no
// recorded requests.
void TestHttpClient::init()
{
    _server = std::make_unique<HttpFakeServer>();
    _foreign = std::make_unique<HttpFakeServer>();
    QVERIFY(_server->listenOnLoopback());
    QVERIFY(_foreign->listenOnLoopback());
}

void TestHttpClient::jsonRoundTrip()
{
    _server->setReply(QStringLiteral("/graphql"), HttpFakeServer::Reply::json(R"({"data":{"ok":true}})"));
    // The client is given the list of origins it may send the token to. Here that is only this
    // server.
    HttpClient http({_server->baseUrl()});
    const HttpResponse response
        = QCoro::waitFor(http.postJson(_server->url(QStringLiteral("/graphql")), R"({"query":"{ok}"})"));
    QCOMPARE(response.status, 200);
    QVERIFY(response.isHttpOk());
    QCOMPARE(response.error, QNetworkReply::NoError);
    QCOMPARE(QJsonDocument::fromJson(response.body)["data"]["ok"].toBool(), true);
    QCOMPARE(response.header("content-type"), QByteArray("application/json"));

    // Checks the request from the server's side: method, content type and body exactly as sent.
    const auto received = _server->requestsTo(QStringLiteral("/graphql"));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).method, QByteArray("POST"));
    QCOMPARE(received.at(0).header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(received.at(0).body, QByteArray(R"({"query":"{ok}"})"));

    // A server error is an answer, not a transport failure.
    _server->setReply(QStringLiteral("/fail"), HttpFakeServer::Reply::text("boom", 500));
    const HttpResponse failed = QCoro::waitFor(http.get(_server->url(QStringLiteral("/fail"))));
    QCOMPARE(failed.status, 500);
    QCOMPARE(failed.body, QByteArray("boom"));
    QVERIFY(!failed.isHttpOk());
    QVERIFY(!failed.timedOut);
}

void TestHttpClient::deadlineAbortsASlowServer()
{
    // The server would answer long after the deadline; the request must not wait for it.
    _server->setReply(QStringLiteral("/members"), HttpFakeServer::Reply::json("[]").after(30s));
    HttpClient http({_server->baseUrl()});
    HttpRequestOptions options;
    // Long enough for the request to reach the server on a loaded machine, far short of its answer.
    options.deadline = 1s;
    // A 1-second deadline against a 30-second answer. The response must come back marked timed
    // out, with status 0 and a cancel error.
    const HttpResponse response = QCoro::waitFor(http.get(_server->url(QStringLiteral("/members")), options));
    QVERIFY(response.timedOut);
    QCOMPARE(response.status, 0);
    QCOMPARE(response.error, QNetworkReply::OperationCanceledError);
    QVERIFY(response.body.isEmpty());
    // The request did reach the server, so the timeout is the client's own and not a failed
    // connection.
    QCOMPARE(_server->requestsTo(QStringLiteral("/members")).size(), 1);
}

void TestHttpClient::answerWithinDeadlineArrives()
{
    // The answer comes 30 ms late, far inside the 10-second deadline, so it must arrive whole.
    _server->setReply(QStringLiteral("/slowish"), HttpFakeServer::Reply::text("fine").after(30ms));
    HttpClient http({_server->baseUrl()});
    HttpRequestOptions options;
    options.deadline = 10s;
    const HttpResponse response = QCoro::waitFor(http.get(_server->url(QStringLiteral("/slowish")), options));
    QVERIFY(!response.timedOut);
    QCOMPARE(response.status, 200);
    QCOMPARE(response.body, QByteArray("fine"));
}

void TestHttpClient::answerOverTheSizeCapFails_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("declareLength");
    QTest::addColumn<bool>("arrives");
    // The cap is 4096 bytes. Exactly 4096 passes. 4097 with a declared length is refused. 64 KiB
    // sent in 1024-byte chunks with no declared length is refused once the received bytes pass the
    // cap.
    QTest::newRow("exactly the cap") << 4096 << true << true;
    QTest::newRow("declared over the cap") << 4097 << true << false;
    QTest::newRow("undeclared, grows past the cap") << 64 * 1024 << false << false;
}

void TestHttpClient::answerOverTheSizeCapFails()
{
    QFETCH(int, size);
    QFETCH(bool, declareLength);
    QFETCH(bool, arrives);
    HttpFakeServer::StreamedReply big;
    big.body = QByteArray(size, '7');
    big.chunkSize = 1024;
    big.declareLength = declareLength;
    _server->setStreamedReply(QStringLiteral("/big"), big);
    HttpClient http({_server->baseUrl()});
    HttpRequestOptions options;
    options.maxAnswerBytes = 4096;
    const HttpResponse response = QCoro::waitFor(http.get(_server->url(QStringLiteral("/big")), options));
    if (arrives) {
        QCOMPARE(response.status, 200);
        QCOMPARE(response.body.size(), size);
        return;
    }
    // A refused answer keeps no partial body, and the error text names the cap.
    QCOMPARE(response.status, 0);
    QVERIFY(response.body.isEmpty());
    QCOMPARE(response.errorText, QStringLiteral("answer larger than 4096 bytes"));
}

void TestHttpClient::tokenGoesOnlyToConfiguredServers_data()
{
    QTest::addColumn<bool>("toConfigured");
    QTest::addColumn<bool>("withToken");
    QTest::addColumn<bool>("asPlainHeader");
    QTest::addColumn<bool>("expectHeader");
    // The rows check that the token header is sent only when a token is set and the target is a
    // trusted origin. The plain-header row shows the caller's own "x-auth-token" header is also
    // withheld from a foreign host, whatever the letter case.
    QTest::newRow("configured server") << true << true << false << true;
    QTest::newRow("foreign host") << false << true << false << false;
    QTest::newRow("configured, no token stored") << true << false << false << false;
    QTest::newRow("foreign host, token as a plain header") << false << true << true << false;
}

void TestHttpClient::tokenGoesOnlyToConfiguredServers()
{
    QFETCH(bool, toConfigured);
    QFETCH(bool, withToken);
    QFETCH(bool, asPlainHeader);
    QFETCH(bool, expectHeader);
    HttpFakeServer &target = toConfigured ? *_server : *_foreign;
    target.setReply(QStringLiteral("/api/upload"), HttpFakeServer::Reply::json("{}"));
    // The configured chat server is _server; _foreign differs only in its port.
    HttpClient http({_server->baseUrl(), QUrl(QStringLiteral("https://accounts.example"))});
    HttpRequestOptions options;
    if (withToken && asPlainHeader)
        options.headers.append(std::pair {QByteArray("x-auth-token"), QByteArray("tok-123")});
    else if (withToken)
        options.token = QStringLiteral("tok-123");
    // The response is ignored: only what the target received matters.
    QCoro::waitFor(http.get(target.url(QStringLiteral("/api/upload")), options));
    const auto received = target.requestsTo(QStringLiteral("/api/upload"));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).hasHeader("X-Auth-Token"), expectHeader);
    if (expectHeader)
        QCOMPARE(received.at(0).header("X-Auth-Token"), QByteArray("tok-123"));
}

void TestHttpClient::emptyTokenIsSentEmpty()
{
    _server->setReply(QStringLiteral("/api/upload"), HttpFakeServer::Reply::json("{}"));
    HttpClient http({_server->baseUrl()});
    HttpRequestOptions options;
    // Assigning a null string differs from leaving token unset, as in the "no token stored" row.
    // The header is then still sent, with an empty value.
    options.token = QString();
    QCoro::waitFor(http.get(_server->url(QStringLiteral("/api/upload")), options));
    const auto received = _server->requestsTo(QStringLiteral("/api/upload"));
    QCOMPARE(received.size(), 1);
    QVERIFY(received.at(0).hasHeader("X-Auth-Token"));
    QCOMPARE(received.at(0).header("X-Auth-Token"), QByteArray());
}

void TestHttpClient::tokenDoesNotFollowRedirectToAnotherOrigin()
{
    _foreign->setReply(QStringLiteral("/steal"), HttpFakeServer::Reply::text("got it"));
    // The 302 points at the foreign server. The client must not follow it there at all, with or
    // without the token, and what it returns is not a 2xx answer.
    _server->setReply(QStringLiteral("/media/1"),
                      HttpFakeServer::Reply::text("", 302).withHeader(
                          "Location", _foreign->url(QStringLiteral("/steal")).toEncoded()));
    HttpClient http({_server->baseUrl()});
    HttpRequestOptions options;
    options.token = QStringLiteral("tok-123");
    const HttpResponse response = QCoro::waitFor(http.get(_server->url(QStringLiteral("/media/1")), options));
    QVERIFY(!response.isHttpOk());
    QVERIFY(_foreign->requests().isEmpty());
}

void TestHttpClient::originComparison_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("trusted");
    // Against the two origins below: the host matches in any case, an explicit 443 equals no port
    // on https, and the scheme and port must match. A longer host or a userinfo part before '@'
    // does not match.
    QTest::newRow("same, other path") << QStringLiteral("https://Chat.Example/api/upload?x=1") << true;
    QTest::newRow("explicit default port") << QStringLiteral("https://chat.example:443/x") << true;
    QTest::newRow("plain http") << QStringLiteral("http://chat.example/x") << false;
    QTest::newRow("other port") << QStringLiteral("https://chat.example:8443/x") << false;
    QTest::newRow("look-alike host") << QStringLiteral("https://chat.example.evil.test/x") << false;
    QTest::newRow("user info trick") << QStringLiteral("https://chat.example@evil.test/x") << false;
    // The second trusted origin has an explicit port, so only that exact port matches.
    QTest::newRow("account server") << QStringLiteral("http://127.0.0.1:28702/graphql") << true;
    QTest::newRow("account host other port") << QStringLiteral("http://127.0.0.1:28703/graphql") << false;
}

void TestHttpClient::originComparison()
{
    QFETCH(QString, url);
    QFETCH(bool, trusted);
    const HttpClient http(
        {QUrl(QStringLiteral("https://chat.example")), QUrl(QStringLiteral("http://127.0.0.1:28702"))});
    QCOMPARE(http.isTrustedOrigin(QUrl(url)), trusted);
}

void TestHttpClient::multipartStreamsAFileWithProgress()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.bin"));
    QByteArray content(3 * 1024 * 1024, '\0');
    // 251 is prime and coprime to 31, so the bytes cycle through all values 0 to 250 with period
    // 251. The body check then compares the real file bytes, not a uniform fill.
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 31 % 251);
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    _server->setReply(QStringLiteral("/api/upload"),
                      HttpFakeServer::Reply::json(R"({"url":"/files/clip.bin"})"));
    HttpClient http({_server->baseUrl()});
    HttpRequestOptions options;
    qint64 lastSent = -1;
    qint64 lastTotal = -1;
    int calls = 0;
    // The callback checks that the sent count never goes down. It keeps the last pair so the test
    // can see the upload finished at its total.
    options.uploadProgress = [&](qint64 sent, qint64 total) {
        QVERIFY(sent >= lastSent);
        lastSent = sent;
        lastTotal = total;
        ++calls;
    };
    const HttpResponse response = QCoro::waitFor(http.postMultipart(
        _server->url(QStringLiteral("/api/upload")),
        {MultipartPart::field(QStringLiteral("purpose"), QStringLiteral("avatar")),
         MultipartPart::file(QStringLiteral("file"), QStringLiteral("clip \"1\".bin"), path)},
        options));
    QCOMPARE(response.status, 200);
    QVERIFY(calls > 0);
    // The total counts the whole multipart body, with the boundaries, part headers and the
    // "purpose" field, so it is larger than the file alone.
    QVERIFY(lastTotal > content.size());
    QCOMPARE(lastSent, lastTotal);

    const auto received = _server->requestsTo(QStringLiteral("/api/upload"));
    QCOMPARE(received.size(), 1);
    QVERIFY(received.at(0).header("Content-Type").startsWith("multipart/form-data; boundary="));
    const QByteArray &body = received.at(0).body;
    QVERIFY(body.contains("name=\"purpose\"\r\n\r\navatar\r\n"));
    // The quote in the file name cannot end the header value.
    QVERIFY(body.contains("name=\"file\"; filename=\"clip _1_.bin\""));
    QVERIFY(body.contains(content));
}

void TestHttpClient::multipartWithMissingFileSendsNothing()
{
    HttpClient http({_server->baseUrl()});
    // The file part names a path that does not exist. The call must fail before any request
    // leaves, with an error text naming that path.
    const HttpResponse response = QCoro::waitFor(
        http.postMultipart(_server->url(QStringLiteral("/api/upload")),
                           {MultipartPart::file(QStringLiteral("file"), QStringLiteral("x.bin"),
                                                QStringLiteral("/nonexistent/x.bin"))}));
    QCOMPARE(response.status, 0);
    QVERIFY(response.error != QNetworkReply::NoError);
    QVERIFY(response.errorText.contains(QStringLiteral("/nonexistent/x.bin")));
    QVERIFY(_server->requests().isEmpty());
}

void TestHttpClient::destroyingTheClientResumesCallers()
{
    _server->setReply(QStringLiteral("/slow"), HttpFakeServer::Reply::text("late").after(30s));
    auto http = std::make_unique<HttpClient>(QList<QUrl> {_server->baseUrl()});
    std::optional<HttpResponse> result;
    // QCoro::connect runs the lambda when the task ends without blocking here, so the test can
    // destroy the client while the request waits.
    QCoro::connect(http->get(_server->url(QStringLiteral("/slow"))), this,
                   [&result](const HttpResponse &response) { result = response; });
    // Waits until the request is at the server, so the client is destroyed mid-request.
    QTRY_COMPARE(_server->requestsTo(QStringLiteral("/slow")).size(), 1);
    http.reset();
    QTRY_VERIFY(result.has_value());
    // Destroying the client resumes the caller with a cancel error, and timedOut stays false, so
    // it can be told apart from a deadline.
    QCOMPARE(result->error, QNetworkReply::OperationCanceledError);
    QVERIFY(!result->timedOut);
}

void TestHttpClient::downloadEndsWhenItsReplyGoes_data()
{
    QTest::addColumn<int>("end");
    // The first two leave the cancel queued behind a reply the client's end freed.
    QTest::newRow("cancelled, then the client destroyed") << int(CancelThenClientGone);
    QTest::newRow("token destroyed, then the client destroyed") << int(TokenGoneThenClientGone);
    QTest::newRow("reply destroyed by its manager") << int(ReplyDestroyed);
}

void TestHttpClient::downloadEndsWhenItsReplyGoes()
{
    QFETCH(int, end);
    HttpFakeServer::StreamedReply slow;
    // 1 MiB in 1024-byte chunks every 20 ms takes about 20 seconds, so the download is always
    // still running when the test ends it.
    slow.body = QByteArray(1024 * 1024, 'x');
    slow.chunkSize = 1024;
    slow.interval = 20ms;
    _server->setStreamedReply(QStringLiteral("/installer.run"), slow);
    // No trusted origins: a download here needs no token.
    auto http = std::make_unique<HttpClient>(QList<QUrl> {});
    QBuffer sink;
    QVERIFY(sink.open(QIODevice::WriteOnly));
    auto token = std::make_unique<HttpCancelToken>();
    HttpDownloadOptions options;
    // The options hold a raw pointer to the token. In the second case the token is destroyed while
    // the download may still refer to it.
    options.cancel = token.get();
    qint64 received = 0;
    options.progress = [&received](qint64 bytes, qint64) { received = bytes; };
    std::optional<HttpResponse> result;
    QCoro::connect(http->download(_server->url(QStringLiteral("/installer.run")), &sink, options), this,
                   [&result](const HttpResponse &response) { result = response; });
    // At least one progress call means the reply is mid-transfer before it is taken away.
    QTRY_VERIFY(received > 0);

    if (end == CancelThenClientGone)
        token->cancel();
    else if (end == TokenGoneThenClientGone)
        token.reset();
    if (end == ReplyDestroyed) {
        // The reply is found as a child of the client; the test expects exactly one.
        const auto replies = http->findChildren<QNetworkReply *>();
        QCOMPARE(replies.size(), 1);
        delete replies.first();
    } else {
        http.reset();
    }
    QTRY_VERIFY(result.has_value());
    QCOMPARE(result->error, QNetworkReply::OperationCanceledError);
    // Every way of ending gives a cancel error with a non-empty error text.
    QVERIFY(!result->errorText.isEmpty());
}

void TestHttpClient::askerGoneWhileWaiting()
{
    _server->setReply(QStringLiteral("/slow"), HttpFakeServer::Reply::text("late").after(50ms));
    HttpClient http({_server->baseUrl()});
    // Allocated with new so it can be deleted while its fetch is waiting for the 50 ms answer.
    auto *asker = new Asker;
    std::optional<bool> finished;
    QCoro::connect(asker->fetch(http, _server->url(QStringLiteral("/slow"))), this,
                   [&finished](bool answered) { finished = answered; });
    QTRY_COMPARE(_server->requestsTo(QStringLiteral("/slow")).size(), 1);
    delete asker;
    QTRY_VERIFY(finished.has_value());
    // The deleted Asker's fetch still ends, with false. The Asker on the stack then shows the same
    // call gives true and sets answered when its owner lives.
    QCOMPARE(*finished, false);

    Asker stays;
    QVERIFY(QCoro::waitFor(stays.fetch(http, _server->url(QStringLiteral("/slow")))));
    QVERIFY(stays.answered);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
