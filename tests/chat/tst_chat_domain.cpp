// Guards the chat records and the chat state's pure rules: a wrong type or default read, a wrong list picked.
#include "features/chat/domain/channel_entity.h"
#include "features/chat/domain/json_field_reader.h"
#include "features/chat/domain/message_entity.h"
#include "features/chat/domain/resolve_display_name.h"
#include "features/chat/domain/vault_item_entity.h"
#include "features/chat/domain/workspace_member_entity.h"
#include "features/chat/presentation/cubit/chat_state.h"
#include "support/chat_test_support.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>
#include <ctime>

using namespace vesk;
using vesk::testing::idsOf;

namespace {

// Each slot checks one rule of the chat domain through public calls only. Records are written with
// toJson, parsed back through the two parse helpers and compared, and bad JSON is fed to fromJson
// to see it fail with an error text. ChatState values are built by hand to check which lists its
// getters pick and what copyWith keeps or clears. Each data-driven slot pairs with a _data slot:
// QTest runs the plain slot once per row, and QFETCH reads that row's values. initTestCase runs
// first and sets the process time zone, which the time checks rely on; apart from that zone, no
// slot shares state with another.
QJsonObject parse(const char *json)
{
    // A malformed or non-object document gives an empty QJsonObject rather than an error, so a
    // typo in a literal shows up as a failed read, not a crash.
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QJsonObject parse(const OrderedJsonObject &json)
{
    // Going through the text form turns the writer's ordered object into what a reader sees on the
    // wire. Key order is lost here; only recordsWriteTheirKeysInOrder checks that.
    return QJsonDocument::fromJson(json.toJson()).object();
}

GroupMemberEntity member(const char *userId, const char *email, GroupRole role, GroupMemberStatus status)
{
    // Only the four fields the tests vary are set; every other field keeps its default.
    GroupMemberEntity m;
    m.userId = QString::fromUtf8(userId);
    m.email = QString::fromUtf8(email);
    m.role = role;
    m.status = status;
    return m;
}

} // namespace

// QTest runs the slots under private Q_SLOTS in declaration order. A slot named X_data supplies
// the rows for slot X, and initTestCase runs once before all of them.
class TestChatDomain : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void localTimesAcrossDaylightSaving_data();
    void localTimesAcrossDaylightSaving();
    void recordsWriteTheirKeysInOrder();
    void recordsRoundTrip();
    void wrongTypeFailsTheRead_data();
    void wrongTypeFailsTheRead();
    void channelReadingRules_data();
    void channelReadingRules();
    void memberDefaults();
    void isAdmin_data();
    void isAdmin();
    void resolveDisplayName_data();
    void resolveDisplayName();
    void workspaceMemberTakesTextForms();
    void vaultItemRules();
    void copyWithNeverClearsOptionals();
    void replyMarker_data();
    void replyMarker();
    void replyMarkerRoundTrip_data();
    void replyMarkerRoundTrip();
    void serverRecordKind_data();
    void serverRecordKind();
    void serverRecordReplyPrecedence();
    void initialStateGetters();
    void workspaceGetters();
    void copyWithRules();
};

void TestChatDomain::initTestCase()
{
    // A zone with daylight saving, so remembered offsets have transitions to get wrong.
    qputenv("TZ", "Europe/Lisbon");
    // tzset makes the C library reread TZ, so local time follows the new zone for the rest of the
    // process.
    tzset();
}

void TestChatDomain::localTimesAcrossDaylightSaving_data()
{
    // Each row is one instant in epoch milliseconds. The times are written in UTC with a trailing
    // Z, so a row's value doesn't depend on the machine's zone.
    QTest::addColumn<qint64>("ms");
    const auto at = [](const char *iso) {
        return QDateTime::fromString(QLatin1String(iso), Qt::ISODateWithMs).toMSecsSinceEpoch();
    };
    // Out of time order on purpose: each row may fall outside the span the previous one remembered.
    QTest::newRow("winter") << at("2026-01-15T12:00:00.000Z");
    QTest::newRow("summer") << at("2026-07-15T12:00:00.000Z");
    // The row names place the spring change at 01:00 UTC. This row and the next sit one
    // millisecond apart on either side of it, so an offset remembered from the wrong side would be
    // an hour off.
    QTest::newRow("just before the spring change") << at("2026-03-29T00:59:59.999Z");
    QTest::newRow("at the spring change") << at("2026-03-29T01:00:00.000Z");
    QTest::newRow("winter again") << at("2026-12-01T00:00:00.000Z");
    QTest::newRow("just before the autumn change") << at("2026-10-25T00:59:59.999Z");
    QTest::newRow("at the autumn change") << at("2026-10-25T01:00:00.000Z");
    // The epoch and a date far in the future probe both ends of the range a zone lookup has to
    // cover.
    QTest::newRow("epoch") << qint64(0);
    QTest::newRow("far future") << at("2200-07-01T00:00:00.000Z");
}

