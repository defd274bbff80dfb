#pragma once

#include "fakes/http_fake_server.h"

#include <QObject>
#include <QUrl>

namespace vesk::fakes {

// The download site: the version manifest at /downloads/version.json, the downloads page, and an
// installer with its detached signature under /downloads/. By default it offers the build's own version,
// so a client finds nothing newer.
class FakeDownloadSite : public QObject
{
    Q_OBJECT

public:
    struct Offer
    {
        QString version;
        bool mandatory = false;
        QString notes;
        // The installer's file name under /downloads/; empty offers no installer address.
        QString installerName = QStringLiteral("vesk-installer.run");
    };

    explicit FakeDownloadSite(QObject *parent = nullptr);

    bool listen(quint16 port = 0);
    QUrl baseUrl() const { return _http.baseUrl(); }
    HttpFakeServer &http() { return _http; }

    // Writes the manifest for `offer`.
    void setOffer(const Offer &offer);
    const Offer &offer() const { return _offer; }
    QUrl manifestUrl() const { return _http.url(QStringLiteral("/downloads/version.json")); }
    QUrl installerUrl() const;
    // The installer's bytes (streamed in chunks) and its signature; an empty signature is not served.
    void setInstaller(QByteArray bytes, QByteArray signature, HttpFakeServer::StreamedReply plan = {});

private:
    HttpFakeServer _http;
    Offer _offer;
};

} // namespace vesk::fakes
