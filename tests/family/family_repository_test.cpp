// Guards the family repository: a handshake doubled, a request misplaced, a damaged stored list lost.
#include "family_fixture.h"
#include "family_tests.h"

#include <QTest>

using namespace vesk;

namespace {

// Builds a stored request for one fixed dependent and contact with a chosen stage and status. It
// is dated one day before the fixture time, so a decision, which is stamped with the clock, can be
// told apart from the request time.
ZorpContactPermissionEntity storedRequest(const QString &id, ZorpDoubleHandshakeStageEnum stage,
                                          ZorpContactApprovalStatusEnum status)
{
    ZorpContactPermissionEntity request;
    request.id = id;
    request.dependentMemberId = QStringLiteral("mem_kid");
    request.dependentName = QStringLiteral("Lua");
    request.contactId = QStringLiteral("ext_rio");
    request.contactName = QStringLiteral("Rio");
    request.handshakeStage = stage;
    request.status = status;
    request.requestedAt = fixtureTime().addDays(-1);
    return request;
}

// A minimal readable member with an explicit avatar. The role is left at its default.
ZorpFamilyMemberEntity storedMember(const QString &id, const QString &name)
{
    ZorpFamilyMemberEntity member;
    member.id = id;
    member.name = name;
    member.avatar = QStringLiteral("x");
    return member;
}

// Gives the form "stage/status", for example "waitingTargetParent/pending", the same shape the
// doubleHandshake table uses for its before and after states.
QString stageAndStatus(const ZorpContactPermissionEntity &request)
{
    return enumName(request.handshakeStage) + QLatin1Char('/') + enumName(request.status);
}

// The id the repository is expected to give the first record created at the fixture time: the
// prefix followed by that time in milliseconds since the epoch.
QString idFor(const QString &prefix)
{
    return prefix + QString::number(fixtureTime().toMSecsSinceEpoch());
}

} // namespace

class TestFamilyRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void doubleHandshake_data();
    void doubleHandshake();
    void friendFromTagOrLink_data();
    void friendFromTagOrLink();
    void friendRequestGoesToTheHead();
    void addedMemberByRole();
    void idsDifferWithinOneMillisecond();
    void removeAndUpdateEveryMemberOfTheId();
    void unmatchedChangeLeavesDamagedTextAlone();
    void damagedListKeepsOnlyTheNewRequest();
    void sosAlertLifecycle();
};

// "before" is the starting stage and status, and each decision in the list is followed by the
// expected state after it. Two approvals pass the stage through waitingTargetParent to completed.
// A reject at either waiting stage gives rejected/rejected. Approving a rejected request completes
// it, and approving a completed one leaves it as it is. With stage none a single decision sets
// only the status.
void TestFamilyRepository::doubleHandshake_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QStringList>("decisions");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("two approvals") << "waitingRequesterParent/pending" << QStringList {"approve", "approve"}
                                   << QStringList {"waitingTargetParent/pending", "completed/approved"};
    QTest::newRow("rejected by the requester's parent")
        << "waitingRequesterParent/pending" << QStringList {"reject"} << QStringList {"rejected/rejected"};
    QTest::newRow("rejected by the other parent")
        << "waitingRequesterParent/pending" << QStringList {"approve", "reject"}
        << QStringList {"waitingTargetParent/pending", "rejected/rejected"};
    QTest::newRow("approval after rejection")
        << "rejected/rejected" << QStringList {"approve"} << QStringList {"completed/approved"};
    QTest::newRow("approving a completed one")
        << "completed/approved" << QStringList {"approve"} << QStringList {"completed/approved"};
    QTest::newRow("one approval without handshake")
        << "none/pending" << QStringList {"approve"} << QStringList {"none/approved"};
    QTest::newRow("one rejection without handshake")
        << "none/approved" << QStringList {"reject"} << QStringList {"none/rejected"};
}

