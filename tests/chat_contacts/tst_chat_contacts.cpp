// Guards contacts between two users: a contact added on a forged word, a lost request, an overwritten list.
#include "core/preferences_store.h"
#include "fakes/fake_chat_server.h"
#include "fakes/log_capture.h"
#include "fakes/task_wait.h"
#include "features/auth/data/account_member_directory.h"
#include "features/auth/data/account_server_transport.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/cubit/contact_book.h"
#include "features/chat/presentation/cubit/contact_requests.h"
#include "features/chat/presentation/cubit/custom_contacts.h"
#include "support/chat_part_stack.h"
#include "support/chat_stack.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace vesk;
using vesk::fakes::FakeAccountServer;
using vesk::fakes::FakeChatUser;
using vesk::fakes::LogCapture;
using vesk::fakes::waitTask;
using vesk::fakes::waitVoidTask;

using vesk::testing::ana;
using vesk::testing::bia;
using vesk::testing::ChatServices;
using vesk::testing::ChatStack;
using vesk::testing::frame;

namespace {

// Preferences key that holds Ana's custom contacts: the prefix checked in nothingStoredWithoutUser
// followed by her user id, u-ana. Tests seed it before sign-in and read it back afterwards.
const QString anaContactsKey = QStringLiteral("corvanek_custom_contacts_u-ana");

// Both addresses are lowercased and sorted, so the id is the same in either order. For example,
// dmId("Bia@x", "ana@x") gives "dm_personal::ana@x::bia@x". Tests compare it with the channel the
// code selects and creates.
QString dmId(const QString &a, const QString &b)
{
    QStringList ids {a.toLower(), b.toLower()};
    ids.sort();
    return QStringLiteral("dm_personal::") + ids[0] + QStringLiteral("::") + ids[1];
}

// Keeps the members' order, so QCOMPARE on the result also checks the order of the list.
QStringList emailsOf(const QList<WorkspaceMemberEntity> &members)
{
    QStringList emails;
    for (const WorkspaceMemberEntity &member : members)
        emails << member.email;
    return emails;
}

// The role "Contato" is the one addByKindOfInput expects on every contact the cubit adds, so
// seeded contacts look like added ones.
WorkspaceMemberEntity contact(const QString &id, const QString &username, const QString &email,
                              const QString &name)
{
    WorkspaceMemberEntity member;
    member.id = id;
    member.username = username;
    member.email = email;
    member.name = name;
    member.role = QStringLiteral("Contato");
    return member;
}

// Re-parses each member's JSON text into an object so the array has the shape that storedContacts
// reads back with WorkspaceMemberEntity::fromJson.
QJsonArray storedForm(const QList<WorkspaceMemberEntity> &contacts)
{
    QJsonArray array;
    for (const WorkspaceMemberEntity &member : contacts)
        array.append(QJsonDocument::fromJson(member.toJson().toJson()).object());
    return array;
}

// Returns nullopt when the personal workspace has no channel with that id. Tests use this to
// assert that a conversation was, or was not, created.
std::optional<ChannelEntity> personalChannel(const ChatState &state, const QString &id)
{
    return vesk::testing::findChannel(state, QStringLiteral("ws-personal"), id);
}

// The chat server and the account server both sides talk to.
using Service = ChatServices;

// One user's chat stack against the shared service, with a clock the test owns and a contact look-up
// deadline the test picks.
struct Side : ChatStack
{
    // Passing the same Service makes two sides talk to the same fake chat and account servers. The
    // 5000 ms look-up deadline can be shortened so that an unanswered look-up fails quickly, as
    // the 30 ms row in lookUpAnEmail does.
    Side(Service &shared, const QString &token,
         std::chrono::milliseconds lookupDeadline = std::chrono::milliseconds(5000))
        : ChatStack({.token = token,
                     .contactLookupDeadline = lookupDeadline,
                     .testClock = true,
                     .settleAfterFlush = true,
                     .services = &shared})
    { }

    using ChatStack::signIn;
    // Builds a session from the id and the fake user's e-mail and name, then hands it to the base
    // signIn. Tests sign Ana in as u-ana and then inspect anaContactsKey.
    bool signIn(const QString &id, const FakeChatUser &user)
    {
        UserSessionEntity userSession;
        userSession.id = id;
        userSession.email = user.email;
        userSession.name = user.name;
        return signIn(userSession);
    }

    // Always reads Ana's key, whichever side it is called on, so it only means something on Ana's
    // side.
    QList<WorkspaceMemberEntity> storedContacts() const
    {
        QList<WorkspaceMemberEntity> contacts;
        for (const QJsonValue &value : preferences->value(anaContactsKey).toArray())
            contacts.append(WorkspaceMemberEntity::fromJson(value.toObject()));
        return contacts;
    }
};

// Ana asks Bia, Bia accepts; true once both list each other.
bool becomeContacts(Side &anaSide, Side &biaSide)
{
    // Each step waits for the previous one, and the function returns false at the first step that
    // fails, so callers can wrap it in QVERIFY. Bia must have exactly one pending request before
    // she accepts the first one.
    const auto outcome = waitTask(anaSide.cubit.addPersonalContact(bia.email));
    if (outcome != AddContactOutcome::pendingSent
        || !QTest::qWaitFor([&] { return biaSide.state().pendingContactRequests.size() == 1; }, 5000))
        return false;
    if (!waitVoidTask(biaSide.cubit.acceptContactRequest(biaSide.state().pendingContactRequests.first())))
        return false;
    return QTest::qWaitFor([&] { return emailsOf(anaSide.state().members).contains(bia.email); }, 5000);
}

// The request part alone on the chat fake, its hooks recording what it asks of the controller.
struct RequestsPart : vesk::testing::ChatPartStack
{
    // Member order matters here. requests is declared last, so online, opened and contacts already
    // exist when its constructor receives contacts and the hooks that capture this. onlineUsers
    // returns online by reference, and openDirectMessage records each opened e-mail so a test can
    // check that nothing was opened.
    explicit RequestsPart(std::chrono::milliseconds deadline)
        : requests(std::make_unique<ContactRequests>(
            state, client, ids, contacts, deadline,
            ContactRequests::Hooks {.preferenceUserId = [] { return QStringLiteral("u-ana"); },
                                    .onlineUsers = [this]() -> const QSet<QString> & { return online; },
                                    .applyPresence = [] {},
                                    .openDirectMessage
                                    = [this](const WorkspaceMemberEntity &m) { opened << m.email; }}))
    { }

