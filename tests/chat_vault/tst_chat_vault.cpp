// Guards the personal vault: an item under another user, an upload refusal taken as success, a list lost.
#include "core/preferences_store.h"
#include "core/services/http_response.h"
#include "fakes/fake_chat_server.h"
#include "fakes/log_capture.h"
#include "fakes/task_wait.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/cubit/chat_vault.h"
#include "support/chat_part_stack.h"
#include "support/chat_stack.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace vesk;
using vesk::fakes::FakeChatFiles;
using vesk::fakes::FakeChatUser;
using vesk::fakes::HttpFakeServer;
using vesk::fakes::LogCapture;
using vesk::fakes::waitTask;
using vesk::fakes::waitVoidTask;

using vesk::testing::ana;
using vesk::testing::bia;
using vesk::testing::ChatStack;
using vesk::testing::frame;
using vesk::testing::idsOf;

namespace {

// Per-user keys are the shared prefix followed by the user id, so u-ana reads and writes anaKey
// and u-bia writes biaKey. legacyKey is the same prefix with no user suffix.
const QString anaKey = QStringLiteral("corvanek_vault_items_u-ana");
const QString biaKey = QStringLiteral("corvanek_vault_items_u-bia");
const QString legacyKey = QStringLiteral("corvanek_vault_items");
// The test clock starts here, and new ids and createdAt values come from it. An item added at kNow
// + 7 is expected to get the id "vault-1700000000007" and that instant as its createdAt.
const qint64 kNow = 1'700'000'000'000;

// Sets companyName only when a corporation id is given, so a personal session carries neither
// field.
UserSessionEntity sessionOf(const QString &id, const FakeChatUser &user,
                            std::optional<QString> corporationId = std::nullopt)
{
    UserSessionEntity session;
    session.id = id;
    session.email = user.email;
    session.name = user.name;
    session.corporationId = std::move(corporationId);
    if (session.corporationId)
        session.companyName = QStringLiteral("Acme");
    return session;
}

// Builds one element in the shape the tests seed into preferences before sign-in. Every element is
// a personal, uncompleted item in ws-personal created at kNow. The url defaults to JSON null, so
// only rows that pass one (the link) carry a url.
QJsonObject storedItem(const QString &id, const QString &type, const QString &title,
                       const QJsonValue &url = QJsonValue())
{
    return QJsonObject {{QStringLiteral("id"), id},
                        {QStringLiteral("title"), title},
                        {QStringLiteral("content"), QString()},
                        {QStringLiteral("type"), type},
                        {QStringLiteral("url"), url},
                        {QStringLiteral("fileName"), QJsonValue()},
                        {QStringLiteral("fileSize"), QJsonValue()},
                        {QStringLiteral("isCompleted"), false},
                        {QStringLiteral("isPersonal"), true},
                        {QStringLiteral("workspaceId"), QStringLiteral("ws-personal")},
                        {QStringLiteral("createdAt"), kNow}};
}

// Lists the isCompleted flags in list order, so one comparison shows which positions a toggle
// changed.
QList<bool> completedOf(const QList<VaultItemEntity> &items)
{
    QList<bool> flags;
    for (const VaultItemEntity &item : items)
        flags << item.isCompleted;
    return flags;
}

// The shared chat stack with a preferences file, a clock the test owns, and the vault's own steps.
struct VaultStack : ChatStack
{
    // Preferences live in a file so the persistence test can reopen it. The clock belongs to the
    // test, and starting it at kNow makes every generated id predictable.
    VaultStack()
        : ChatStack({.token = std::nullopt, .preferencesInFile = true, .testClock = true})
    {
        now = kNow;
    }

    // The stored items of a key, read back as the client would.
    QList<VaultItemEntity> stored(const QString &key) const
    {
        // Parses each stored element the way the client does. An element that fails to parse
        // becomes a default entity instead of being dropped, so comparing against the state still
        // fails rather than hiding a short list.
        QList<VaultItemEntity> items;
        for (const QJsonValue &value : preferences->value(key).toArray())
            items.append(VaultItemEntity::fromJson(value.toObject()).value_or(VaultItemEntity {}));
        return items;
    }

    // Stores the user's token in the session file and signs them in.
    bool signIn(const UserSessionEntity &userSession, const QString &storedToken)
    {
        // Sets the stack's token field first, then writes the token to the secure session storage.
        // Sign-in is attempted only after that write has finished; a write that did not finish
        // returns false.
        token = storedToken;
        if (!waitVoidTask(writeToken(storedToken)))
            return false;
        return ChatStack::signIn(userSession);
    }

