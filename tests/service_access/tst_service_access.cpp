// Guards the local service against a signed-in outsider: Diego, in neither the private #diretoria nor
// Ana and Bruno's conversation, writes what the client never would for him (a channel over theirs, group
// changes, deletions, server messages addressed to Ana, minutes and downloads of their conversations).
// Each is refused and what Ana and her colleagues keep there stays as it was.
#include "fakes/demo_seed.h"
#include "fakes/demo_service.h"
#include "support/chat_stack.h"
#include "support/demo_client.h"
#include "support/sentinel_barrier.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <algorithm>
#include <memory>

using namespace vesk;

namespace {

// Shared by every test row; the ids for #diretoria, the family group and the direct conversation
// come from the seed's own functions, so they name what the service actually stores.
const QString company = QStringLiteral("corp-vesk-demo");
const QString anaEmail = QStringLiteral("ana@vesk.local");
const QString diegoEmail = QStringLiteral("diego@vesk.local");
const QString diretoria = fakes::DemoSeed::diretoriaId();
const QString familia = fakes::DemoSeed::familyGroupId();
// Derived by the seed from the company and both emails, so it is the same key that storedHistory
// and join_channel use for that conversation.
const QString anaAndBruno
    = fakes::DemoSeed::directMessageId(company, anaEmail, QStringLiteral("bruno@vesk.local"));

// Every frame the service sends one of Ana's connections, as it came on the wire.
class Witness : public QObject
{
public:
    // Returns false if the socket does not connect within 5 s, otherwise whether any frame arrives
    // within 5 s after the auth envelope; that first frame is taken as the sign-in answer and its
    // content is not checked.
    bool open(const QUrl &chat, const QString &token)
    {
        QUrl url = chat;
        url.setScheme(QStringLiteral("ws"));
        url.setPath(QStringLiteral("/ws"));
        // Connected before open() so that nothing the server sends straight after the handshake is
        // missed.
        connect(&_socket, &QWebSocket::textMessageReceived, this, [this](const QString &frame) {
            // One text frame may carry several newline-separated JSON objects; each is stored on
            // its own, and SkipEmptyParts drops the empty piece after a trailing newline. A line
            // that is not JSON is stored as an empty object.
            for (const QString &line : frame.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                frames.append(QJsonDocument::fromJson(line.toUtf8()).object());
        });
        QSignalSpy opened(&_socket, &QWebSocket::connected);
        _socket.open(url);
        if (!opened.wait(5000))
            return false;
        // Signs this socket in with Ana's token, so the service treats it as one more of her
        // connections and sends it whatever it sends her.
        const QJsonObject auth {{QStringLiteral("type"), QStringLiteral("auth")},
                                {QStringLiteral("payload"), QJsonObject {{QStringLiteral("token"), token}}}};
        _socket.sendTextMessage(QString::fromUtf8(QJsonDocument(auth).toJson(QJsonDocument::Compact)));
        // Any frame at all ends the wait; open() fails only on a timeout.
        return QTest::qWaitFor([this] { return !frames.isEmpty(); }, 5000);
    }
    // Forgets what came before everything the server has sent until now (what waits for Ana at sign-in).
    bool clear(fakes::FakeChatServer &server)
    {
        // The mark goes out after everything queued for Ana at sign-in, so its arrival marks the
        // end of that backlog.
        const QJsonObject mark {{QStringLiteral("type"), QStringLiteral("witness_mark")}};
        server.sendToAll(QString::fromUtf8(QJsonDocument(mark).toJson(QJsonDocument::Compact)));
        // Compares whole objects, so only the exact mark frame ends the wait.
        const bool marked = QTest::qWaitFor([this, &mark] { return frames.contains(mark); }, 5000);
        // Cleared even on a timeout; the false return is what makes signIn fail then.
        frames.clear();
        return marked;
    }
    // Frames without sender_id read as an empty string, so they match only an empty sender.
    QList<QJsonObject> framesFrom(const QString &sender) const
    {
        QList<QJsonObject> from;
        for (const QJsonObject &frame : frames) {
            if (frame.value(QLatin1String("sender_id")).toString() == sender)
                from.append(frame);
        }
        return from;
    }

    // Held in arrival order; framesFrom and clear read and reset it.
    QList<QJsonObject> frames;

private:
    QWebSocket _socket;
};

// The demo service with Ana and Diego signed in, and a second connection of Ana's that records the wire.
struct Office
{
    // Members start in declaration order: the service exists and has been asked to listen before
    // window() reads its URLs for ana and diego.
    fakes::DemoService service {fakes::DemoService::Data::demo};
    bool listening = service.listen({});
    std::unique_ptr<testing::DemoClient> ana = window();
    std::unique_ptr<testing::DemoClient> diego = window();
    Witness witness;
    QNetworkAccessManager network;