    QSet<QString> online;
    QStringList opened;
    // Wraps the preferences store of the base stack, the same store that the preferenceUserId hook
    // keys to u-ana.
    CustomContacts contacts {*preferences};
    // Held by unique_ptr so a test can destroy the part while one of its look-ups is still
    // running.
    std::unique_ptr<ContactRequests> requests;
};

} // namespace

// Every slot builds its own Service and sides, so no server or preference state carries from one
// test or data row to the next.
class TestChatContacts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addByKindOfInput_data();
    void addByKindOfInput();
    void lookUpAnEmail_data();
    void lookUpAnEmail();
    void requestAnswered_data();
    void requestAnswered();
    void unsolicitedAcceptanceChangesNothing();
    void nicknameSetAndCleared();
    void removeContact();
    void serverListMerge();
    void avatarChange_data();
    void avatarChange();
    void memberListFollowsWorkspace();
    void nothingStoredWithoutUser();
    void lookupOutlivesPart();
    void memberListDroppedAtSignOut();
};

// Each row gives the typed input, whether a request is sent, and the contact the cubit should
// build from it.
void TestChatContacts::addByKindOfInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("notify");
    QTest::addColumn<AddContactOutcome>("outcome");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("avatar");
    QTest::addColumn<bool>("savedOnServer");

    // Every row made through add expects the outcome added. Only the blanks row below expects
    // something else.
    const auto add = [](const char *row, const QString &input, bool notify, const QString &username,
                        const QString &email, const QString &name, const QString &avatar, bool saved) {
        QTest::newRow(row) << input << notify << AddContactOutcome::added << username << email << name
                           << avatar << saved;
    };
    // Surrounding spaces and the leading @ are dropped and the rest is lowercased. The address is
    // made up under the handle domain, the name is "@" plus the handle, and nothing is saved on
    // the server.
    add("handle", QStringLiteral("  @Bia_Souza "), false, QStringLiteral("bia_souza"),
        QStringLiteral("bia_souza@handle.vesk.invalid"), QStringLiteral("@bia_souza"), QStringLiteral("👤"),
        false);
    // With notify set, a contact_request is sent whose target_id is the made-up address, as
    // checked at the end of addByKindOfInput.
    add("handle from the dialog", QStringLiteral("@BIA"), true, QStringLiteral("bia"),
        QStringLiteral("bia@handle.vesk.invalid"), QStringLiteral("@bia"), QStringLiteral("👤"), false);
    // With notifyRequest false, an e-mail is added directly. The username is the lowercased local
    // part, the name keeps the typed text, and this is the one row that sends save_contact.
    add("e-mail", QStringLiteral("Carla.Dias@Mail.com"), false, QStringLiteral("carla.dias"),
        QStringLiteral("carla.dias@mail.com"), QStringLiteral("Carla.Dias@Mail.com"), QStringLiteral("📧"),
        true);
    // An @ with no dot after it is treated as a handle: the space becomes an underscore and the
    // handle domain is appended after the existing @.
    add("at sign without a dot", QStringLiteral("Ana Maria@casa"), false, QStringLiteral("ana_maria@casa"),
        QStringLiteral("ana_maria@casa@handle.vesk.invalid"), QStringLiteral("Ana Maria@casa"),
        QStringLiteral("👤"), false);
    // Punctuation and spaces are stripped to the 11 digits. The username gets the tel_ prefix and
    // the address uses the phone domain.
    add("phone with punctuation", QStringLiteral("(11) 98765-4321"), false, QStringLiteral("tel_11987654321"),
        QStringLiteral("11987654321@phone.vesk.invalid"), QStringLiteral("(11) 98765-4321"),
        QStringLiteral("📱"), false);
    // A leading + with seven digits counts as a phone, and the + is kept in both the username and
    // the address.
    add("plus and seven digits", QStringLiteral("+1234567"), false, QStringLiteral("tel_+1234567"),
        QStringLiteral("+1234567@phone.vesk.invalid"), QStringLiteral("+1234567"), QStringLiteral("📱"),
        false);
    // Seven bare digits without a + are treated as a name, not a phone, unlike the 11-digit row
    // above.
    add("seven digits are a name", QStringLiteral("1234567"), false, QStringLiteral("1234567"),
        QStringLiteral("1234567@handle.vesk.invalid"), QStringLiteral("1234567"), QStringLiteral("👤"), false);
    // Spaces become underscores and the letters are lowercased to form the handle.
    add("name", QStringLiteral("Maria da Silva"), false, QStringLiteral("maria_da_silva"),
        QStringLiteral("maria_da_silva@handle.vesk.invalid"), QStringLiteral("Maria da Silva"),
        QStringLiteral("👤"), false);
    // Whitespace alone is rejected. The empty expected values are never compared, because the test
    // returns early for invalidInput.
    QTest::newRow("blanks") << QStringLiteral(" \t ") << true << AddContactOutcome::invalidInput << QString()
                            << QString() << QString() << QString() << false;
}