// Checks that dateTimeFromEpochMs keeps the exact instant and gives it the same UTC offset that
// Qt's own zone data gives for Lisbon at that instant.
void TestChatDomain::localTimesAcrossDaylightSaving()
{
    QFETCH(qint64, ms);
    const QTimeZone lisbon(QByteArrayLiteral("Europe/Lisbon"));
    // Without zone data the reference offset can't be computed, so the row is skipped rather than
    // failed.
    if (!lisbon.isValid())
        QSKIP("no time-zone data on this machine");
    const auto time = JsonFieldReader::dateTimeFromEpochMs(ms);
    // An empty result fails here, before the arrow below dereferences it.
    QVERIFY(time);
    QCOMPARE(time->toMSecsSinceEpoch(), ms);
    QCOMPARE(time->offsetFromUtc(), QDateTime::fromMSecsSinceEpoch(ms, lisbon).offsetFromUtc());
}

// Pins the exact text each record writes, key order included, so a change to a writer's field
// order or to a default shows up as a string mismatch.
void TestChatDomain::recordsWriteTheirKeysInOrder()
{
    // Only id, name, type and one member are set. Every other key in the expected text comes from
    // defaults: topic and creator_id null, the four privacy flags and an empty scope. is_private
    // is written both inside privacy and at the top level, true in both places.
    ChannelEntity channel;
    channel.id = QStringLiteral("grp-1");
    channel.name = QStringLiteral("Grupo");
    // voiceHuddle is written as voice_huddle, the same text that channelReadingRules reads back as
    // voiceHuddle.
    channel.type = ChannelType::voiceHuddle;
    channel.members = {member("u1", "u1@x", GroupRole::admin, GroupMemberStatus::pending)};
    QCOMPARE(
        QString::fromUtf8(channel.toJson().toJson()),
        QStringLiteral(R"({"id":"grp-1","name":"Grupo","topic":null,"type":"voice_huddle","creator_id":null,)"
                       R"("members":[{"user_id":"u1","email":"u1@x","user_name":"Usuário","avatar_url":null,)"
                       R"("avatar":"👤","role":"admin","status":"pending","is_online":false}],)"
                       R"("privacy":{"is_private":true,"only_admins_can_invite":true,)"
                       R"("only_admins_can_message":false,"only_admins_can_edit_info":true},)"
                       R"("is_private":true,"scope":""})"));

    // Only the id is set. This record writes camelCase keys, unlike the snake_case keys of the
    // channel record.
    WorkspaceMemberEntity contact;
    contact.id = QStringLiteral("7");
    QCOMPARE(QString::fromUtf8(contact.toJson().toJson()),
             QStringLiteral(R"({"id":"7","username":"","email":"","name":"","role":null,"isOnline":false,)"
                            R"("avatar":"👤","avatarUrl":null})"));

    VaultItemEntity item;
    item.id = QStringLiteral("vault-1");
    item.type = VaultItemType::todo;
    item.fileSize = 10;
    // createdAt is written as epoch milliseconds, so 1234 ms comes out as the bare number 1234.
    item.createdAt = QDateTime::fromMSecsSinceEpoch(1234);
    QCOMPARE(
        QString::fromUtf8(item.toJson().toJson()),
        QStringLiteral(R"({"id":"vault-1","title":"","content":"","type":"todo","url":null,"fileName":null,)"
                       R"("fileSize":10,"isCompleted":false,"isPersonal":true,"workspaceId":"default",)"
                       R"("createdAt":1234})"));
}

// Each record is written, parsed and read again. Equality with the source shows that every set
// field survives, optional ones included.
void TestChatDomain::recordsRoundTrip()
{
    ChannelEntity channel;
    channel.id = QStringLiteral("grp-9");
    channel.name = QStringLiteral("Nove");
    channel.topic = QStringLiteral("tópico");
    channel.type = ChannelType::board;
    channel.creatorId = QStringLiteral("ana@x");
    channel.members = {member("ana@x", "ana@x", GroupRole::admin, GroupMemberStatus::accepted),
                       member("", "bia@x", GroupRole::member, GroupMemberStatus::pending)};
    // Only the second member gets avatarUrl and isOnline set, so both the absent and the set form
    // pass through the round trip.
    channel.members[1].avatarUrl = QStringLiteral("http://x/b.png");
    channel.members[1].isOnline = true;
    // Each of these flags differs from the default written in recordsWriteTheirKeysInOrder, so a
    // reader that ignored the privacy object would fail the comparison.
    channel.privacySettings = GroupPrivacySettings {false, false, true, false};
    channel.scope = QStringLiteral("personal");
    QCOMPARE(ChannelEntity::fromJson(parse(channel.toJson())), channel);

    // The client's own kinds travel as text.
    ChannelEntity direct = channel;
    direct.type = ChannelType::directMessage;
    // directMessage comes back as text, so only the type is compared, not the whole record.
    QCOMPARE(ChannelEntity::fromJson(parse(direct.toJson()))->type, ChannelType::text);

    // The values here differ from the defaults written in recordsWriteTheirKeysInOrder, so a field
    // the reader dropped would surface in the comparison.
    WorkspaceMemberEntity contact {QStringLiteral("id"),      QStringLiteral("user"),
                                   QStringLiteral("e@x"),     QStringLiteral("Nome"),
                                   QStringLiteral("Contato"), true,
                                   QStringLiteral("🐱"),       QStringLiteral("http://x/a.png")};
    QCOMPARE(WorkspaceMemberEntity::fromJson(parse(contact.toJson())), contact);

    VaultItemEntity item;
    item.id = QStringLiteral("vault-2");
    item.title = QStringLiteral("t");
    item.content = QStringLiteral("c");
    item.type = VaultItemType::link;
    item.url = QStringLiteral("http://x");
    item.fileName = QStringLiteral("f.txt");
    // 2^40 bytes is past 32 bits, so a reader or writer that narrowed fileSize to int would lose
    // it.
    item.fileSize = 1LL << 40;
    item.isCompleted = true;
    item.isPersonal = false;
    item.workspaceId = QStringLiteral("ws-1");
    // A real epoch time with non-zero milliseconds checks that createdAt keeps millisecond
    // precision.
    item.createdAt = QDateTime::fromMSecsSinceEpoch(1700000000123);
    QCOMPARE(VaultItemEntity::fromJson(parse(item.toJson())), item);
}

