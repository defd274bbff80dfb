#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QString>

namespace vesk {

// One answer, or what stopped it. `status` is 0 when no HTTP answer arrived.
struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorText;
    // The whole answer did not arrive before the request's deadline; the request was aborted.
    bool timedOut = false;
    // A long transfer stopped because no byte moved for its stall limit (timedOut is set too).
    bool stalled = false;
    // The caller's cancel token stopped it.
    bool cancelled = false;

    bool isHttpOk() const { return status >= 200 && status < 300; }
    QByteArray header(const QByteArray &name) const;
};

} // namespace vesk
