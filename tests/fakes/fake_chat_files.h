#pragma once

#include "fakes/http_fake_server.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <chrono>

namespace vesk::fakes {

// One part of a multipart/form-data body as the fake read it.
struct FormPart
{
    QString name;
    QString fileName;
    QByteArray data;
};

// The chat server's file endpoints on its HTTP side: "/api/upload" stores the "file" part in memory and
// answers {"url": "/uploads/<stored name>"}, GET "/uploads/<stored name>" serves it back to anyone, and
// "/api/ai/transcribe" answers a deterministic transcript and summary for a stored clip.
class FakeChatFiles
{
public:
    explicit FakeChatFiles(HttpFakeServer &http);

    // 200 (the default) stores uploads; any other status refuses them with `body` as the answer.
    void setUploadStatus(int status, QByteArray body = {});

    // From now on each stored file goes out in 64 KiB pieces `interval` apart, as over a slow line;
    // zero (the default) sends it in one piece.
    void setPieceInterval(std::chrono::milliseconds interval) { _pieceInterval = interval; }
    // A file served at "/uploads/<storedName>" from now on.
    void store(const QString &storedName, const QByteArray &data);
    bool contains(const QString &storedName) const { return _files.contains(storedName); }
    QByteArray file(const QString &storedName) const { return _files.value(storedName); }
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

    HttpFakeServer &_http;
    QHash<QString, QByteArray> _files;
    QString _lastStored;
    int _uploadStatus = 200;
    std::chrono::milliseconds _pieceInterval {0};
    QByteArray _uploadRefusal;
};

} // namespace vesk::fakes