    std::unique_ptr<testing::DemoClient> window()
    {
        return std::make_unique<testing::DemoClient>(service.chat().baseUrl(), service.account().baseUrl());
    }
    // Each step needs the one before: *ana->token is read only once ana has signed in, and the
    // witness is cleared only after it is open. On success witness.frames holds only what arrives
    // after sign-in.
    bool signIn()
    {
        return listening && ana->signIn(anaEmail) && diego->signIn(diegoEmail)
            && witness.open(service.chat().baseUrl(), *ana->token) && witness.clear(service.chat());
    }
    fakes::FakeChatServer &chat() { return service.chat(); }
    // Ana and Diego reuse their sessions; anyone else signs in through a throwaway client. An
    // empty string on failure makes status() send no token header.
    QString tokenOf(const QString &email)
    {
        if (email == anaEmail)
            return *ana->token;
        if (email == diegoEmail)
            return *diego->token;
        std::unique_ptr<testing::DemoClient> other = window();
        return other->signIn(email) ? *other->token : QString();
    }

    // The status of an HTTP request to the chat server, with the token when there is one.
    int status(QNetworkRequest request, const QString &token, QHttpMultiPart *form = nullptr)
    {
        // With an empty token the header is left out entirely, which is how the no-token row gets
        // its 401.
        if (!token.isEmpty())
            request.setRawHeader("X-Auth-Token", token.toUtf8());
        // A form turns the request into a POST; without one it is a GET.
        QNetworkReply *reply = form ? network.post(request, form) : network.get(request);
        // The reply takes ownership of the form, so the deleteLater below frees both.
        if (form)
            form->setParent(reply);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // Checked before waiting in case the reply has already finished. -1 means no finish within
        // 5 s; a reply without an HTTP status reads as 0.
        const bool ended = reply->isFinished() || finished.wait(5000);
        const int status = ended ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : -1;
        // Kept for callers that read the answer, such as the upload URL; overwritten by every
        // request.
        lastBody = reply->readAll();
        reply->deleteLater();
        return status;
    }
    int fetch(const QString &path, const QString &token)
    {
        // A path starting with "/" replaces the base URL's path and keeps its host and port.
        return status(QNetworkRequest(chat().baseUrl().resolved(QUrl(path))), token);
    }
    // A multipart POST of one file part `fileField` and the given text fields.
    int post(const QString &path, const QString &token, const QString &fileField,
             const QList<std::pair<QString, QString>> &fields)
    {
        // The text fields come first and the file part last. The file is always named
        // orcamento.pdf and holds 2048 bytes, and the counting test relies on that name.
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto &[name, value] : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            form->append(part);
        }
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"; filename=\"orcamento.pdf\"").arg(fileField));
        file.setBody(QByteArray(2048, 'x'));
        form->append(file);
        return status(QNetworkRequest(chat().baseUrl().resolved(QUrl(path))), token, form);
    }

    QByteArray lastBody;
};

// What the service keeps of the conversations Diego is kept out of.
struct Kept
{
    QJsonObject diretoria;
    QJsonObject familia;
    QJsonArray diretoriaHistory;
    QJsonArray directHistory;
    // Defaulted member-wise equality, so any change to either channel record or to either stored
    // history makes the snapshots differ.
    bool operator==(const Kept &) const = default;
};

// Takes the records of #diretoria and the family group, plus the stored history of #diretoria and
// of Ana and Bruno's conversation.
Kept keptBy(const fakes::FakeChatServer &chat)
{
    return {chat.channelRecord(diretoria), chat.channelRecord(familia), chat.storedHistory(diretoria),
            chat.storedHistory(anaAndBruno)};
}

