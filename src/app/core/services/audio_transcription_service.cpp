/*
 * Turns a voice clip into a transcript from the chat server and caches the results.
 * transcribeAudio() checks that the clip is allowed and looks in the cache, then reads the auth
 * token. It uploads a local clip to get a server address and calls askServer(), which posts to the
 * transcribe endpoint and parses the answer with readAnswer(). Cached results live in _memory,
 * keyed by normalizeKey(), and in preferences entries holding compact JSON. After every co_await a
 * QPointer check returns a fallback if the service was destroyed meanwhile.
 */
#include "audio_transcription_service.h"

#include "core/app_paths.h"
#include "core/log.h"
#include "core/preferences_store.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"
#include "core/services/upload_request.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>

namespace vesk {

namespace {

constexpr const char *kLogName = "AudioTranscriptionService";

QString preferencesKey(const QString &cacheKey)
{
    return QStringLiteral("corvanek_audio_tx_") + cacheKey;
}

bool isAudioWebAddress(const QString &audio)
{
    return audio.startsWith(QLatin1String("http://")) || audio.startsWith(QLatin1String("https://"));
}

// Reads a server answer; nothing (with `error` set) when it is not JSON or a member has the wrong type.
std::optional<AudioTranscriptionResult> readAnswer(const QByteArray &body, QString *error)
{
    // The body is UTF-8 whatever character set the answer declares.
    QJsonParseError parse {};
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8(), &parse);
    // A parse failure reports the parser's message; valid JSON that is not an object, such as an
    // array, gets the fixed text.
    if (!document.isObject()) {
        *error = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                         : QStringLiteral("answer is not a JSON object");
        return std::nullopt;
    }
    const QJsonObject answer = document.object();
    const QJsonValue transcript = answer.value(QLatin1String("transcript"));
    const QJsonValue summary = answer.value(QLatin1String("summary"));
    const QJsonValue language = answer.value(QLatin1String("language"));
    const QJsonValue confidence = answer.value(QLatin1String("confidence"));
    const QJsonValue message = answer.value(QLatin1String("message"));
    // A missing "success" status counts as a failure only when there is no transcript; a
    // transcript is accepted whatever the status says.
    if (answer.value(QLatin1String("status")).toString() != QLatin1String("success")
        && transcript.isUndefined()) {
        // processingFailure() and unavailable() both have confidence 0, so askServer's
        // saveToCache() skips them.
        if (message.isString())
            return AudioTranscriptionResult::processingFailure(message.toString());
        return AudioTranscriptionResult::unavailable();
    }
    const auto textOrAbsent = [](const QJsonValue &value) { return value.isUndefined() || value.isString(); };
    if (!textOrAbsent(transcript) || !textOrAbsent(summary) || !textOrAbsent(language)
        || !(confidence.isUndefined() || confidence.isDouble())) {
        *error = QStringLiteral("answer member of the wrong type");
        return std::nullopt;
    }
    // Answers without language or confidence get "pt" and 0.98. An answer without confidence is
    // therefore usable and gets cached.
    AudioTranscriptionResult result {transcript.toString().trimmed(), summary.toString().trimmed(),
                                     language.toString(QStringLiteral("pt")), confidence.toDouble(0.98)};
    // An empty or all-blank transcript or summary is replaced by a fixed text, so a successful
    // answer never has empty fields.
    if (result.transcript.isEmpty())
        result.transcript = QStringLiteral("(Áudio sem fala identificável)");
    if (result.summary.isEmpty())
        result.summary = QStringLiteral("Mensagem de voz.");
    return result;
}

} // namespace

AudioTranscriptionService::AudioTranscriptionService(HttpClient &http, SecureSessionStorage session,
                                                     PreferencesStore &preferences, QUrl chatServer,
                                                     std::chrono::milliseconds deadline, QObject *parent)
    : QObject(parent)
    , _http(&http)
    , _session(std::move(session))
    , _preferences(preferences)
    , _chatServer(std::move(chatServer))
    , _deadline(deadline)
{ }

// Keeps only the last path segment before any query and replaces every character outside letters,
// digits, '_', '-' and '.' with '_'. " …/media/a b.m4a?x=1" gives "a_b.m4a", so addresses with the
// same last segment share a cache entry.
QString AudioTranscriptionService::normalizeKey(const QString &audio)
{
    QString key = audio.trimmed().section(QLatin1Char('?'), 0, 0);
    key = key.section(QLatin1Char('/'), -1);
    for (QChar &c : key) {
        const bool kept = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_')
            || c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!kept)
            c = QLatin1Char('_');
    }
    return key;
}

