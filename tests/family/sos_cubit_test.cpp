// Guards the SOS countdown: an alert sent early or late, a cancel lost, a failure losing its text.
#include "family_fixture.h"
#include "family_tests.h"
#include "features/family/presentation/sos_cubit.h"

#include <QCoreApplication>
#include <QTest>

using namespace vesk;

namespace {

// The countdown ticks on every turn of the event loop in these tests.
constexpr int instantTicks = 0;

// StateRecorder collects each state the cubit emits in states; trace turns them into short strings
// so a whole run is checked with a single comparison.
struct SosRecorder : StateRecorder<SosState>
{
    using StateRecorder::StateRecorder;
    // "triggering 5" and the like, for comparing whole runs.
    QStringList trace() const
    {
        QStringList out;
        for (const SosState &s : states)
            out.append(enumName(s.status) + QLatin1Char(' ') + QString::number(s.countdownSeconds));
        return out;
    }
};

// Turns the event loop enough for any running countdown to finish.
void spin()
{
    // Fifty turns leave ample room for a five-step countdown that ticks on every turn, so any
    // state arriving after the expected end would show up in the trace.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestSosCubit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countdownDispatchesOnTheFifthTick();
    void cancelDuringCountdown();
    void restartBeginsAgainAtFive();
    void triggerImmediatelyDuringCountdown();
    void acknowledgeThenResolve();
    void nothingToAcknowledgeOrResolve();
    void failuresKeepTheirText();
    void cancelAsSoonAsItStarts();
    void closeStopsTheCountdown();
};

// The recorder is attached after construction, so the initial default state is not recorded; the
// expected trace is five triggering states counting down and then a single dispatch.
void TestSosCubit::countdownDispatchesOnTheFifthTick()
{
    FamilyFixture f;
    SosCubit cubit(f.repository, instantTicks);
    QCOMPARE(cubit.state(), SosState {});
    SosRecorder log(cubit);

    cubit.startSosCountdown(QStringLiteral("mem_2"), QStringLiteral("Vovô"));
    QTRY_COMPARE(cubit.state().status, ZorpSosAlertStatusEnum::active);
    // Spinning after the dispatch checks that the countdown stops there and emits nothing further.
    spin();
    QCOMPARE(log.trace(),
             (QStringList {"triggering 5", "triggering 4", "triggering 3", "triggering 2", "triggering 1",
                           "active 0"}));
    const auto alert = cubit.state().activeAlert;
    QVERIFY(alert);
    QCOMPARE(alert->memberId, QStringLiteral("mem_2"));
    QCOMPARE(alert->memberName, QStringLiteral("Vovô"));
    // Only an id and a name were passed to startSosCountdown, so the phone and avatar stay empty,
    // and the repository has written the same alert to the store.
    QVERIFY(!alert->memberPhone && !alert->memberAvatar);
    QCOMPARE(f.store.getActiveSosAlert(), alert);
}

// The cancel happens inside the change handler at 3; the trace ends with "idle 5", so cancelling
// resets the seconds and no later tick arrives.
void TestSosCubit::cancelDuringCountdown()
{
    FamilyFixture f;
    SosCubit cubit(f.repository, instantTicks);
    SosRecorder log(cubit);
    QObject::connect(&cubit, &CubitBase::changed, &cubit, [&cubit] {
        if (cubit.state().status == ZorpSosAlertStatusEnum::triggering && cubit.state().countdownSeconds == 3)
            cubit.cancelSosCountdown();
    });

    cubit.startSosCountdown(QStringLiteral("mem_2"), QStringLiteral("Vovô"));
    QTRY_COMPARE(cubit.state().status, ZorpSosAlertStatusEnum::idle);
    spin();
    QCOMPARE(log.trace(), (QStringList {"triggering 5", "triggering 4", "triggering 3", "idle 5"}));
    QVERIFY(!cubit.state().activeAlert);
    QVERIFY(!f.prefs->contains(FamilyLocalDataSource::activeSosKey));
}

// The flag makes the restart happen only once, since the second run also passes through 4; the
// trace shows the first run stopped, a fresh run from 5, and a single dispatch.
void TestSosCubit::restartBeginsAgainAtFive()
{
    FamilyFixture f;
    SosCubit cubit(f.repository, instantTicks);
    SosRecorder log(cubit);
    bool restarted = false;
    QObject::connect(&cubit, &CubitBase::changed, &cubit, [&] {
        if (!restarted && cubit.state().countdownSeconds == 4) {
            restarted = true;
            cubit.startSosCountdown(QStringLiteral("mem_3"), QStringLiteral("Vovó"));
        }
    });

    cubit.startSosCountdown(QStringLiteral("mem_2"), QStringLiteral("Vovô"));
    QTRY_COMPARE(cubit.state().status, ZorpSosAlertStatusEnum::active);
    spin();
    QCOMPARE(log.trace(),
             (QStringList {"triggering 5", "triggering 4", "triggering 5", "triggering 4", "triggering 3",
                           "triggering 2", "triggering 1", "active 0"}));
    // Dispatched once, for the member of the latest start.
    QCOMPARE(cubit.state().activeAlert->memberId, QStringLiteral("mem_3"));
}

// Dispatching at 4 jumps straight to "active 0"; after spinning, the alert is unchanged and the
// trace holds no further states, so the dropped countdown neither ticks nor dispatches again.
void TestSosCubit::triggerImmediatelyDuringCountdown()
{
    FamilyFixture f;
    SosCubit cubit(f.repository, instantTicks);
    SosRecorder log(cubit);
    QObject::connect(&cubit, &CubitBase::changed, &cubit, [&cubit] {
        if (cubit.state().countdownSeconds == 4)
            cubit.triggerImmediately(QStringLiteral("mem_2"), QStringLiteral("Vovô"));
    });

    cubit.startSosCountdown(QStringLiteral("mem_2"), QStringLiteral("Vovô"));
    QTRY_COMPARE(cubit.state().status, ZorpSosAlertStatusEnum::active);
    const auto alert = cubit.state().activeAlert;
    spin();
    QCOMPARE(log.trace(), (QStringList {"triggering 5", "triggering 4", "active 0"}));
    QCOMPARE(cubit.state().activeAlert, alert);
    QCOMPARE(f.store.getActiveSosAlert(), alert);
}

// The fixture clock moves 20 seconds before acknowledging, so the stored acknowledgedAt must equal
// that moved time.
void TestSosCubit::acknowledgeThenResolve()
{
    FamilyFixture f;
    SosCubit cubit(f.repository, instantTicks);
    cubit.triggerImmediately(QStringLiteral("mem_2"), QStringLiteral("Vovô"));
    const SosState active = cubit.state();
    QCOMPARE(active.status, ZorpSosAlertStatusEnum::active);

    f.now = fixtureTime().addSecs(20);
    cubit.acknowledge(QStringLiteral("mem_0"));
    // The state keeps the alert as dispatched; the store has the acknowledged copy.
    QCOMPARE(cubit.state(), active.copyWith({.status = ZorpSosAlertStatusEnum::acknowledged}));
    const auto stored = f.store.getActiveSosAlert();
    QVERIFY(stored);
    QCOMPARE(stored->status, ZorpSosAlertStatusEnum::acknowledged);
    QCOMPARE(stored->acknowledgedByMemberId, std::optional(QStringLiteral("mem_0")));
    QCOMPARE(stored->acknowledgedAt, std::optional(f.now));

    cubit.resolve();
    // Resolving returns the cubit to its default state and removes the stored alert key.
    QCOMPARE(cubit.state(), SosState {});
    QVERIFY(!f.prefs->contains(FamilyLocalDataSource::activeSosKey));
}

// An alert stored before the cubit exists is not loaded into it; with no alert in its state,
// acknowledge and resolve emit nothing and leave the stored alert in place.
void TestSosCubit::nothingToAcknowledgeOrResolve()
{
    FamilyFixture f;
    // Left by an earlier run: not shown, and left in place.
    const auto earlier = f.repository.triggerSosAlert(QStringLiteral("mem_2"), QStringLiteral("Vovô"),
                                                      std::nullopt, std::nullopt);
    SosCubit cubit(f.repository, instantTicks);
    SosRecorder log(cubit);
    cubit.acknowledge(QStringLiteral("mem_0"));
    cubit.resolve();
    QVERIFY(log.states.isEmpty());
    QCOMPARE(f.store.getActiveSosAlert(), std::optional(earlier));
}

// Every failure message is the action's own prefix followed by the fixture's saveFailure text.
void TestSosCubit::failuresKeepTheirText()
{
    FamilyFixture f(true);
    SosCubit cubit(f.repository, instantTicks);
    const QString dispatchError = QStringLiteral("Erro ao disparar alerta de emergência: ") + saveFailure;

    cubit.triggerImmediately(QStringLiteral("mem_2"), QStringLiteral("Vovô"));
    // A failed dispatch changes nothing in the state except errorMessage.
    QCOMPARE(cubit.state(), SosState {}.copyWith({.errorMessage = dispatchError}));

    f.heal();
    cubit.startSosCountdown(QStringLiteral("mem_2"), QStringLiteral("Vovô"));
    QTRY_COMPARE(cubit.state().status, ZorpSosAlertStatusEnum::active);
    // A later successful dispatch does not clear the earlier error message.
    QCOMPARE(cubit.state().errorMessage, std::optional(dispatchError));

    // block() makes writes fail again; each failure keeps the active state and replaces only the
    // message.
    f.block();
    const SosState active = cubit.state();
    cubit.acknowledge(QStringLiteral("mem_0"));
    QCOMPARE(cubit.state(),
             active.copyWith({.errorMessage = QStringLiteral("Erro ao reconhecer SOS: ") + saveFailure}));
    cubit.resolve();
    QCOMPARE(cubit.state(),
             active.copyWith({.errorMessage = QStringLiteral("Erro ao encerrar SOS: ") + saveFailure}));
}

// Cancelling on the very first "triggering 5" state ends at the default state with nothing stored;
// once idle, the handler's condition no longer holds.
void TestSosCubit::cancelAsSoonAsItStarts()
{
    FamilyFixture f;
    SosCubit cubit(f.repository, instantTicks);
    QObject::connect(&cubit, &CubitBase::changed, &cubit, [&cubit] {
        if (cubit.state().status == ZorpSosAlertStatusEnum::triggering)
            cubit.cancelSosCountdown();
    });
    cubit.startSosCountdown(QStringLiteral("mem_2"), QStringLiteral("Vovô"));
    spin();
    QCOMPARE(cubit.state(), SosState {});
    QVERIFY(!f.prefs->contains(FamilyLocalDataSource::activeSosKey));
}

// close() stops the countdown at its first state, so the state stays at "triggering 5" through the
// spin and no alert is ever stored.
void TestSosCubit::closeStopsTheCountdown()
{
    FamilyFixture f;
    SosCubit cubit(f.repository, instantTicks);
    cubit.startSosCountdown(QStringLiteral("mem_2"), QStringLiteral("Vovô"));
    cubit.close();
    spin();
    QCOMPARE(cubit.state().status, ZorpSosAlertStatusEnum::triggering);
    QCOMPARE(cubit.state().countdownSeconds, 5);
    QVERIFY(!f.prefs->contains(FamilyLocalDataSource::activeSosKey));
}

int runSosCubitTests(int argc, char **argv)
{
    TestSosCubit tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "sos_cubit_test.moc"