// The history someone is answered with when they ask to enter the conversation; nothing without an answer.
std::optional<QList<MessageEntity>> historyFor(testing::DemoClient &window, const QString &channelId)
{
    // Spying starts before the join is sent, so an immediate answer is not lost.
    QSignalSpy histories(&window.client, &ZorpServerClient::onChannelHistory);
    window.client.sendEnvelope(QStringLiteral("join_channel"), EnvelopeAddress {channelId, {}, {}});
    std::optional<QList<MessageEntity>> answer;
    // No answer stays nothing: the caller's comparison fails.
    [[maybe_unused]] const bool answered = QTest::qWaitFor(
        [&] {
            // Histories for other channels are ignored; when several arrive for this one, the last
            // one kept wins.
            for (const QList<QVariant> &arguments : std::as_const(histories)) {
                const auto history = arguments.first().value<ChannelHistoryEvent>();
                if (history.channelId == channelId)
                    answer = history.messages;
            }
            // An empty list still counts as an answer, which is how a refused join shows up here;
            // only silence leaves nullopt.
            return answer.has_value();
        },
        5000);
    return answer;
}

// A pending invite without channel_id reads as an empty id and never matches.
bool invitedTo(const ChatState &state, const QString &channelId)
{
    return std::any_of(state.pendingGroupInvites.cbegin(), state.pendingGroupInvites.cend(),
                       [&](const QJsonObject &invite) {
                           return invite.value(QLatin1String("channel_id")).toString() == channelId;
                       });
}

// Ana posts in the conversation and the service takes it: her own copy comes back.
bool anaPosts(testing::DemoClient &ana, const QString &channelId, const QString &id)
{
    // Spying starts before the send; the echo of her message with the same id is the proof that
    // the service accepted it.
    QSignalSpy echoes(&ana.client, &ZorpServerClient::onMessage);
    ana.client.sendChatMessage(channelId, QStringLiteral("Pauta reservada"), id, company);
    return QTest::qWaitFor(
        [&] {
            return std::any_of(echoes.cbegin(), echoes.cend(), [&](const QList<QVariant> &message) {
                return message.first().value<MessageEntity>().id == id;
            });
        },
        5000);
}

// QJsonObject iterates its keys in sorted order, so the payload goes out with its keys in
// alphabetical order.
OrderedJsonObject ordered(const QJsonObject &object)
{
    OrderedJsonObject built;
    for (auto it = object.begin(); it != object.end(); ++it)
        built.add(it.key(), it.value());
    return built;
}

// channel_id and target_id are only added when non-empty, e.g. envelope("delete_channel",
// diretoria, {}) yields type, payload {} and channel_id, with no target_id.
QJsonObject envelope(const char *type, const QString &channelId, const QJsonObject &payload,
                     const QString &targetId = {})
{
    QJsonObject built {{QStringLiteral("type"), QLatin1String(type)}, {QStringLiteral("payload"), payload}};
    if (!channelId.isEmpty())
        built.insert(QStringLiteral("channel_id"), channelId);
    if (!targetId.isEmpty())
        built.insert(QStringLiteral("target_id"), targetId);
    return built;
}

// An absent key stays nullopt rather than an empty string, so a field the row leaves out is also
// absent from the address diego sends.
std::optional<QString> textOf(const QJsonObject &object, const char *key)
{
    return object.contains(QLatin1String(key)) ? std::optional(object.value(QLatin1String(key)).toString())
                                               : std::nullopt;
}

} // namespace

class TestServiceAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outsiderIsRefused_data();
    void outsiderIsRefused();
    void minutesGoOnlyWhereTheUploaderIs_data();
    void minutesGoOnlyWhereTheUploaderIs();
    void filesGoOnlyToThePeopleTheyWereShownTo_data();
    void filesGoOnlyToThePeopleTheyWereShownTo();
};

