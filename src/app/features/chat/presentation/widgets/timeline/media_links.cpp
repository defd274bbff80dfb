/*
 * Decides, from message addresses that other people control, what the client may do with them.
 * Addresses are parsed strictly, and only http or https with a host counts as web. Server upload
 * paths are joined onto the chat server's origin. A bare file path is accepted only as the user's
 * own recording that exists inside the recordings folder. File names are checked by suffix against
 * a fixed set of runnable types.
 */
#include "media_links.h"

#include "core/app_paths.h"

#include <QFileInfo>
#include <QSet>

namespace vesk {

namespace {

bool isHttp(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // An address without a host, such as "http:foo", is not treated as web.
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

} // namespace

MediaLinks::OpenTarget MediaLinks::openTarget(const QString &url, const QUrl &chatServer)
{
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || !isHttp(parsed))
        return OpenTarget::nothing;
    // Only a same-origin "/uploads/" path gets the token download; the same path on another host
    // goes to the browser.
    if (sameOrigin(parsed, chatServer) && parsed.path().startsWith(QLatin1String("/uploads/")))
        return OpenTarget::downloadAndOpen;
    return OpenTarget::browser;
}

bool MediaLinks::isLaunchable(const QString &path)
{
    static const QSet<QString> programs {
        QStringLiteral("exe"),     QStringLiteral("msi"),      QStringLiteral("msp"),
        QStringLiteral("bat"),     QStringLiteral("cmd"),      QStringLiteral("com"),
        QStringLiteral("scr"),     QStringLiteral("pif"),      QStringLiteral("cpl"),
        QStringLiteral("ps1"),     QStringLiteral("psm1"),     QStringLiteral("vbs"),
        QStringLiteral("vbe"),     QStringLiteral("js"),       QStringLiteral("jse"),
        QStringLiteral("wsf"),     QStringLiteral("wsh"),      QStringLiteral("hta"),
        QStringLiteral("lnk"),     QStringLiteral("reg"),      QStringLiteral("jar"),
        QStringLiteral("sh"),      QStringLiteral("bash"),     QStringLiteral("zsh"),
        QStringLiteral("desktop"), QStringLiteral("appimage"), QStringLiteral("run"),
        QStringLiteral("bin"),     QStringLiteral("py"),       QStringLiteral("pl"),
        QStringLiteral("rb"),      QStringLiteral("command"),  QStringLiteral("app"),
        QStringLiteral("deb"),     QStringLiteral("rpm"),      QStringLiteral("apk"),
    };
    // Only the text after the last dot counts, lowered: "Report.PDF.EXE" gives "exe" and matches,
    // while a name with no dot gives an empty suffix and never matches.
    return programs.contains(QFileInfo(path).suffix().toLower());
}

MediaLinks::ClipSource MediaLinks::clipSource(const QString &url, bool ownMessage, const QUrl &chatServer)
{
    if (url.isEmpty())
        return {};
    if (url.startsWith(QLatin1String("/uploads/")) || url.startsWith(QLatin1String("uploads/"))) {
        QString base = chatServer.toString(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        const QString joined = base + (url.startsWith(QLatin1Char('/')) ? url : QLatin1Char('/') + url);
        return {ClipSource::Kind::download, joined};
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (parsed.isValid() && isHttp(parsed))
        return {ClipSource::Kind::download, url};
    // A plain path: only the user's own recording, inside the private recordings folder.
    if (ownMessage && QFileInfo(url).isAbsolute() && AppPaths::isInRecordingsDir(url)
        && QFileInfo::exists(url))
        return {ClipSource::Kind::localFile, url};
    return {};
}

} // namespace vesk
