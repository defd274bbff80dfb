// Guards the family store: a damaged value overwritten or misread, a failed write taken as success.
#include "family_fixture.h"
#include "family_tests.h"
#include "features/family/data/family_store_error.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace vesk;

namespace {

// A contact-permission record as JSON text with all six fields and a %1 in its id, so arg(1),
// arg(2) and arg(3) give distinct ids "p1", "p2" and "p3" for building lists of otherwise
// identical entries.
const QString validRequest = QStringLiteral(
    R"({"id":"p%1","dependentMemberId":"d","dependentName":"n","contactId":"c","contactName":"x",)"
    R"("requestedAt":"2026-03-14T10:20:30.000"})");

// Builds an active alert for a fixed member at the fixture's time; two calls with the same id
// compare equal, so a test can check a read-back alert against a fresh call.
ZorpSosAlertEntity alert(const QString &id)
{
    ZorpSosAlertEntity a;
    a.alertId = id;
    a.memberId = QStringLiteral("mem_2");
    a.memberName = QStringLiteral("Vovô");
    a.triggeredAt = fixtureTime();
    a.status = ZorpSosAlertStatusEnum::active;
    return a;
}

} // namespace

// Qt Test runs each private slot below as a test case, and a slot ending in _data supplies the
// rows for the slot of the same name.
class TestFamilyStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void defaultsWithNothingStored();
    void savedModeByName_data();
    void savedModeByName();
    void damagedValueReadsAsDefaultAndStays_data();
    void damagedValueReadsAsDefaultAndStays();
    void nextSaveReplacesDamagedList();
    void sosAlertKeyRemovedByNone();
    void valuesSurviveReopening();
    void failedWriteThrows();
};

// Beyond returning defaults, reading must not write anything: the preferences stay without a
// single key, so no getter seeds its default into storage.
void TestFamilyStore::defaultsWithNothingStored()
{
    FamilyFixture f;
    QCOMPARE(f.store.getSavedMode(), ZorpAccountModeEnum::standard);
    QCOMPARE(f.store.getInitialOrSavedPlan(), ZorpFamilyPlanEntity {});
    QVERIFY(f.store.getContactPermissions().isEmpty());
    QVERIFY(!f.store.getActiveSosAlert());
    QVERIFY(f.prefs->keys().isEmpty());
}

// Each row pairs a stored JSON value with the mode name expected back; an unknown name such as
// "elderly" and a non-string value such as 2 both fall back to "standard".
void TestFamilyStore::savedModeByName_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("mode");
    QTest::newRow("teen") << QJsonValue("teen") << "teen";
    QTest::newRow("senior") << QJsonValue("senior") << "senior";
    QTest::newRow("no such mode") << QJsonValue("elderly") << "standard";
    QTest::newRow("not a text") << QJsonValue(2) << "standard";
}

void TestFamilyStore::savedModeByName()
{
    QFETCH(QJsonValue, stored);
    QFETCH(QString, mode);
    FamilyFixture f;
    f.prefs->setValue(FamilyLocalDataSource::currentModeKey, stored);
    QCOMPARE(enumName(f.store.getSavedMode()), mode);
    // Saving overwrites whatever was stored, recognised or not, and writes the mode as its name in
    // a JSON string.
    f.store.saveCurrentMode(ZorpAccountModeEnum::child);
    QCOMPARE(f.prefs->value(FamilyLocalDataSource::currentModeKey), QJsonValue("child"));
}

