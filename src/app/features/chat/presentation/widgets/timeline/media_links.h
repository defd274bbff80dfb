#pragma once

#include <QString>
#include <QUrl>

namespace vesk {

// Where a message's addresses may lead. Messages come from other people: an address decides whether
// the client downloads with the user's token, opens a browser, or reads a file on this machine.
class MediaLinks
{
public:
    enum class OpenTarget { downloadAndOpen, browser, nothing };
    // The file button: the chat server's own "/uploads/" files are downloaded and opened; any other
    // http(s) address opens in the browser; anything else does nothing.
    static OpenTarget openTarget(const QString &url, const QUrl &chatServer);

    // A downloaded file that would run as a program or script when opened: its folder is shown instead.
    static bool isLaunchable(const QString &path);

    struct ClipSource
    {
        enum class Kind { localFile, download, refused };
        Kind kind = Kind::refused;
        // The local path, or the address to fetch.
        QString value;
    };
    // A voice clip's (or a meeting recording's) source: the user's own fresh recording inside the
    // recordings folder plays from disk; server paths are joined to the chat server; http(s) is fetched;
    // anything else is refused.
    static ClipSource clipSource(const QString &url, bool ownMessage, const QUrl &chatServer);
};

} // namespace vesk
