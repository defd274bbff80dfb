// Guards the family records: keys written out of order, a value of the wrong type read as a default.
#include "family_fixture.h"
#include "family_tests.h"
#include "features/family/domain/zorp_account_mode_enum.h"
#include "features/family/domain/zorp_account_role_enum.h"
#include "features/family/domain/zorp_contact_approval_status_enum.h"
#include "features/family/domain/zorp_contact_permission_entity.h"
#include "features/family/domain/zorp_double_handshake_stage_enum.h"
#include "features/family/domain/zorp_family_plan_entity.h"
#include "features/family/domain/zorp_sos_alert_entity.h"
#include "features/family/domain/zorp_sos_alert_status_enum.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace vesk;

namespace {

// Turns test text into the value a fromJson reader takes: an object document gives its object, and
// anything else gives document.array(), which is an empty array when the text is not an array.
// Both "[]" and text that does not parse therefore reach the readers as an empty array.
QJsonValue parse(const QByteArray &text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

// Packs the seven privacy switches into a string of '0' and '1' in declaration order, so a table
// row can state all of them at once. For example, "1101001" means realtime location on, double
// handshake on, unknown callers not blocked, low battery notified, no directory search, media not
// restricted, and audio recorded on SOS.
QString bits(const ZorpMemberPrivacySettingsEntity &s)
{
    QString out;
    // The braced list fixes the bit order, so a new switch must be added here and to every
    // expected bits string.
    for (bool on : {s.shareRealtimeLocation, s.requireDoubleHandshakeForFriends, s.blockUnknownCallersAndDms,
                    s.notifyLowBatteryToManagers, s.allowPublicDirectorySearch, s.restrictMediaAttachments,
                    s.autoRecordAudioOnSos})
        out += on ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

// Picks the enum type from the tag and returns its text as "TypeName.value". Any tag other than
// the four listed, "sos" included, falls through to the SOS status type.
QString readEnum(const QString &type, const QJsonValue &stored)
{
    if (type == QLatin1String("mode"))
        return enumText(enumFromJson<ZorpAccountModeEnum>(stored));
    if (type == QLatin1String("role"))
        return enumText(enumFromJson<ZorpAccountRoleEnum>(stored));
    if (type == QLatin1String("stage"))
        return enumText(enumFromJson<ZorpDoubleHandshakeStageEnum>(stored));
    if (type == QLatin1String("approval"))
        return enumText(enumFromJson<ZorpContactApprovalStatusEnum>(stored));
    return enumText(enumFromJson<ZorpSosAlertStatusEnum>(stored));
}

// Builds a local time (no time spec given) on the same fixed day as every expected date string in
// these tests. Milliseconds default to zero, which is then written as ".000", as the decidedAt and
// acknowledgedAt strings show.
QDateTime at(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2026, 3, 14), QTime(hour, minute, second, ms));
}

// Builds a member with every optional field filled, so the round trip below covers every key. The
// privacy switches alternate, so bits() gives "1010101" and a swapped pair of switches would show.
ZorpFamilyMemberEntity fullMember()
{
    ZorpFamilyMemberEntity m;
    m.id = QStringLiteral("mem_1");
    m.name = QStringLiteral("Filha Nova");
    m.email = QStringLiteral("f@x.com");
    m.phone = QStringLiteral("+5511999");
    m.avatar = QStringLiteral("\U0001F467");
    m.avatarUrl = QStringLiteral("https://a/b.png");
    m.role = ZorpAccountRoleEnum::dependentChild;
    m.mode = ZorpAccountModeEnum::child;
    m.isOnline = true;
    m.batteryLevel = 55;
    m.lastKnownLocation = QStringLiteral("Casa");
    m.lastActiveAt = at(10, 20, 30, 456);
    m.zorpTag = QStringLiteral("@lua");
    m.privacySettings = {true, false, true, false, true, false, true};
    return m;
}

} // namespace