// A second pending request, stored first, checks that only the request with the decided id changes
// and that list order is kept.
void TestFamilyRepository::doubleHandshake()
{
    QFETCH(QString, before);
    QFETCH(QStringList, decisions);
    QFETCH(QStringList, after);

    FamilyFixture f;
    const QStringList start = before.split(QLatin1Char('/'));
    const auto decided = storedRequest(QStringLiteral("perm_1"),
                                       enumFromJson<ZorpDoubleHandshakeStageEnum>(QJsonValue(start[0])),
                                       enumFromJson<ZorpContactApprovalStatusEnum>(QJsonValue(start[1])));
    const auto other
        = storedRequest(QStringLiteral("perm_2"), ZorpDoubleHandshakeStageEnum::waitingRequesterParent,
                        ZorpContactApprovalStatusEnum::pending);
    // The store is written directly, so the repository must read the requests from preferences
    // rather than hold them itself.
    f.store.saveContactPermissions({other, decided});

    // Each decision runs a minute later than the last and is made by a different parent. The
    // stored decider and decision time must therefore come from the latest call, and that holds
    // for a rejection too.
    for (qsizetype i = 0; i < decisions.size(); ++i) {
        f.now = fixtureTime().addSecs(60 * (i + 1));
        const QString decider = QStringLiteral("mem_parent_%1").arg(i);
        f.repository.decideContactPermission(decisions[i] == QLatin1String("approve"), decider,
                                             QStringLiteral("perm_1"));
        const auto stored = f.repository.getContactPermissions();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored[0], other);
        QCOMPARE(stageAndStatus(stored[1]), after[i]);
        QCOMPARE(stored[1].approvedByMemberId, std::optional(decider));
        QCOMPARE(stored[1].decidedAt, std::optional(f.now));
        // A decision must never move the original request time.
        QCOMPARE(stored[1].requestedAt, decided.requestedAt);
    }
}

// Rows give typed or scanned text and the expected tag, contact name and contact id. A typed tag
// is trimmed and given "@". Its name comes from the tag with underscores turned into spaces and
// the first letter capitalized, so "@lua_do_mar" gives "Lua do mar", and its id is "ext_" plus the
// tag without "@". A lone "@" gives a fixed default name and the id "ext_". From a friend payload
// the tag, id and name are taken and percent-decoded. A payload without a tag uses the whole
// trimmed text as the tag, and one without a name or id derives both from the tag.
void TestFamilyRepository::friendFromTagOrLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("contactId");

    QTest::newRow("typed tag") << "@lua_do_mar"
                               << "@lua_do_mar"
                               << "Lua do mar"
                               << "ext_lua_do_mar";
    QTest::newRow("bare word") << "  lua \n"
                               << "@lua"
                               << "Lua"
                               << "ext_lua";
    QTest::newRow("only @") << "@"
                            << "@"
                            << "Colega do Vesk"
                            << "ext_";
    QTest::newRow("full link") << "vesk://friend?tag=@lua&id=mem_1&name=Filha%20Nova"
                               << "@lua"
                               << "Filha Nova"
                               << "mem_1";
    QTest::newRow("encoded name") << "vesk://friend?tag=@ana&id=mem_7&name=Ana%20J%C3%BAlia%20%26%20Cia%3D1"
                                  << "@ana"
                                  << "Ana Júlia & Cia=1"
                                  << "mem_7";
    QTest::newRow("link without tag") << " vesk://friend?id=mem_1&name=Lua "
                                      << "@vesk://friend?id=mem_1&name=Lua"
                                      << "Lua"
                                      << "mem_1";
    QTest::newRow("link without name or id") << "vesk://friend?tag=@rio_azul"
                                             << "@rio_azul"
                                             << "Rio azul"
                                             << "ext_rio_azul";

    // This row is built from friendQrPayload itself, so writing and reading the payload must
    // agree. The "%" and "&" in the name must survive encoding and decoding.
    ZorpFamilyMemberEntity member;
    member.id = QStringLiteral("mem_9");
    member.name = QStringLiteral("Zé & Cia (100%)!");
    QTest::newRow("our own link") << member.friendQrPayload() << "@zcia100"
                                  << "Zé & Cia (100%)!"
                                  << "mem_9";
}