// One run per data row: add the input, flush, then check the state, the preferences and the frames
// sent to the fake server.
void TestChatContacts::addByKindOfInput()
{
    QFETCH(QString, input);
    QFETCH(bool, notify);
    QFETCH(AddContactOutcome, outcome);
    QFETCH(QString, username);
    QFETCH(QString, email);
    QFETCH(QString, name);
    QFETCH(QString, avatar);
    QFETCH(bool, savedOnServer);

    Service service;
    Side side(service, QStringLiteral("tok-ana"));
    QVERIFY(side.signIn(QStringLiteral("u-ana"), ana));

    AddContactOptions options;
    options.notifyRequest = notify;
    // waitTask blocks until the add finishes and yields its outcome.
    QCOMPARE(waitTask(side.cubit.addPersonalContact(input, options)), outcome);
    // Flushing first makes every queued frame reach the fake before sent() is read below.
    QVERIFY(side.flush());

    const QList<QJsonObject> saved = side.sent(QStringLiteral("save_contact"));
    const QList<QJsonObject> requests = side.sent(QStringLiteral("contact_request"));
    // A rejected input must leave no member, no stored key and no save or request frame.
    if (outcome == AddContactOutcome::invalidInput) {
        QVERIFY(side.state().members.isEmpty());
        QVERIFY(!side.preferences->contains(anaContactsKey));
        QVERIFY(saved.isEmpty());
        QVERIFY(requests.isEmpty());
        return;
    }
    // Exactly one member is expected: the new contact, with nothing else listed.
    QCOMPARE(side.state().members.size(), 1);
    const WorkspaceMemberEntity added = side.state().members.first();
    QCOMPARE(added.username, username);
    QCOMPARE(added.email, email);
    QCOMPARE(added.name, name);
    QCOMPARE(added.avatar, avatar);
    QCOMPARE(added.role, std::optional<QString>(QStringLiteral("Contato")));
    // The stored list must equal the in-memory list, which proves the add was persisted under
    // Ana's key.
    QCOMPARE(side.storedContacts(), side.state().members);
    // Adding also selects the personal conversation with the new address, and that channel must
    // exist.
    QCOMPARE(side.state().selectedChannelId, dmId(ana.email, email));
    QVERIFY(personalChannel(side.state(), dmId(ana.email, email)));

    // save_contact is expected only for the e-mail row, and its payload carries the stored address
    // and the displayed name.
    QCOMPARE(saved.size(), savedOnServer ? 1 : 0);
    if (savedOnServer) {
        const QJsonObject payload = saved.first().value(QLatin1String("payload")).toObject();
        QCOMPARE(payload.value(QLatin1String("contact_email")).toString(), email);
        QCOMPARE(payload.value(QLatin1String("contact_name")).toString(), name);
    }
    QCOMPARE(requests.size(), notify ? 1 : 0);
    if (notify)
        QCOMPARE(requests.first().value(QLatin1String("target_id")).toString(), email);
}

// The rows cover an existing account typed in mixed case, an unknown account, and a server that
// never answers, which runs into a 30 ms deadline.
void TestChatContacts::lookUpAnEmail_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("serverAnswers");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<AddContactOutcome>("outcome");

    QTest::newRow("account exists") << QStringLiteral("Bia@Vesk.test") << true << 5000
                                    << AddContactOutcome::pendingSent;
    QTest::newRow("no such account") << QStringLiteral("ghost@vesk.test") << true << 5000
                                     << AddContactOutcome::notFound;
    QTest::newRow("no answer") << QStringLiteral("bia@vesk.test") << false << 30
                               << AddContactOutcome::checkFailed;
}

void TestChatContacts::lookUpAnEmail()
{
    QFETCH(QString, input);
    QFETCH(bool, serverAnswers);
    QFETCH(int, deadlineMs);
    QFETCH(AddContactOutcome, outcome);

    Service service;
    // With look-ups unanswered, only the deadline given to Side can end the add, and it does so
    // with checkFailed.
    service.chat.setAnswersContactLookups(serverAnswers);
    Side side(service, QStringLiteral("tok-ana"), std::chrono::milliseconds(deadlineMs));
    QVERIFY(side.signIn(QStringLiteral("u-ana"), ana));

    // An answer about another address is passed over.
    side.server.sendToAll(frame(QStringLiteral("contact_request_result"),
                                QJsonObject {{QStringLiteral("target_identifier"), QStringLiteral("x@y.z")},
                                             {QStringLiteral("exists"), true}}));
    QCOMPARE(waitTask(side.cubit.addPersonalContact(input)), outcome);
    // Asking again sends again but lists the address once.
    QCOMPARE(waitTask(side.cubit.addPersonalContact(input)), outcome);

    // An e-mail from the dialog is never added directly.
    QVERIFY(side.flush());
    // Whatever the outcome, neither call lists a member or sends save_contact.
    QVERIFY(side.state().members.isEmpty());
    QVERIFY(side.sent(QStringLiteral("save_contact")).isEmpty());
    // Each of the two calls sends its own contact_request.
    QCOMPARE(side.sent(QStringLiteral("contact_request")).size(), 2);
    // Only a pendingSent outcome may leave an outgoing request listed.
    if (outcome != AddContactOutcome::pendingSent) {
        QVERIFY(side.state().pendingSentContactRequests.isEmpty());
        return;
    }
    const QJsonObject expected {{QStringLiteral("email"), QStringLiteral("bia@vesk.test")},
                                {QStringLiteral("name"), input},
                                {QStringLiteral("avatar"), QStringLiteral("📧")}};
    // A single entry is listed, even though the request was sent twice.
    QCOMPARE(side.state().pendingSentContactRequests, QList<QJsonObject> {expected});
}