// QtTest runs the private slots in declaration order. Each "_data" slot supplies the rows for the
// test slot of the same name.
class TestFamilyRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void enumerationFallbacks_data();
    void enumerationFallbacks();
    void memberWrittenInKeyOrderAndReadBack();
    void planWritesNonesAsNullAndReadsBack();
    void friendRequestWrittenInKeyOrderAndReadBack();
    void sosAlertWrittenInKeyOrderAndReadBack();
    void memberReadDefaults_data();
    void memberReadDefaults();
    void strictReads_data();
    void strictReads();
    void friendRequestDates();
    void tagAndFriendLink_data();
    void tagAndFriendLink();
    void approvalState_data();
    void approvalState();
    void copyWithKeepsWhatIsNotGiven();
};

// Each row stores one JSON value and gives the text the read must give. Names must match exactly:
// "Senior" is not "senior" and falls back. A number is not read as an index: role 0 gives the
// fallback, not the first value. Null, a bool and an empty string also fall back. The fallbacks
// are standard for mode, dependentSenior for role, none for stage, pending for approval and idle
// for SOS status.
void TestFamilyRecords::enumerationFallbacks_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<QString>("expected");

    // Undefined is what a missing key gives from a JSON object lookup, so this row acts as an
    // absent field.
    const QJsonValue absent(QJsonValue::Undefined);
    QTest::newRow("mode by name") << "mode" << QJsonValue("teen") << "ZorpAccountModeEnum.teen";
    QTest::newRow("mode other case") << "mode" << QJsonValue("Senior") << "ZorpAccountModeEnum.standard";
    QTest::newRow("mode absent") << "mode" << absent << "ZorpAccountModeEnum.standard";
    QTest::newRow("role by name") << "role" << QJsonValue("manager") << "ZorpAccountRoleEnum.manager";
    QTest::newRow("role unknown") << "role" << QJsonValue("admin") << "ZorpAccountRoleEnum.dependentSenior";
    QTest::newRow("role index") << "role" << QJsonValue(0) << "ZorpAccountRoleEnum.dependentSenior";
    QTest::newRow("stage by name") << "stage" << QJsonValue("waitingTargetParent")
                                   << "ZorpDoubleHandshakeStageEnum.waitingTargetParent";
    QTest::newRow("stage null") << "stage" << QJsonValue(QJsonValue::Null)
                                << "ZorpDoubleHandshakeStageEnum.none";
    QTest::newRow("approval kept") << "approval" << QJsonValue("blocked")
                                   << "ZorpContactApprovalStatusEnum.blocked";
    QTest::newRow("approval bool") << "approval" << QJsonValue(true)
                                   << "ZorpContactApprovalStatusEnum.pending";
    QTest::newRow("sos kept") << "sos" << QJsonValue("resolved") << "ZorpSosAlertStatusEnum.resolved";
    QTest::newRow("sos empty") << "sos" << QJsonValue("") << "ZorpSosAlertStatusEnum.idle";
}

void TestFamilyRecords::enumerationFallbacks()
{
    QFETCH(QString, type);
    QFETCH(QJsonValue, stored);
    QFETCH(QString, expected);
    QCOMPARE(readEnum(type, stored), expected);
}

// The written text is compared whole, so the key order (privacySettings last and nested), the
// compact form and the date form are all part of the contract. Dates carry three millisecond
// digits and no zone suffix.
void TestFamilyRecords::memberWrittenInKeyOrderAndReadBack()
{
    const ZorpFamilyMemberEntity member = fullMember();
    const QByteArray text = member.toJson().toJson();
    QCOMPARE(
        QString::fromUtf8(text),
        QString::fromUtf8(
            R"({"id":"mem_1","name":"Filha Nova","email":"f@x.com","phone":"+5511999","avatar":"👧",)"
            R"("avatarUrl":"https://a/b.png","zorpTag":"@lua","role":"dependentChild","mode":"child",)"
            R"("isOnline":true,"batteryLevel":55,"lastKnownLocation":"Casa",)"
            R"("lastActiveAt":"2026-03-14T10:20:30.456","privacySettings":{"shareRealtimeLocation":true,)"
            R"("requireDoubleHandshakeForFriends":false,"blockUnknownCallersAndDms":true,)"
            R"("notifyLowBatteryToManagers":false,"allowPublicDirectorySearch":true,)"
            R"("restrictMediaAttachments":false,"autoRecordAudioOnSos":true}})"));
    // Reading the same text back must give an equal member, so every written field must also be
    // read.
    QCOMPARE(ZorpFamilyMemberEntity::fromJson(parse(text)), std::optional(member));
}