// The repository is given the dependent's id and name plus the raw text, and only the contact
// fields derived from the text are checked.
void TestFamilyRepository::friendFromTagOrLink()
{
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QFETCH(QString, name);
    QFETCH(QString, contactId);

    FamilyFixture f;
    const auto request
        = f.repository.requestFriendshipViaQrOrTag(QStringLiteral("mem_kid"), QStringLiteral("Lua"), text);
    QCOMPARE(request.contactZorpTag, std::optional(tag));
    QCOMPARE(request.contactName, name);
    QCOMPARE(request.contactId, contactId);
}

// A new request must go before the stored ones, with a clock-based id, the first handshake stage,
// pending status, the current time, and no phone, avatar or decision.
void TestFamilyRepository::friendRequestGoesToTheHead()
{
    FamilyFixture f;
    const auto older = storedRequest(QStringLiteral("perm_1"), ZorpDoubleHandshakeStageEnum::none,
                                     ZorpContactApprovalStatusEnum::approved);
    f.store.saveContactPermissions({older});

    const auto request = f.repository.requestFriendshipViaQrOrTag(
        QStringLiteral("mem_kid"), QStringLiteral("Lua"), QStringLiteral("@rio"));
    QCOMPARE(request.id, idFor(QStringLiteral("perm_")));
    QCOMPARE(request.dependentMemberId, QStringLiteral("mem_kid"));
    QCOMPARE(request.dependentName, QStringLiteral("Lua"));
    QCOMPARE(request.handshakeStage, ZorpDoubleHandshakeStageEnum::waitingRequesterParent);
    QCOMPARE(request.status, ZorpContactApprovalStatusEnum::pending);
    QCOMPARE(request.requestedAt, fixtureTime());
    QVERIFY(!request.contactPhone && !request.contactAvatarUrl && !request.approvedByMemberId
            && !request.decidedAt);
    QCOMPARE(f.repository.getContactPermissions(), (QList<ZorpContactPermissionEntity> {request, older}));
}

// Members are added to a stored plan and must be appended in call order after the stored member.
// The avatar follows the role: one code point for a child, three joined for a manager. A new
// member starts offline, with no battery, last active at the clock, with the role's default
// settings and only the phone it was given.
void TestFamilyRepository::addedMemberByRole()
{
    FamilyFixture f;
    const ZorpFamilyPlanEntity plan {QStringLiteral("fam"),
                                     QStringLiteral("Silva"),
                                     QStringLiteral("mem_0"),
                                     {storedMember(QStringLiteral("mem_0"), QStringLiteral("Mãe"))}};
    f.store.savePlan(plan);

    const auto child = f.repository.addFamilyMember(ZorpAccountModeEnum::child, QStringLiteral("Lua"),
                                                    std::nullopt, ZorpAccountRoleEnum::dependentChild);
    QCOMPARE(child.id, idFor(QStringLiteral("mem_")));
    QCOMPARE(child.avatar, QStringLiteral("\U0001F467"));
    QVERIFY(!child.batteryLevel);
    QVERIFY(!child.isOnline);
    QCOMPARE(child.mode, ZorpAccountModeEnum::child);
    QCOMPARE(child.lastActiveAt, std::optional(fixtureTime()));
    QCOMPARE(child.privacySettings,
             ZorpMemberPrivacySettingsEntity::defaultForRole(ZorpAccountRoleEnum::dependentChild));
    // The child default restricts media and stays out of the directory search.
    QVERIFY(child.privacySettings.restrictMediaAttachments
            && !child.privacySettings.allowPublicDirectorySearch);
    QVERIFY(!child.phone && !child.email && !child.avatarUrl && !child.zorpTag && !child.lastKnownLocation);

    const auto manager = f.repository.addFamilyMember(ZorpAccountModeEnum::standard, QStringLiteral("Pai"),
                                                      QStringLiteral("+55 11"), ZorpAccountRoleEnum::manager);
    // Person and briefcase, joined into one emoji.
    QCOMPARE(manager.avatar.toUcs4(), (QList<uint> {0x1F9D1, 0x200D, 0x1F4BC}));
    QCOMPARE(manager.phone, std::optional(QStringLiteral("+55 11")));

    // Adding members must keep the plan's other fields and write the whole member list back.
    const auto stored = f.repository.getFamilyPlan();
    QCOMPARE(stored.familyName, plan.familyName);
    QCOMPARE(stored.members, (QList<ZorpFamilyMemberEntity> {plan.members[0], child, manager}));
}