void TestChatDomain::wrongTypeFailsTheRead_data()
{
    // Each row names which reader to call and gives JSON where one key has the wrong type. The
    // rows cover text, list, object and flag fields, plus fields nested in privacy and in a
    // member.
    QTest::addColumn<QString>("record");
    QTest::addColumn<QByteArray>("json");
    const auto row = [](const char *name, const char *record, const char *json) {
        QTest::newRow(name) << QString::fromUtf8(record) << QByteArray(json);
    };
    row("channel id number", "channel", R"({"id":5})");
    row("channel topic list", "channel", R"({"topic":[]})");
    row("channel members object", "channel", R"({"members":{}})");
    row("channel is_private text", "channel", R"({"is_private":"false"})");
    row("channel privacy flag number", "channel", R"({"privacy":{"only_admins_can_invite":1}})");
    row("channel member name number", "channel", R"({"members":[{"user_name":1}]})");
    row("member role number", "member", R"({"role":1})");
    row("member is_online text", "member", R"({"is_online":"true"})");
    row("member avatar_url flag", "member", R"({"avatar_url":true})");
    // A vault item without an id fails. The channel and member readers accept objects with no id,
    // as channelReadingRules and memberDefaults show.
    row("vault item without id", "vault", R"({"title":"t"})");
    row("vault item id number", "vault", R"({"id":3})");
    // 1.5 is a number but not a whole one, so it is rejected rather than rounded.
    row("vault fileSize fractional", "vault", R"({"id":"v","fileSize":1.5})");
    row("vault createdAt text", "vault", R"({"id":"v","createdAt":"0"})");
    // 1e300 is valid JSON but beyond any millisecond count a date can hold, so the read fails.
    row("vault createdAt out of range", "vault", R"({"id":"v","createdAt":1e300})");
    row("vault isPersonal number", "vault", R"({"id":"v","isPersonal":0})");
}

// A failed read must both return an empty result and fill the error text; checking only one would
// let a reader fail silently.
void TestChatDomain::wrongTypeFailsTheRead()
{
    QFETCH(QString, record);
    QFETCH(QByteArray, json);
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    QString error;
    bool read = false;
    // Rows whose record is neither channel nor member fall through to the vault reader.
    if (record == QLatin1String("channel"))
        read = ChannelEntity::fromJson(object, &error).has_value();
    else if (record == QLatin1String("member"))
        read = GroupMemberEntity::fromJson(object, &error).has_value();
    else
        read = VaultItemEntity::fromJson(object, &error).has_value();
    QVERIFY(!read);
    QVERIFY(!error.isEmpty());
}

void TestChatDomain::channelReadingRules_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("type");
    QTest::addColumn<GroupPrivacySettings>("privacy");
    QTest::addColumn<int>("memberCount");
    // A default-constructed GroupPrivacySettings stands for the flags a channel gets when neither
    // privacy nor is_private decides them.
    QTest::newRow("direct type reads as text")
        << QByteArray(R"({"type":"direct"})") << int(ChannelType::text) << GroupPrivacySettings {} << 0;
    // A type that isn't text falls back to text instead of failing, unlike the wrong-type rows of
    // wrongTypeFailsTheRead.
    QTest::newRow("type of another JSON type")
        << QByteArray(R"({"type":3})") << int(ChannelType::text) << GroupPrivacySettings {} << 0;
    // is_private false on its own flips only the first flag. The other three keep their defaults,
    // giving false, true, false, true.
    QTest::newRow("is_private false alone")
        << QByteArray(R"({"type":"voice_huddle","is_private":false})") << int(ChannelType::voiceHuddle)
        << GroupPrivacySettings {false, true, false, true} << 0;
    // A present privacy object decides all four flags, and the top-level is_private is ignored.
    // Starting from the defaults true, true, false, true, only_admins_can_message true sets the
    // third flag, so all four are true.
    QTest::newRow("privacy object wins")
        << QByteArray(R"({"privacy":{"only_admins_can_message":true},"is_private":false})")
        << int(ChannelType::text) << GroupPrivacySettings {true, true, true, true} << 0;
    // A privacy value that isn't an object is treated as absent, so is_private false applies just
    // as in the is_private false alone row.
    QTest::newRow("privacy not an object")
        << QByteArray(R"({"privacy":"x","is_private":false})") << int(ChannelType::text)
        << GroupPrivacySettings {false, true, false, true} << 0;
    // Entries of members that aren't objects are skipped rather than failing the read, so one
    // member comes from two entries.
    QTest::newRow("members holding a number and an object")
        << QByteArray(R"({"type":"board","members":[1,{"user_id":"u"}]})") << int(ChannelType::board)
        << GroupPrivacySettings {} << 1;
}