    // Writes under the same kAuthToken key the client reads. addItem calls it again after sign-in,
    // so the token an upload sends is whatever was stored last, including an empty value.
    QCoro::Task<void> writeToken(QString value)
    {
        const QString key = SecureSessionStorage::kAuthToken;
        SecureSessionStorage storage = session();
        co_await storage.write(key, value);
    }

    // The upload's outcome; nothing when the file could not be written or the upload did not end.
    std::optional<Outcome<Done>> upload(const QString &fileName, const QByteArray &content,
                                        VaultItemType type)
    {
        // The file goes into the stack's temporary directory. A failed open or a short write
        // returns nullopt before the cubit is called, so the caller can tell a setup failure from
        // a refused upload.
        const QString path = dir.filePath(fileName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return std::nullopt;
        file.close();
        // Passes content.size() as the declared size; addItem expects this number back as the
        // item's fileSize.
        return waitTask(cubit.uploadVaultAsset(fileName, path, content.size(), type));
    }
};

// The vault on its own: the part, the state it is handed, the file store and the preferences.
struct VaultPart : vesk::testing::ChatPartStack
{
    // Loads u-ana's list when the part is built, so any change the vault persists lands under
    // anaKey.
    VaultPart() { vault.load(QStringLiteral("u-ana")); }

    // Built directly from the part stack's state, preferences, ids and uploader, so uploadFailure
    // exercises the vault without the cubit.
    ChatVault vault {state, *preferences, ids, uploader};
};

} // namespace

class TestChatVault : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addItem_data();
    void addItem();
    void tickAndDelete();
    void perUserListsInOneRun();
    void nothingStoredWithoutUser();
    void loadStoredList_data();
    void loadStoredList();
    void uploadFailure_data();
    void uploadFailure();
    void userSwitchDuringUpload();
};

void TestChatVault::addItem_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("corporate");
    QTest::addColumn<QString>("storedToken");
    QTest::addColumn<VaultItemType>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");

    QTest::newRow("note") << QStringLiteral("note") << false << QStringLiteral("tok-ana")
                          << VaultItemType::note << QStringLiteral("Ideias") << QStringLiteral("comprar pão");
    QTest::newRow("note in the company's space")
        << QStringLiteral("note") << true << QStringLiteral("tok-ana") << VaultItemType::note
        << QStringLiteral("Reunião") << QStringLiteral("pauta");
    QTest::newRow("to-do") << QStringLiteral("todo") << false << QStringLiteral("tok-ana")
                           << VaultItemType::todo << QStringLiteral("Pagar conta") << QString();
    QTest::newRow("image") << QStringLiteral("upload") << false << QStringLiteral("tok-ana")
                           << VaultItemType::image << QStringLiteral("foto.png") << QString();
    QTest::newRow("file without a stored token")
        << QStringLiteral("upload") << false << QString() << VaultItemType::file
        << QStringLiteral("relatorio.pdf") << QString();
}