// The clock never moves here, so ids made in the same millisecond must still differ. The second
// request goes to the head of the list, so the first one, rejected by its id, is at index 1.
void TestFamilyRepository::idsDifferWithinOneMillisecond()
{
    FamilyFixture f;
    const auto first = f.repository.requestFriendshipViaQrOrTag(QStringLiteral("k"), QStringLiteral("K"),
                                                                QStringLiteral("a"));
    const auto second = f.repository.requestFriendshipViaQrOrTag(QStringLiteral("k"), QStringLiteral("K"),
                                                                 QStringLiteral("b"));
    QVERIFY(first.id != second.id);
    QVERIFY(second.id.startsWith(QLatin1String("perm_")));

    f.repository.decideContactPermission(false, QStringLiteral("mem_0"), first.id);
    const auto stored = f.repository.getContactPermissions();
    QCOMPARE(stored[1].status, ZorpContactApprovalStatusEnum::rejected);
    QCOMPARE(stored[0], second);

    // A new run at the same millisecond does not reuse what is stored either.
    FamilyRepositoryImpl restarted(f.store, [&f] { return f.now; });
    const auto third = restarted.requestFriendshipViaQrOrTag(QStringLiteral("k"), QStringLiteral("K"),
                                                             QStringLiteral("c"));
    QVERIFY(third.id != first.id && third.id != second.id);

    const auto a = f.repository.addFamilyMember(ZorpAccountModeEnum::senior, QStringLiteral("A"),
                                                std::nullopt, ZorpAccountRoleEnum::dependentSenior);
    const auto b = f.repository.addFamilyMember(ZorpAccountModeEnum::senior, QStringLiteral("B"),
                                                std::nullopt, ZorpAccountRoleEnum::dependentSenior);
    QVERIFY(a.id != b.id);

    // An alert raised right after another was resolved is not reachable through the old id.
    const auto resolved = f.repository.triggerSosAlert(QStringLiteral("m"), QStringLiteral("M"), {}, {});
    f.repository.resolveSosAlert(resolved.alertId);
    const auto raised = f.repository.triggerSosAlert(QStringLiteral("m"), QStringLiteral("M"), {}, {});
    f.repository.resolveSosAlert(resolved.alertId);
    QCOMPARE(f.store.getActiveSosAlert(), std::optional(raised));
}

// The plan holds two members with the id "mem_a". A settings update must reach both and leave the
// other member alone, and a removal must drop both. The owner id is kept even when members change.
void TestFamilyRepository::removeAndUpdateEveryMemberOfTheId()
{
    FamilyFixture f;
    const auto a = storedMember(QStringLiteral("mem_a"), QStringLiteral("A"));
    const auto b = storedMember(QStringLiteral("mem_b"), QStringLiteral("B"));
    const auto twin = storedMember(QStringLiteral("mem_a"), QStringLiteral("A2"));
    f.store.savePlan({QStringLiteral("fam"), QStringLiteral("Silva"), QStringLiteral("mem_b"), {a, b, twin}});

    const auto locked = ZorpMemberPrivacySettingsEntity::defaultForRole(ZorpAccountRoleEnum::dependentChild);
    f.repository.updateMemberPrivacySettings(QStringLiteral("mem_a"), locked);
    auto members = f.repository.getFamilyPlan().members;
    QCOMPARE(members[0].privacySettings, locked);
    QCOMPARE(members[1], b);
    QCOMPARE(members[2].privacySettings, locked);

    f.repository.removeFamilyMember(QStringLiteral("mem_a"));
    QCOMPARE(f.repository.getFamilyPlan().members, QList<ZorpFamilyMemberEntity> {b});
    QCOMPARE(f.repository.getFamilyPlan().ownerMemberId, QStringLiteral("mem_b"));
}

