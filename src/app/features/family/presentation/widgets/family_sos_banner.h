#pragma once

#include <QFrame>

namespace vesk {

class SosCubit;

// The family hub's card of the SOS alert registered on this device, shown while it is raised or
// acknowledged and empty otherwise. Place and battery show as unknown: the alert records neither.
class FamilySosBanner : public QWidget
{
    Q_OBJECT

public:
    FamilySosBanner(SosCubit &sos, QString actingMemberId, QWidget *parent = nullptr);

private:
    void rebuild();

    SosCubit &_sos;
    QString _actingMemberId;
    QWidget *_card = nullptr;
};

} // namespace vesk
