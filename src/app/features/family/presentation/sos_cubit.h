#pragma once

#include "core/cubit.h"
#include "sos_state.h"

#include <QPointer>

class QTimer;

namespace vesk {

class FamilyRepository;

// The SOS of this device: a countdown of one tick per interval (a second in use) that dispatches the
// alert into the family store, then its acknowledgement and resolution. It does not read an alert
// stored by an earlier run.
class SosCubit : public Cubit<SosState>
{
public:
    static constexpr int defaultTickIntervalMs = 1000;

    explicit SosCubit(FamilyRepository &repository, int tickIntervalMs = defaultTickIntervalMs,
                      QObject *parent = nullptr);

    void startSosCountdown(const QString &memberId, const QString &memberName);
    // Stops any countdown and dispatches at once.
    void triggerImmediately(const QString &memberId, const QString &memberName);
    void cancelSosCountdown();
    void acknowledge(const QString &memberId);
    void resolve();

private:
    void tick();
    void dispatch(const QString &memberId, const QString &memberName);

    FamilyRepository &_repository;
    QPointer<QTimer> _countdown;
    QString _countdownMemberId;
    QString _countdownMemberName;
};

} // namespace vesk