// The stored plan has a numeric member id and the stored list lacks required fields, so neither
// can be read. The changes that match nothing, and the mode switch, must leave both stored values
// exactly as they were rather than overwrite them.
void TestFamilyRepository::unmatchedChangeLeavesDamagedTextAlone()
{
    FamilyFixture f;
    const QJsonValue damagedPlan(
        R"({"familyId":"f","familyName":"n","ownerMemberId":"o","members":[{"id":1}]})");
    const QJsonValue damagedList(R"([{"id":"perm_1"}])");
    f.prefs->setValue(FamilyLocalDataSource::planKey, damagedPlan);
    f.prefs->setValue(FamilyLocalDataSource::contactPermissionsKey, damagedList);

    f.repository.removeFamilyMember(QStringLiteral("mem_1"));
    f.repository.updateMemberPrivacySettings(QStringLiteral("mem_1"), {});
    f.repository.decideContactPermission(true, QStringLiteral("mem_0"), QStringLiteral("perm_1"));
    f.repository.switchAccountMode(ZorpAccountModeEnum::teen);
    QCOMPARE(f.prefs->value(FamilyLocalDataSource::planKey), damagedPlan);
    QCOMPARE(f.prefs->value(FamilyLocalDataSource::contactPermissionsKey), damagedList);
}

// The same unreadable list as above, but adding a request writes a list holding only the new
// request, so the unreadable entry is lost.
void TestFamilyRepository::damagedListKeepsOnlyTheNewRequest()
{
    FamilyFixture f;
    f.prefs->setValue(FamilyLocalDataSource::contactPermissionsKey, QJsonValue(R"([{"id":"perm_1"}])"));
    const auto request = f.repository.requestFriendshipViaQrOrTag(QStringLiteral("k"), QStringLiteral("K"),
                                                                  QStringLiteral("@mar"));
    QCOMPARE(f.repository.getContactPermissions(), QList<ZorpContactPermissionEntity> {request});
}

// Triggering gives a clock-based "sos_" id, keeps the phone, leaves the avatar empty as passed,
// stamps the clock, and sets status active and stores the alert as the active one. Acknowledging
// or resolving with another id changes nothing. Acknowledging with the right id records who
// acknowledged and when, 30 seconds later. Resolving with the right id removes the stored key
// rather than writing an empty value.
void TestFamilyRepository::sosAlertLifecycle()
{
    FamilyFixture f;
    const auto alert = f.repository.triggerSosAlert(QStringLiteral("mem_2"), QStringLiteral("Vovô"),
                                                    QStringLiteral("+55 11 9"), std::nullopt);
    QCOMPARE(alert.alertId, idFor(QStringLiteral("sos_")));
    QCOMPARE(alert.memberPhone, std::optional(QStringLiteral("+55 11 9")));
    QVERIFY(!alert.memberAvatar);
    QCOMPARE(alert.triggeredAt, fixtureTime());
    // No invented place or battery.
    QVERIFY(!alert.latitude && !alert.longitude && !alert.locationAddress && !alert.batteryLevel);
    QCOMPARE(alert.status, ZorpSosAlertStatusEnum::active);
    QCOMPARE(f.store.getActiveSosAlert(), std::optional(alert));

    f.now = fixtureTime().addSecs(30);
    f.repository.acknowledgeSosAlert(QStringLiteral("sos_other"), QStringLiteral("mem_0"));
    QCOMPARE(f.store.getActiveSosAlert(), std::optional(alert));
    f.repository.acknowledgeSosAlert(alert.alertId, QStringLiteral("mem_0"));
    const auto acknowledged = alert.copyWith({.status = ZorpSosAlertStatusEnum::acknowledged,
                                              .acknowledgedByMemberId = QStringLiteral("mem_0"),
                                              .acknowledgedAt = f.now});
    QCOMPARE(f.store.getActiveSosAlert(), std::optional(acknowledged));

    f.repository.resolveSosAlert(QStringLiteral("sos_other"));
    QCOMPARE(f.store.getActiveSosAlert(), std::optional(acknowledged));
    f.repository.resolveSosAlert(alert.alertId);
    QVERIFY(!f.store.getActiveSosAlert());
    QVERIFY(!f.prefs->contains(FamilyLocalDataSource::activeSosKey));
}

// Runs this class through QTest::qExec and passes its result back, which is zero when every test
// passed.
int runFamilyRepositoryTests(int argc, char **argv)
{
    TestFamilyRepository tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "family_repository_test.moc"