// Checks that absent optional fields are written as null rather than left out, and that members
// are written in list order. The senior's role is never set, yet it is written as
// "dependentSenior", so that is the default role. Its settings come from that role's default and
// read as "1011001".
void TestFamilyRecords::planWritesNonesAsNullAndReadsBack()
{
    ZorpFamilyMemberEntity senior;
    senior.id = QStringLiteral("mem_2");
    senior.name = QStringLiteral("Vovô");
    senior.avatar = QStringLiteral("\U0001F474");
    senior.mode = ZorpAccountModeEnum::senior;
    senior.privacySettings
        = ZorpMemberPrivacySettingsEntity::defaultForRole(ZorpAccountRoleEnum::dependentSenior);
    const ZorpFamilyPlanEntity plan {
        QStringLiteral("fam_1"), QStringLiteral("Silva"), QStringLiteral("mem_0"), {fullMember(), senior}};

    const QByteArray text = plan.toJson().toJson();
    // Only the head and the tail are matched. The first member's full text is already fixed by the
    // previous test, so these checks pin the plan's own keys and the second member.
    QVERIFY2(
        text.startsWith(
            R"({"familyId":"fam_1","familyName":"Silva","ownerMemberId":"mem_0","members":[{"id":"mem_1")"),
        text.constData());
    QVERIFY2(
        text.endsWith(
            R"({"id":"mem_2","name":"Vovô","email":null,"phone":null,"avatar":"👴","avatarUrl":null,)"
            R"("zorpTag":null,"role":"dependentSenior","mode":"senior","isOnline":false,"batteryLevel":null,)"
            R"("lastKnownLocation":null,"lastActiveAt":null,"privacySettings":{"shareRealtimeLocation":true,)"
            R"("requireDoubleHandshakeForFriends":false,"blockUnknownCallersAndDms":true,)"
            R"("notifyLowBatteryToManagers":true,"allowPublicDirectorySearch":false,)"
            R"("restrictMediaAttachments":false,"autoRecordAudioOnSos":true}}]})"),
        text.constData());
    QCOMPARE(ZorpFamilyPlanEntity::fromJson(parse(text)), std::optional(plan));
    // A plan with empty strings and no "members" key reads as a default plan. A missing member
    // list therefore reads as empty rather than failing.
    QCOMPARE(ZorpFamilyPlanEntity::fromJson(parse(R"({"familyId":"","familyName":"","ownerMemberId":""})")),
             std::optional(ZorpFamilyPlanEntity {}));
}

// The status is never set here but is written as "pending", so that is the default status.
// decidedAt is a whole second and is written with ".000".
void TestFamilyRecords::friendRequestWrittenInKeyOrderAndReadBack()
{
    ZorpContactPermissionEntity request;
    request.id = QStringLiteral("perm_1");
    request.dependentMemberId = QStringLiteral("mem_1");
    request.dependentName = QStringLiteral("Lua");
    request.contactId = QStringLiteral("ext_rio");
    request.contactName = QStringLiteral("Rio");
    request.contactPhone = QStringLiteral("+55");
    request.contactAvatarUrl = QStringLiteral("https://a/r.png");
    request.contactZorpTag = QStringLiteral("@rio");
    request.handshakeStage = ZorpDoubleHandshakeStageEnum::waitingTargetParent;
    request.requestedAt = at(10, 20, 30, 456);
    request.approvedByMemberId = QStringLiteral("mem_0");
    request.decidedAt = at(10, 25, 0);

    const QByteArray text = request.toJson().toJson();
    QCOMPARE(QString::fromUtf8(text),
             QStringLiteral(R"({"id":"perm_1","dependentMemberId":"mem_1","dependentName":"Lua",)"
                            R"("contactId":"ext_rio","contactName":"Rio","contactPhone":"+55",)"
                            R"("contactAvatarUrl":"https://a/r.png","contactZorpTag":"@rio",)"
                            R"("handshakeStage":"waitingTargetParent","status":"pending",)"
                            R"("requestedAt":"2026-03-14T10:20:30.456","approvedByMemberId":"mem_0",)"
                            R"("decidedAt":"2026-03-14T10:25:00.000"})"));
    // The second argument is the time used in place of an unreadable requestedAt (see
    // friendRequestDates). It is null here, and the valid dates in the text mean it is never used.
    QCOMPARE(ZorpContactPermissionEntity::fromJson(parse(text), QDateTime()), std::optional(request));
}

