// Guards the family screen's state holder: defaults or stored data misloaded, a failure that loses the text.
#include "family_fixture.h"
#include "family_tests.h"
#include "features/family/presentation/family_cubit.h"

#include <QTest>

using namespace vesk;

namespace {

using FamilyRecorder = StateRecorder<FamilyState>;

// Builds a request for dependent mem_kid with the contact name equal to `id` and a fixed time, so
// ids() reads back the labels the test chose.
ZorpContactPermissionEntity request(const QString &id, ZorpDoubleHandshakeStageEnum stage,
                                    ZorpContactApprovalStatusEnum status)
{
    ZorpContactPermissionEntity r;
    r.id = id;
    r.dependentMemberId = QStringLiteral("mem_kid");
    r.dependentName = QStringLiteral("Lua");
    r.contactId = QStringLiteral("ext_") + id;
    r.contactName = id;
    r.handshakeStage = stage;
    r.status = status;
    r.requestedAt = fixtureTime();
    return r;
}

// Builds a member whose name is its id, with the privacy defaults of its role.
ZorpFamilyMemberEntity member(const QString &id, ZorpAccountRoleEnum role)
{
    ZorpFamilyMemberEntity m;
    m.id = id;
    m.name = id;
    m.avatar = QStringLiteral("x");
    m.role = role;
    m.privacySettings = ZorpMemberPrivacySettingsEntity::defaultForRole(role);
    return m;
}

// Returns the ids in list order, so comparisons check order as well as membership.
QStringList ids(const QList<ZorpFamilyMemberEntity> &members)
{
    QStringList out;
    for (const auto &m : members)
        out.append(m.id);
    return out;
}

QStringList ids(const QList<ZorpContactPermissionEntity> &requests)
{
    QStringList out;
    for (const auto &r : requests)
        out.append(r.id);
    return out;
}

} // namespace

class TestFamilyCubit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loadsDefaultsWhenNothingIsStored();
    void loadsStoredFamily();
    void failureKeepsStatusAndText_data();
    void failureKeepsStatusAndText();
    void approvalMovesRequestBetweenLists();
    void switchModeChangesOnlyTheMode();
};

// The recorder is attached after construction, so only the states that loadFamilyData emits are
// counted: exactly loading, then loaded.
void TestFamilyCubit::loadsDefaultsWhenNothingIsStored()
{
    FamilyFixture f;
    FamilyCubit cubit(f.repository);
    QCOMPARE(cubit.state(), FamilyState {});
    QCOMPARE(cubit.state().status, FamilyStatusEnum::initial);
    FamilyRecorder log(cubit);

    cubit.loadFamilyData();
    QCOMPARE(log.states.size(), 2);
    QCOMPARE(log.states[0], FamilyState {}.copyWith({.status = FamilyStatusEnum::loading}));
    const FamilyState &loaded = log.states[1];
    QCOMPARE(loaded.status, FamilyStatusEnum::loaded);
    // With nothing stored, the plan is an empty plan object and not nullopt.
    QCOMPARE(loaded.plan, std::optional(ZorpFamilyPlanEntity {}));
    QCOMPARE(loaded.currentMode, ZorpAccountModeEnum::standard);
    QVERIFY(loaded.allPermissions.isEmpty() && loaded.pendingPermissions.isEmpty());
    QVERIFY(!loaded.errorMessage);
}

