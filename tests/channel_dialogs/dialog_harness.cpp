/*
 * Builds a signed-in chat stack for the dialog tests, plus helpers that write the wire JSON of
 * members, channels and contacts. The constructor registers company colleagues with the fake
 * account server and starts the local service. It then wires HttpClient, AuthRepositoryImpl,
 * CallBridge, CallRepositoryImpl, CallCubit, ZorpServerClient and ChatCubit, each taking
 * references to the ones built before it, and shows a themed window. signIn logs Ana in, waits for
 * the contact request and selects a workspace. deliver pushes server frames and waits on a
 * sentinel. flush round-trips a marker envelope, so assertions on `sent` see everything the client
 * sent before it.
 */
#include "dialog_harness.h"

#include "core/services/in_memory_data_protector.h"
#include "fakes/task_wait.h"
#include "support/chat_stack.h"
#include "support/chat_test_support.h"
#include "support/sentinel_barrier.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_theme.h"

#include <QTest>

namespace vesk::testing {

namespace {

fakes::FakeAccountServer::User colleague(const char *id, const QString &email, const char *name)
{
    fakes::FakeAccountServer::User user;
    user.id = QString::fromUtf8(id);
    user.email = email;
    user.password = QStringLiteral("vesk1234");
    user.name = QString::fromUtf8(name);
    user.companyName = QStringLiteral("Vesk Demo");
    user.corporationId = companyId;
    user.role = QStringLiteral("MEMBER");
    user.username = email.section(QLatin1Char('@'), 0, 0);
    return user;
}

} // namespace

// `lookupDeadline` only reaches ChatCubit::Options below. addContactSilentServer passes 300 ms so
// an unanswered contact lookup gives up well inside its 5 s wait.
DialogHarness::DialogHarness(std::chrono::milliseconds lookupDeadline)
{
    // The theme is installed before the window's palette is read and changed below.
    tulvane::TulvaneTheme::install();
    service.account().addUser(colleague("u-diego", diegoEmail, "Diego Lima"));
    service.account().addUser(colleague("u-elisa", elisaEmail, "Elisa Prado"));
    service.account().addUser(colleague("u-fabio", fabioEmail, "Fábio Nunes"));
    // Known to the chat server, so a contact request to them is answered.
    service.chat().addToken(QStringLiteral("tok-bruno"),
                            {brunoEmail, brunoEmail, QStringLiteral("Bruno Costa")});
    // Tests check `listening` before trusting anything else. The base URLs are read only after
    // listening starts, so they refer to the bound service.
    listening = service.listen({});
    const QUrl account = service.account().baseUrl();
    const QUrl chat = service.chat().baseUrl();
    http = std::make_unique<HttpClient>(QList<QUrl> {account, chat});
    // The session file lives in this harness's temporary directory and uses an in-memory
    // protector, so each harness starts with no stored session.
    auth = std::make_unique<AuthRepositoryImpl>(
        *http,
        SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")),
                             std::make_shared<InMemoryDataProtector>()),
        account, chat);
    bridge = std::make_unique<CallBridge>(fakeEngineOptions());
    callRepository = std::make_unique<CallRepositoryImpl>(*bridge);
    call = std::make_unique<CallCubit>(*callRepository, *preferences);
    // The lambda reads `token` each time it is called, so the client picks up the token signIn
    // stores later. Before sign-in it returns an empty optional.
    client = std::make_unique<ZorpServerClient>([this] { return token; }, chat, quickTiming());
    ChatCubit::Options options;
    options.contactLookupDeadline = lookupDeadline;
    // The cubits hold references to the repositories, client and preferences, so this construction
    // order must be kept. `cubit`, declared last in the header, is destroyed first.
    cubit = std::make_unique<ChatCubit>(*auth, *call, *client, *preferences, options);

    // The window fills its background with the theme's page colour. Its size is fixed at 1280 x
    // 720, so screenshots and fit checks always see the same geometry.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, tulvane::colors::page);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(1280, 720);
    window.show();
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
}

DialogHarness::~DialogHarness()
{
    // The chat cubit is closed before the members it references are destroyed in reverse
    // declaration order.
    cubit->close();
}