// memberPhone and the resolve fields stay unset and must appear as null. The coordinates have six
// decimals and must be written back unchanged.
void TestFamilyRecords::sosAlertWrittenInKeyOrderAndReadBack()
{
    ZorpSosAlertEntity alert;
    alert.alertId = QStringLiteral("sos_1");
    alert.memberId = QStringLiteral("mem_2");
    alert.memberName = QStringLiteral("Vovô");
    alert.memberAvatar = QStringLiteral("\U0001F474");
    alert.triggeredAt = at(10, 20, 30, 456);
    alert.latitude = -23.561684;
    alert.longitude = -46.655981;
    alert.locationAddress = QStringLiteral("Av. Paulista");
    alert.batteryLevel = 47;
    alert.status = ZorpSosAlertStatusEnum::acknowledged;
    alert.acknowledgedByMemberId = QStringLiteral("mem_0");
    alert.acknowledgedAt = at(10, 21, 0);

    const QByteArray text = alert.toJson().toJson();
    QCOMPARE(
        QString::fromUtf8(text),
        QString::fromUtf8(R"({"alertId":"sos_1","memberId":"mem_2","memberName":"Vovô","memberPhone":null,)"
                          R"("memberAvatar":"👴","triggeredAt":"2026-03-14T10:20:30.456",)"
                          R"("latitude":-23.561684,"longitude":-46.655981,"locationAddress":"Av. Paulista",)"
                          R"("batteryLevel":47,"status":"acknowledged","acknowledgedByMemberId":"mem_0",)"
                          R"("acknowledgedAt":"2026-03-14T10:21:00.000","resolvedByMemberId":null,)"
                          R"("resolvedAt":null})"));
    QCOMPARE(ZorpSosAlertEntity::fromJson(parse(text), QDateTime()), std::optional(alert));
    // Whole-number coordinates are numbers too.
    const auto whole = ZorpSosAlertEntity::fromJson(
        parse(
            R"({"alertId":"a","memberId":"m","memberName":"n","triggeredAt":"2026-03-14T10:20:30","latitude":-23})"),
        QDateTime());
    // -23 has no fraction but must still read as a number, giving -23.0. The absent status reads
    // as idle.
    QVERIFY(whole);
    QCOMPARE(whole->latitude, std::optional<double>(-23.0));
    QCOMPARE(whole->status, ZorpSosAlertStatusEnum::idle);
}

// Rows give the stored member, the expected role name, the expected switch bits and the expected
// avatar. Absent, null or empty settings all take the role's default. A settings object with some
// switches keeps those and takes the role default for the rest: the owner default is "1111011",
// and storing directory search on and audio off gives "1111110". An unknown role reads as
// dependentSenior with that role's settings. A missing avatar gets a fixed default.
void TestFamilyRecords::memberReadDefaults_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("avatar");

    QTest::newRow("teen without settings")
        << QByteArray(R"({"id":"a","name":"b","role":"dependentTeen"})") << "dependentTeen"
        << "1101001"
        << "\U0001F464";
    QTest::newRow("unknown role") << QByteArray(
        R"({"id":"a","name":"b","role":"boss","privacySettings":null})")
                                  << "dependentSenior"
                                  << "1011001"
                                  << "\U0001F464";
    QTest::newRow("empty settings object")
        << QByteArray(R"({"id":"a","name":"b","role":"owner","avatar":"x","privacySettings":{}})") << "owner"
        << "1111011"
        << "x";
    QTest::newRow("one switch stored") << QByteArray(
        R"({"id":"a","name":"b","role":"owner","privacySettings":{"allowPublicDirectorySearch":true,"autoRecordAudioOnSos":false}})")
                                       << "owner"
                                       << "1111110"
                                       << "\U0001F464";
}

