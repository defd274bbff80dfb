#pragma once

#include "features/chat/domain/workspace_member_entity.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace vesk {

// Where the chat controller reads a company workspace's members. The account server's repository
// answers it; chat owns the port so that it needs nothing else of the account side.
class MemberDirectory
{
public:
    virtual ~MemberDirectory() = default;

    // The company's members; empty when the list cannot be had.
    virtual QCoro::Task<QList<WorkspaceMemberEntity>> getWorkspaceMembers() = 0;
};

} // namespace vesk