// The rows are: Bia accepts; Bia accepts after Ana has already withdrawn her request; Bia
// declines.
void TestChatContacts::requestAnswered_data()
{
    QTest::addColumn<bool>("withdrawn");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("accepted") << false << true;
    QTest::newRow("accepted after the sender withdrew") << true << true;
    QTest::newRow("declined") << false << false;
}

// Ana asks Bia, and Bia answers. The test checks both sides' lists, the conversation, the
// selection and the contacts kept on the fake server.
void TestChatContacts::requestAnswered()
{
    QFETCH(bool, withdrawn);
    QFETCH(bool, accepted);

    Service service;
    Side anaSide(service, QStringLiteral("tok-ana"));
    Side biaSide(service, QStringLiteral("tok-bia"));
    QVERIFY(anaSide.signIn(QStringLiteral("u-ana"), ana));
    QVERIFY(biaSide.signIn(QStringLiteral("u-bia"), bia));

    QCOMPARE(waitTask(anaSide.cubit.addPersonalContact(bia.email)), AddContactOutcome::pendingSent);
    // Waits until the first request reaches Bia before sending the duplicate.
    QTRY_COMPARE_WITH_TIMEOUT(biaSide.state().pendingContactRequests.size(), 1, 5000);
    // The same request twice is listed once.
    QCOMPARE(waitTask(anaSide.cubit.addPersonalContact(bia.email)), AddContactOutcome::pendingSent);
    // Flushing Ana and settling Bia lets the second request arrive, if it would, before the count
    // is checked.
    QVERIFY(anaSide.flush());
    QVERIFY(biaSide.settle());
    QCOMPARE(biaSide.state().pendingContactRequests.size(), 1);
    const QJsonObject request = biaSide.state().pendingContactRequests.first();
    QCOMPARE(request.value(QLatin1String("sender_email")).toString(), ana.email);

    if (withdrawn) {
        // Cancelling with different letter case still finds the outgoing request and removes it at
        // once.
        anaSide.cubit.cancelSentContactRequest(QStringLiteral("BIA@vesk.test"));
        QVERIFY(anaSide.state().pendingSentContactRequests.isEmpty());
    }
    const QString dm = dmId(ana.email, bia.email);
    // On a decline, Bia's list empties locally. Ana's outgoing request clears only once the
    // rejection reaches her, and no contact, conversation or server entry appears.
    if (!accepted) {
        biaSide.cubit.rejectContactRequest(request);
        QVERIFY(biaSide.state().pendingContactRequests.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(anaSide.state().pendingSentContactRequests.isEmpty(), 5000);
        QVERIFY(anaSide.settle());
        QVERIFY(anaSide.state().members.isEmpty());
        QVERIFY(biaSide.state().members.isEmpty());
        QVERIFY(!personalChannel(anaSide.state(), dm));
        QVERIFY(service.chat.contactsOf(ana.userId).isEmpty());
        return;
    }

    // Bia accepts, and the checks that follow cover her side, Ana's side and the fake server.
    QVERIFY(waitVoidTask(biaSide.cubit.acceptContactRequest(request)));
    QVERIFY(biaSide.state().pendingContactRequests.isEmpty());
    QCOMPARE(emailsOf(biaSide.state().members), QStringList {ana.email});
    // Bia's new contact takes Ana's name from the request.
    QCOMPARE(biaSide.state().members.first().name, ana.name);
    QCOMPARE(biaSide.state().selectedChannelId, dm);
    // Ana learns of the acceptance asynchronously, so the check waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(emailsOf(anaSide.state().members), QStringList {bia.email}, 5000);
    QVERIFY(anaSide.state().pendingSentContactRequests.isEmpty());
    QVERIFY(personalChannel(anaSide.state(), dm));
    // The selection is checked only when Ana's request was still pending, because a withdrawn
    // request may not select the conversation.
    if (!withdrawn)
        QCOMPARE(anaSide.state().selectedChannelId, dm);
    // Ana's stored list and the server's lists for both users must name each other.
    QCOMPARE(emailsOf(anaSide.storedContacts()), QStringList {bia.email});
    QCOMPARE(service.chat.contactsOf(ana.userId), QStringList {bia.email});
    QCOMPARE(service.chat.contactsOf(bia.userId), QStringList {ana.email});
}

// Bia accepts a request that Ana never sent. Ana's side must add nothing locally, store nothing
// and open no conversation.
void TestChatContacts::unsolicitedAcceptanceChangesNothing()
{
    Service service;
    Side anaSide(service, QStringLiteral("tok-ana"));
    Side biaSide(service, QStringLiteral("tok-bia"));
    QVERIFY(anaSide.signIn(QStringLiteral("u-ana"), ana));
    QVERIFY(biaSide.signIn(QStringLiteral("u-bia"), bia));
    LogCapture log;

    // Bia "accepts" a request Ana never sent.
    const qsizetype asked = anaSide.sent(QStringLiteral("get_contacts")).size();
    // Built by hand with only a sender address and name. Ana's side has no outgoing request that
    // matches it.
    const QJsonObject forged {{QStringLiteral("sender_email"), ana.email},
                              {QStringLiteral("sender_name"), ana.name}};
    // The accept still completes on Bia's side. Only Ana's handling of it is tested.
    QVERIFY(waitVoidTask(biaSide.cubit.acceptContactRequest(forged)));
    // Ana asks the server instead of believing it; the server's list does not name Bia.
    QTRY_VERIFY_WITH_TIMEOUT(anaSide.sent(QStringLiteral("get_contacts")).size() > asked, 5000);
    // Settling lets Ana's side process the server's contact list before the checks.
    QVERIFY(anaSide.settle());
    // The log message shows the acceptance was recognized as unrequested and not applied.
    QVERIFY(log.contains(QStringLiteral("without a request of ours")));
    QVERIFY(anaSide.state().members.isEmpty());
    QVERIFY(!anaSide.preferences->contains(anaContactsKey));
    QVERIFY(!personalChannel(anaSide.state(), dmId(ana.email, bia.email)));
    QVERIFY(anaSide.state().selectedChannelId.isEmpty());
    QVERIFY(service.chat.contactsOf(ana.userId).isEmpty());
}

// Ana sets a nickname for Bia and later clears it. The nickname must show in the member list, the
// conversation name, storage and the server's later lists.
void TestChatContacts::nicknameSetAndCleared()
{
    Service service;
    Side anaSide(service, QStringLiteral("tok-ana"));
    Side biaSide(service, QStringLiteral("tok-bia"));
    QVERIFY(anaSide.signIn(QStringLiteral("u-ana"), ana));
    QVERIFY(biaSide.signIn(QStringLiteral("u-bia"), bia));
    QVERIFY(becomeContacts(anaSide, biaSide));
    const QString dm = dmId(ana.email, bia.email);
    // Waits until the conversation carries Bia's own name, so the rename below visibly changes it.
    QTRY_COMPARE_WITH_TIMEOUT(personalChannel(anaSide.state(), dm)->name, bia.name, 5000);

    // Another letter case still finds the contact.
    anaSide.cubit.renameContact(QStringLiteral("BIA@vesk.test"), QStringLiteral(" Bibi "));
    // The nickname is trimmed and applied at once to the member, the conversation name and
    // storage.
    QCOMPARE(anaSide.state().members.first().name, QStringLiteral("Bibi"));
    QCOMPARE(personalChannel(anaSide.state(), dm)->name, QStringLiteral("Bibi"));
    QCOMPARE(anaSide.storedContacts().first().name, QStringLiteral("Bibi"));
    QVERIFY(anaSide.flush());
    // The whole payload is compared, so save_contact must carry only the stored address and the
    // nickname.
    const QJsonObject nicknamed {{QStringLiteral("contact_email"), bia.email},
                                 {QStringLiteral("nickname"), QStringLiteral("Bibi")}};
    QCOMPARE(anaSide.sent(QStringLiteral("save_contact")).last().value(QLatin1String("payload")).toObject(),
             nicknamed);

    // The server keeps it: its next list still shows the nickname.
    anaSide.client.requestContacts();
    // Flush sends the request for the contact list, and settle applies the answer.
    QVERIFY(anaSide.flush());
    QVERIFY(anaSide.settle());
    QCOMPARE(anaSide.state().members.first().name, QStringLiteral("Bibi"));

    // A blank nickname asks the server to drop it; the name changes only when its list arrives.
    const qsizetype asked = anaSide.sent(QStringLiteral("get_contacts")).size();
    // A nickname made only of blanks counts as clearing it.
    anaSide.cubit.renameContact(bia.email, QStringLiteral("   "));
    // The old nickname stays until the server's list arrives.
    QCOMPARE(anaSide.state().members.first().name, QStringLiteral("Bibi"));
    QTRY_COMPARE_WITH_TIMEOUT(anaSide.state().members.first().name, bia.name, 5000);
    // Exactly one extra get_contacts was sent to fetch that list.
    QCOMPARE(anaSide.sent(QStringLiteral("get_contacts")).size(), asked + 1);
    QCOMPARE(personalChannel(anaSide.state(), dm)->name, bia.name);
    QCOMPARE(anaSide.storedContacts().first().name, bia.name);
}

// Ana removes Bia after giving her a nickname. The contact goes, the conversation stays, and
// adding her again shows Bia's own name.
void TestChatContacts::removeContact()
{
    Service service;
    Side anaSide(service, QStringLiteral("tok-ana"));
    Side biaSide(service, QStringLiteral("tok-bia"));
    QVERIFY(anaSide.signIn(QStringLiteral("u-ana"), ana));
    QVERIFY(biaSide.signIn(QStringLiteral("u-bia"), bia));
    QVERIFY(becomeContacts(anaSide, biaSide));
    const QString dm = dmId(ana.email, bia.email);
    // Renaming first lets the checks prove that the nickname goes with the removed contact.
    anaSide.cubit.renameContact(bia.email, QStringLiteral("Bibi"));
    QCOMPARE(personalChannel(anaSide.state(), dm)->name, QStringLiteral("Bibi"));

    // The address is typed in uppercase, but the stored contact is still matched.
    anaSide.cubit.removeContact(QStringLiteral("BIA@VESK.TEST"));
    QVERIFY(anaSide.state().members.isEmpty());
    // The nickname goes with the contact: the conversation that stays is named by her own name.
    QCOMPARE(personalChannel(anaSide.state(), dm)->name, bia.name);
    // Removal is persisted at once, and the server's list for Ana is empty afterwards.
    QVERIFY(anaSide.storedContacts().isEmpty());
    QVERIFY(anaSide.flush());
    // The server hears the address as stored, not as typed.
    QCOMPARE(anaSide.sent(QStringLiteral("delete_contact"))
                 .last()
                 .value(QLatin1String("payload"))
                 .toObject()
                 .value(QLatin1String("contact_email"))
                 .toString(),
             bia.email);
    QVERIFY(service.chat.contactsOf(ana.userId).isEmpty());
    // The conversation stays.
    QVERIFY(personalChannel(anaSide.state(), dm));

    // Added again: one name everywhere, the person's own.
    const qsizetype asked = biaSide.state().pendingContactRequests.size();
    // Adding her again goes through a new request, which Bia must accept.
    QCOMPARE(waitTask(anaSide.cubit.addPersonalContact(bia.email)), AddContactOutcome::pendingSent);
    QTRY_COMPARE_WITH_TIMEOUT(biaSide.state().pendingContactRequests.size(), asked + 1, 5000);
    // Accepts the newest request, because earlier ones may still be listed.
    QVERIFY(waitVoidTask(biaSide.cubit.acceptContactRequest(biaSide.state().pendingContactRequests.last())));
    QTRY_VERIFY_WITH_TIMEOUT(emailsOf(anaSide.state().members).contains(bia.email), 5000);
    // Settling applies any pending updates before the names are compared.
    QVERIFY(anaSide.settle());
    // The nickname cleared at removal must not return when the contact is added again.
    QCOMPARE(anaSide.state().members.first().name, bia.name);
    QCOMPARE(personalChannel(anaSide.state(), dm)->name, bia.name);
}

// Merges server contact lists into contacts already stored. It checks update in place, appending,
// skipping entries without an address, clearing a nickname, and ignoring an empty list.
void TestChatContacts::serverListMerge()
{
    Service service;
    Side side(service, QStringLiteral("tok-ana"));
    WorkspaceMemberEntity carla = contact(QStringLiteral("contact-1"), QStringLiteral("carla"),
                                          QStringLiteral("Carla@Vesk.test"), QStringLiteral("Carla"));
    carla.avatar = QStringLiteral("🐱");
    carla.avatarUrl = QStringLiteral("https://cdn.vesk.test/carla.png");
    const WorkspaceMemberEntity dora = contact(QStringLiteral("contact-2"), QStringLiteral("dora"),
                                               QStringLiteral("dora@vesk.test"), QStringLiteral("Dora"));
    // Seeding preferences before sign-in makes sign-in load these two contacts in this order.
    side.preferences->setValue(anaContactsKey, storedForm({carla, dora}));
    QVERIFY(side.signIn(QStringLiteral("u-ana"), ana));
    QCOMPARE(emailsOf(side.state().members), (QStringList {carla.email, dora.email}));

    // The three entries: Carla in lowercase with a name and a nickname; a new address, Eva, whose
    // picture URL is a file URL; and an entry that has no address.
    const QJsonArray list {
        QJsonObject {{QStringLiteral("contactEmail"), QStringLiteral("carla@vesk.test")},
                     {QStringLiteral("contactName"), QStringLiteral("Carla Dias")},
                     {QStringLiteral("nickname"), QStringLiteral("Cacá")}},
        QJsonObject {{QStringLiteral("contactEmail"), QStringLiteral("eva@vesk.test")},
                     {QStringLiteral("contactAvatar"), QStringLiteral("🦊")},
                     {QStringLiteral("avatarUrl"), QStringLiteral("file:///etc/passwd")}},
        QJsonObject {{QStringLiteral("contactName"), QStringLiteral("sem endereço")}},
    };
    // Settle waits until the list has been applied.
    service.chat.sendToAll(frame(QStringLiteral("contacts_list"), list));
    QVERIFY(side.settle());

    // The result keeps the stored order and appends Eva. The entry without an address is not
    // added.
    const QList<WorkspaceMemberEntity> merged = side.state().members;
    QCOMPARE(emailsOf(merged),
             (QStringList {QStringLiteral("carla@vesk.test"), dora.email, QStringLiteral("eva@vesk.test")}));
    // The stored contact in another letter case is updated in place and keeps its id and picture.
    QCOMPARE(merged[0].id, carla.id);
    // The nickname wins over contactName as the displayed name.
    QCOMPARE(merged[0].name, QStringLiteral("Cacá"));
    QCOMPARE(merged[0].avatar, carla.avatar);
    QCOMPARE(merged[0].avatarUrl, carla.avatarUrl);
    // Dora is absent from the server's list but stays unchanged.
    QCOMPARE(merged[1], dora);
    // A new contact gets the id "contact-" plus the address and its local part as username. With
    // no contactName, the address becomes its name, and the file URL is not kept.
    QCOMPARE(merged[2].id, QStringLiteral("contact-eva@vesk.test"));
    QCOMPARE(merged[2].username, QStringLiteral("eva"));
    QCOMPARE(merged[2].name, QStringLiteral("eva@vesk.test"));
    QCOMPARE(merged[2].avatar, QStringLiteral("🦊"));
    QCOMPARE(merged[2].avatarUrl, std::nullopt);
    // The merged list is persisted in full and in the same order.
    QCOMPARE(side.storedContacts(), merged);
    // Carla's conversation is renamed to the nickname, and Eva gets a new personal conversation.
    QCOMPARE(personalChannel(side.state(), dmId(ana.email, QStringLiteral("carla@vesk.test")))->name,
             QStringLiteral("Cacá"));
    QVERIFY(personalChannel(side.state(), dmId(ana.email, QStringLiteral("eva@vesk.test"))));

    // The nickname removed on the server: the contact name shows again.
    service.chat.sendToAll(
        frame(QStringLiteral("contacts_list"),
              QJsonArray {QJsonObject {{QStringLiteral("contactEmail"), QStringLiteral("carla@vesk.test")},
                                       {QStringLiteral("contactName"), QStringLiteral("Carla Dias")},
                                       {QStringLiteral("nickname"), QString()}}}));
    QVERIFY(side.settle());
    // With the nickname empty, the contactName shows again.
    QCOMPARE(side.state().members[0].name, QStringLiteral("Carla Dias"));
    // A list naming only Carla keeps Dora and Eva, so all three remain.
    QCOMPARE(side.state().members.size(), 3);

    // An empty list changes nothing.
    const ChatState before = side.state();
    // An empty list leaves state and storage exactly as they were.
    service.chat.sendToAll(frame(QStringLiteral("contacts_list"), QJsonArray()));
    QVERIFY(side.settle());
    QCOMPARE(side.state(), before);
    QCOMPARE(side.storedContacts().size(), 3);
}

// changed is the index of the member whose picture should change, or -1 when the whole state must
// stay the same. userId is a QJsonValue so that a non-text id can be sent.
void TestChatContacts::avatarChange_data()
{
    QTest::addColumn<QJsonValue>("userId");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QJsonValue>("url");
    QTest::addColumn<int>("changed");

    const QJsonValue biaId(bia.email);
    const QJsonValue picture(QStringLiteral("https://cdn.vesk.test/new.png"));
    // Bia is at index 1 in the seeded list, and an empty stamp is still accepted.
    QTest::newRow("own change") << biaId << bia.email << picture << 1;
    QTest::newRow("no stamp") << biaId << QString() << picture << 1;
    // The stamp is trimmed and compared without regard to case.
    QTest::newRow("stamp in other case") << biaId << QStringLiteral(" BIA@Vesk.test ") << picture << 1;
    // The user id can match a contact's username as well as its address, which gives index 0 for
    // Carla.
    QTest::newRow("found by user name")
        << QJsonValue(QStringLiteral("carla")) << QStringLiteral("carla") << picture << 0;
    // Rejected when the stamp names someone other than the user id.
    QTest::newRow("another sender") << biaId << QStringLiteral("carla@vesk.test") << picture << -1;
    // The user id itself must match in case, even when the stamp is lowercase.
    QTest::newRow("user id in other case")
        << QJsonValue(QStringLiteral("BIA@vesk.test")) << QStringLiteral("bia@vesk.test") << picture << -1;
    QTest::newRow("not a member") << QJsonValue(QStringLiteral("zeca@vesk.test"))
                                  << QStringLiteral("zeca@vesk.test") << picture << -1;
    // Changes with a file URL, or with no URL at all, are ignored.
    QTest::newRow("file address") << biaId << bia.email
                                  << QJsonValue(QStringLiteral("file:///home/ana/a.png")) << -1;
    QTest::newRow("no address") << biaId << bia.email << QJsonValue(QJsonValue::Undefined) << -1;
    // A numeric user id is ignored.
    QTest::newRow("user id not a text") << QJsonValue(42) << QString() << picture << -1;
}

// Ana has Carla and Bia stored. One avatar_changed frame is sent, and the test checks that only
// the expected member's picture URL changed, or nothing at all.
void TestChatContacts::avatarChange()
{
    QFETCH(QJsonValue, userId);
    QFETCH(QString, sender);
    QFETCH(QJsonValue, url);
    QFETCH(int, changed);

    Service service;
    Side side(service, QStringLiteral("tok-ana"));
    const QList<WorkspaceMemberEntity> contacts {
        contact(QStringLiteral("c-1"), QStringLiteral("carla"), QStringLiteral("carla@vesk.test"),
                QStringLiteral("Carla")),
        contact(QStringLiteral("c-2"), QStringLiteral("bia"), bia.email, bia.name)};
    side.preferences->setValue(anaContactsKey, storedForm(contacts));
    QVERIFY(side.signIn(QStringLiteral("u-ana"), ana));
    const ChatState before = side.state();
    QCOMPARE(before.members, contacts);

    QJsonObject change {{QStringLiteral("user_id"), userId}};
    // The avatar_url field is left out entirely for the row with no address.
    if (!url.isUndefined())
        change.insert(QStringLiteral("avatar_url"), url);
    // sender is passed to frame as the stamp that the rows compare against user_id.
    service.chat.sendToAll(frame(QStringLiteral("avatar_changed"), change, {}, sender));
    QVERIFY(side.settle());

    // For a rejected change, the whole chat state, not just the members, must equal what it was
    // before.
    if (changed < 0) {
        QCOMPARE(side.state(), before);
        return;
    }
    // Only avatarUrl of the chosen member differs from the state before the frame.
    QList<WorkspaceMemberEntity> expected = before.members;
    expected[changed].avatarUrl = url.toString();
    QCOMPARE(side.state().members, expected);
}

// Selecting the company workspace lists its accounts from the account server. A member list that
// answers after the user has gone back to the personal space must not replace the contacts shown
// there.
void TestChatContacts::memberListFollowsWorkspace()
{
    Service service;
    // Ana and Zeca share corporation corp-acme, so both should appear in that workspace.
    FakeAccountServer::User anaAccount;
    anaAccount.id = QStringLiteral("u-ana");
    anaAccount.email = ana.email;
    anaAccount.password = QStringLiteral("segredo");
    anaAccount.name = ana.name;
    anaAccount.companyName = QStringLiteral("Acme");
    anaAccount.corporationId = QStringLiteral("corp-acme");
    FakeAccountServer::User zeca = anaAccount;
    zeca.id = QStringLiteral("u-zeca");
    zeca.email = QStringLiteral("zeca@acme.test");
    zeca.name = QStringLiteral("Zeca");
    service.account.addUser(anaAccount);
    service.account.addUser(zeca);

    Side side(service, QStringLiteral("tok-ana"));
    const WorkspaceMemberEntity dora = contact(QStringLiteral("contact-2"), QStringLiteral("dora"),
                                               QStringLiteral("dora@vesk.test"), QStringLiteral("Dora"));
    side.preferences->setValue(anaContactsKey, storedForm({dora}));
    // Logs in through the fake account server so the session carries the company details, then
    // signs in with that session.
    const auto session = waitTask(side.auth.login(ana.email, QStringLiteral("segredo")));
    QVERIFY(session && session->ok());
    QVERIFY(side.signIn(session->value()));
    // The personal space shows only the stored contacts.
    QCOMPARE(side.state().members, QList<WorkspaceMemberEntity> {dora});

    // The company's workspace lists the account server's members.
    side.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    QTRY_COMPARE_WITH_TIMEOUT(emailsOf(side.state().members), (QStringList {ana.email, zeca.email}), 5000);

    // A member list that arrives after the user went back to the personal space is not shown there.
    LogCapture log;
    // The next GetAllUsers answer names only Zeca, so it would be visible if it replaced the
    // personal list.
    service.account.script(
        QStringLiteral("GetAllUsers"),
        FakeAccountServer::Answer {
            200,
            QJsonDocument(QJsonObject {{QStringLiteral("data"),
                                        QJsonObject {{QStringLiteral("allUsers"),
                                                      QJsonArray {QJsonObject {
                                                          {QStringLiteral("email"), zeca.email}}}}}}})
                .toJson(),
            100});
    // Switching to the company and back at once makes that answer arrive after the personal space
    // is selected again.
    side.cubit.selectWorkspace(QStringLiteral("corp-acme"));
    side.cubit.selectWorkspace(QStringLiteral("ws-personal"));
    // The personal list is shown right after the switch back.
    QCOMPARE(side.state().members, QList<WorkspaceMemberEntity> {dora});
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("Dropped a member list")), 5000);
    // It is still the personal list after the late answer was dropped.
    QCOMPARE(side.state().members, QList<WorkspaceMemberEntity> {dora});
}