// Besides the row's values, every row leaves mode and isOnline out, so the defaults standard and
// false are checked as well.
void TestFamilyRecords::memberReadDefaults()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, role);
    QFETCH(QString, settings);
    QFETCH(QString, avatar);
    const auto member = ZorpFamilyMemberEntity::fromJson(parse(json));
    QVERIFY(member);
    QCOMPARE(enumName(member->role), role);
    QCOMPARE(bits(member->privacySettings), settings);
    QCOMPARE(member->avatar, avatar);
    QCOMPARE(member->mode, ZorpAccountModeEnum::standard);
    QCOMPARE(member->isOnline, false);
}

// Rows mark which malformed inputs make the whole read fail. A missing or non-string required
// field fails, a wrong-typed optional field fails, and batteryLevel must be a whole number. The
// same field can be lenient or strict depending on form. A date string that does not parse reads
// as no date, but a date given as a number fails. A stage given as a number falls back instead of
// failing. A request without requestedAt fails, although an unparseable one falls back (see
// friendRequestDates).
void TestFamilyRecords::strictReads_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("readable");

    QTest::newRow("member minimal") << "member" << QByteArray(R"({"id":"a","name":"b"})") << true;
    QTest::newRow("member without name") << "member" << QByteArray(R"({"id":"a"})") << false;
    QTest::newRow("member null name") << "member" << QByteArray(R"({"id":"a","name":null})") << false;
    QTest::newRow("member numeric id") << "member" << QByteArray(R"({"id":7,"name":"b"})") << false;
    QTest::newRow("battery fraction")
        << "member" << QByteArray(R"({"id":"a","name":"b","batteryLevel":40.5})") << false;
    QTest::newRow("battery text") << "member" << QByteArray(R"({"id":"a","name":"b","batteryLevel":"40"})")
                                  << false;
    QTest::newRow("online as text") << "member" << QByteArray(R"({"id":"a","name":"b","isOnline":"true"})")
                                    << false;
    QTest::newRow("settings as text")
        << "member" << QByteArray(R"({"id":"a","name":"b","privacySettings":"x"})") << false;
    QTest::newRow("switch as number")
        << "member" << QByteArray(R"({"id":"a","name":"b","privacySettings":{"restrictMediaAttachments":1}})")
        << false;
    QTest::newRow("bad date is no date")
        << "member" << QByteArray(R"({"id":"a","name":"b","lastActiveAt":"ontem"})") << true;
    QTest::newRow("date as number") << "member" << QByteArray(R"({"id":"a","name":"b","lastActiveAt":5})")
                                    << false;
    QTest::newRow("plan without owner")
        << "plan" << QByteArray(R"({"familyId":"f","familyName":"n"})") << false;
    QTest::newRow("plan members text")
        << "plan" << QByteArray(R"({"familyId":"f","familyName":"n","ownerMemberId":"o","members":"x"})")
        << false;
    // One unreadable member fails the whole plan rather than being skipped.
    QTest::newRow("plan bad member")
        << "plan"
        << QByteArray(R"({"familyId":"f","familyName":"n","ownerMemberId":"o","members":[{"id":"a"}]})")
        << false;
    // "[]" parses as an array, and a plan must be an object.
    QTest::newRow("plan is array") << "plan" << QByteArray("[]") << false;
    QTest::newRow("request without time")
        << "request"
        << QByteArray(
               R"({"id":"p","dependentMemberId":"d","dependentName":"n","contactId":"c","contactName":"x"})")
        << false;
    QTest::newRow("request stage number")
        << "request"
        << QByteArray(
               R"({"id":"p","dependentMemberId":"d","dependentName":"n","contactId":"c","contactName":"x","handshakeStage":3,"requestedAt":"2026-01-01T00:00:00"})")
        << true;
    QTest::newRow("alert latitude text")
        << "sos"
        << QByteArray(
               R"({"alertId":"a","memberId":"m","memberName":"n","triggeredAt":"2026-01-01T00:00:00","latitude":"-23"})")
        << false;
    QTest::newRow("alert battery fraction")
        << "sos"
        << QByteArray(
               R"({"alertId":"a","memberId":"m","memberName":"n","triggeredAt":"2026-01-01T00:00:00","batteryLevel":0.5})")
        << false;
}