void TestFamilyCubit::loadsStoredFamily()
{
    FamilyFixture f;
    using Role = ZorpAccountRoleEnum;
    using Stage = ZorpDoubleHandshakeStageEnum;
    using Status = ZorpContactApprovalStatusEnum;
    // The mode is stored before the cubit exists, so only loading can bring senior into the state.
    f.store.saveCurrentMode(ZorpAccountModeEnum::senior);
    // The roles come in mixed order. The expected groups keep this order: managers and owners give
    // mgr, own; children and teens give teen, kid.
    const ZorpFamilyPlanEntity plan {QStringLiteral("fam"),
                                     QStringLiteral("Silva"),
                                     QStringLiteral("mgr"),
                                     {member(QStringLiteral("teen"), Role::dependentTeen),
                                      member(QStringLiteral("grandpa"), Role::dependentSenior),
                                      member(QStringLiteral("mgr"), Role::manager),
                                      member(QStringLiteral("kid"), Role::dependentChild),
                                      member(QStringLiteral("own"), Role::owner)}};
    f.store.savePlan(plan);
    // Stage and status disagree in some rows. The expected lists put p1 (waiting stage, rejected
    // status) among the pending requests, and p2 (stage none, approved) among the approved.
    f.store.saveContactPermissions(
        {request(QStringLiteral("p1"), Stage::waitingTargetParent, Status::rejected),
         request(QStringLiteral("p2"), Stage::none, Status::approved),
         request(QStringLiteral("p3"), Stage::rejected, Status::rejected),
         request(QStringLiteral("p4"), Stage::none, Status::pending),
         request(QStringLiteral("p5"), Stage::completed, Status::approved)});

    FamilyCubit cubit(f.repository);
    cubit.loadFamilyData();
    const FamilyState &state = cubit.state();
    QCOMPARE(state.status, FamilyStatusEnum::loaded);
    QCOMPARE(state.currentMode, ZorpAccountModeEnum::senior);
    QCOMPARE(state.plan, std::optional(plan));
    // allPermissions keeps the stored order.
    QCOMPARE(ids(state.allPermissions), (QStringList {"p1", "p2", "p3", "p4", "p5"}));
    QCOMPARE(ids(state.pendingPermissions), (QStringList {"p1", "p4"}));
    QCOMPARE(ids(state.approvedPermissions()), (QStringList {"p2", "p5"}));
    QCOMPARE(ids(state.managers()), (QStringList {"mgr", "own"}));
    QCOMPARE(ids(state.childrenAndTeens()), (QStringList {"teen", "kid"}));
    QCOMPARE(ids(state.seniors()), QStringList {"grandpa"});
    // A state without a plan yields empty groups.
    QVERIFY(FamilyState {}.managers().isEmpty());
}

// Each row names an operation and the text its error message must start with.
void TestFamilyCubit::failureKeepsStatusAndText_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("prefix");

    QTest::newRow("switchMode") << "switchMode"
                                << "Não foi possível alterar o modo de exibição: ";
    QTest::newRow("addDependent") << "addDependent"
                                  << "Erro ao cadastrar dependente: ";
    QTest::newRow("removeMember") << "removeMember"
                                  << "Erro ao desvincular membro: ";
    QTest::newRow("updateMemberPrivacySettings") << "updateMemberPrivacySettings"
                                                 << "Erro ao atualizar configurações de privacidade: ";
    QTest::newRow("approveContact") << "approveContact"
                                    << "Erro ao aprovar contato: ";
    QTest::newRow("rejectContact") << "rejectContact"
                                   << "Erro ao recusar contato: ";
    QTest::newRow("requestFriendshipViaQrOrTag") << "requestFriendshipViaQrOrTag"
                                                 << "Erro ao solicitar amizade via QR/Tag: ";
}

void TestFamilyCubit::failureKeepsStatusAndText()
{
    QFETCH(QString, operation);
    QFETCH(QString, prefix);

    // This store writes to a file whose directory path the fixture blocks, so each save fails
    // while the values stay in memory.
    FamilyFixture f(true);
    // Seeded in the store's memory; the file behind it cannot be written.
    f.prefs->setValue(
        FamilyLocalDataSource::planKey,
        QString::fromUtf8(ZorpFamilyPlanEntity {QStringLiteral("fam"),
                                                QStringLiteral("Silva"),
                                                QStringLiteral("mem_1"),
                                                {member(QStringLiteral("mem_1"), ZorpAccountRoleEnum::owner)}}
                              .toJson()
                              .toJson()));
    const auto pending
        = request(QStringLiteral("perm_1"), ZorpDoubleHandshakeStageEnum::waitingRequesterParent,
                  ZorpContactApprovalStatusEnum::pending);
    // The request is wrapped by hand in brackets to make the one-element JSON array that the
    // permissions key holds.
    f.prefs->setValue(
        FamilyLocalDataSource::contactPermissionsKey,
        QString(QLatin1Char('[') + QString::fromUtf8(pending.toJson().toJson()) + QLatin1Char(']')));
    FamilyCubit cubit(f.repository);
    cubit.loadFamilyData();
    // The state and the recorder are taken after loading, so only the failing operation's states
    // are compared.
    const FamilyState before = cubit.state();
    FamilyRecorder log(cubit);

    if (operation == QLatin1String("switchMode"))
        cubit.switchMode(ZorpAccountModeEnum::teen);
    else if (operation == QLatin1String("addDependent"))
        cubit.addDependent(ZorpAccountModeEnum::child, QStringLiteral("Lua"), std::nullopt,
                           ZorpAccountRoleEnum::dependentChild);
    else if (operation == QLatin1String("removeMember"))
        cubit.removeMember(QStringLiteral("mem_1"));
    else if (operation == QLatin1String("updateMemberPrivacySettings"))
        cubit.updateMemberPrivacySettings(QStringLiteral("mem_1"), {});
    else if (operation == QLatin1String("approveContact"))
        cubit.approveContact(QStringLiteral("perm_1"), QStringLiteral("mem_1"));
    else if (operation == QLatin1String("rejectContact"))
        cubit.rejectContact(QStringLiteral("perm_1"), QStringLiteral("mem_1"));
    else
        cubit.requestFriendshipViaQrOrTag(QStringLiteral("mem_1"), QStringLiteral("Lua"),
                                          QStringLiteral("@rio"));

    // One state: the error, nothing reloaded.
    QCOMPARE(log.states.size(), 1);
    // Everything except the error text matches the state before the call: status, plan and lists
    // are left as they were.
    QCOMPARE(cubit.state(), before.copyWith({.errorMessage = prefix + saveFailure}));

    // The text stays through later successful work.
    f.heal();
    // After heal, saves succeed, and these calls show that success does not clear the earlier
    // error text.
    cubit.switchMode(ZorpAccountModeEnum::senior);
    cubit.loadFamilyData();
    QCOMPARE(cubit.state().status, FamilyStatusEnum::loaded);
    QCOMPARE(cubit.state().currentMode, ZorpAccountModeEnum::senior);
    QCOMPARE(cubit.state().errorMessage, std::optional(prefix + saveFailure));
}

