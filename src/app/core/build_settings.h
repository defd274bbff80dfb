#pragma once

#include <QString>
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
};

} // namespace vesk