void TestChatDomain::channelReadingRules()
{
    QFETCH(QByteArray, json);
    QFETCH(int, type);
    QFETCH(GroupPrivacySettings, privacy);
    QFETCH(int, memberCount);
    const auto channel = ChannelEntity::fromJson(QJsonDocument::fromJson(json).object());
    QVERIFY(channel);
    // The column holds the enum as an int, so the read type is cast before comparing.
    QCOMPARE(int(channel->type), type);
    QCOMPARE(channel->privacySettings, privacy);
    QCOMPARE(channel->members.size(), memberCount);
}

void TestChatDomain::memberDefaults()
{
    // Given only user_id, the reader copies it into email, and every other field stays at its
    // default. The capitalised role ADMIN reads as the default role, not as a distinct one.
    const auto onlyId = GroupMemberEntity::fromJson(parse(R"({"user_id":"u@x","role":"ADMIN"})"));
    QVERIFY(onlyId);
    GroupMemberEntity expected;
    expected.userId = QStringLiteral("u@x");
    expected.email = QStringLiteral("u@x");
    QCOMPARE(*onlyId, expected);
    // name is accepted in place of user_name, and when both are present user_name wins.
    QCOMPARE(GroupMemberEntity::fromJson(parse(R"({"name":"Nome"})"))->userName, QStringLiteral("Nome"));
    QCOMPARE(GroupMemberEntity::fromJson(parse(R"({"user_name":"A","name":"B"})"))->userName,
             QStringLiteral("A"));
}

void TestChatDomain::isAdmin_data()
{
    // Rows pair a member list and an id with whether isAdmin must hold. The channel's creatorId is
    // always creator, as set in isAdmin.
    QTest::addColumn<QList<GroupMemberEntity>>("members");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("admin");
    // Both are admins with empty user ids, so they can only match by e-mail; one has accepted and
    // one is pending.
    const auto adminByMail = member("", "Ana@X.com", GroupRole::admin, GroupMemberStatus::accepted);
    const auto pendingByMail = member("", "ana@x.com", GroupRole::admin, GroupMemberStatus::pending);
    QTest::newRow("e-mail differing in case") << QList {adminByMail} << QStringLiteral("ana@x.com") << true;
    QTest::newRow("pending admin") << QList {pendingByMail} << QStringLiteral("ana@x.com") << false;
    // A pending admin earlier in the list doesn't stop the search; the later accepted one still
    // makes the answer true.
    QTest::newRow("pending, then accepted admin")
        << QList {pendingByMail, adminByMail} << QStringLiteral("ana@x.com") << true;
    // The creator counts as admin with no member entry, but the creator id is compared with case,
    // unlike e-mails.
    QTest::newRow("creator") << QList<GroupMemberEntity> {} << QStringLiteral("creator") << true;
    QTest::newRow("creator id differs in case")
        << QList<GroupMemberEntity> {} << QStringLiteral("CREATOR") << false;
    // An empty id is not admin even though the list holds an accepted admin whose user id is also
    // empty, so empty doesn't match empty.
    QTest::newRow("empty id") << QList {adminByMail} << QString() << false;
    // An accepted member matched by user id is still not admin; the role matters as well as the
    // status.
    QTest::newRow("accepted member") << QList {member("ana", "", GroupRole::member,
                                                      GroupMemberStatus::accepted)}
                                     << QStringLiteral("ana") << false;
}

void TestChatDomain::isAdmin()
{
    QFETCH(QList<GroupMemberEntity>, members);
    QFETCH(QString, asked);
    QFETCH(bool, admin);
    ChannelEntity channel;
    channel.creatorId = QStringLiteral("creator");
    channel.members = members;
    QCOMPARE(channel.isAdmin(asked), admin);
}

void TestChatDomain::resolveDisplayName_data()
{
    // Rows give an identifier, a member list and the name resolveDisplayName must return.
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QList<WorkspaceMemberEntity>>("members");
    QTest::addColumn<QString>("name");
    WorkspaceMemberEntity named;
    named.email = QStringLiteral("ana@x.com");
    named.name = QStringLiteral("Ana Souza");
    WorkspaceMemberEntity unnamed = named;
    unnamed.name.clear();
    WorkspaceMemberEntity byId;
    byId.id = QStringLiteral("u-7");
    byId.name = QStringLiteral("Sete");
    QTest::newRow("no members keeps the blank")
        << QStringLiteral(" Ana@x.com") << QList<WorkspaceMemberEntity> {} << QStringLiteral(" Ana");
    // Matching a member by e-mail ignores the leading blank and the case, and gives that member's
    // name.
    QTest::newRow("member by e-mail")
        << QStringLiteral(" Ana@X.com") << QList {named} << QStringLiteral("Ana Souza");
    // A matching member with an empty name is passed over, and the next match that has a name is
    // used.
    QTest::newRow("member without a name")
        << QStringLiteral("ana@x.com") << QList {unnamed, named} << QStringLiteral("Ana Souza");
    // If the only match has no name, the result falls back to the part before the @.
    QTest::newRow("only an unnamed member")
        << QStringLiteral("ana@x.com") << QList {unnamed} << QStringLiteral("ana");
    // Ids match regardless of case: U-7 finds the member with id u-7.
    QTest::newRow("member by id") << QStringLiteral("U-7") << QList {byId} << QStringLiteral("Sete");
    // An identifier with no @ and no matching member comes back unchanged.
    QTest::newRow("plain identifier")
        << QStringLiteral("Fulano") << QList {named} << QStringLiteral("Fulano");
}

