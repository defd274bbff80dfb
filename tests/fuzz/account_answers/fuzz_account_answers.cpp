// libFuzzer target over the account server's answers: every GraphQL body is read as the operations
// read it (object, errors, the data field of each operation, members as text, every object as a
// signed-in user and every list as the member list) without a crash.

#include "core/services/http_response.h"
#include "features/auth/data/account_answer.h"
#include "features/auth/data/account_records.h"

#include <QJsonArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void readMembers(const QJsonValue &value, int depth)
{
    if (depth > 4)
        return;
    vesk::account_answer::textOf(value);
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        const vesk::UserSessionEntity session
            = vesk::account_records::sessionFromUser(object, QStringLiteral("a@b.c"));
        if (!session.companyName || session.companyName->isEmpty())
            std::abort();
        for (auto it = object.begin(); it != object.end(); ++it)
            readMembers(it.value(), depth + 1);
    } else if (value.isArray()) {
        for (const vesk::WorkspaceMemberEntity &member :
             vesk::account_records::membersFromUsers(value.toArray())) {
            if (member.username.isEmpty() || member.username == QStringLiteral("admin"))
                std::abort();
        }
        for (const QJsonValue &item : value.toArray())
            readMembers(item, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vesk::account_answer;
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    vesk::HttpResponse response;
    response.status = 200;
    response.body = body;
    describeFailure(response);
    const std::optional<QJsonObject> object = parseObject(body);
    if (!object)
        return 0;
    firstError(*object, QStringLiteral("falha"));
    hasErrorList(*object);
    static const QStringList fields {
        QStringLiteral("login"),          QStringLiteral("redeemPairingCode"),
        QStringLiteral("allUsers"),       QStringLiteral("personProfileStatus"),
        QStringLiteral("personByCpf"),    QStringLiteral("completeMyProfile"),
        QStringLiteral("updateMyAvatar"), QStringLiteral("createPairingCode"),
        QStringLiteral("myDependents"),   QStringLiteral("pendingSupervisionRequests")};
    for (const QString &field : fields)
        readMembers(dataField(*object, field), 0);
    return 0;
}
