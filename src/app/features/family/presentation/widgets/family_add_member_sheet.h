#pragma once

#include "features/family/domain/zorp_account_mode_enum.h"
#include "features/family/domain/zorp_account_role_enum.h"

#include <QList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace vesk {

class FamilyCubit;
class RoleSelectCard;
namespace tulvane {
class TulvaneModalLayer;
}

// The sheet that enters a new member (child, teen, senior or another manager) into the family record
// of this device. Each opening starts empty with "Criança" selected; only the button submits.
class FamilyAddMemberSheet : public QWidget
{
    Q_OBJECT

public:
    explicit FamilyAddMemberSheet(FamilyCubit &family, QWidget *parent = nullptr);

    static tulvane::TulvaneModalLayer *show(QWidget *over, FamilyCubit &family);

    QLineEdit *nameField() const { return _name; }
    QLineEdit *phoneField() const { return _phone; }
    QList<RoleSelectCard *> roleCards() const { return _cards; }
    QPushButton *addButton() const { return _add; }
    ZorpAccountRoleEnum selectedRole() const { return _role; }
    ZorpAccountModeEnum selectedMode() const { return _mode; }

private:
    QLineEdit *field(const QString &label, const QString &hint, QWidget *host, QVBoxLayout *column);
    void submit();

    FamilyCubit &_family;
    QLineEdit *_name = nullptr;
    QLineEdit *_phone = nullptr;
    QList<RoleSelectCard *> _cards;
    QPushButton *_add;
    ZorpAccountRoleEnum _role = ZorpAccountRoleEnum::dependentChild;
    ZorpAccountModeEnum _mode = ZorpAccountModeEnum::child;
};

} // namespace vesk
