#pragma once

#include "features/chat/domain/workspace_member_entity.h"

#include <QPoint>

class QMenu;
class QWidget;

namespace vesk {

class AppScope;

// The pointer menu of one contact, its corner at `globalPos`: a header with the avatar, name, e-mail,
// role and presence, then "Renomear (só pra você)" and "Remover contato". Answers the open menu (it
// deletes itself when closed).
QMenu *showContactDetailsMenu(QWidget *context, AppScope &scope, const WorkspaceMemberEntity &member,
                              const QPoint &globalPos);

// Closes the side drawer of the page holding `context` when one is open; the desktop layout has none.
void closeDrawerIfOpen(QWidget *context);

} // namespace vesk