// Without a signed-in user, an add still lists the contact in memory but writes no contacts key to
// preferences.
void TestChatContacts::nothingStoredWithoutUser()
{
    Service service;
    Side side(service, QStringLiteral("tok-ana"));
    LogCapture log;
    AddContactOptions options;
    options.notifyRequest = false;
    QCOMPARE(waitTask(side.cubit.addPersonalContact(QStringLiteral("@bia"), options)),
             AddContactOutcome::added);
    QCOMPARE(emailsOf(side.state().members), QStringList {QStringLiteral("bia@handle.vesk.invalid")});
    // No key with the contacts prefix may exist for any user.
    for (const QString &key : side.preferences->keys())
        QVERIFY2(!key.startsWith(QLatin1String("corvanek_custom_contacts_")), qPrintable(key));
    QVERIFY(log.contains(QStringLiteral("Custom contacts not stored: no signed-in user")));
}

// A look-up must end through its own deadline even after its ContactRequests is destroyed, without
// changing state or opening a conversation.
void TestChatContacts::lookupOutlivesPart()
{
    // A 50 ms deadline and a silent server make the look-up run into its deadline.
    RequestsPart part(std::chrono::milliseconds(50));
    part.server.setAnswersContactLookups(false);
    QVERIFY(part.connect());
    // The add returns a task that is still waiting for the server when the part is destroyed
    // below.
    auto lookup = part.requests->add(bia.email);
    QVERIFY(part.flush());
    // Exactly one request went out before the part was destroyed.
    QCOMPARE(part.sent(QStringLiteral("contact_request")).size(), 1);
    // Signed out (the part gone) while the look-up waits: its deadline ends it without touching state.
    part.requests.reset();
    // The task outlives its owner and still finishes with checkFailed.
    QCOMPARE(waitTask(std::move(lookup)), AddContactOutcome::checkFailed);
    // The state fake recorded no applied change, and the hook opened no conversation.
    QVERIFY(part.state.applied().isEmpty());
    QVERIFY(part.opened.isEmpty());
}