void TestServiceAccess::outsiderIsRefused_data()
{
    // Each row holds the raw envelopes diego sends, in order; the later steps matter only if an
    // earlier one were let through.
    QTest::addColumn<QJsonArray>("written");
    // Payload that names diego himself as the person to add, as a plain member.
    const QJsonObject asMember {{QStringLiteral("target_email"), diegoEmail},
                                {QStringLiteral("role"), QStringLiteral("member")}};
    const QJsonObject accept {{QStringLiteral("action"), QStringLiteral("accept")}};
    // A create_channel that reuses an existing conversation's id, with no initial members; each
    // row that uses it follows with a join to see whether the new channel gave him a way in.
    const auto over = [](const QString &id) {
        return envelope("create_channel", {},
                        {{QStringLiteral("id"), id},
                         {QStringLiteral("name"), QStringLiteral("minha")},
                         {QStringLiteral("type"), QStringLiteral("text")},
                         {QStringLiteral("initial_members"), QJsonArray()},
                         {QStringLiteral("workspace_scope"), company}});
    };
    const auto join = [](const QString &id) { return envelope("join_channel", id, {}); };
    // Two rows each try to put a channel over an existing one: #diretoria first, then Ana and
    // Bruno's conversation.
    QTest::newRow("a channel over #diretoria") << QJsonArray {over(diretoria), join(diretoria)};
    QTest::newRow("a channel over Ana and Bruno's conversation")
        << QJsonArray {over(anaAndBruno), join(anaAndBruno)};
    // Adding himself only helps if he then accepts and joins, so all three steps are sent.
    QTest::newRow("adds himself to #diretoria and accepts")
        << QJsonArray {envelope("add_group_member", diretoria, asMember),
                       envelope("group_invite_response", diretoria, accept), join(diretoria)};
    // If any of the first three steps were accepted, the last would let him remove Ana.
    QTest::newRow("takes Ana's family group from her") << QJsonArray {
        envelope("add_group_member", familia, asMember), envelope("group_invite_response", familia, accept),
        join(familia),
        envelope("remove_group_member", familia, {{QStringLiteral("target_user_id"), anaEmail}})};
    // Removing the creator of #diretoria, who is not among the signed-in users.
    QTest::newRow("removes #diretoria's creator")
        << QJsonArray {envelope("remove_group_member", diretoria,
                                {{QStringLiteral("target_user_id"), QStringLiteral("elisa@vesk.local")}})};
    // The rows down to the deletions try group changes from outside: a demotion, a rename, opening
    // the group, deleting it.
    QTest::newRow("demotes Ana in #diretoria") << QJsonArray {envelope(
        "update_group_role", diretoria,
        {{QStringLiteral("target_user_id"), anaEmail}, {QStringLiteral("role"), QStringLiteral("member")}})};
    QTest::newRow("renames #diretoria") << QJsonArray {envelope(
        "update_group_info", diretoria,
        {{QStringLiteral("name"), QStringLiteral("invadido")}, {QStringLiteral("topic"), QString()}})};
    // Both flags go to false in one envelope.
    QTest::newRow("opens #diretoria") << QJsonArray {
        envelope("update_group_privacy", diretoria,
                 {{QStringLiteral("is_private"), false}, {QStringLiteral("only_admins_can_invite"), false}})};
    QTest::newRow("deletes #diretoria") << QJsonArray {envelope("delete_channel", diretoria, {})};
    // The second deletion targets the direct conversation rather than the group.
    QTest::newRow("deletes Ana and Bruno's conversation")
        << QJsonArray {envelope("delete_channel", anaAndBruno, {})};
    // What only the service says, addressed to Ana as a call would be.
    QTest::newRow("tells Ana #diretoria was deleted") << QJsonArray {
        envelope("channel_deleted", {}, {{QStringLiteral("channel_id"), diretoria}}, anaEmail)};
    QTest::newRow("tells Ana #diretoria changed")
        << QJsonArray {envelope("channel_updated", diretoria,
                                {{QStringLiteral("id"), diretoria},
                                 {QStringLiteral("name"), QStringLiteral("invadido")},
                                 {QStringLiteral("members"), QJsonArray()}},
                                anaEmail)};
    // Its channel id is what invitedTo looks for afterwards.
    QTest::newRow("invites Ana to a group")
        << QJsonArray {envelope("group_invite", {},
                                {{QStringLiteral("channel_id"), QStringLiteral("grp-golpe")},
                                 {QStringLiteral("channel_name"), QStringLiteral("Prêmios")},
                                 {QStringLiteral("inviter_name"), QStringLiteral("Elisa Prado")}},
                                anaEmail)};
    // Checked afterwards through ana.client.isConnected().
    QTest::newRow("tells Ana her session ended") << QJsonArray {
        envelope("error", {}, {{QStringLiteral("error"), QStringLiteral("invalid token")}}, anaEmail)};
    // Checked afterwards through ana.state().incomingHuddleInviteChannelId.
    QTest::newRow("invites Ana to #diretoria's huddle")
        << QJsonArray {envelope("huddle_invite", {},
                                {{QStringLiteral("channel_id"), diretoria},
                                 {QStringLiteral("channel_name"), QStringLiteral("diretoria")},
                                 {QStringLiteral("inviter_name"), QStringLiteral("Diego Martins")},
                                 {QStringLiteral("workspace_scope"), company}},
                                anaEmail)};
}