// Maps each kind to its reader and records only whether it gave a value. Kinds other than member,
// plan and request go to the SOS reader, which gets a null read time.
void TestFamilyRecords::strictReads()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, json);
    QFETCH(bool, readable);
    const QJsonValue value = parse(json);
    bool read = false;
    if (kind == QLatin1String("member"))
        read = ZorpFamilyMemberEntity::fromJson(value).has_value();
    else if (kind == QLatin1String("plan"))
        read = ZorpFamilyPlanEntity::fromJson(value).has_value();
    else if (kind == QLatin1String("request"))
        read = ZorpContactPermissionEntity::fromJson(value, QDateTime()).has_value();
    else
        read = ZorpSosAlertEntity::fromJson(value, QDateTime()).has_value();
    QCOMPARE(read, readable);
}

// An unparseable requestedAt is replaced by the read time passed in, so a request is never left
// without one. An unparseable decidedAt becomes none.
void TestFamilyRecords::friendRequestDates()
{
    const QDateTime readTime = at(9, 0, 0);
    const auto request = ZorpContactPermissionEntity::fromJson(
        parse(R"({"id":"p","dependentMemberId":"d","dependentName":"n","contactId":"c","contactName":"x",)"
              R"("requestedAt":"não é data","decidedAt":"também não"})"),
        readTime);
    QVERIFY(request);
    QCOMPARE(request->requestedAt, readTime);
    QVERIFY(!request->decidedAt);

    // A time written with a zone is the same instant, kept as local time.
    const auto zoned = ZorpContactPermissionEntity::fromJson(
        parse(R"({"id":"p","dependentMemberId":"d","dependentName":"n","contactId":"c","contactName":"x",)"
              R"("requestedAt":"2026-03-14T10:20:30.456Z"})"),
        readTime);
    QVERIFY(zoned);
    // QDateTime equality compares instants across time specs, so this checks the instant. The next
    // line checks separately that the value is held as local time.
    QCOMPARE(zoned->requestedAt, QDateTime(QDate(2026, 3, 14), QTime(10, 20, 30, 456), Qt::UTC));
    QCOMPARE(zoned->requestedAt.timeSpec(), Qt::LocalTime);
}

// Rows give a name, the stored tag, the tag expected from effectiveZorpTag and the expected friend
// payload. A derived tag is the name lowercased with spaces, hyphens, accented letters and
// punctuation dropped, keeping ASCII letters, digits and underscores. For example, "Filha
// Mais-Nova_2" becomes "@filhamaisnova_2". A stored tag without "@" gets one, and an empty stored
// tag counts as none. In the payload the name is percent-encoded as UTF-8, with space as %20 and
// "&" as %26, while "(", ")" and "!" stay as they are.
void TestFamilyRecords::tagAndFriendLink_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("storedTag"); // "-" for none
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("link");

    QTest::newRow("tag from name") << "Filha Mais-Nova_2"
                                   << "-"
                                   << "@filhamaisnova_2"
                                   << "vesk://friend?tag=@filhamaisnova_2&id=mem_1&name=Filha%20Mais-Nova_2";
    QTest::newRow("tag gets @") << "Filha Nova"
                                << "lua"
                                << "@lua"
                                << "vesk://friend?tag=@lua&id=mem_1&name=Filha%20Nova";
    QTest::newRow("tag kept") << "Filha Nova"
                              << "@lua"
                              << "@lua"
                              << "vesk://friend?tag=@lua&id=mem_1&name=Filha%20Nova";
    QTest::newRow("empty tag is none") << "Ana Júlia"
                                       << ""
                                       << "@anajlia"
                                       << "vesk://friend?tag=@anajlia&id=mem_1&name=Ana%20J%C3%BAlia";
    QTest::newRow("reserved characters") << "Zé & Cia (ok)!"
                                         << "ze"
                                         << "@ze"
                                         << "vesk://friend?tag=@ze&id=mem_1&name=Z%C3%A9%20%26%20Cia%20(ok)!";
}