// Each row puts one damaged value under one key: truncated JSON text, valid JSON of the wrong
// shape, a record missing a required field, or a QJsonObject where the store keeps JSON text.
void TestFamilyStore::damagedValueReadsAsDefaultAndStays_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored");

    QTest::newRow("mode not a text") << FamilyLocalDataSource::currentModeKey << QJsonValue(QJsonObject());
    QTest::newRow("plan cut short") << FamilyLocalDataSource::planKey
                                    << QJsonValue(R"({"familyId":"f","fam)");
    QTest::newRow("plan is an array") << FamilyLocalDataSource::planKey << QJsonValue("[]");
    QTest::newRow("plan member without id")
        << FamilyLocalDataSource::planKey
        << QJsonValue(R"({"familyId":"f","familyName":"n","ownerMemberId":"o","members":[{"name":"x"}]})");
    QTest::newRow("plan stored as object")
        << FamilyLocalDataSource::planKey << QJsonValue(QJsonObject {{"familyId", "f"}});
    // Three entries joined into an array, the second with its contactName pair cut out, so one bad
    // entry among valid ones must make the whole list read as empty.
    QTest::newRow("requests: second lacks contactName")
        << FamilyLocalDataSource::contactPermissionsKey
        << QJsonValue(QString(QLatin1Char('[') + validRequest.arg(1) + QLatin1Char(',')
                              + QString(validRequest.arg(2)).remove(QStringLiteral(R"("contactName":"x",)"))
                              + QLatin1Char(',') + validRequest.arg(3) + QLatin1Char(']')));
    QTest::newRow("requests not an array")
        << FamilyLocalDataSource::contactPermissionsKey << QJsonValue(validRequest.arg(1));
    QTest::newRow("requests garbage") << FamilyLocalDataSource::contactPermissionsKey << QJsonValue("[{");
    QTest::newRow("alert without id")
        << FamilyLocalDataSource::activeSosKey
        << QJsonValue(R"({"memberId":"m","memberName":"n","triggeredAt":"2026-03-14T10:20:30.000"})");
    QTest::newRow("alert garbage") << FamilyLocalDataSource::activeSosKey << QJsonValue("sos");
}

// Every getter must answer with its default, both for the damaged key and for the keys left unset,
// so a bad value never surfaces as partial data.
void TestFamilyStore::damagedValueReadsAsDefaultAndStays()
{
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    FamilyFixture f;
    f.prefs->setValue(key, stored);

    QCOMPARE(f.store.getSavedMode(), ZorpAccountModeEnum::standard);
    QCOMPARE(f.store.getInitialOrSavedPlan(), ZorpFamilyPlanEntity {});
    QVERIFY(f.store.getContactPermissions().isEmpty());
    QVERIFY(!f.store.getActiveSosAlert());

    // Reading and changing the other keys leave the damaged value for the next real change of its own.
    if (key != FamilyLocalDataSource::currentModeKey)
        f.store.saveCurrentMode(ZorpAccountModeEnum::senior);
    if (key != FamilyLocalDataSource::planKey)
        f.store.savePlan({QStringLiteral("f"), QStringLiteral("n"), QStringLiteral("o"), {}});
    if (key != FamilyLocalDataSource::contactPermissionsKey)
        f.store.saveContactPermissions({});
    if (key != FamilyLocalDataSource::activeSosKey)
        f.store.saveActiveSosAlert(alert(QStringLiteral("sos_1")));
    // The raw stored value must still equal what was put there, proving that reads never repair it
    // and that each save touches only its own key.
    QCOMPARE(f.prefs->value(key), stored);
}

// A list holding one valid entry and one empty object reads as empty, yet the next save must
// replace it outright rather than merge with it.
void TestFamilyStore::nextSaveReplacesDamagedList()
{
    FamilyFixture f;
    const QString damaged = QLatin1Char('[') + validRequest.arg(1) + QStringLiteral(",{}]");
    f.prefs->setValue(FamilyLocalDataSource::contactPermissionsKey, damaged);
    QVERIFY(f.store.getContactPermissions().isEmpty());

    ZorpContactPermissionEntity request;
    request.id = QStringLiteral("perm_9");
    request.dependentMemberId = QStringLiteral("d");
    request.dependentName = QStringLiteral("n");
    request.contactId = QStringLiteral("c");
    request.contactName = QStringLiteral("x");
    request.requestedAt = fixtureTime();
    f.store.saveContactPermissions({request});
    QCOMPARE(f.store.getContactPermissions(), QList<ZorpContactPermissionEntity> {request});
    // The stored text is the saved record's own JSON text wrapped in brackets, compared as exact
    // text rather than as parsed JSON.
    QCOMPARE(f.storedText(FamilyLocalDataSource::contactPermissionsKey),
             QString(QLatin1Char('[') + QString::fromUtf8(request.toJson().toJson()) + QLatin1Char(']')));
}

