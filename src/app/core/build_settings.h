#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace vesk {

// The addresses and file names compiled into this build; there is no configuration file.
struct BuildSettings
{
    static QUrl chatServerUrl();
    static QUrl accountServerUrl();
    static QUrl downloadSiteUrl();
    static QString callEngineFileName();
    static QString codecLibraryFileName();
    static QString version();
    // The OpenPGP keyring whose keys sign installers; empty when this build trusts none.
    static QString updateKeyring();
    // The member of the update manifest that names this platform's version and installer.
    static QString updatePlatform();
    // Domains of the public mail services, lower-case.
    static QStringList publicMailDomains();
};

} // namespace vesk