// Reads _memory only and never the preferences, so a result stored in an earlier run is not found
// until getCachedTranscript() has loaded it.
std::optional<AudioTranscriptionResult>
AudioTranscriptionService::getCachedTranscriptSync(const QString &audio) const
{
    if (audio.trimmed().isEmpty())
        return std::nullopt;
    const auto found = _memory.constFind(normalizeKey(audio));
    if (found == _memory.cend())
        return std::nullopt;
    return *found;
}

std::optional<AudioTranscriptionResult> AudioTranscriptionService::getCachedTranscript(const QString &audio)
{
    if (audio.trimmed().isEmpty())
        return std::nullopt;
    const QString key = normalizeKey(audio);
    if (const auto found = _memory.constFind(key); found != _memory.cend())
        return *found;
    // An absent entry, a non-text one or an empty text all count as not cached, without a log
    // line.
    const QJsonValue stored = _preferences.value(preferencesKey(key));
    if (stored.isUndefined() || stored.toString().isEmpty())
        return std::nullopt;
    QJsonParseError parse {};
    const QJsonDocument document = QJsonDocument::fromJson(stored.toString().toUtf8(), &parse);
    std::optional<AudioTranscriptionResult> result;
    if (document.isObject())
        result = AudioTranscriptionResult::fromJson(document.object());
    if (!result) {
        const QString why = !stored.isString()        ? QStringLiteral("entry is not a text")
            : parse.error != QJsonParseError::NoError ? parse.errorString()
                                                      : QStringLiteral("entry is not a valid transcript");
        logLine(kLogName, QStringLiteral("Error reading cache: ") + why);
        return std::nullopt;
    }
    // A parsed entry is promoted into _memory, so later reads skip the preferences.
    _memory.insert(key, *result);
    return result;
}

void AudioTranscriptionService::saveToCache(const QString &audio, const AudioTranscriptionResult &result)
{
    // Only usable results are kept, so a fallback never blocks a later retry.
    if (audio.trimmed().isEmpty() || !result.isUsable())
        return;
    const QString key = normalizeKey(audio);
    _memory.insert(key, result);
    const QString json = QString::fromUtf8(QJsonDocument(result.toJson()).toJson(QJsonDocument::Compact));
    if (!_preferences.setValue(preferencesKey(key), json))
        logLine(kLogName, QStringLiteral("Error writing cache: cannot write ") + _preferences.filePath());
}

// Scheme, host and port must all match. A missing port counts as 443 under https and 80 otherwise,
// so an address without a port equals one that spells out the default. StrictMode makes a
// malformed address invalid, and it is rejected.
bool AudioTranscriptionService::isChatServerAddress(const QUrl &url) const
{
    return url.isValid() && url.scheme() == _chatServer.scheme() && url.host() == _chatServer.host()
        && url.port(url.scheme() == QLatin1String("https") ? 443 : 80)
        == _chatServer.port(_chatServer.scheme() == QLatin1String("https") ? 443 : 80);
}

bool AudioTranscriptionService::isAdmissible(const QString &audio, bool ownClip) const
{
    if (isAudioWebAddress(audio))
        return isChatServerAddress(QUrl(audio, QUrl::StrictMode));
    // A local path: only the user's own recording, never a file a peer's message names.
    return ownClip && AppPaths::isInRecordingsDir(audio);
}

QCoro::Task<AudioTranscriptionResult>
AudioTranscriptionService::transcribeAudio(QString audio, int durationSeconds, QString sender, bool ownClip)
{
    // An empty clip, or one the server may not fetch, gets the no-audio fallback without any
    // network call.
    if (audio.isEmpty())
        co_return AudioTranscriptionResult::noAudio();
    if (!isAdmissible(audio, ownClip)) {
        logLine(kLogName, QStringLiteral("Not an audio address of the chat server: ") + audio);
        co_return AudioTranscriptionResult::noAudio();
    }
    // A cached fallback is never usable, so only a real transcript ends the call here.
    if (const auto cached = getCachedTranscript(audio); cached && cached->isUsable()) {
        logLine(kLogName, QStringLiteral("Using cached transcript for ") + audio);
        co_return *cached;
    }
    const QPointer<AudioTranscriptionService> self(this);
    // The storage is copied into the coroutine frame so the read does not depend on the service's
    // member while suspended.
    const SecureSessionStorage session = _session;
    const std::optional<QString> stored = co_await session.read(SecureSessionStorage::kAuthToken);
    if (!self)
        co_return AudioTranscriptionResult::unavailable();
    std::optional<QString> token;
    // An empty stored token is treated as no token, so the request goes without one.
    if (stored && !stored->isEmpty())
        token = stored;

    QString address = audio;
    // A local recording is uploaded first, and its server address is what the server is asked to
    // fetch.
    if (!isAudioWebAddress(audio)) {
        address = co_await uploadLocalClip(audio, token);
        if (!self)
            co_return AudioTranscriptionResult::unavailable();
        // A path on this machine means nothing to the server and says too much about the user.
        if (address.isEmpty())
            co_return AudioTranscriptionResult::unavailable();
    }
    // After an upload the cache is also checked under the new address, and a hit is copied to the
    // local path's key.
    if (address != audio) {
        if (const auto cached = getCachedTranscript(address); cached && cached->isUsable()) {
            saveToCache(audio, *cached);
            co_return *cached;
        }
    }
    // Both keys are passed so askServer() can store the result under each.
    co_return co_await askServer(audio, address, durationSeconds, sender, token);
}

