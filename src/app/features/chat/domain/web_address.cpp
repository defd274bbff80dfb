/*
 * Accepts only absolute http or https addresses that have a host, using strict parsing so
 * malformed text is rejected rather than repaired.
 */
#include "web_address.h"

#include <QUrl>

namespace vesk {

bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

std::optional<QString> webAddressOnly(const std::optional<QString> &text)
{
    // An absent value and a rejected one both come back empty.
    if (text && isWebAddress(*text))
        return text;
    return std::nullopt;
}

} // namespace vesk
