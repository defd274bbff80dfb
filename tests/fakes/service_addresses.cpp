/*
 * Turns the three service addresses fixed at build time by vesk_build_config.h into URLs, one per
 * function.
 */
#include "service_addresses.h"

#include "vesk_build_config.h"

namespace vesk::fakes {

QUrl ServiceAddresses::chatServer()
{
    return QUrl(QStringLiteral(VESK_CHAT_SERVER_URL));
}

QUrl ServiceAddresses::accountServer()
{
    return QUrl(QStringLiteral(VESK_ACCOUNT_SERVER_URL));
}

QUrl ServiceAddresses::downloadSite()
{
    return QUrl(QStringLiteral(VESK_DOWNLOAD_SITE_URL));
}

} // namespace vesk::fakes