// Diego writes the row's envelopes: the service keeps #diretoria, Ana's family group and her conversation
// with Bruno as they were, tells Ana nothing in his name, and still lets him into none of them.
void TestServiceAccess::outsiderIsRefused()
{
    QFETCH(QJsonArray, written);
    Office office;
    QVERIFY(office.signIn());
    testing::DemoClient &ana = *office.ana;
    testing::DemoClient &diego = *office.diego;
    // Snapshot taken after sign-in and before diego writes anything, so any change made by his
    // envelopes shows in the comparison below.
    const Kept before = keptBy(office.chat());
    // Without this precondition the later check of the channel name would prove nothing.
    QVERIFY(testing::findChannel(ana.state(), company, diretoria));

    // Each envelope goes out in row order with its channel and target from the object; the third
    // address field is always left empty.
    for (const QJsonValue &value : std::as_const(written)) {
        const QJsonObject object = value.toObject();
        diego.client.sendEnvelope(
            object.value(QLatin1String("type")).toString(),
            EnvelopeAddress {textOf(object, "channel_id"), textOf(object, "target_id"), {}},
            ordered(object.value(QLatin1String("payload")).toObject()));
    }
    // The checks below only mean something once the service has handled diego's envelopes and
    // ana's client has taken in what it was sent; the test waits on these two helpers for that.
    QVERIFY(testsupport::flushThrough(diego.client, office.chat(), QStringLiteral("probe-diego")));
    QVERIFY(testsupport::settleThroughSentinel(ana.client, office.chat()));

    // Covers the channel-over, group-change and deletion rows.
    QVERIFY(keptBy(office.chat()) == before);
    // Nothing carrying diego as sender reached any of Ana's connections, which is what the
    // server-message rows try.
    QCOMPARE(office.witness.framesFrom(diegoEmail), QList<QJsonObject>());
    const auto shown = testing::findChannel(ana.state(), company, diretoria);
    QVERIFY(shown);
    // Ana's own view still carries the original name, which the rename and channel_updated rows
    // would change.
    QCOMPARE(shown->name, QStringLiteral("diretoria"));
    QVERIFY(ana.client.isConnected());
    QVERIFY(!invitedTo(ana.state(), QStringLiteral("grp-golpe")));
    QVERIFY(!ana.state().incomingHuddleInviteChannelId);
    // A refused join is answered with an empty history; a history with messages or no answer at
    // all both fail the comparison.
    for (const QString &conversation : {diretoria, anaAndBruno, familia})
        QCOMPARE(historyFor(diego, conversation), std::optional(QList<MessageEntity>()));

    // What Ana posts there afterwards is taken, and Diego hears none of it.
    QSignalSpy toDiego(&diego.client, &ZorpServerClient::onMessage);
    // Both posts must be echoed to Ana, so the conversations still work for her after diego's
    // attempts.
    QVERIFY(anaPosts(ana, diretoria, QStringLiteral("ana-after-1")));
    QVERIFY(anaPosts(ana, anaAndBruno, QStringLiteral("ana-after-2")));
    // Diego's client catches up before the count, so a message on its way to him would be counted.
    QVERIFY(testsupport::settleThroughSentinel(diego.client, office.chat()));
    // The spy counts every message diego receives, from any channel, so none at all may arrive.
    QCOMPARE(toDiego.count(), 0);
}

void TestServiceAccess::minutesGoOnlyWhereTheUploaderIs_data()
{
    // uploader is whose token posts the recording; status is the expected HTTP answer.
    QTest::addColumn<QString>("uploader");
    QTest::addColumn<QString>("conversation");
    QTest::addColumn<int>("status");
    QTest::newRow("Diego into #diretoria") << diegoEmail << diretoria << 403;
    QTest::newRow("Diego into Ana and Bruno's conversation") << diegoEmail << anaAndBruno << 403;
    // The one accepted row, with 202 as the status.
    QTest::newRow("Ana into #diretoria") << anaEmail << diretoria << 202;
}

// Minutes are posted only into a conversation of the person who uploaded the recording.
void TestServiceAccess::minutesGoOnlyWhereTheUploaderIs()
{
    QFETCH(QString, uploader);
    QFETCH(QString, conversation);
    QFETCH(int, status);
    Office office;
    QVERIFY(office.signIn());
    // Read before the upload so the check below can tell whether anything was added.
    const QJsonArray before = office.chat().storedHistory(conversation);
    const QString token = office.tokenOf(uploader);

    // The audio part is the fixed 2048-byte file from post(), sent with channel_id and a duration
    // of 60.
    QCOMPARE(office.post(QStringLiteral("/api/huddle/meeting_minutes"), token, QStringLiteral("audio"),
                         {{QStringLiteral("channel_id"), conversation},
                          {QStringLiteral("duration"), QStringLiteral("60")}}),
             status);
    QVERIFY(testsupport::settleThroughSentinel(office.ana->client, office.chat()));
    const QJsonArray after = office.chat().storedHistory(conversation);
    // A refused upload must leave the history exactly as it was.
    if (status != 202) {
        QCOMPARE(after, before);
        return;
    }
    // An accepted one adds exactly one entry, and it comes from the minutes sender rather than
    // from the uploader.
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(after.last().toObject().value(QLatin1String("sender_id")).toString(), QStringLiteral("vesk-ai"));
}

