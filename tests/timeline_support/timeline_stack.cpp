/*
 * Builds a test harness that wires a chat cubit and its server client to a fake chat server, which
 * it either owns or borrows from another stack, and drives it through sign-in, incoming frames,
 * history and own sends. The waiting methods poll with QTest::qWaitFor for up to 5 seconds and
 * return false, or an empty id, on timeout, so the caller decides with QVERIFY. Effects on the
 * server are read back through sent(), which lists what the fake received of one type.
 * signInAndOpen must run first, since the other helpers assume a session and an open channel.
 */
#include "timeline_stack.h"

#include "fakes/task_wait.h"
#include "features/chat/presentation/widgets/timeline/quick_reaction_picker.h"
#include "support/chat_test_support.h"

#include <QApplication>
#include <QJsonArray>
#include <QTest>

namespace vesk::testing {

// Members are built in header order, so _server exists before _url calls listening(*_server). A
// stack that shares a server leaves _server null and reuses the other stack's URL. The client's
// token provider always yields the token that signInAndOpen stores.
TimelineStack::TimelineStack(TimelineStack *sharedServer)
    : _shared(sharedServer)
    , _server(sharedServer ? nullptr : std::make_unique<fakes::FakeChatServer>())
    , _url(sharedServer ? sharedServer->serverUrl() : listening(*_server))
    , client([] { return std::optional<QString>(QStringLiteral("tok-ana")); }, _url, quickTiming())
    , cubit(auth, call, client, *preferences,
            ChatCubit::Options {.clock = {},
                                .http = &http,
                                .chatServer = _url,
                                .session = session(),
                                .transcription = &transcription})
{ }

SecureSessionStorage TimelineStack::session() const
{
    // Each call builds a new storage object on the same file in this stack's temporary directory
    // with the same protector, so auth, transcription, the cubit and signInAndOpen all point at
    // one file.
    return SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
}

bool TimelineStack::signInAndOpen(const QString &channel, bool waitHistory)
{
    // The token must be stored before the session sync, or the sync would run with no token; a
    // failed write ends the sign-in with false.
    if (!fakes::waitTask(session().write(SecureSessionStorage::kAuthToken, QStringLiteral("tok-ana"))))
        return false;
    // Counting before the sync, and waiting for growth rather than any entry, keeps a get_contacts
    // already sent by another stack on a shared server from ending the wait early.
    const qsizetype contactsBefore = sent(QStringLiteral("get_contacts")).size();
    cubit.syncUserSession(anaAtAcme());
    if (!QTest::qWaitFor([&] { return sent(QStringLiteral("get_contacts")).size() > contactsBefore; }, 5000))
        return false;
    cubit.selectWorkspace(QStringLiteral("corp-acme"));
    cubit.selectChannel(channel);
    // With false, the caller can watch the list before its history arrives.
    if (!waitHistory)
        return true;
    return QTest::qWaitFor([&] { return state().loadedChannelHistories.contains(channel); }, 5000);
}

bool TimelineStack::flush()
{
    // The counter makes each probe unique ("probe-1", then "probe-2"), so an earlier probe already
    // on the server cannot end this wait.
    const QString probe = QStringLiteral("probe-") + QString::number(++_probes);
    client.sendEnvelope(probe);
    return QTest::qWaitFor([&] { return !sent(probe).isEmpty(); }, 5000);
}

void TimelineStack::incoming(const QString &id, const QString &content, const QJsonObject &extra,
                             const QString &channel)
{
    QJsonObject payload {{QStringLiteral("id"), id},
                         {QStringLiteral("sender_name"), bia.name},
                         {QStringLiteral("content"), content},
                         {QStringLiteral("kind"), QStringLiteral("text")}};
    // insert replaces a key that is already present, so `extra` overrides the defaults, for
    // example "kind" set to "image".
    for (auto it = extra.begin(); it != extra.end(); ++it)
        payload.insert(it.key(), it.value());
    server().sendToAll(frame(QStringLiteral("chat_message"), payload, channel, bia.userId));
}

void TimelineStack::deliverHistory(int count, const QString &prefix)
{
    QJsonArray history;
    // Message i is stamped (count - i) minutes before now: with count 3, h0 is 3 minutes old and
    // h2 is 1 minute old, so the history runs oldest first.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < count; ++i) {
        const QJsonObject payload {
            {QStringLiteral("id"), QString(prefix + QString::number(i))},
            {QStringLiteral("sender_name"), bia.name},
            {QStringLiteral("content"), QStringLiteral("Mensagem %1 da conversa").arg(i)},
            {QStringLiteral("kind"), QStringLiteral("text")}};
        history.append(QJsonObject {{QStringLiteral("sender_id"), bia.userId},
                                    {QStringLiteral("timestamp"), now - (count - i) * 60000},
                                    {QStringLiteral("payload"), payload}});
    }
    // The history always goes to the geral channel, whatever channel is open.
    server().sendToAll(frame(QStringLiteral("channel_history"), history, geral));
}

QString TimelineStack::postOwn(const QString &text)
{
    cubit.sendMessage(text);
    // The own message counts as echoed only once it is last, marked read and has the same text; on
    // timeout the method returns an empty id, which callers check.
    const bool echoed = QTest::qWaitFor(
        [&] {
            const MessageList messages = state().currentMessages();
            return !messages.isEmpty() && messages.last().isRead && messages.last().content == text;
        },
        5000);
    return echoed ? state().currentMessages().last().id : QString();
}

bool TimelineStack::waitCount(qsizetype count, const QString &channel)
{
    // value() yields an empty list for a channel with no entry, so a count of 0 is met at once.
    return QTest::qWaitFor([&] { return state().messagesByChannel.value(channel).size() == count; }, 5000);
}

QJsonObject TimelineStack::lastPayload(const QString &type)
{
    // last() requires at least one received frame of that type; call it only after sent(type) is
    // known to be non-empty.
    return sent(type).last().value(QLatin1String("payload")).toObject();
}

QuickReactionPicker *visiblePicker()
{
    // Takes the first visible picker among top-level windows; null when none is shown.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *picker = qobject_cast<QuickReactionPicker *>(widget); picker && picker->isVisible())
            return picker;
    }
    return nullptr;
}

} // namespace vesk::testing