void TestChatDomain::resolveDisplayName()
{
    QFETCH(QString, identifier);
    QFETCH(QList<WorkspaceMemberEntity>, members);
    QFETCH(QString, name);
    QCOMPARE(vesk::resolveDisplayName(identifier, members), name);
}

void TestChatDomain::workspaceMemberTakesTextForms()
{
    // This reader is lenient where the group member reader is strict. A numeric id becomes its
    // text, and a wrong type gives a default instead of failing.
    const auto member = WorkspaceMemberEntity::fromJson(parse(R"({"id":42,"isOnline":"true","role":null})"));
    QCOMPARE(member.id, QStringLiteral("42"));
    // isOnline as the text "true" doesn't read as true; only a JSON true does, as the last line
    // checks.
    QVERIFY(!member.isOnline);
    QVERIFY(!member.role);
    // An absent avatar takes the same default that recordsWriteTheirKeysInOrder shows written.
    QCOMPARE(member.avatar, QStringLiteral("👤"));
    QVERIFY(WorkspaceMemberEntity::fromJson(parse(R"({"isOnline":true})")).isOnline);
}

void TestChatDomain::vaultItemRules()
{
    // An unknown type text reads as note. createdAt 0 is a real instant, the epoch, not a missing
    // time.
    const auto item = VaultItemEntity::fromJson(parse(R"({"id":"v","type":"unknown","createdAt":0})"));
    QVERIFY(item);
    QCOMPARE(item->type, VaultItemType::note);
    QCOMPARE(item->createdAt, QDateTime::fromMSecsSinceEpoch(0));
    // Shown in the machine's own zone.
    QCOMPARE(item->createdAt.offsetFromUtc(), QDateTime::fromMSecsSinceEpoch(0).offsetFromUtc());
    // Writing it back gives 0 again, so the local zone changes only the display, not the stored
    // number.
    QCOMPARE(parse(item->toJson()).value(QLatin1String("createdAt")).toInteger(), 0);
    // An absent workspaceId or isPersonal takes the default the writer showed: "default" and true.
    QCOMPARE(item->workspaceId, QStringLiteral("default"));
    QVERIFY(item->isPersonal);
    // Without a creation time the moment of reading is taken.
    const QDateTime before = QDateTime::currentDateTime();
    const auto fresh = VaultItemEntity::fromJson(parse(R"({"id":"v"})"));
    // Only a lower bound is checked, since the read happens after before was taken.
    QVERIFY(fresh->createdAt >= before.addMSecs(-1));
}

void TestChatDomain::copyWithNeverClearsOptionals()
{
    // Three optional fields are set first, so the copy can show whether leaving them out of
    // copyWith keeps them.
    MessageEntity message;
    message.attachmentUrl = QStringLiteral("http://x/a");
    message.editedAt = QDateTime::fromMSecsSinceEpoch(5);
    message.audioTranscript = QStringLiteral("texto");
    // Only content and isTranscribing are given; the three optionals are left out and must come
    // through unchanged.
    const MessageEntity copy = message.copyWith({.content = QStringLiteral("novo"), .isTranscribing = true});
    QCOMPARE(copy.content, QStringLiteral("novo"));
    QVERIFY(copy.isTranscribing);
    QCOMPARE(copy.attachmentUrl, message.attachmentUrl);
    QCOMPARE(copy.editedAt, message.editedAt);
    QCOMPARE(copy.audioTranscript, message.audioTranscript);

    ChannelEntity channel;
    channel.topic = QStringLiteral("t");
    QCOMPARE(channel.copyWith({.name = QStringLiteral("n")}).topic, channel.topic);
    // unreadCount is given alone and must be taken.
    QCOMPARE(channel.copyWith({.unreadCount = 3}).unreadCount, 3);

    WorkspaceMemberEntity contact;
    contact.avatarUrl = QStringLiteral("http://x/a.png");
    QCOMPARE(contact.copyWith({.isOnline = true}).avatarUrl, contact.avatarUrl);

    const GroupPrivacySettings privacy {true, true, false, false};
    // Only isPrivate is given, so the other three flags keep their values: true, true, false,
    // false becomes false, true, false, false.
    QCOMPARE(privacy.copyWith({.isPrivate = false}), (GroupPrivacySettings {false, true, false, false}));
}

