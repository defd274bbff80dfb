/*
 * Builds a full main-window chat stack against the fakes. The constructor picks shared or owned
 * services and a preferences store, builds the chat cubit with the test clock or none, and counts
 * its change emissions. `settle` and `deliver` push the event loop past a sentinel frame. The
 * sign-in helpers build on them: they write the token, sync the session, select Acme and a
 * channel, then wait on state and settle. `postOwn` waits for the server's echo of a sent message.
 */
#include "support/chat_stack.h"

#include "fakes/task_wait.h"
#include "support/sentinel_barrier.h"

#include <QTest>

namespace vesk::testing {

namespace {

ChatServices &servicesOf(ChatStackOptions &options, std::unique_ptr<ChatServices> &own)
{
    // Shared services are used as given; otherwise a fresh set is stored in `own`, which the stack
    // keeps alive.
    if (options.services)
        return *options.services;
    own = std::make_unique<ChatServices>();
    return *own;
}

std::unique_ptr<PreferencesStore> preferencesOf(ChatStackOptions &options, const QTemporaryDir &dir)
{
    // A store passed in the options is moved out and wins over `preferencesInFile`; with neither,
    // preferences live in memory.
    if (options.preferences)
        return std::move(options.preferences);
    if (options.preferencesInFile)
        return PreferencesStore::open(dir.filePath(QStringLiteral("preferences.json")));
    return PreferencesStore::inMemory();
}

} // namespace

ZorpServerClient::Timing quickTiming()
{
    return {std::chrono::seconds(5), std::chrono::milliseconds(40)};
}

std::optional<ChannelEntity> findChannel(const ChatState &state, const QString &workspaceId,
                                         const QString &id)
{
    // A workspace missing from the state gives an empty list, so the result is nullopt.
    for (const ChannelEntity &channel : state.channelsByWorkspace.value(workspaceId)) {
        if (channel.id == id)
            return channel;
    }
    return std::nullopt;
}

// `ownServices` and `dir` are declared before the members that use them, so both exist when
// `servicesOf` and `preferencesOf` run. With `testClock` off, the cubit gets an empty function.
ChatStack::ChatStack(ChatStackOptions options)
    : services(servicesOf(options, ownServices))
    , preferences(preferencesOf(options, dir))
    , token(options.token)
    , settleAfterFlush(options.settleAfterFlush)
    , cubit(auth, call, client, *preferences,
            ChatCubit::Options {.clock = options.testClock ? std::function<qint64()>([this] { return now; })
                                                           : std::function<qint64()>(),
                                .contactLookupDeadline = options.contactLookupDeadline,
                                .http = &http,
                                .chatServer = serverUrl,
                                .session = session(),
                                .transcription = &transcription})
{
    // Every `changed` emission increments `emissions`, so a test can count how often the state was
    // published.
    QObject::connect(&cubit, &CubitBase::changed, &cubit, [this] { ++emissions; });
}

bool ChatStack::settle()
{
    // What this side sent (a join, say) is answered before the sentinel below.
    if (settleAfterFlush && client.isConnected() && !flush())
        return false;
    return testsupport::settleThroughSentinel(client, server);
}

bool ChatStack::deliver(const QStringList &frames)
{
    for (const QString &text : frames)
        server.sendToAll(text);
    return settle();
}

bool ChatStack::signIn(const UserSessionEntity &userSession)
{
    // The earlier count of get_contacts requests makes only a request sent after this sync count,
    // e.g. with 1 before, the wait needs 2.
    const qsizetype asked = sent(QStringLiteral("get_contacts")).size();
    cubit.syncUserSession(userSession);
    return QTest::qWaitFor([&] { return sent(QStringLiteral("get_contacts")).size() > asked; }, 5000)
        && settle();
}

bool ChatStack::signInAndOpen(const QString &channelId)
{
    // A failed token write stops before any sign-in is tried.
    if (!fakes::waitTask(session().write(SecureSessionStorage::kAuthToken, QStringLiteral("tok-ana"))))
        return false;
    if (!signIn(anaAtAcme()))
        return false;
    cubit.selectWorkspace(QStringLiteral("corp-acme"));
    cubit.selectChannel(channelId);
    // Every join is answered with the channel's history.
    return QTest::qWaitFor([&] { return state().loadedChannelHistories.contains(channelId); }, 5000)
        && settle();
}

bool ChatStack::flush()
{
    // A fresh number per call keeps each probe type distinct from those before it.
    return testsupport::flushThrough(client, server, QStringLiteral("probe-") + QString::number(++probes));
}

QString ChatStack::postOwn(const QString &text)
{
    cubit.sendMessage(text);
    const bool echoed = QTest::qWaitFor(
        [&] {
            // The last message must match the text and be marked read; if no echo arrives within 5
            // seconds, the result is an empty string.
            return !messages().isEmpty() && messages().last().isRead && messages().last().content == text;
        },
        5000);
    return echoed ? messages().last().id : QString();
}

SecureSessionStorage ChatStack::session() const
{
    return SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
}

QJsonObject ChatStack::lastPayload(const QString &type) const
{
    // `last()` needs at least one envelope of that type to have been received by the server.
    return sent(type).last().value(QLatin1String("payload")).toObject();
}

QList<MessageEntity> ChatStack::messages(const QString &channelId) const
{
    // An unknown channel gives an empty list, and `message` then gives nullopt.
    return state().messagesByChannel.value(channelId).toList();
}

std::optional<MessageEntity> ChatStack::message(const QString &id, const QString &channelId) const
{
    for (const MessageEntity &m : messages(channelId)) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

} // namespace vesk::testing
