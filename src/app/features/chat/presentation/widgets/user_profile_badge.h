#pragma once

#include <QAbstractButton>
#include <QPointer>

class QMenu;

namespace vesk {

class AppScope;

// The signed-in user's avatar at the foot of the rail with a green presence dot; a click opens the
// menu with the name and e-mail, "Meu perfil", the devices dialog and "Sair do Vesk", 56 px to the
// right of the badge. An account that can come back only with a new pairing code is asked first.
class UserProfileBadge : public QAbstractButton
{
    Q_OBJECT

public:
    explicit UserProfileBadge(AppScope &scope, QWidget *parent = nullptr);

    QString name() const;
    QString email() const;
    QString avatarUrl() const;
    // Shown when there is no photo: the face the member directory gives the user.
    QString avatarEmoji() const;
    QMenu *openMenu() const;
    QMenu *showMenu();
    // Whether the account has no e-mail and signs in only with a pairing code (one made by pairing).
    bool signsInOnlyWithCode() const;

    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    void addDialogEntries(QMenu *menu);
    // "Sair do Vesk": at once, or after a confirmation when the way back needs a new code.
    void signOut();

    AppScope &_scope;
    QPointer<QMenu> _menu;
};

} // namespace vesk
