/*
 * Settles once, with the first look-up result whose lower-cased target equals the lower-cased
 * address, or with nothing when the single-shot deadline fires first.
 */
#include "contact_lookup_wait.h"

#include "features/chat/data/zorp_server_client.h"

namespace vesk {

ContactLookupWait::ContactLookupWait(ZorpServerClient &client, const QString &email,
                                     std::chrono::milliseconds deadline)
    : _email(email.toLower())
{
    _connection = connect(&client, &ZorpServerClient::onContactRequestResult, this,
                          [this](const ContactLookupResult &result) {
                              if (result.targetIdentifier.toLower() == _email)
                                  settle(result);
                          });
    _deadline.setSingleShot(true);
    connect(&_deadline, &QTimer::timeout, this, [this] { settle(std::nullopt); });
    _deadline.start(deadline);
}

void ContactLookupWait::settle(const std::optional<ContactLookupResult> &result)
{
    // Answer and timer can both fire; the flag, the timer stop and the disconnect together make
    // every later call do nothing.
    if (_settled)
        return;
    _settled = true;
    _deadline.stop();
    QObject::disconnect(_connection);
    _result = result;
    Q_EMIT settled();
}

} // namespace vesk
