/*
 * Puts a full chat stack together against the fake chat server, optionally with uploads sent
 * through a TCP gate, and hosts a ChatInputBar in a window. signInAndOpen has to run before the
 * composer exists, unless makeComposer is called directly. Voice clips use a scripted recorder and
 * a clock that only the test moves. The server's received envelopes and the snackbar notices are
 * what the tests read back.
 */
#include "support/composer_stack.h"

#include "fakes/task_wait.h"
#include "support/chat_stack.h"
#include "support/sentinel_barrier.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"
#include "tulvane/tulvane_snackbar_host.h"

#include <QTest>
#include <QVBoxLayout>
#include <qcoro/qcorotimer.h>

namespace vesk::testsupport {

namespace {

// This task is already finished, so a wait returns at once and no real time passes.
QCoro::Task<void> noWait()
{
    co_return;
}

} // namespace

// Members are initialised in declaration order, so the server is listening before its URL is read.
// The gate is listened on only for throughGate, because && short-circuits. uploadUrl falls back to
// serverUrl when uploads are direct or the gate cannot listen.
ComposerStack::ComposerStack(Uploads uploads)
    : serverUrl(testing::listening(server))
    , gate(quint16(serverUrl.port()))
    , uploadUrl(uploads == Uploads::throughGate && gate.listen() ? gate.url() : serverUrl)
    , http(std::make_unique<HttpClient>(QList<QUrl> {serverUrl, uploadUrl}))
    , auth(std::make_unique<AuthRepositoryImpl>(*http, session(), serverUrl, serverUrl))
    , callRepository(std::make_unique<CallRepositoryImpl>(bridge))
    , call(std::make_unique<CallCubit>(*callRepository, *preferences))
    , client(
          std::make_unique<ZorpServerClient>([] { return std::optional<QString>(QStringLiteral("tok-ana")); },
                                             serverUrl, testing::quickTiming()))
    , cubit_(std::make_unique<ChatCubit>(
          *auth, *call, *client, *preferences,
          ChatCubit::Options {
              .clock = {}, .http = http.get(), .chatServer = uploadUrl, .session = session()}))
    , cubit(*cubit_)
{
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, tulvane::colors::page);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(900, 260);
    // The stretch comes first, so any composer added later sits at the foot of the window.
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    tulvane::TulvaneSnackbarHost *host = tulvane::TulvaneOverlay::of(&window).snackbars();
    // Each notice is recorded when it becomes current; notices() adds the ones still pending.
    QObject::connect(host, &tulvane::TulvaneSnackbarHost::currentChanged, host, [this, host] {
        if (host->current())
            shownNotices << host->current()->text;
    });
}

ComposerStack::~ComposerStack()
{
    // Deleted in the body, while the cubit, the preferences and the window it was built from all
    // still exist.
    delete bar;
}

VoiceClipController::Timing ComposerStack::timing()
{
    // Example: at clockMs 0, wait(200ms) appends 200 to waits, moves the clock to 200 and returns
    // at once.
    VoiceClipController::Timing timing;
    timing.now = [this] { return clockMs; };
    timing.wait = [this](std::chrono::milliseconds ms) {
        waits.append(ms.count());
        clockMs += ms.count();
        return noWait();
    };
    timing.tick = std::chrono::milliseconds(5);
    // Recordings go into the temporary folder, which is removed along with the stack.
    timing.folder = dir.filePath(QStringLiteral("recordings"));
    return timing;
}

void ComposerStack::makeComposer()
{
    // Any earlier composer is removed first, so only one bar is in the layout.
    delete bar;
    ChatInputBar::Options options;
    // Every time the composer asks for a recorder, `recorder` is pointed at the newest scripted
    // one.
    options.recorder = [this] {
        auto scripted = std::make_unique<ScriptedVoiceClipRecorder>();
        recorder = scripted.get();
        return scripted;
    };
    options.timing = timing();
    bar = new ChatInputBar(cubit, *preferences, std::move(options), &window);
    window.layout()->addWidget(bar);
}

SecureSessionStorage ComposerStack::session() const
{
    return SecureSessionStorage(dir.filePath(QStringLiteral(".zorp_session.json")), protector);
}

bool ComposerStack::settle()
{
    return testsupport::settleThroughSentinel(*client, server);
}

bool ComposerStack::deliver(const QStringList &frames)
{
    for (const QString &text : frames)
        server.sendToAll(text);
    return settle();
}

bool ComposerStack::signInAndOpen(const QString &channelId)
{
    // The token is stored before the session is synced, because the auth repository reads it from
    // the same session file.
    if (!fakes::waitTask(session().write(SecureSessionStorage::kAuthToken, QStringLiteral("tok-ana"))))
        return false;
    cubit.syncUserSession(testing::anaAtAcme());
    // A get_contacts request reaching the fake shows the chat client has connected and asked for
    // its data; the wait gives up after 5 s.
    if (!QTest::qWaitFor([&] { return !server.receivedOfType(QStringLiteral("get_contacts")).isEmpty(); },
                         5000))
        return false;
    cubit.selectWorkspace(QStringLiteral("corp-acme"));
    cubit.selectChannel(channelId);
    // Both checks are needed: history being loaded shows the channel opened, and settle makes sure
    // the frames that followed were handled.
    if (!QTest::qWaitFor([&] { return state().loadedChannelHistories.contains(channelId); }, 5000)
        || !settle())
        return false;
    // An existing composer is kept, so calling this again does not reset its recorder script.
    if (!bar)
        makeComposer();
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowExposed(&window);
}

QList<MessageEntity> ComposerStack::messages(const QString &channelId) const
{
    // An unknown channel gives an empty list.
    return state().messagesByChannel.value(channelId).toList();
}

QList<QJsonObject> ComposerStack::sent(const QString &type)
{
    return server.receivedOfType(type);
}

QList<QJsonObject> ComposerStack::sentPayloads()
{
    QList<QJsonObject> payloads;
    for (const QJsonObject &envelope : sent())
        payloads.append(envelope.value(QLatin1String("payload")).toObject());
    return payloads;
}

QStringList ComposerStack::notices() const
{
    QStringList texts = shownNotices;
    tulvane::TulvaneSnackbarHost *host
        = tulvane::TulvaneOverlay::of(const_cast<QWidget *>(&window)).snackbars();
    for (const tulvane::TulvaneNotice &notice : host->pending())
        texts << notice.text;
    return texts;
}

} // namespace vesk::testsupport
