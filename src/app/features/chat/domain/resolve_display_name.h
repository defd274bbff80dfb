#pragma once

#include "workspace_member_entity.h"

#include <QList>
#include <QString>

namespace vesk {

// The name to show for a user identifier: the first named workspace member known by that e-mail or id,
// else the part of an e-mail before its "@", else the identifier as given.
QString resolveDisplayName(const QString &identifier, const QList<WorkspaceMemberEntity> &members);

} // namespace vesk