QCoro::Task<QString> AudioTranscriptionService::uploadLocalClip(QString path, std::optional<QString> token)
{
    // A missing, empty or non-regular file fails with an empty address, which the caller turns
    // into unavailable().
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= 0 || !_http)
        co_return QString();
    // The stored name is made from the current time in milliseconds and the clip's extension, so
    // uploads of the same file get different names.
    const QString name = QStringLiteral("ptt_tx_%1.%2")
                             .arg(QDateTime::currentMSecsSinceEpoch())
                             .arg(AppPaths::clipExtension(path));
    QList<MultipartPart> parts {MultipartPart::file(QStringLiteral("file"), name, path, "audio/mp4")};
    const QPointer<AudioTranscriptionService> self(this);
    const UploadResult result = co_await UploadRequest::send(*_http, _chatServer, token, parts);
    if (result.storedUrl)
        co_return result.storedUrl->toString();
    // A refusal fails silently; no answer or an unusable one is worth a line.
    if (self && !result.error.isEmpty() && (result.status == 0 || result.status == 200))
        logLine(kLogName, QStringLiteral("Upload local audio error: ") + result.error);
    co_return QString();
}

QCoro::Task<AudioTranscriptionResult> AudioTranscriptionService::askServer(QString audio, QString address,
                                                                           int durationSeconds,
                                                                           QString sender,
                                                                           std::optional<QString> token)
{
    // Every failure below returns unavailable(), which is never cached, so the next request asks
    // the server again.
    if (!_http)
        co_return AudioTranscriptionResult::unavailable();
    QUrl endpoint = _chatServer;
    QString path = endpoint.path();
    // A trailing slash is dropped before the endpoint is appended, so both "/base" and "/base/"
    // become "/base/api/ai/transcribe".
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    endpoint.setPath(path + QStringLiteral("/api/ai/transcribe"));
    const QJsonObject body {{QStringLiteral("audio_url"), address},
                            {QStringLiteral("duration"), durationSeconds},
                            {QStringLiteral("sender"), sender}};
    const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
    HttpRequestOptions options;
    options.token = token;
    options.deadline = _deadline;
    const QPointer<AudioTranscriptionService> self(this);
    const HttpResponse response = co_await _http->postJson(endpoint, json, options);
    if (!self)
        co_return AudioTranscriptionResult::unavailable();
    // Status 0 means no HTTP answer arrived, either through a transport error or the deadline; a
    // timeout is logged with the deadline instead of the error text.
    if (response.status == 0) {
        QString why = response.errorText;
        if (response.timedOut)
            why = QStringLiteral("no answer within %1 ms").arg(_deadline.count());
        logLine(kLogName, QStringLiteral("Real AI transcribe error: ") + why);
        co_return AudioTranscriptionResult::unavailable();
    }
    // Any answer other than 200 fails without a log line.
    if (response.status != 200)
        co_return AudioTranscriptionResult::unavailable();
    QString error;
    const std::optional<AudioTranscriptionResult> result = readAnswer(response.body, &error);
    if (!result) {
        logLine(kLogName, QStringLiteral("Real AI transcribe error: ") + error);
        co_return AudioTranscriptionResult::unavailable();
    }
    // The result is stored under the original clip and under the uploaded address, so a later
    // lookup by either hits. saveToCache() itself skips unusable results.
    saveToCache(audio, *result);
    if (address != audio)
        saveToCache(address, *result);
    co_return *result;
}

} // namespace vesk