bool DialogHarness::signIn(const QString &workspaceId)
{
    // Sign-in fails both when the task yields nothing and when the login result is not ok.
    const auto login = fakes::waitTask(auth->login(anaEmail, QStringLiteral("vesk1234")));
    if (!login || !login->ok())
        return false;
    const UserSessionEntity session = login->value();
    token = session.token;
    // Counts the earlier get_contacts envelopes first, so the wait below detects the request
    // triggered by this session sync rather than an older one.
    const qsizetype asked = sent(QStringLiteral("get_contacts")).size();
    cubit->syncUserSession(session);
    // Waits up to 5 s for the contacts request. `deliver({})` then pushes no frames and only
    // settles, so the server's answers are handled before the workspace is chosen.
    if (!QTest::qWaitFor([&] { return sent(QStringLiteral("get_contacts")).size() > asked; }, 5000)
        || !deliver({}))
        return false;
    cubit->selectWorkspace(workspaceId);
    // The company workspace is ready only once at least five members have arrived, with a 5 s
    // limit. Any other workspace only has to be the selected one right away.
    if (workspaceId == companyId)
        return QTest::qWaitFor([&] { return state().members.size() >= 5; }, 5000);
    return state().selectedWorkspaceId == workspaceId;
}

bool DialogHarness::deliver(const QStringList &frames)
{
    for (const QString &text : frames)
        service.chat().sendToAll(text);
    // Returns whatever the sentinel settle reports, so a false result means the client did not
    // finish handling the frames.
    return testsupport::settleThroughSentinel(*client, service.chat());
}

bool DialogHarness::flush()
{
    // Counts the earlier markers, sends one more and waits up to 5 s for the server to hold one
    // more. This relies on the server receiving envelopes in the order the client sent them.
    const qsizetype before = sent(QStringLiteral("test_flush")).size();
    client->sendEnvelope(QStringLiteral("test_flush"));
    return QTest::qWaitFor([&] { return sent(QStringLiteral("test_flush")).size() > before; }, 5000);
}

QList<QJsonObject> DialogHarness::sent(const QString &type)
{
    // Returns every envelope of that type received so far, not only new ones, so tests compare
    // sizes or take `last()`.
    return service.chat().receivedOfType(type);
}

void DialogHarness::storeContacts(const QJsonArray &contacts)
{
    // The key is tied to Ana's user id "u-ana", so these contacts belong to her account.
    preferences->setValue(QStringLiteral("corvanek_custom_contacts_u-ana"), contacts);
}

std::optional<ChannelEntity> DialogHarness::channel(const QString &id) const
{
    // Only the selected workspace's channels are searched. A channel in another workspace, or one
    // already removed from state, yields nullopt.
    for (const ChannelEntity &entry : state().channelsByWorkspace.value(state().selectedWorkspaceId)) {
        if (entry.id == id)
            return entry;
    }
    return std::nullopt;
}

QJsonObject memberJson(const QString &userId, const QString &email, const QString &name, const QString &role,
                       const QString &status, const QString &avatar)
{
    QJsonObject member {{QStringLiteral("user_id"), userId},
                        {QStringLiteral("email"), email},
                        {QStringLiteral("user_name"), name},
                        {QStringLiteral("role"), role},
                        {QStringLiteral("status"), status}};
    // The "avatar" key is left out entirely when no avatar is given, rather than sent as an empty
    // string.
    if (!avatar.isEmpty())
        member.insert(QStringLiteral("avatar"), avatar);
    return member;
}

QJsonObject channelJson(const QString &id, const QString &name, const QString &creatorId,
                        const QJsonArray &members, bool onlyAdminsCanInvite, bool onlyAdminsCanMessage,
                        const QString &type, const QString &scope)
{
    // The topic is fixed, "is_private" is always false and "only_admins_can_edit_info" is always
    // true. Only the invite and message rules vary between callers.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("name"), name},
            {QStringLiteral("topic"), QStringLiteral("Lançamentos, roadmap e feedback dos clientes")},
            {QStringLiteral("type"), type},
            {QStringLiteral("creator_id"), creatorId},
            {QStringLiteral("members"), members},
            {QStringLiteral("privacy"),
             QJsonObject {{QStringLiteral("is_private"), false},
                          {QStringLiteral("only_admins_can_invite"), onlyAdminsCanInvite},
                          {QStringLiteral("only_admins_can_message"), onlyAdminsCanMessage},
                          {QStringLiteral("only_admins_can_edit_info"), true}}},
            {QStringLiteral("scope"), scope}};
}

QJsonObject contactJson(const QString &email, const QString &name, const QString &avatar)
{
    // The contact's id is its e-mail and its username is the part before '@'. An empty avatar
    // falls back to a default emoji.
    return {{QStringLiteral("id"), email},
            {QStringLiteral("username"), email.section(QLatin1Char('@'), 0, 0)},
            {QStringLiteral("email"), email},
            {QStringLiteral("name"), name},
            {QStringLiteral("role"), QStringLiteral("Contato")},
            {QStringLiteral("avatar"), avatar.isEmpty() ? QStringLiteral("👤") : avatar}};
}

} // namespace vesk::testing