void TestChatDomain::replyMarker_data()
{
    // Rows give a message text and the ReplyMeta that extractReplyMeta must split it into: the
    // body, then the quoted id, sender and text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<ReplyMeta>("expected");
    // A marker is an HTML comment holding a JSON object, placed before the reply body.
    const QString marker = QStringLiteral(R"(<!--reply:{"id":"m1","sender":"Ana","text":"Oi"}-->)");
    const auto reply = [](const char *text) {
        return ReplyMeta {QString::fromUtf8(text), QStringLiteral("m1"), QStringLiteral("Ana"),
                          QStringLiteral("Oi")};
    };
    const auto whole = [](const QString &text) {
        return ReplyMeta {text, std::nullopt, std::nullopt, std::nullopt};
    };
    // One line break after the marker is dropped, whether \n or \r\n; a second break stays part of
    // the body.
    QTest::newRow("line feed") << marker + QStringLiteral("\nresposta") << reply("resposta");
    QTest::newRow("carriage return and line feed")
        << marker + QStringLiteral("\r\nresposta") << reply("resposta");
    QTest::newRow("two line feeds keep one")
        << marker + QStringLiteral("\n\nresposta") << reply("\nresposta");
    // The body may also follow the marker directly.
    QTest::newRow("no line break") << marker + QStringLiteral("resposta") << reply("resposta");
    const QString notObject = QStringLiteral("<!--reply:[1]-->\nx");
    // When the marker isn't a JSON object, has no closing mark or holds a value of the wrong type,
    // nothing is split: the whole text is the body and the three reply fields stay empty.
    QTest::newRow("not an object") << notObject << whole(notObject);
    const QString unclosed = QStringLiteral(R"(<!--reply:{"id":"m1"} sem fim)");
    QTest::newRow("no closing mark") << unclosed << whole(unclosed);
    const QString numeric = QStringLiteral(R"(<!--reply:{"id":1}-->x)");
    QTest::newRow("value of another type") << numeric << whole(numeric);
    // Absent or null keys give empty reply fields, but the marker is still removed, unlike in the
    // wrong-type row.
    QTest::newRow("missing values") << QStringLiteral(R"(<!--reply:{"sender":null}-->x)")
                                    << ReplyMeta {QStringLiteral("x"), std::nullopt, std::nullopt,
                                                  std::nullopt};
    // The marker counts only at the very start of the text; one leading blank leaves the text
    // whole.
    QTest::newRow("not at the start")
        << QStringLiteral(" <!--reply:{}-->x") << whole(QStringLiteral(" <!--reply:{}-->x"));
}

void TestChatDomain::replyMarker()
{
    QFETCH(QString, text);
    QFETCH(ReplyMeta, expected);
    QCOMPARE(MessageEntity::extractReplyMeta(text), expected);
}

void TestChatDomain::replyMarkerRoundTrip_data()
{
    // Rows are sender, quote and body texts that formatWithReplyMeta must write and
    // extractReplyMeta must give back unchanged.
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("quote");
    QTest::addColumn<QString>("text");

    QTest::newRow("plain") << QStringLiteral("Ana") << QStringLiteral("Oi...") << QStringLiteral("ok");
    // A --> or a quote mark inside the sender or the quote would end the marker or its JSON early
    // if written as is. The round trip requires the writer to keep them from doing so.
    QTest::newRow("closing mark in the quote")
        << QStringLiteral("Ana \"A\"") << QStringLiteral("seta --> no meio") << QStringLiteral("ok");
    // The body itself starts with --> and a line break, which must not be taken for the end of the
    // marker.
    QTest::newRow("opening mark in the quote")
        << QStringLiteral("Bia") << QStringLiteral("<!--reply:{}--> <!--") << QStringLiteral("-->\nok");
    // An empty body must come back as an empty text.
    QTest::newRow("closing mark in the sender") << QStringLiteral("-->") << QStringLiteral("x") << QString();
    // 118 letters plus one emoji, which takes two UTF-16 units, make exactly 120 units. The quote
    // must come back whole, without a split emoji.
    QTest::newRow("emoji and exactly 120 units")
        << QStringLiteral("Ana") << QString(118, QLatin1Char('a')) + QStringLiteral("😀")
        << QStringLiteral("ok");
}

void TestChatDomain::replyMarkerRoundTrip()
{
    QFETCH(QString, sender);
    QFETCH(QString, quote);
    QFETCH(QString, text);

    const QString wire = MessageEntity::formatWithReplyMeta(QStringLiteral("m1"), sender, quote, text);
    // The wire text opens with the marker and the keys id then sender, in that order.
    QVERIFY(wire.startsWith(QStringLiteral("<!--reply:{\"id\":\"m1\",\"sender\":\"")));
    QCOMPARE(MessageEntity::extractReplyMeta(wire), (ReplyMeta {text, QStringLiteral("m1"), sender, quote}));
}

void TestChatDomain::serverRecordKind_data()
{
    // Rows map a server kind and attachment_type to the message type fromServerRecord picks.
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("type");
    // The attachment type overrides the kind: text with a video attachment is video, and audio_ptt
    // with a file is file.
    QTest::newRow("text with video attachment")
        << QByteArray(R"({"kind":"text","attachment_type":"video"})") << int(MessageType::video);
    QTest::newRow("audio with file attachment")
        << QByteArray(R"({"kind":"audio_ptt","attachment_type":"file"})") << int(MessageType::file);
    QTest::newRow("video kind, image attachment")
        << QByteArray(R"({"kind":"video","attachment_type":"image"})") << int(MessageType::image);
    // call_log becomes a system message.
    QTest::newRow("call log") << QByteArray(R"({"kind":"call_log"})") << int(MessageType::system);
    QTest::newRow("minutes") << QByteArray(R"({"kind":"meeting_minutes"})")
                             << int(MessageType::meetingMinutes);
    // An unrecognised kind falls back to text instead of failing the read.
    QTest::newRow("unknown") << QByteArray(R"({"kind":"sticker"})") << int(MessageType::text);
}