void TestFamilyCubit::approvalMovesRequestBetweenLists()
{
    FamilyFixture f;
    FamilyCubit cubit(f.repository);
    cubit.loadFamilyData();
    cubit.requestFriendshipViaQrOrTag(QStringLiteral("mem_kid"), QStringLiteral("Lua"),
                                      QStringLiteral("@rio"));
    cubit.requestFriendshipViaQrOrTag(QStringLiteral("mem_kid"), QStringLiteral("Lua"),
                                      QStringLiteral("@mar"));
    QCOMPARE(cubit.state().pendingPermissions.size(), 2);
    // The second request is expected at index 0, so the test relies on newest-first order in
    // allPermissions.
    const QString rio = cubit.state().allPermissions[1].id;
    const QString mar = cubit.state().allPermissions[0].id;

    // A single parent's approval leaves the request pending; a second parent's approval is needed
    // before it counts as approved.
    cubit.approveContact(rio, QStringLiteral("mem_parent"));
    QCOMPARE(ids(cubit.state().pendingPermissions), (QStringList {mar, rio}));
    QVERIFY(cubit.state().approvedPermissions().isEmpty());

    cubit.approveContact(rio, QStringLiteral("mem_other_parent"));
    QCOMPARE(ids(cubit.state().pendingPermissions), QStringList {mar});
    QCOMPARE(ids(cubit.state().approvedPermissions()), QStringList {rio});

    cubit.rejectContact(mar, QStringLiteral("mem_parent"));
    QVERIFY(cubit.state().pendingPermissions.isEmpty());
    QCOMPARE(ids(cubit.state().approvedPermissions()), QStringList {rio});
    // The cubit's list must equal the repository's, so each action leaves the state in step with
    // what was saved.
    QCOMPARE(cubit.state().allPermissions, f.repository.getContactPermissions());
    QCOMPARE(cubit.state().status, FamilyStatusEnum::loaded);
    QVERIFY(!cubit.state().errorMessage);
}

void TestFamilyCubit::switchModeChangesOnlyTheMode()
{
    FamilyFixture f;
    FamilyCubit cubit(f.repository);
    cubit.loadFamilyData();
    const FamilyState before = cubit.state();
    // Written behind the holder's back: switchMode does not reread it.
    f.repository.requestFriendshipViaQrOrTag(QStringLiteral("mem_kid"), QStringLiteral("Lua"),
                                             QStringLiteral("@rio"));
    FamilyRecorder log(cubit);

    cubit.switchMode(ZorpAccountModeEnum::senior);
    QCOMPARE(log.states.size(), 1);
    QCOMPARE(log.states[0], before.copyWith({.currentMode = ZorpAccountModeEnum::senior}));
    QCOMPARE(f.store.getSavedMode(), ZorpAccountModeEnum::senior);

    // A new run starts in the stored mode.
    FamilyCubit next(f.repository);
    next.loadFamilyData();
    QCOMPARE(next.state().currentMode, ZorpAccountModeEnum::senior);
}

// Runs this suite with the given arguments and returns QTest's result; 0 means every test passed.
int runFamilyCubitTests(int argc, char **argv)
{
    TestFamilyCubit tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "family_cubit_test.moc"