// Saving no alert when none is stored leaves the key absent; after an alert is stored, saving none
// removes the key instead of writing a null.
void TestFamilyStore::sosAlertKeyRemovedByNone()
{
    FamilyFixture f;
    f.store.saveActiveSosAlert(std::nullopt);
    QVERIFY(!f.prefs->contains(FamilyLocalDataSource::activeSosKey));
    f.store.saveActiveSosAlert(alert(QStringLiteral("sos_1")));
    QCOMPARE(f.store.getActiveSosAlert(), std::optional(alert(QStringLiteral("sos_1"))));
    f.store.saveActiveSosAlert(std::nullopt);
    QVERIFY(!f.prefs->contains(FamilyLocalDataSource::activeSosKey));
}

// Uses a real file inside a temporary directory; the inner block destroys its PreferencesStore and
// data source before the same path is opened again, so every read below must come from the file.
void TestFamilyStore::valuesSurviveReopening()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    ZorpFamilyMemberEntity member;
    member.id = QStringLiteral("mem_1");
    member.name = QStringLiteral("Lua");
    member.lastActiveAt = fixtureTime();
    // A plan with one member carrying an id, a name and a last-active time, so the member list and
    // its time field must survive the round trip too.
    const ZorpFamilyPlanEntity plan {
        QStringLiteral("f"), QStringLiteral("Família"), QStringLiteral("mem_1"), {member}};
    {
        auto prefs = PreferencesStore::open(path);
        FamilyLocalDataSource store(*prefs);
        store.saveCurrentMode(ZorpAccountModeEnum::senior);
        store.savePlan(plan);
        store.saveActiveSosAlert(alert(QStringLiteral("sos_5")));
    }
    auto prefs = PreferencesStore::open(path);
    FamilyLocalDataSource store(*prefs);
    QCOMPARE(store.getSavedMode(), ZorpAccountModeEnum::senior);
    QCOMPARE(store.getInitialOrSavedPlan(), plan);
    QCOMPARE(store.getActiveSosAlert(), std::optional(alert(QStringLiteral("sos_5"))));
    // The stored form is the record's own JSON text, keys in their written order.
    QCOMPARE(prefs->value(FamilyLocalDataSource::planKey).toString(),
             QString::fromUtf8(plan.toJson().toJson()));
}

void TestFamilyStore::failedWriteThrows()
{
    // With true, the fixture's writes fail, as the throws below show, until heal() is called.
    FamilyFixture f(true);
    QVERIFY_THROWS_EXCEPTION(FamilyStoreError, f.store.saveCurrentMode(ZorpAccountModeEnum::teen));
    QVERIFY_THROWS_EXCEPTION(FamilyStoreError, f.store.saveActiveSosAlert(alert(QStringLiteral("sos_1"))));
    // Nothing of a failed write is kept in memory: reads answer as before it.
    QCOMPARE(f.store.getSavedMode(), ZorpAccountModeEnum::standard);
    QVERIFY(!f.store.getActiveSosAlert());
    // The alert's JSON text is placed straight into the preferences, bypassing the failing store.
    const QString held = QString::fromUtf8(alert(QStringLiteral("sos_2")).toJson().toJson());
    f.prefs->setValue(FamilyLocalDataSource::activeSosKey, held);
    // A failed removal also throws and must leave the stored alert exactly as it was.
    QVERIFY_THROWS_EXCEPTION(FamilyStoreError, f.store.saveActiveSosAlert(std::nullopt));
    QCOMPARE(f.prefs->value(FamilyLocalDataSource::activeSosKey), QJsonValue(held));
    // Once writes work again, the same store instance saves and reads normally, so an earlier
    // failure leaves no lasting state.
    f.heal();
    f.store.saveCurrentMode(ZorpAccountModeEnum::teen);
    QCOMPARE(f.store.getSavedMode(), ZorpAccountModeEnum::teen);
}

// Runs this class with the shared arguments; main adds the value qExec returns to its failure
// total.
int runFamilyStoreTests(int argc, char **argv)
{
    TestFamilyStore tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "family_store_test.moc"