void TestServiceAccess::filesGoOnlyToThePeopleTheyWereShownTo_data()
{
    // An empty reader sends no token; diegoRepostsIt adds diego's repost in #geral; guessed
    // fetches counted names instead of the real address.
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("diegoRepostsIt");
    QTest::addColumn<bool>("guessed");
    QTest::addColumn<int>("status");
    QTest::newRow("without a token") << QString() << false << false << 401;
    QTest::newRow("Diego, outside #diretoria") << diegoEmail << false << false << 403;
    // Reposting the address in a channel Bruno can read does not give him access.
    QTest::newRow("Bruno, after Diego posts the address in #geral")
        << QStringLiteral("bruno@vesk.local") << true << false << 403;
    // Every guessed name must answer 404, not 403.
    QTest::newRow("Diego counting addresses") << diegoEmail << false << true << 404;
    QTest::newRow("Elisa, in #diretoria") << QStringLiteral("elisa@vesk.local") << false << false << 200;
    QTest::newRow("Ana, who sent it") << anaEmail << false << false << 200;
}

// Ana sends a file into #diretoria: it is served to the people of #diretoria only, at an address that
// nobody finds by counting.
void TestServiceAccess::filesGoOnlyToThePeopleTheyWereShownTo()
{
    QFETCH(QString, reader);
    QFETCH(bool, diegoRepostsIt);
    QFETCH(bool, guessed);
    QFETCH(int, status);
    Office office;
    QVERIFY(office.signIn());
    // Ana uploads with no extra fields; the JSON answer carries the file's address in "url".
    QCOMPARE(office.post(QStringLiteral("/api/upload"), *office.ana->token, QStringLiteral("file"), {}), 200);
    // A missing or non-JSON answer gives an empty string, and the prefix check below then fails.
    const QString address
        = QJsonDocument::fromJson(office.lastBody).object().value(QLatin1String("url")).toString();
    QVERIFY(address.startsWith(QLatin1String("/uploads/")));
    ChatMessageOptions attachment;
    attachment.kind = QStringLiteral("file");
    // The message carries the absolute address, resolved against the chat server, not the bare
    // path.
    attachment.attachmentUrl = office.chat().baseUrl().resolved(QUrl(address)).toString();
    attachment.attachmentName = QStringLiteral("orcamento.pdf");
    // Shown only in #diretoria, under message id "ana-file".
    office.ana->client.sendChatMessage(diretoria, QStringLiteral("Orçamento"), QStringLiteral("ana-file"),
                                       company, attachment);
    QVERIFY(testsupport::flushThrough(office.ana->client, office.chat(), QStringLiteral("probe-ana")));
    // The same attachment, address included, posted into a channel diego can write to.
    if (diegoRepostsIt) {
        office.diego->client.sendChatMessage(testing::geral, QStringLiteral("olhem isto"),
                                             QStringLiteral("diego-file"), company, attachment);
        QVERIFY(
            testsupport::flushThrough(office.diego->client, office.chat(), QStringLiteral("probe-diego")));
    }
    // Each non-empty reader signs in through tokenOf, which is how Bruno and Elisa get a token.
    const QString token = reader.isEmpty() ? QString() : office.tokenOf(reader);

    // Real-address rows fetch the uploaded path once, with the row's token.
    if (!guessed) {
        QCOMPARE(office.fetch(address, token), status);
        return;
    }
    // Tries /uploads/1_orcamento.pdf through /uploads/10_orcamento.pdf, the name post() always
    // gives, and every one must answer the row's status.
    for (int counter = 1; counter <= 10; ++counter)
        QCOMPARE(office.fetch(QStringLiteral("/uploads/%1_orcamento.pdf").arg(counter), token), status);
}

QTEST_MAIN(TestServiceAccess)
#include "tst_service_access.moc"
