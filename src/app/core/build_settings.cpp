/*
 * Turns the macros of the generated build configuration header into Qt values; every getter reads
 * a compile-time constant, so its result is the same on every call of a run.
 */
#include "build_settings.h"

#include "vesk_build_config.h"

namespace vesk {

QUrl BuildSettings::chatServerUrl()
{
    return QUrl(QStringLiteral(VESK_CHAT_SERVER_URL));
}

QUrl BuildSettings::accountServerUrl()
{
    return QUrl(QStringLiteral(VESK_ACCOUNT_SERVER_URL));
}

QUrl BuildSettings::downloadSiteUrl()
{
    return QUrl(QStringLiteral(VESK_DOWNLOAD_SITE_URL));
}

QString BuildSettings::callEngineFileName()
{
    return QStringLiteral(VESK_CALL_ENGINE_NAME);
}

QString BuildSettings::codecLibraryFileName()
{
    return QStringLiteral(VESK_CODEC_LIBRARY_NAME);
}

QString BuildSettings::version()
{
    return QStringLiteral(VESK_VERSION);
}

QString BuildSettings::updateKeyring()
{
    return QStringLiteral(VESK_UPDATE_KEYRING);
}

QString BuildSettings::updatePlatform()
{
    // Fixed in this source rather than taken from the build configuration.
    return QStringLiteral("linux");
}

QStringList BuildSettings::publicMailDomains()
{
    // Lower-cased, then split on commas with empty entries dropped: "A.org,,b.net" gives "a.org"
    // and "b.net"; blanks around entries are kept.
    return QStringLiteral(VESK_PUBLIC_MAIL_DOMAINS).toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
}

} // namespace vesk