// The member has only an id and a name, so the tag and payload depend only on the row's name and
// stored tag.
void TestFamilyRecords::tagAndFriendLink()
{
    QFETCH(QString, name);
    QFETCH(QString, storedTag);
    QFETCH(QString, tag);
    QFETCH(QString, link);
    ZorpFamilyMemberEntity member;
    member.id = QStringLiteral("mem_1");
    member.name = name;
    if (storedTag != QLatin1String("-"))
        member.zorpTag = storedTag;
    QCOMPARE(member.effectiveZorpTag(), tag);
    QCOMPARE(member.friendQrPayload(), link);
}

// Rows show that a waiting stage counts as pending whatever the status, even rejected, and that it
// blocks approval even when the status says approved. Approval needs status approved with stage
// none or completed. A rejected stage makes the request neither pending nor approved, and so does
// a blocked status.
void TestFamilyRecords::approvalState_data()
{
    QTest::addColumn<QJsonValue>("stage");
    QTest::addColumn<QJsonValue>("status");
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("approved");

    QTest::newRow("waiting target, rejected")
        << QJsonValue("waitingTargetParent") << QJsonValue("rejected") << true << false;
    QTest::newRow("none, approved") << QJsonValue("none") << QJsonValue("approved") << false << true;
    QTest::newRow("completed, approved")
        << QJsonValue("completed") << QJsonValue("approved") << false << true;
    QTest::newRow("waiting requester, approved")
        << QJsonValue("waitingRequesterParent") << QJsonValue("approved") << true << false;
    QTest::newRow("rejected, approved") << QJsonValue("rejected") << QJsonValue("approved") << false << false;
    QTest::newRow("completed, pending") << QJsonValue("completed") << QJsonValue("pending") << true << false;
    QTest::newRow("none, blocked") << QJsonValue("none") << QJsonValue("blocked") << false << false;
}

// Stage and status are built from their stored names, so each row also relies on enumFromJson
// matching those exact names.
void TestFamilyRecords::approvalState()
{
    QFETCH(QJsonValue, stage);
    QFETCH(QJsonValue, status);
    QFETCH(bool, pending);
    QFETCH(bool, approved);
    ZorpContactPermissionEntity request;
    request.handshakeStage = enumFromJson<ZorpDoubleHandshakeStageEnum>(stage);
    request.status = enumFromJson<ZorpContactApprovalStatusEnum>(status);
    QCOMPARE(request.isPending(), pending);
    QCOMPARE(request.isApproved(), approved);
}

// Checks that copyWith changes only the fields given and keeps every other field. Passing the old
// name and battery back restores a member equal to the original. Changing the role from
// dependentChild to manager turns isDependent from true to false.
void TestFamilyRecords::copyWithKeepsWhatIsNotGiven()
{
    const ZorpFamilyMemberEntity member = fullMember();
    const ZorpFamilyMemberEntity renamed
        = member.copyWith({.name = QStringLiteral("Lua"), .batteryLevel = 12});
    QCOMPARE(renamed.name, QStringLiteral("Lua"));
    QCOMPARE(renamed.batteryLevel, std::optional<int>(12));
    QCOMPARE(renamed.copyWith({.name = member.name, .batteryLevel = member.batteryLevel}), member);
    QVERIFY(member.isDependent());
    QVERIFY(!member.copyWith({.role = ZorpAccountRoleEnum::manager}).isDependent());
}

// Runs this class through QTest::qExec and passes its result back, which is zero when every test
// passed.
int runFamilyRecordsTests(int argc, char **argv)
{
    TestFamilyRecords tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "family_records_test.moc"
