#pragma once

#include "features/chat/domain/member_directory.h"

#include <QJsonArray>
#include <QObject>
#include <chrono>

namespace vesk {

class AccountServerTransport;

// The company's member list as the account server keeps it, for the chat controller's port.
class AccountMemberDirectory : public QObject, public MemberDirectory
{
    Q_OBJECT

public:
    AccountMemberDirectory(AccountServerTransport &transport, std::chrono::milliseconds deadline,
                           QObject *parent = nullptr);

    QCoro::Task<QList<WorkspaceMemberEntity>> getWorkspaceMembers() override;

    // The member list from the server's users: keyed by the address's local part, in first-seen order.
    static QList<WorkspaceMemberEntity> membersFromUsers(const QJsonArray &users);
    // A member's emoji: the first name of a small table found in the address, else "👤".
    static QString memberEmoji(const QString &address);

private:
    AccountServerTransport &_transport;
    std::chrono::milliseconds _deadline;
};

} // namespace vesk
