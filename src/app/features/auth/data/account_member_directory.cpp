/*
 * Fetches the company's members. It reads the stored corporation id, sends getAllUsers with the
 * session token and, when an id is stored, an X-Corporation-Id header. The allUsers array is then
 * turned into members by membersFromUsers. Every failure ends in an empty list; transport and
 * decode failures are logged, other HTTP statuses are not.
 */
#include "account_member_directory.h"

#include "account_answer.h"
#include "account_documents.h"
#include "account_records.h"
#include "account_server_transport.h"
#include "core/log.h"
#include "core/services/http_client.h"
#include "core/services/http_response.h"

#include <QPointer>

namespace vesk {

using namespace account_answer;
using namespace account_records;

AccountMemberDirectory::AccountMemberDirectory(AccountServerTransport &transport,
                                               std::chrono::milliseconds deadline, QObject *parent)
    : QObject(parent)
    , _transport(transport)
    , _deadline(deadline)
{ }

QCoro::Task<QList<WorkspaceMemberEntity>> AccountMemberDirectory::getWorkspaceMembers()
{
    QList<std::pair<QByteArray, QByteArray>> headers;
    const QPointer<AccountMemberDirectory> self(this);
    // When no corporation id is stored, the request goes out without the header.
    if (const auto corporation = co_await _transport.session().read(SecureSessionStorage::kCorporationId))
        headers.append({"X-Corporation-Id", corporation->toUtf8()});
    // The object may have been destroyed during the read, and _transport must not be used after
    // that.
    if (!self)
        co_return {};
    const HttpResponse response
        = co_await _transport.post(account_documents::getAllUsers, {}, true, _deadline, headers);
    if (response.status == 0) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("getWorkspaceMembers error: ") + transportError(response));
        co_return {};
    }
    // Any other status, such as 401, quietly gives an empty list.
    if (response.status != 200)
        co_return {};
    const auto body = parseObject(response.body);
    if (!body) {
        logLine("AuthRepositoryImpl",
                QStringLiteral("getWorkspaceMembers error: ") + decodeError(response.body));
        co_return {};
    }

    co_return membersFromUsers(dataField(*body, QStringLiteral("allUsers")).toArray());
}

} // namespace vesk