void TestChatDomain::serverRecordKind()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, type);
    // The two empty arguments and the live form are the same for every row, so only kind and
    // attachment_type vary.
    const auto message = MessageEntity::fromServerRecord(QJsonDocument::fromJson(payload).object(), {}, {},
                                                         MessageEntity::RecordForm::live);
    QVERIFY(message);
    QCOMPARE(int(message->type), type);
}

void TestChatDomain::serverRecordReplyPrecedence()
{
    // The content holds a reply marker, and the record also has reply_to_sender. The separate
    // field wins for the sender, while the id and quoted text come from the marker, which is
    // stripped from content.
    const QJsonObject payload = parse(
        R"({"id":"m","content":"<!--reply:{\"id\":\"m0\",\"sender\":\"Ana\",\"text\":\"Oi\"}-->\nok",)"
        R"("reply_to_sender":"Bia","edited_at":"2026-01-01T00:00:00Z"})");
    const auto live = MessageEntity::fromServerRecord(payload, {}, {}, MessageEntity::RecordForm::live);
    QCOMPARE(live->replyToSender, QStringLiteral("Bia"));
    QCOMPARE(live->replyToId, QStringLiteral("m0"));
    QCOMPARE(live->replyToContent, QStringLiteral("Oi"));
    QCOMPARE(live->content, QStringLiteral("ok"));
    QVERIFY(live->editedAt);
    QVERIFY(live->hasReply());
    // A history entry keeps no edit time.
    QVERIFY(!MessageEntity::fromServerRecord(payload, {}, {}, MessageEntity::RecordForm::history)->editedAt);

    // A reply id with an empty sender doesn't count as a reply.
    MessageEntity empty;
    empty.replyToId = QStringLiteral("m0");
    empty.replyToSender = QString();
    QVERIFY(!empty.hasReply());
}

void TestChatDomain::initialStateGetters()
{
    // A default state selects ws-personal by id but holds no workspaces, so currentWorkspace is
    // empty and the personal flag is false. The channel map already holds an empty ws-personal
    // entry.
    const ChatState state;
    QVERIFY(state.isSelfVaultSelected());
    QCOMPARE(state.currentWorkspace(), std::nullopt);
    QVERIFY(!state.isCurrentWorkspacePersonal());
    QCOMPARE(state.channelsByWorkspace.keys(), QStringList {QStringLiteral("ws-personal")});
    QVERIFY(state.currentWorkspaceChannels().isEmpty());
    QCOMPARE(state.currentChannel(), std::nullopt);
    QVERIFY(state.currentMessages().isEmpty());
    QCOMPARE(state.selectedWorkspaceId, QStringLiteral("ws-personal"));
}

void TestChatDomain::workspaceGetters()
{
    ChatState state;
    // Three workspaces: ws-personal, a second personal one and a corporate one. Only ws-personal
    // gets a channel list, and its one channel has two unread.
    const WorkspaceEntity personal {QStringLiteral("ws-personal"),
                                    QStringLiteral("Espaço Pessoal"),
                                    QStringLiteral("🏠"),
                                    true,
                                    true,
                                    std::nullopt,
                                    std::nullopt};
    const WorkspaceEntity other {QStringLiteral("personal-5"),
                                 QStringLiteral("Casa"),
                                 QStringLiteral("💬"),
                                 false,
                                 true,
                                 std::nullopt,
                                 std::nullopt};
    const WorkspaceEntity corp {QStringLiteral("corp-acme"),
                                QStringLiteral("Acme"),
                                QStringLiteral("🏢"),
                                false,
                                false,
                                QStringLiteral("corp-acme"),
                                std::nullopt};
    ChannelEntity group;
    group.id = QStringLiteral("grp-1");
    group.unreadCount = 2;
    state.workspaces = {personal, other, corp};
    state.channelsByWorkspace.insert(QStringLiteral("ws-personal"), {group});

    // A corporate workspace without a list shows the starter channels and counts nothing unread.
    state.selectedWorkspaceId = QStringLiteral("corp-acme");
    QCOMPARE(idsOf(state.currentWorkspaceChannels()),
             (QStringList {QStringLiteral("chan-geral"), QStringLiteral("chan-engenharia"),
                           QStringLiteral("hud-sala-geral")}));
    QCOMPARE(state.currentWorkspaceChannels().last().type, ChannelType::voiceHuddle);
    // Starter channels shown as a fallback aren't counted, so corp-acme has 0 unread, while
    // ws-personal sums its one channel's 2.
    QCOMPARE(state.unreadCountForWorkspace(QStringLiteral("corp-acme")), 0);
    QCOMPARE(state.unreadCountForWorkspace(QStringLiteral("ws-personal")), 2);
    // currentChannel searches the channels shown, starter ones included, so chan-engenharia is
    // found with the name engenharia.
    state.selectedChannelId = QStringLiteral("chan-engenharia");
    QCOMPARE(state.currentChannel()->name, QStringLiteral("engenharia"));

    // Another personal workspace shows the personal space's list.
    state.selectedWorkspaceId = QStringLiteral("personal-5");
    QCOMPARE(idsOf(state.currentWorkspaceChannels()), QStringList {QStringLiteral("grp-1")});

    // An unknown selection falls back to the first workspace.
    state.selectedWorkspaceId = QStringLiteral("nowhere");
    QCOMPARE(state.currentWorkspace()->id, QStringLiteral("ws-personal"));

    VaultItemEntity note;
    note.id = QStringLiteral("vault-1");
    note.workspaceId = QStringLiteral("ws-personal");
    VaultItemEntity work = note;
    work.id = QStringLiteral("vault-2");
    work.isPersonal = false;
    work.workspaceId = QStringLiteral("corp-other");
    VaultItemEntity here = work;
    here.id = QStringLiteral("vault-3");
    here.isPersonal = true;
    here.workspaceId = QStringLiteral("corp-acme");
    state.vaultItems = {note, work, here};
    // Collects the ids of currentVaultItems, in order, for the current selection.
    const auto vaultIds = [&state] {
        QStringList ids;
        for (const VaultItemEntity &item : state.currentVaultItems())
            ids << item.id;
        return ids;
    };
    state.selectedWorkspaceId = QStringLiteral("corp-acme");
    // In corp-acme, vault-2 is shown because it isn't personal, even though it is tagged
    // corp-other. vault-3 is personal and tagged corp-acme, so it is shown too. vault-1 is
    // personal but tagged ws-personal, so it is left out.
    QCOMPARE(vaultIds(), (QStringList {QStringLiteral("vault-2"), QStringLiteral("vault-3")}));
    state.selectedWorkspaceId = QStringLiteral("ws-personal");
    // In ws-personal, the personal items vault-1 and vault-3 are shown even though vault-3 is
    // tagged corp-acme, and the non-personal vault-2 is left out.
    QCOMPARE(vaultIds(), (QStringList {QStringLiteral("vault-1"), QStringLiteral("vault-3")}));
}

