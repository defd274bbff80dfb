/*
 * Serves the chat's file traffic on a shared HttpFakeServer: uploads, downloads under /uploads/
 * and voice transcription. An upload's multipart body is parsed, the file part is kept in memory
 * under a random name, and the uploader's user id is recorded as its owner. A gate on /uploads/
 * checks each fetch of an owned file against the owner and the readers' sharing rules, while files
 * put in through store() have no owner and anyone may fetch them. Transcription looks the audio up
 * among the stored files and answers with canned text built from its name and size.
 */
#include "fake_chat_files.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

namespace vesk::fakes {

namespace {

constexpr const char *kUploads = "/uploads/";

// The match must follow a semicolon or space, so looking up "name" never hits the tail of
// filename="..."; an absent parameter yields an empty string.
QString dispositionValue(const QByteArray &headers, const char *name)
{
    const QRegularExpression pattern(QStringLiteral("[; ]%1=\"([^\"]*)\"").arg(QLatin1String(name)));
    return pattern.match(QString::fromUtf8(headers)).captured(1);
}

// Keeps ASCII letters, digits, dot, underscore and hyphen and turns every other character into an
// underscore, so "relatório 1.pdf" becomes "relat_rio_1.pdf"; the length is unchanged, and an
// empty name becomes "file".
QString safeName(const QString &name)
{
    QString safe = name;
    for (QChar &c : safe) {
        const bool plain = (c.unicode() < 128 && c.isLetterOrNumber()) || c == QLatin1Char('.')
            || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!plain)
            c = QLatin1Char('_');
    }
    return safe.isEmpty() ? QStringLiteral("file") : safe;
}

} // namespace

FakeChatFiles::FakeChatFiles(HttpFakeServer &http, FileReaders readers)
    : _http(http)
    , _readers(std::move(readers))
{
    // The gate covers every path under /uploads/, including the per-file handlers that place()
    // adds later.
    _http.setGate(QLatin1String(kUploads),
                  [this](const HttpFakeServer::Request &request) { return refusal(request); });
    _http.setHandler(QStringLiteral("/api/upload"),
                     [this](const HttpFakeServer::Request &request) { return upload(request); });
    _http.setHandler(QStringLiteral("/api/ai/transcribe"),
                     [this](const HttpFakeServer::Request &request) { return transcribe(request); });
}

// Any status other than 200 makes every later upload fail with this status and body, until it is
// set back to 200.
void FakeChatFiles::setUploadStatus(int status, QByteArray body)
{
    _uploadStatus = status;
    _uploadRefusal = std::move(body);
}

QString FakeChatFiles::transcriptFor(const QString &storedName, qsizetype size)
{
    return QStringLiteral("Transcrição de %1 (%2 bytes).").arg(storedName).arg(size);
}

QString FakeChatFiles::summaryFor(const QString &storedName)
{
    return QStringLiteral("Mensagem de voz %1.").arg(storedName);
}

QList<FormPart> FakeChatFiles::parseForm(const QByteArray &contentType, const QByteArray &body)
{
    // When "boundary=" is absent, indexOf gives -1 and mid starts at 8, which is why the contains
    // check follows. For example, "multipart/form-data; boundary=\"xyz\"" yields xyz once the
    // quotes are stripped.
    QByteArray boundary = contentType.mid(contentType.indexOf("boundary=") + 9).trimmed();
    if (!contentType.contains("boundary=") || boundary.isEmpty())
        return {};
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = QByteArray("--") + boundary;
    const QByteArray separator = QByteArray("\r\n") + delimiter;
    QList<FormPart> parts;
    // Each part starts two bytes (CRLF) after a delimiter and ends just before the next
    // CRLF-delimiter; a delimiter followed by "--" closes the form. Parts lacking the blank line
    // between headers and data are skipped.
    qsizetype at = body.indexOf(delimiter);
    while (at >= 0) {
        const qsizetype start = at + delimiter.size();
        if (body.mid(start, 2) == "--")
            break;
        const qsizetype next = body.indexOf(separator, start);
        if (next < 0)
            break;
        const QByteArray part = body.mid(start + 2, next - start - 2);
        const qsizetype headersEnd = part.indexOf("\r\n\r\n");
        if (headersEnd >= 0) {
            const QByteArray headers = part.left(headersEnd);
            parts.append({dispositionValue(headers, "name"), dispositionValue(headers, "filename"),
                          part.mid(headersEnd + 4)});
        }
        at = next + 2;
    }
    return parts;
}

// Dropping the owner entry makes the file readable by anyone, even when an earlier upload gave
// that name an owner.
void FakeChatFiles::store(const QString &storedName, const QByteArray &data)
{
    _owners.remove(storedName);
    place(storedName, data);
}

