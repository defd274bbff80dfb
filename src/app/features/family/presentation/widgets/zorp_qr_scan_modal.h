#pragma once

#include "features/family/domain/zorp_family_member_entity.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

namespace vesk {

class FamilyCubit;
class ScanViewfinder;
namespace tulvane {
class TulvaneModalLayer;
}

// The sheet in which a child asks to add a friend by tag or friend link. The viewfinder only shows
// that a scan could happen. Sending stores a request that waits for the parents; the notice says so
// only when it was stored.
class ZorpQrScanModal : public QWidget
{
    Q_OBJECT

public:
    ZorpQrScanModal(FamilyCubit &family, const ZorpFamilyMemberEntity &member, QWidget *parent = nullptr);

    // Opens the sheet over the window of `over`, handing it the caller's holder.
    static tulvane::TulvaneModalLayer *show(QWidget *over, FamilyCubit &family,
                                            const ZorpFamilyMemberEntity &member);

    QLineEdit *field() const { return _field; }
    QPushButton *sendButton() const { return _send; }
    ScanViewfinder *viewfinder() const { return _viewfinder; }

private:
    void submit(const QString &text);

    FamilyCubit &_family;
    ZorpFamilyMemberEntity _member;
    ScanViewfinder *_viewfinder;
    QLineEdit *_field;
    QPushButton *_send;
};

} // namespace vesk
