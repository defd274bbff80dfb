/*
 * Drives the SOS flow. A timer counts down before an alert is raised, tick lowers the count once
 * per interval, and at the end dispatch asks the repository for the alert and publishes it as
 * active. The member named at start is kept in _countdownMemberId and _countdownMemberName for
 * tick to use later. acknowledge and resolve act only on the alert the state holds and do nothing
 * when there is none.
 */
#include "sos_cubit.h"

#include "core/log.h"
#include "core/platform/platform_haptics_service.h"
#include "features/family/domain/family_repository.h"

#include <QTimer>
#include <exception>

namespace vesk {

SosCubit::SosCubit(FamilyRepository &repository, int tickIntervalMs, QObject *parent)
    : Cubit<SosState>(SosState {}, parent)
    , _repository(repository)
    , _countdown(ownTimer(tickIntervalMs, false))
{
    own(connect(_countdown, &QTimer::timeout, this, &SosCubit::tick));
}

void SosCubit::startSosCountdown(const QString &memberId, const QString &memberName)
{
    if (!_countdown)
        return;
    // Stopping first makes a second start restart the count from countdownStart for the newly
    // named member.
    _countdown->stop();
    PlatformHapticsService::instance().heavyImpact();
    _countdownMemberId = memberId;
    _countdownMemberName = memberName;
    // Started before followers hear of it, so a cancel from a follower sticks.
    _countdown->start();
    emit(state().copyWith(
        {.status = ZorpSosAlertStatusEnum::triggering, .countdownSeconds = SosState::countdownStart}));
}

void SosCubit::triggerImmediately(const QString &memberId, const QString &memberName)
{
    // Stopping the countdown keeps a pending tick from dispatching a second alert.
    if (_countdown)
        _countdown->stop();
    dispatch(memberId, memberName);
}

void SosCubit::cancelSosCountdown()
{
    if (_countdown)
        _countdown->stop();
    PlatformHapticsService::instance().selectionClick();
    emit(state().copyWith(
        {.status = ZorpSosAlertStatusEnum::idle, .countdownSeconds = SosState::countdownStart}));
}

void SosCubit::acknowledge(const QString &memberId)
{
    if (!state().activeAlert)
        return;
    try {
        _repository.acknowledgeSosAlert(state().activeAlert->alertId, memberId);
        // The store holds the acknowledged copy; the state keeps the alert as dispatched.
        emit(state().copyWith({.status = ZorpSosAlertStatusEnum::acknowledged}));
    } catch (const std::exception &failure) {
        const QString message
            = QStringLiteral("Erro ao reconhecer SOS: ") + QString::fromUtf8(failure.what());
        logLine("SosCubit", message);
        emit(state().copyWith({.errorMessage = message}));
    }
}

void SosCubit::resolve()
{
    if (!state().activeAlert)
        return;
    try {
        _repository.resolveSosAlert(state().activeAlert->alertId);
        // Returns to idle with the countdown reset and the held alert dropped, so later
        // acknowledge and resolve calls return early.
        emit(state().copyWith({.status = ZorpSosAlertStatusEnum::idle,
                               .countdownSeconds = SosState::countdownStart,
                               .clearActiveAlert = true}));
    } catch (const std::exception &failure) {
        const QString message = QStringLiteral("Erro ao encerrar SOS: ") + QString::fromUtf8(failure.what());
        logLine("SosCubit", message);
        emit(state().copyWith({.errorMessage = message}));
    }
}

void SosCubit::tick()
{
    // Each tick above 1 lowers the count, and the tick that finds 1 dispatches instead. Example:
    // with a start of 3, the ticks show 2 and then 1, and the third tick raises the alert.
    if (state().countdownSeconds > 1) {
        PlatformHapticsService::instance().lightImpact();
        emit(state().copyWith({.countdownSeconds = state().countdownSeconds - 1}));
        return;
    }
    // No null check is needed here, since tick runs only from the timer's signal.
    _countdown->stop();
    dispatch(_countdownMemberId, _countdownMemberName);
}

void SosCubit::dispatch(const QString &memberId, const QString &memberName)
{
    PlatformHapticsService::instance().heavyImpact();
    try {
        ZorpSosAlertEntity alert
            = _repository.triggerSosAlert(memberId, memberName, std::nullopt, std::nullopt);
        emit(state().copyWith({.status = ZorpSosAlertStatusEnum::active,
                               .countdownSeconds = 0,
                               .activeAlert = std::move(alert)}));
    } catch (const std::exception &failure) {
        const QString message
            = QStringLiteral("Erro ao disparar alerta de emergência: ") + QString::fromUtf8(failure.what());
        logLine("SosCubit", message);
        // A failed dispatch returns the status to idle with the error text, rather than leaving it
        // in triggering.
        emit(state().copyWith({.status = ZorpSosAlertStatusEnum::idle, .errorMessage = message}));
    }
}

} // namespace vesk