void TestChatVault::addItem()
{
    QFETCH(QString, kind);
    QFETCH(bool, corporate);
    QFETCH(QString, storedToken);
    QFETCH(VaultItemType, type);
    QFETCH(QString, title);
    QFETCH(QString, content);

    // Signs in with tok-ana and adds "Antiga" before the item under test, so the row's item must
    // be put in front of an existing one. The stored token is then replaced with the row's value.
    VaultStack stack;
    std::optional<QString> corporation;
    if (corporate)
        corporation = QStringLiteral("acme");
    QVERIFY(stack.signIn(sessionOf(QStringLiteral("u-ana"), ana, corporation), QStringLiteral("tok-ana")));
    if (corporate)
        stack.cubit.selectWorkspace(QStringLiteral("acme"));
    stack.cubit.addVaultNote(QStringLiteral("Antiga"), QString());
    QVERIFY(waitVoidTask(stack.writeToken(storedToken)));

    // Moves the clock 7 ms past kNow, so the new item's id and createdAt both differ from those of
    // "Antiga", which was created at kNow.
    stack.now = kNow + 7;
    const QByteArray bytes = "conteúdo do arquivo";
    // Titles and contents are padded with spaces, tabs and a newline, while expected holds the
    // bare values. For example "  Ideias \n" must come back as "Ideias" and " comprar pão" as
    // "comprar pão".
    if (kind == QLatin1String("note"))
        stack.cubit.addVaultNote(QStringLiteral("  ") + title + QStringLiteral(" \n"),
                                 QStringLiteral(" ") + content);
    else if (kind == QLatin1String("todo"))
        stack.cubit.addVaultTodo(QStringLiteral("\t") + title + QStringLiteral("  "));
    else {
        const auto uploaded = stack.upload(title, bytes, type);
        QVERIFY(uploaded && uploaded->ok());
    }

    VaultItemEntity expected;
    expected.id = QStringLiteral("vault-%1").arg(kNow + 7);
    expected.title = title;
    expected.content = content;
    expected.type = type;
    expected.isCompleted = false;
    // A corporate item is not personal and takes the selected workspace id. Every other item goes
    // to ws-personal.
    expected.isPersonal = !corporate;
    expected.workspaceId = corporate ? QStringLiteral("acme") : QStringLiteral("ws-personal");
    expected.createdAt = QDateTime::fromMSecsSinceEpoch(kNow + 7);
    // For an upload, the item's content and url both hold the absolute address: the server's base
    // url plus /uploads/ plus the name the server stored. fileName keeps the original name and
    // fileSize the byte count.
    if (kind == QLatin1String("upload")) {
        const QString storedName = stack.server.files().lastStoredName();
        QCOMPARE(stack.server.files().file(storedName), bytes);
        const QString url = stack.serverUrl.toString() + QStringLiteral("/uploads/") + storedName;
        expected.content = url;
        expected.url = url;
        expected.fileName = title;
        expected.fileSize = bytes.size();

        // Exactly one request reaches /api/upload. It carries X-Auth-Token only when a token was
        // stored, and then with that exact token.
        const QList<HttpFakeServer::Request> requests
            = stack.server.http().requestsTo(QStringLiteral("/api/upload"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().hasHeader("X-Auth-Token"), !storedToken.isEmpty());
        if (!storedToken.isEmpty())
            QCOMPARE(requests.first().header("X-Auth-Token"), storedToken.toUtf8());
        // The body must be a multipart form with a single part named "file" that carries the
        // original file name.
        const auto parts
            = FakeChatFiles::parseForm(requests.first().header("Content-Type"), requests.first().body);
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts.first().name, QStringLiteral("file"));
        QCOMPARE(parts.first().fileName, title);
    }

    // The list holds two items, newest first. The current-workspace view also starts with the new
    // item, and the stored list matches the state exactly.
    QCOMPARE(stack.state().vaultItems.size(), 2);
    QCOMPARE(stack.state().vaultItems.first(), expected);
    QCOMPARE(stack.state().vaultItems.last().title, QStringLiteral("Antiga"));
    QCOMPARE(stack.state().currentVaultItems().first(), expected);
    QCOMPARE(stack.stored(anaKey), stack.state().vaultItems);
}

