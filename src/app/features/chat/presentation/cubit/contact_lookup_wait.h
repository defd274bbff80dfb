#pragma once

#include "features/chat/data/inbound_records.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <optional>

namespace vesk {

class ZorpServerClient;

// Waits for the chat server's answer to one contact look-up: the first "contact_request_result" whose
// target is the address asked (results for other addresses are passed over), or the deadline. Tells
// once through settled(); a coroutine creates it before sending the request and then awaits it.
class ContactLookupWait : public QObject
{
    Q_OBJECT

public:
    ContactLookupWait(ZorpServerClient &client, const QString &email, std::chrono::milliseconds deadline);

    bool isSettled() const { return _settled; }
    // The answer; nothing when the deadline passed first.
    const std::optional<ContactLookupResult> &result() const { return _result; }

Q_SIGNALS:
    void settled();

private:
    void settle(const std::optional<ContactLookupResult> &result);

    QString _email;
    QTimer _deadline;
    QMetaObject::Connection _connection;
    std::optional<ContactLookupResult> _result;
    bool _settled = false;
};

} // namespace vesk
