#pragma once

#include "features/chat/domain/member_directory.h"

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

private:
    AccountServerTransport &_transport;
    std::chrono::milliseconds _deadline;
};

} // namespace vesk
