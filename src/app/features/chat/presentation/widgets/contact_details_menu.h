#pragma once

#include "features/chat/domain/workspace_member_entity.h"

#include <QMenu>
#include <QPoint>

class QWidget;

namespace vesk {

class AppScope;

// The dark, rounded menu of the profile badge and of a contact: entries in the light text colour, and
// the entries marked as destructive (signing out, removing a contact) in the failure red.
class PointerMenu : public QMenu
{
    Q_OBJECT

public:
    PointerMenu(const QString &objectName, QWidget *parent);

    // Draws `action`'s text in the failure red.
    static void markDestructive(QAction *action);
    static bool isDestructive(const QAction *action);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;
};

// The pointer menu of one contact, its corner at `globalPos`: a header with the avatar, name, e-mail,
// role and presence, then "Renomear (só pra você)" and "Remover contato". Answers the open menu (it
// deletes itself when closed).
QMenu *showContactDetailsMenu(QWidget *context, AppScope &scope, const WorkspaceMemberEntity &member,
                              const QPoint &globalPos);

// Closes the side drawer of the page holding `context` when one is open; the desktop layout has none.
void closeDrawerIfOpen(QWidget *context);

} // namespace vesk