// An empty owner comes from an upload without a session and matches no user, though the readers'
// sharing rule can still grant access. Owner ids are compared case-insensitively.
bool FakeChatFiles::mayRead(const QString &userId, const QString &path) const
{
    if (!path.startsWith(QLatin1String(kUploads)))
        return false;
    const QString storedName = path.mid(qsizetype(qstrlen(kUploads)));
    if (!_files.contains(storedName))
        return false;
    const auto owner = _owners.constFind(storedName);
    if (owner == _owners.cend())
        return true;
    return (!owner->isEmpty() && owner->compare(userId, Qt::CaseInsensitive) == 0)
        || _readers.sharedWith(userId, path);
}

std::optional<HttpFakeServer::Reply> FakeChatFiles::refusal(const HttpFakeServer::Request &request) const
{
    // Nothing stored there is the path's usual 404; a placed file (a seeded photo) is anyone's.
    const QString storedName = request.path().mid(qsizetype(qstrlen(kUploads)));
    // An unknown path returns nullopt, and so does an owned-less file. That means only files with
    // a recorded owner need a token.
    if (!_files.contains(storedName) || !_owners.contains(storedName))
        return std::nullopt;
    const std::optional<QString> reader = _readers.userOf(request.header("X-Auth-Token"));
    if (!reader)
        return HttpFakeServer::Reply::json(R"({"error":"unauthorized"})", 401);
    if (!mayRead(*reader, request.path()))
        return HttpFakeServer::Reply::json(R"({"error":"forbidden"})", 403);
    return std::nullopt;
}

// With a positive piece interval the body is streamed in pieces at that pace; otherwise it goes
// whole as one 200 reply. Placing a name again replaces its reply.
void FakeChatFiles::place(const QString &storedName, const QByteArray &data)
{
    _files.insert(storedName, data);
    if (_pieceInterval.count() > 0) {
        HttpFakeServer::StreamedReply pieces;
        pieces.body = data;
        pieces.interval = _pieceInterval;
        _http.setStreamedReply(QStringLiteral("/uploads/") + storedName, pieces);
        return;
    }
    _http.setHandler(QStringLiteral("/uploads/") + storedName, [data](const HttpFakeServer::Request &) {
        return HttpFakeServer::Reply {200, data, "application/octet-stream", {}, {}};
    });
}

HttpFakeServer::Reply FakeChatFiles::upload(const HttpFakeServer::Request &request)
{
    // Only the first part named "file" is kept; a form without one gets a 400.
    if (_uploadStatus != 200)
        return HttpFakeServer::Reply::text(_uploadRefusal, _uploadStatus);
    const QList<FormPart> parts = parseForm(request.header("Content-Type"), request.body);
    const auto file = std::find_if(parts.cbegin(), parts.cend(),
                                   [](const FormPart &part) { return part.name == QLatin1String("file"); });
    if (file == parts.cend())
        return HttpFakeServer::Reply::text("no file part", 400);
    // A random part, so that nobody finds a file by counting addresses.
    const QString stored
        = QUuid::createUuid().toString(QUuid::Id128) + QLatin1Char('_') + safeName(file->fileName);
    // What comes without a session (a diagnostic log) is kept for nobody to fetch.
    _owners.insert(stored, _readers.userOf(request.header("X-Auth-Token")).value_or(QString()));
    place(stored, file->data);
    _lastStored = stored;
    const QString url = QStringLiteral("/uploads/") + stored;
    const QJsonObject answer {{QStringLiteral("url"), url}};
    return HttpFakeServer::Reply::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

HttpFakeServer::Reply FakeChatFiles::transcribe(const HttpFakeServer::Request &request) const
{
    const QJsonObject asked = QJsonDocument::fromJson(request.body).object();
    // Only the URL's path counts, so an absolute audio_url and a bare path find the same file. A
    // missing file still gets an HTTP 200, with status "error" in the body.
    const QString path = QUrl(asked.value(QLatin1String("audio_url")).toString()).path();
    const QString stored = path.mid(QStringLiteral("/uploads/").size());
    QJsonObject answer;
    if (!path.startsWith(QLatin1String("/uploads/")) || !_files.contains(stored)) {
        answer = {{QStringLiteral("status"), QStringLiteral("error")},
                  {QStringLiteral("message"), QStringLiteral("Áudio não encontrado.")}};
    } else {
        answer = {{QStringLiteral("status"), QStringLiteral("success")},
                  {QStringLiteral("transcript"), transcriptFor(stored, _files.value(stored).size())},
                  {QStringLiteral("summary"), summaryFor(stored)},
                  {QStringLiteral("language"), QStringLiteral("pt-BR")},
                  {QStringLiteral("confidence"), 0.9}};
    }
    return HttpFakeServer::Reply::json(QJsonDocument(answer).toJson(QJsonDocument::Compact));
}

} // namespace vesk::fakes
