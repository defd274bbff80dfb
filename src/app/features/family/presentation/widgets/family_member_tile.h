#pragma once

#include "features/family/domain/zorp_family_member_entity.h"

#include <QFrame>

class QToolButton;

namespace vesk {

// One member row of the family hub: avatar with its presence ring, name, role and tag, the battery
// when known, the privacy button for dependents and the remove button.
class FamilyMemberTile : public QFrame
{
    Q_OBJECT

public:
    explicit FamilyMemberTile(const ZorpFamilyMemberEntity &member, QWidget *parent = nullptr);

    const ZorpFamilyMemberEntity &member() const { return _member; }
    static QString roleLabel(ZorpAccountRoleEnum role);
    QToolButton *privacyButton() const { return _privacy; }
    QToolButton *removeButton() const { return _remove; }

Q_SIGNALS:
    void privacyRequested();
    void removeRequested();

private:
    ZorpFamilyMemberEntity _member;
    QToolButton *_privacy = nullptr;
    QToolButton *_remove;
};

} // namespace vesk