// ContactBook is built with stub hooks. A company member list fetch is started and then dropped,
// and the list that arrives must be logged and discarded.
void TestChatContacts::memberListDroppedAtSignOut()
{
    vesk::testing::ChatPartStack part;
    const QJsonObject users {{QStringLiteral("data"),
                              QJsonObject {{QStringLiteral("allUsers"),
                                            QJsonArray {QJsonObject {{QStringLiteral("email"),
                                                                      QStringLiteral("zeca@acme.test")}}}}}}};
    // The scripted answer names only Zeca, so applying it would show up in part.state.
    part.services.account.script(QStringLiteral("GetAllUsers"),
                                 FakeAccountServer::Answer {200, QJsonDocument(users).toJson(), 100});
    // The transport and directory reach the fake account server through the part's HTTP client and
    // session, each with a 5000 ms limit.
    AccountServerTransport transport(part.http, part.session(), part.services.accountUrl,
                                     std::chrono::milliseconds(5000));
    AccountMemberDirectory directory(transport, std::chrono::milliseconds(5000));
    CustomContacts contacts(*part.preferences);
    // Each hook is a stub. The direct-message id is the address itself, and the other hooks do
    // nothing.
    ContactBook book(part.state, part.client, directory, contacts,
                     {.preferenceUserId = [] { return QStringLiteral("u-ana"); },
                      .applyPresence = [] {},
                      .directMessageChannelId = [](const QString &email) { return email; },
                      .ensurePersonalDirectMessage = [](const WorkspaceMemberEntity &) {},
                      .ownPhotoChanged = [](const QString &) {}});
    LogCapture log;
    // The fetch starts now, and dropPendingFetch follows before its answer arrives.
    auto fetch = book.fetchMembers();
    // The account leaves while the company's list is on its way: the list belongs to nobody now.
    book.dropPendingFetch();
    // The fetch task still completes after being dropped.
    QVERIFY(waitVoidTask(std::move(fetch)));
    // The request did reach the account server, so the answer was received and then discarded.
    QCOMPARE(part.services.account.received().size(), 1);
    QVERIFY(log.contains(QStringLiteral("Dropped a member list that arrived after a newer request")));
    // Nothing from the late list was applied to state.
    QVERIFY(part.state.applied().isEmpty());
}

// QTEST_MAIN runs every private slot, each _data slot supplying its rows. The moc include is
// needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TestChatContacts)
#include "tst_chat_contacts.moc"
