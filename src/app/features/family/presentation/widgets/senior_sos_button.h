#pragma once

#include "features/family/domain/zorp_sos_alert_status_enum.h"

#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace vesk {

class SosCubit;

// The senior screen's emergency control, drawn from the SOS holder alone: the idle button that starts
// the countdown, the countdown with "CANCELAR" and "ENVIAR JÁ", or the banner of the alert registered
// on this device (red while raised, green once seen from the hub).
class SeniorSosButton : public QWidget
{
    Q_OBJECT

public:
    SeniorSosButton(SosCubit &sos, QString memberId, QString memberName, QWidget *parent = nullptr);

    QString memberId() const { return _memberId; }
    QString memberName() const { return _memberName; }

private:
    void rebuild();
    QWidget *idleView();
    QWidget *countdownView(int seconds);
    QWidget *bannerView(bool acknowledged);

    SosCubit &_sos;
    QString _memberId;
    QString _memberName;
    QVBoxLayout *_layout;
    QWidget *_view = nullptr;
    std::optional<ZorpSosAlertStatusEnum> _shownStatus;
};

} // namespace vesk
