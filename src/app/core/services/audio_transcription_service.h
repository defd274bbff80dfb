#pragma once

#include "core/services/audio_transcription_result.h"
#include "core/services/secure_session_storage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace vesk {

class HttpClient;
class PreferencesStore;

// Voice-clip transcripts from the chat server's "/api/ai/transcribe", kept in memory for this window
// and in the preferences store ("corvanek_audio_tx_" + key) so a clip is transcribed once. Never fails:
// every problem ends in one of the fixed fallback results, which are never cached.
class AudioTranscriptionService : public QObject
{
    Q_OBJECT

public:
    AudioTranscriptionService(HttpClient &http, SecureSessionStorage session, PreferencesStore &preferences,
                              QUrl chatServer, std::chrono::milliseconds deadline = std::chrono::seconds(60),
                              QObject *parent = nullptr);

    // `audio` is the clip's address on the chat server or, for the user's own clip, the local
    // recording; `ownClip` says whether the user sent it. A local file is uploaded first only when it
    // is the user's own recording inside the recordings folder; any other value that is not an http(s)
    // address of the chat server counts as no audio.
    QCoro::Task<AudioTranscriptionResult> transcribeAudio(QString audio, int durationSeconds, QString sender,
                                                          bool ownClip);

    // Memory first, then the preferences store (whose entry is then kept in memory).
    std::optional<AudioTranscriptionResult> getCachedTranscript(const QString &audio);
    // Memory only, for screens that draw at once.
    std::optional<AudioTranscriptionResult> getCachedTranscriptSync(const QString &audio) const;
    // Keeps a usable result in memory and in the preferences store; anything else is ignored.
    void saveToCache(const QString &audio, const AudioTranscriptionResult &result);
    // The transcripts held in memory by cache key (the message search looks here).
    const QHash<QString, AudioTranscriptionResult> &memoryCache() const { return _memory; }

    // The cache key: the text before any "?", after the last "/", reduced to [A-Za-z0-9_.-].
    static QString normalizeKey(const QString &audio);

private:
    // False when `audio` must be treated as no audio (see transcribeAudio).
    bool isAdmissible(const QString &audio, bool ownClip) const;
    bool isChatServerAddress(const QUrl &url) const;
    QCoro::Task<QString> uploadLocalClip(QString path, std::optional<QString> token);
    QCoro::Task<AudioTranscriptionResult> askServer(QString audio, QString address, int durationSeconds,
                                                    QString sender, std::optional<QString> token);

    QPointer<HttpClient> _http;
    SecureSessionStorage _session;
    PreferencesStore &_preferences;
    QUrl _chatServer;
    std::chrono::milliseconds _deadline;
    QHash<QString, AudioTranscriptionResult> _memory;
};

} // namespace vesk
