#pragma once

#include "features/family/domain/zorp_family_member_entity.h"

#include <QFrame>

class QToolButton;

namespace vesk {

// The senior screen's large card of one manager: the avatar, the name, a status
// line and the chat, voice-call and video-call buttons.
class SeniorSpeedDialCard : public QFrame
{
    Q_OBJECT

public:
    explicit SeniorSpeedDialCard(const ZorpFamilyMemberEntity &member, QWidget *parent = nullptr);

    const ZorpFamilyMemberEntity &member() const { return _member; }
    // The phone, or "Familiar".
    static QString statusLine(const ZorpFamilyMemberEntity &member);

Q_SIGNALS:
    void chatRequested();
    void voiceCallRequested();
    void videoCallRequested();

private:
    QToolButton *actionButton(const QIcon &icon, const QColor &colour, const QString &name,
                              const QString &tooltip);

    ZorpFamilyMemberEntity _member;
};

} // namespace vesk