void TestChatVault::tickAndDelete()
{
    // Seeds two elements that share the id vault-5 and a link, all before sign-in, so they are
    // loaded at sign-in.
    VaultStack stack;
    // Two items an earlier version created in the same millisecond, and a link.
    stack.preferences->setValue(
        anaKey,
        QJsonArray {storedItem(QStringLiteral("vault-5"), QStringLiteral("todo"), QStringLiteral("a")),
                    storedItem(QStringLiteral("vault-5"), QStringLiteral("todo"), QStringLiteral("b")),
                    storedItem(QStringLiteral("vault-4"), QStringLiteral("link"), QStringLiteral("site"),
                               QStringLiteral("https://example.org/a"))});
    QVERIFY(stack.signIn(sessionOf(QStringLiteral("u-ana"), ana), QStringLiteral("tok-ana")));
    // Stored order is kept on load: the link is last and its url survives the round trip.
    QCOMPARE(stack.state().vaultItems.last().type, VaultItemType::link);
    QCOMPARE(stack.state().vaultItems.last().url, QStringLiteral("https://example.org/a"));

    // Two notes added within one millisecond still get ids of their own.
    stack.cubit.addVaultNote(QStringLiteral("n1"), QString());
    stack.cubit.addVaultTodo(QStringLiteral("t1"));
    const QString todoId = stack.state().vaultItems.at(0).id;
    const QString noteId = stack.state().vaultItems.at(1).id;
    QVERIFY(todoId != noteId);
    QCOMPARE(idsOf(stack.state().vaultItems),
             (QStringList {todoId, noteId, QStringLiteral("vault-5"), QStringLiteral("vault-5"),
                           QStringLiteral("vault-4")}));

    // A note ticks like a to-do; the shared old id ticks both of its items.
    stack.cubit.toggleVaultTodo(noteId);
    stack.cubit.toggleVaultTodo(QStringLiteral("vault-5"));
    QCOMPARE(completedOf(stack.state().vaultItems), (QList<bool> {false, true, true, true, false}));
    QCOMPARE(stack.stored(anaKey), stack.state().vaultItems);
    // A second toggle reverts only the note; the two vault-5 items stay completed.
    stack.cubit.toggleVaultTodo(noteId);
    QCOMPARE(completedOf(stack.state().vaultItems), (QList<bool> {false, false, true, true, false}));

    // Deleting vault-5 removes both items that share the id, and an unknown id changes nothing.
    // That leaves the note and vault-4, which are also what is stored.
    stack.cubit.deleteVaultItem(QStringLiteral("vault-5"));
    stack.cubit.deleteVaultItem(todoId);
    stack.cubit.deleteVaultItem(QStringLiteral("vault-unknown"));
    QCOMPARE(idsOf(stack.state().vaultItems), (QStringList {noteId, QStringLiteral("vault-4")}));
    QCOMPARE(stack.stored(anaKey), stack.state().vaultItems);
}

void TestChatVault::perUserListsInOneRun()
{
    VaultStack stack;
    QVERIFY(stack.signIn(sessionOf(QStringLiteral("u-ana"), ana), QStringLiteral("tok-ana")));
    stack.cubit.addVaultNote(QStringLiteral("da Ana"), QString());
    const QList<VaultItemEntity> anaItems = stack.state().vaultItems;

    // resetSession empties the shown list. Bia then signs in to an empty list even though Ana's
    // list is still stored.
    stack.cubit.resetSession();
    QVERIFY(stack.state().vaultItems.isEmpty());
    QVERIFY(stack.signIn(sessionOf(QStringLiteral("u-bia"), bia), QStringLiteral("tok-bia")));
    QVERIFY(stack.state().vaultItems.isEmpty());
    stack.now += 1000;
    stack.cubit.addVaultTodo(QStringLiteral("da Bia"));
    QCOMPARE(stack.state().vaultItems.size(), 1);
    // Bia's change is written only under her own key; Ana's stored list is left exactly as it was.
    QCOMPARE(stack.stored(biaKey), stack.state().vaultItems);
    QCOMPARE(stack.stored(anaKey), anaItems);

    // Switching without a sign-out in between shows the new user's list, never the previous one's.
    QVERIFY(stack.signIn(sessionOf(QStringLiteral("u-ana"), ana), QStringLiteral("tok-ana")));
    QCOMPARE(stack.state().vaultItems, anaItems);

    // What was stored is in the file, for the next run.
    const auto reopened = PreferencesStore::open(stack.preferences->filePath());
    QCOMPARE(reopened->value(anaKey), stack.preferences->value(anaKey));
    QCOMPARE(reopened->value(biaKey).toArray().size(), 1);
}

void TestChatVault::nothingStoredWithoutUser()
{
    // No one is signed in. The note still appears in the state, but no key containing the vault
    // prefix is written, since the filter matches the legacy key and any per-user key alike. The
    // failure is only logged.
    VaultStack stack;
    LogCapture log;
    stack.cubit.addVaultNote(QStringLiteral("solta"), QString());
    QCOMPARE(stack.state().vaultItems.size(), 1);
    const QStringList vaultKeys = stack.preferences->keys().filter(legacyKey);
    QVERIFY2(vaultKeys.isEmpty(), qPrintable(vaultKeys.join(u',')));
    QVERIFY(log.contains(QStringLiteral(">>> [ChatCubit] Failed to persist vault items: ")));
}

