#pragma once

#include "features/family/domain/zorp_family_member_entity.h"

#include <QWidget>

class QToolButton;
class QPushButton;

namespace vesk {

class QrCodeView;
namespace tulvane {
class TulvaneModalLayer;
}

// The bottom sheet with a member's friend QR code (the member's friend link) and tag, which can be
// copied. It draws from the member it was given and keeps no state.
class ZorpQrViewModal : public QWidget
{
    Q_OBJECT

public:
    explicit ZorpQrViewModal(const ZorpFamilyMemberEntity &member, QWidget *parent = nullptr);

    // Opens the sheet over the window of `over`.
    static tulvane::TulvaneModalLayer *show(QWidget *over, const ZorpFamilyMemberEntity &member);

    QrCodeView *qrCode() const { return _qr; }
    QToolButton *copyButton() const { return _copy; }
    QPushButton *doneButton() const { return _done; }

private:
    void copyTag();

    ZorpFamilyMemberEntity _member;
    QrCodeView *_qr;
    QToolButton *_copy;
    QPushButton *_done;
};

} // namespace vesk
