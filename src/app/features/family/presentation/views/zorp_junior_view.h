#pragma once

#include "features/family/domain/zorp_double_handshake_stage_enum.h"
#include "features/family/domain/zorp_family_member_entity.h"

#include <QWidget>

class QPushButton;
class QScrollArea;
class QToolButton;

namespace vesk {

class AppScope;
struct FamilyState;
class ElidingLabel;

// The whole interface of a device in child or teen mode: the child's tag and friend QR code, the friend
// requests waiting for the parents and the contacts the child may talk to. Its only way out is "Sair",
// which after a confirmation stores the standard mode. It keeps no state: everything follows the family
// holder.
class ZorpJuniorView : public QWidget
{
    Q_OBJECT

public:
    explicit ZorpJuniorView(AppScope &scope, QWidget *parent = nullptr);

    // The first child or teen; with no record the built-in member; else the record's last member.
    static ZorpFamilyMemberEntity currentChild(const FamilyState &state);
    static ZorpFamilyMemberEntity defaultChild();

    QToolButton *qrButton() const { return _qr; }
    QToolButton *scanButton() const { return _scan; }
    QPushButton *exitButton() const { return _exit; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What has happened to a waiting request and what it still waits for, by its stage.
    static QString stageLine(ZorpDoubleHandshakeStageEnum stage);
    QWidget *buildTopBar();
    void rebuild();
    QWidget *identityCard(const ZorpFamilyMemberEntity &child);
    QWidget *parentsChoicesCard();
    QWidget *contactCard(const QString &emoji, const QColor &circle, const QString &name, const QString &line,
                         const QColor &lineColour);
    void openQr();
    void openScan();
    void confirmExit();

    AppScope &_scope;
    QToolButton *_qr = nullptr;
    QToolButton *_scan = nullptr;
    QPushButton *_exit = nullptr;
    ElidingLabel *_tag = nullptr;
    QScrollArea *_scroll;
};

} // namespace vesk