void TestChatVault::loadStoredList_data()
{
    // own and legacy are the values placed under anaKey and legacyKey, and Undefined leaves a key
    // unset. ownAfterLoad is what anaKey holds after sign-in. readable is false when loading
    // should log a failure.
    QTest::addColumn<QJsonValue>("own");
    QTest::addColumn<QJsonValue>("legacy");
    QTest::addColumn<QStringList>("shownIds");
    QTest::addColumn<QJsonValue>("ownAfterLoad");
    QTest::addColumn<bool>("readable");

    const QJsonArray oldList {
        storedItem(QStringLiteral("vault-old"), QStringLiteral("note"), QStringLiteral("velha"))};
    const QJsonArray ownList {
        storedItem(QStringLiteral("vault-own"), QStringLiteral("todo"), QStringLiteral("minha"))};
    const QJsonArray withNumber {
        storedItem(QStringLiteral("vault-own"), QStringLiteral("note"), QStringLiteral("x")), 5};
    const QJsonValue none;

    // With no own list, or an empty one, the shared list is shown and copied under the user's key.
    // The shared key itself stays in place.
    QTest::newRow("only the old shared list")
        << QJsonValue(QJsonValue::Undefined) << QJsonValue(oldList)
        << QStringList {QStringLiteral("vault-old")} << QJsonValue(oldList) << true;
    QTest::newRow("own list empty") << QJsonValue(QJsonArray {}) << QJsonValue(oldList)
                                    << QStringList {QStringLiteral("vault-old")} << QJsonValue(oldList)
                                    << true;
    // A shared list stored as compact JSON text is also read, and it is copied under the user's
    // key in that same text form.
    QTest::newRow("old list as JSON text")
        << QJsonValue(QJsonValue::Undefined)
        << QJsonValue(QString::fromUtf8(QJsonDocument(oldList).toJson(QJsonDocument::Compact)))
        << QStringList {QStringLiteral("vault-old")}
        << QJsonValue(QString::fromUtf8(QJsonDocument(oldList).toJson(QJsonDocument::Compact))) << true;
    // A non-empty own list is used, and the shared list is ignored.
    QTest::newRow("own list wins") << QJsonValue(ownList) << QJsonValue(oldList)
                                   << QStringList {QStringLiteral("vault-own")} << QJsonValue(ownList)
                                   << true;
    QTest::newRow("nothing anywhere")
        << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined) << QStringList {}
        << QJsonValue(QJsonValue::Undefined) << true;
    // One element that is not an object makes the whole own list unreadable. Nothing is shown, the
    // shared list is not used in its place, and the stored value stays untouched.
    QTest::newRow("an element that is not an object")
        << QJsonValue(withNumber) << QJsonValue(oldList) << QStringList {} << QJsonValue(withNumber) << false;
    QTest::newRow("not a list") << QJsonValue(QStringLiteral("{\"id\":1}"))
                                << QJsonValue(QJsonValue::Undefined) << QStringList {}
                                << QJsonValue(QStringLiteral("{\"id\":1}")) << false;
}

void TestChatVault::loadStoredList()
{
    QFETCH(QJsonValue, own);
    QFETCH(QJsonValue, legacy);
    QFETCH(QStringList, shownIds);
    QFETCH(QJsonValue, ownAfterLoad);
    QFETCH(bool, readable);

    VaultStack stack;
    // An Undefined value skips setValue, so the key is absent rather than stored as null.
    if (!own.isUndefined())
        stack.preferences->setValue(anaKey, own);
    if (!legacy.isUndefined())
        stack.preferences->setValue(legacyKey, legacy);
    LogCapture log;
    QVERIFY(stack.signIn(sessionOf(QStringLiteral("u-ana"), ana), QStringLiteral("tok-ana")));

    QCOMPARE(idsOf(stack.state().vaultItems), shownIds);
    QCOMPARE(stack.preferences->value(anaKey), ownAfterLoad);
    // Loading never changes the legacy key.
    QCOMPARE(stack.preferences->value(legacyKey), legacy);
    QCOMPARE(log.contains(QStringLiteral(">>> [ChatCubit] Failed to load vault items: ")), !readable);

    // A list that could not be read is never replaced by a change.
    stack.cubit.addVaultNote(QStringLiteral("nova"), QString());
    QCOMPARE(stack.state().vaultItems.first().title, QStringLiteral("nova"));
    if (readable)
        QCOMPARE(stack.stored(anaKey), stack.state().vaultItems);
    else
        QCOMPARE(stack.preferences->value(anaKey), own);
}

