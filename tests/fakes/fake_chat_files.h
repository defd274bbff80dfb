#pragma once

#include "fakes/http_fake_server.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

namespace vesk::fakes {

// One part of a multipart/form-data body as the fake read it.
struct FormPart
{
    QString name;
    QString fileName;
    QByteArray data;
};

// Who may fetch a stored file, as the chat server knows its people and conversations.
struct FileReaders
{
    // The signed-in person a token belongs to; nothing for an unknown token.
    std::function<std::optional<QString>(const QByteArray &token)> userOf;
    // Whether the person was shown the file at `path` in a conversation of theirs or as someone's photo.
    std::function<bool(const QString &userId, const QString &path)> sharedWith;
};

// The chat server's file endpoints on its HTTP side: "/api/upload" stores the "file" part in memory and
// answers {"url": "/uploads/<random>_<name>"}; GET "/uploads/<stored name>" serves it back to its signed-in
// uploader and to whom it was shown (401 without a known token, 403 to anyone else), and a file placed by
// `store` to anyone; "/api/ai/transcribe" answers a deterministic
// transcript and summary for a stored clip.
class FakeChatFiles
{
public:
    FakeChatFiles(HttpFakeServer &http, FileReaders readers);

    // 200 (the default) stores uploads; any other status refuses them with `body` as the answer.
    void setUploadStatus(int status, QByteArray body = {});

    // From now on each stored file goes out in 64 KiB pieces `interval` apart, as over a slow line;
    // zero (the default) sends it in one piece.
    void setPieceInterval(std::chrono::milliseconds interval) { _pieceInterval = interval; }
    // A file served at "/uploads/<storedName>" to anyone from now on.
    void store(const QString &storedName, const QByteArray &data);
    bool contains(const QString &storedName) const { return _files.contains(storedName); }
    QByteArray file(const QString &storedName) const { return _files.value(storedName); }
    // Whether the person may fetch what is at `path` ("/uploads/<stored name>"): false for nothing stored.
    bool mayRead(const QString &userId, const QString &path) const;
    // The name under which the last upload was stored.
    const QString &lastStoredName() const { return _lastStored; }

    // What the transcription endpoint says about a stored clip.
    static QString transcriptFor(const QString &storedName, qsizetype size);
    static QString summaryFor(const QString &storedName);

    // The parts of a multipart/form-data body; nothing when the content type names no boundary.
    static QList<FormPart> parseForm(const QByteArray &contentType, const QByteArray &body);

private:
    HttpFakeServer::Reply upload(const HttpFakeServer::Request &request);
    HttpFakeServer::Reply transcribe(const HttpFakeServer::Request &request) const;
    void place(const QString &storedName, const QByteArray &data);
    std::optional<HttpFakeServer::Reply> refusal(const HttpFakeServer::Request &request) const;

    HttpFakeServer &_http;
    FileReaders _readers;
    QHash<QString, QByteArray> _files;
    // The uploader of each uploaded file; a file placed by `store` has none.
    QHash<QString, QString> _owners;
    QString _lastStored;
    int _uploadStatus = 200;
    std::chrono::milliseconds _pieceInterval {0};
    QByteArray _uploadRefusal;
};

} // namespace vesk::fakes
