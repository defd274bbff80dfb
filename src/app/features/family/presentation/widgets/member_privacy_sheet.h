#pragma once

#include "features/family/domain/zorp_family_member_entity.h"

#include <QList>
#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace vesk {

class FamilyCubit;
class PrivacyToggleTile;
namespace tulvane {
class TulvaneModalLayer;
}

// The sheet that edits a dependent's seven protection flags on a working copy; "Salvar Alterações"
// stores the copy and confirms only when it was stored. Closing any other way stores nothing.
class MemberPrivacySheet : public QWidget
{
    Q_OBJECT

public:
    MemberPrivacySheet(FamilyCubit &family, const ZorpFamilyMemberEntity &member, QWidget *parent = nullptr);

    // Opens the sheet at 84 % of the window's height; its handle drags it between 50 % and 95 %.
    static tulvane::TulvaneModalLayer *show(QWidget *over, FamilyCubit &family,
                                            const ZorpFamilyMemberEntity &member);
    static QString roleCaption(ZorpAccountRoleEnum role);

    const ZorpMemberPrivacySettingsEntity &workingCopy() const { return _working; }
    QList<PrivacyToggleTile *> tiles() const { return _tiles; }
    QPushButton *defaultsButton() const { return _defaults; }
    QPushButton *saveButton() const { return _save; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void addTile(QWidget *host, const QString &title, const QString &description,
                 bool ZorpMemberPrivacySettingsEntity::*flag);
    void refresh();
    void save();

    FamilyCubit &_family;
    ZorpFamilyMemberEntity _member;
    ZorpMemberPrivacySettingsEntity _working;
    QList<PrivacyToggleTile *> _tiles;
    QList<bool ZorpMemberPrivacySettingsEntity::*> _flags;
    PrivacyToggleTile *_directory = nullptr;
    QPushButton *_defaults;
    QPushButton *_save;
    QBoxLayout *_footer;
};

} // namespace vesk
