/*
 * Serves a fake update site over a loopback HTTP fake: a fixed downloads page, a JSON version
 * manifest, and an installer with its signature. The constructor registers the page. listen binds
 * the port and then publishes a manifest offering the build's own version. setOffer rebuilds the
 * manifest whenever the offer changes. setInstaller attaches bytes and a signature at the path
 * built from the current offer's installerName, so setOffer must come first whenever the name
 * changes.
 */
#include "fake_download_site.h"

#include "vesk_build_config.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace vesk::fakes {

FakeDownloadSite::FakeDownloadSite(QObject *parent)
    : QObject(parent)
{
    _http.setReply(
        QStringLiteral("/downloads"),
        HttpFakeServer::Reply {
            200, QByteArrayLiteral("<html><body>Vesk downloads</body></html>"), "text/html", {}, {}});
}

bool FakeDownloadSite::listen(quint16 port)
{
    // If the bind fails, no manifest route is registered at all.
    if (!_http.listenOnLoopback(port))
        return false;
    Offer current;
    current.version = QStringLiteral(VESK_VERSION);
    current.notes = QStringLiteral("Esta é a versão em uso.");
    setOffer(current);
    return true;
}

QUrl FakeDownloadSite::installerUrl() const
{
    return _http.url(QStringLiteral("/downloads/") + _offer.installerName);
}

void FakeDownloadSite::setOffer(const Offer &offer)
{
    _offer = offer;
    // The build is fixed at 1, and versions_by_platform carries only a linux entry that repeats
    // the offered version.
    QJsonObject manifest {
        {QStringLiteral("version"), offer.version},
        {QStringLiteral("versions_by_platform"), QJsonObject {{QStringLiteral("linux"), offer.version}}},
        {QStringLiteral("build"), 1},
        {QStringLiteral("mandatory"), offer.mandatory},
        {QStringLiteral("notes"), offer.notes}};
    // With an empty installerName the "downloads" key is left out entirely, so the manifest names
    // no installer address.
    if (!offer.installerName.isEmpty())
        manifest.insert(QStringLiteral("downloads"),
                        QJsonObject {{QStringLiteral("linux"), installerUrl().toString()}});
    _http.setReply(QStringLiteral("/downloads/version.json"),
                   HttpFakeServer::Reply::json(QJsonDocument(manifest).toJson(QJsonDocument::Compact)));
}

void FakeDownloadSite::setInstaller(QByteArray bytes, QByteArray signature,
                                    HttpFakeServer::StreamedReply plan)
{
    const QString path = QStringLiteral("/downloads/") + _offer.installerName;
    plan.body = std::move(bytes);
    _http.setStreamedReply(path, plan);
    // A missing signature is served as an explicit 404 on the .sig path rather than as an absent
    // route.
    if (signature.isEmpty())
        _http.setReply(path + QStringLiteral(".sig"), HttpFakeServer::Reply::text("not found", 404));
    else
        _http.setReply(
            path + QStringLiteral(".sig"),
            HttpFakeServer::Reply {200, std::move(signature), "application/pgp-signature", {}, {}});
}

} // namespace vesk::fakes