void TestChatDomain::copyWithRules()
{
    ChatState state;
    // corp-acme gets its three starter channels as a stored list, which the copies below must keep
    // untouched.
    state.channelsByWorkspace.insert(QStringLiteral("corp-acme"), ChatState::defaultCorporateChannels());
    ChannelEntity fresh;
    fresh.id = QStringLiteral("chan-9");

    // Given channels alone, copyWith stores the list under the selected workspace, ws-personal,
    // and leaves other entries alone.
    const ChatState selected = state.copyWith({.channels = QList<ChannelEntity> {fresh}});
    QCOMPARE(idsOf(selected.channelsByWorkspace.value(QStringLiteral("ws-personal"))),
             QStringList {fresh.id});
    QCOMPARE(selected.channelsByWorkspace.value(QStringLiteral("corp-acme")).size(), 3);
    // The source still has an empty ws-personal list, so copyWith changed only the copy.
    QCOMPARE(state.channelsByWorkspace.value(QStringLiteral("ws-personal")).size(), 0);

    // A workspace id given in the same call decides where the list goes, over the source's
    // selection.
    const ChatState named = state.copyWith(
        {.selectedWorkspaceId = QStringLiteral("corp-acme"), .channels = QList<ChannelEntity> {fresh}});
    QCOMPARE(idsOf(named.channelsByWorkspace.value(QStringLiteral("corp-acme"))), QStringList {fresh.id});
    QVERIFY(named.channelsByWorkspace.value(QStringLiteral("ws-personal")).isEmpty());

    const ChatState huddle
        = state.copyWith({.activeHuddleChannelId = QStringLiteral("hud-1"),
                          .activeHuddleParticipantIds = QStringList {QStringLiteral("bia")},
                          .isHuddleRecording = true,
                          .huddleRecordedBy = QStringLiteral("bia")});
    // clearActiveHuddle empties the channel, the recording flag and the recorder, but the
    // participant list survives.
    const ChatState left = huddle.copyWith({.clearActiveHuddle = true});
    QCOMPARE(left.activeHuddleChannelId, std::nullopt);
    QVERIFY(!left.isHuddleRecording);
    QCOMPARE(left.huddleRecordedBy, std::nullopt);
    QCOMPARE(left.activeHuddleParticipantIds, QStringList {QStringLiteral("bia")});
    // A clear flag wins over a value given in the same call; an absent value clears nothing.
    QCOMPARE(huddle.copyWith({.activeHuddleChannelId = QStringLiteral("hud-2"), .clearActiveHuddle = true})
                 .activeHuddleChannelId,
             std::nullopt);
    QCOMPARE(huddle.copyWith({.activeHuddleChannelId = std::nullopt}).activeHuddleChannelId,
             std::optional<QString>(QStringLiteral("hud-1")));

    const ChatState banner = state.copyWith(
        {.incomingNotificationChannelId = QStringLiteral("chan-geral"), .notificationTriggerCount = 4});
    // clearNotification empties the channel id but keeps the trigger count at 4.
    const ChatState dismissed = banner.copyWith({.clearNotification = true});
    QCOMPARE(dismissed.incomingNotificationChannelId, std::nullopt);
    QCOMPARE(dismissed.notificationTriggerCount, 4);
}

// QTEST_GUILESS_MAIN builds main around a QCoreApplication with no GUI. The moc include supplies
// the meta-object through which QTest finds the slots.
QTEST_GUILESS_MAIN(TestChatDomain)
#include "tst_chat_domain.moc"