void TestChatVault::uploadFailure_data()
{
    // A status of 0 means no reply is configured, which goes with the row whose file is missing.
    // reason is text the error must contain.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("fileExists");
    // What the failure says, in part.
    QTest::addColumn<QString>("reason");

    QTest::newRow("server error") << 500 << QByteArray("falhou") << true << QStringLiteral("HTTP 500");
    QTest::newRow("too large") << 413 << QByteArray("grande demais") << true << QStringLiteral("HTTP 413");
    // A 201 is refused even though it carries a url, and its error names the status.
    QTest::newRow("201 with a url") << 201 << QByteArray(R"({"url":"/uploads/x.png"})") << true
                                    << QStringLiteral("HTTP 201");
    QTest::newRow("200 without a url") << 200 << QByteArray(R"({"ok":true})") << true << QString();
    // A 200 whose url is scheme-relative and names another host is refused, just as a 200 with no
    // url is.
    QTest::newRow("200 with another server's address")
        << 200 << QByteArray(R"({"url":"//evil.example/x.png"})") << true << QString();
    QTest::newRow("missing file") << 0 << QByteArray() << false << QString();
}

void TestChatVault::uploadFailure()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, fileExists);
    QFETCH(QString, reason);

    VaultPart part;
    // Adds a note first and snapshots both the state and the stored value, so the test can prove a
    // failed upload changes neither.
    part.vault.addNote(QStringLiteral("antes"), QString());
    const QList<VaultItemEntity> before = part.state.current().vaultItems;
    const QJsonValue storedBefore = part.preferences->value(anaKey);
    if (status != 0)
        part.server.http().setReply(QStringLiteral("/api/upload"), HttpFakeServer::Reply::json(body, status));

    const QString path = part.dir.filePath(QStringLiteral("foto.png"));
    // Writes three bytes, matching the size 3 passed to uploadAsset.
    if (fileExists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("png");
    }
    LogCapture log;
    const std::optional<Outcome<Done>> uploaded
        = waitTask(part.vault.uploadAsset(QStringLiteral("foto.png"), path, 3, VaultItemType::image));
    // When the file is missing, no request is made at all.
    if (!fileExists)
        QVERIFY(part.server.http().requestsTo(QStringLiteral("/api/upload")).isEmpty());
    // The outcome is always present and always a failure. Its exact error text is also the text
    // the log line must end with.
    QVERIFY(uploaded);
    QVERIFY(!uploaded->ok());
    QVERIFY2(uploaded->error().contains(reason), qPrintable(uploaded->error()));
    QCOMPARE(part.state.current().vaultItems, before);
    QCOMPARE(part.preferences->value(anaKey), storedBefore);
    QVERIFY(log.contains(QStringLiteral(">>> [ChatCubit] uploadVaultAsset error: ") + uploaded->error()));
}

void TestChatVault::userSwitchDuringUpload()
{
    VaultStack stack;
    QVERIFY(stack.signIn(sessionOf(QStringLiteral("u-ana"), ana), QStringLiteral("tok-ana")));
    // The server answers only after one second, which leaves time to switch users while Ana's
    // upload is still in flight.
    stack.server.http().setReply(
        QStringLiteral("/api/upload"),
        HttpFakeServer::Reply::json(R"({"url":"/uploads/x.png"})").after(std::chrono::milliseconds(1000)));
    const QString path = stack.dir.filePath(QStringLiteral("x.png"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();

    // The continuation is tied to context, a local object, so it cannot run after done has gone
    // out of scope.
    QObject context;
    bool done = false;
    QCoro::connect(stack.cubit.uploadVaultAsset(QStringLiteral("x.png"), path, 3, VaultItemType::image),
                   &context, [&done] { done = true; });
    // Waits until the request has reached the server, then resets the session and signs Bia in
    // before the delayed reply arrives.
    QVERIFY(QTest::qWaitFor(
        [&] { return !stack.server.http().requestsTo(QStringLiteral("/api/upload")).isEmpty(); }, 5000));
    stack.cubit.resetSession();
    QVERIFY(stack.signIn(sessionOf(QStringLiteral("u-bia"), bia), QStringLiteral("tok-bia")));
    QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));

    // The late reply adds nothing to Bia's list and writes under neither user's key.
    QVERIFY(stack.state().vaultItems.isEmpty());
    QVERIFY(!stack.preferences->contains(biaKey));
    QVERIFY(!stack.preferences->contains(anaKey));
}

QTEST_MAIN(TestChatVault)
#include "tst_chat_vault.moc"
