// A long session: the signed-in main window on the chat and account fakes and the fake engine, driven
// through rounds of what a day brings. Each round switches across ten channels and three direct
// messages, receives 200 messages in the open one (pictures, a 5 MB one among them, files and voice
// clips), sends a reply, a reaction, an edit and a deletion, opens and closes the channel details,
// create-channel, forward, own-profile and devices dialogs, plays an effect, places a call that Bruno
// answers and ends it, and joins and leaves a huddle. Meanwhile a busy channel the user never opens
// receives messages every round and must hold its newest in full form and the rest compact; it is opened
// once after the last round and must show every one of them. Every step must show what it drives, in a grab
// of what it shows (the conversation's rows, the newest bubble, a picture's pixels, each dialog, the call
// window), or the bench stops with NOT MEASURED. Resident memory is printed after every tenth round, beside
// the count and heap bytes of the messages held compact (the only memory that may grow with the messages
// received); the goal is under 5 MB of growth of everything else from round 10 to the last: a miss prints
// MISSED and exits with 1.
//
//   bench_long_session [rounds]   (default 100; the suite runs 7 and checks only that all was shown)

#include "../bench_rows.h"
#include "../bench_steps.h"
#include "../bench_verdict.h"
#include "core/process_setup.h"
#include "core/services/media_image_cache.h"
#include "fakes/demo_seed.h"
#include "fakes/encoded_picture.h"
#include "fakes/synthetic_picture.h"
#include "features/call/presentation/widgets/huddle_active_bar.h"
#include "features/chat/presentation/cubit/call_control_window_driver.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/cubit/conversation_bound.h"
#include "features/chat/presentation/views/channel_tabbed_body.h"
#include "features/chat/presentation/views/zorp_main_view.h"
#include "features/chat/presentation/widgets/dialogs/channel_details_dialog.h"
#include "features/chat/presentation/widgets/dialogs/create_channel_dialog.h"
#include "features/chat/presentation/widgets/dialogs/forward_message_dialog.h"
#include "features/chat/presentation/widgets/fx/fx_view.h"
#include "features/chat/presentation/widgets/fx/zorp_fx_overlay.h"
#include "features/chat/presentation/widgets/settings/audio_settings_dialog.h"
#include "features/chat/presentation/widgets/settings/my_profile_dialog.h"
#include "features/chat/presentation/widgets/timeline/channel_message_list.h"
#include "features/chat/presentation/widgets/timeline/message_filter_model.h"
#include "features/chat/presentation/widgets/timeline/message_list_view.h"
#include "features/chat/presentation/widgets/user_profile_badge.h"
#include "features/chat/presentation/widgets/workspace_rail.h"
#include "features/chat/presentation/windows/call_control_window_manager.h"
#include "runtime/multi_window.h"
#include "support/call_windows/call_window_rig.h"
#include "support/chat_test_support.h"
#include "support/demo_client.h"
#include "support/main_window_harness.h"
#include "tulvane/tulvane_modal_layer.h"
#include "tulvane/tulvane_overlay.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QImage>
#include <QJsonObject>
#include <QMenu>
#include <QPaintEvent>
#include <QPointer>
#include <QRandomGenerator>
#include <QTest>
#include <cstdio>
#include <malloc.h>
#include <memory>

using namespace vesk;
using fakes::DemoSeed;

namespace {

constexpr int kDefaultRounds = 100;
constexpr int kMessagesPerRound = 200;
constexpr int kChannels = 10;
constexpr int kPictures = 10;
constexpr double kGoalMb = 5.0;
// The round's message that carries the 5 MB picture, in place of one of the served photos.
constexpr int kLargePictureAt = 105;
// A noise PNG of camera size: about 5.3 MB, past the picture cache's 4 MiB encoded bound.
constexpr QSize kLargePictureSize(1536, 1152);
// The busy channel receives one message for every this many of the open channel's.
constexpr int kBusyEvery = 5;
const QString kBrunoEmail = QStringLiteral("bruno@vesk.local");
const QString kBusyChannelId = QStringLiteral("chan-movimento");

// Text on a plain ground already brings a few dozen colours (its edges are smoothed); a widget that
// drew nothing grabs as one.
constexpr int kDrawnColours = 16;
// A camera photo, even scaled down to a thumbnail, holds thousands of colours; a placeholder a few.
constexpr int kPhotoColours = 1000;
// How long a step may take before the run fails: far above its slowest honest run, since a crowded
// machine makes a step slower, never wrong. Each wait ends when its condition holds.
constexpr int kPatienceMs = 120'000;

// A 1280 × 960 JPEG with the grain of a camera photo (a few hundred KB), so the picture caches fill as
// they do with what people post rather than with flat drawings that compress to nothing.
QByteArray photo(quint32 seed)
{
    QImage image(1280, 960, QImage::Format_RGB32);
    QRandomGenerator grain(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int shade = int(grain.bounded(64));
            line[x] = qRgb((x / 5 + shade + int(seed) * 40) % 256, (y / 4 + shade) % 256, (x + y) / 9 % 256);
        }
    }
    return fakes::encodedPicture(image, "JPEG", 85);
}

class LongSession
{
public:
    bool start()
    {
        testing::installCallWindowRig();
        addChannels();
        // The fake serves a few pictures the size of camera photos, whatever the query of their address:
        // what it holds stays the same however many rounds run.
        for (int i = 0; i < kPictures; ++i) {
            harness.service.chat().http().setReply(QStringLiteral("/uploads/foto-%1.jpg").arg(i),
                                                   {200, photo(quint32(i)), "image/jpeg", {}, {}});
        }
        _largePicture = fakes::SyntheticPicture::noise(kLargePictureSize, "PNG");
        harness.service.chat().http().setReply(QStringLiteral("/uploads/foto-grande.png"),
                                               {200, _largePicture, "image/png", {}, {}});
        QObject::connect(&harness.service.chat(), &fakes::FakeChatServer::clientConnected,
                         [this](int connection) { _lastConnection = connection; });
        if (!harness.start())
            return false;
        MultiWindowPlugin::registerWith(
            PluginRegistrar(harness.engine(), QStringLiteral("MultiWindowPlugin")));
        _anaConnection = _lastConnection;
        chat().selectWorkspace(QLatin1String(DemoSeed::kCompanyId));
        if (!harness.waitForMembers(5, kPatienceMs)
            || !harness.waitForState(
                [](const ChatState &s) { return s.currentWorkspaceChannels().size() > kChannels; },
                kPatienceMs))
            return false;
        bruno = std::make_unique<testing::DemoClient>(harness.service.chat().baseUrl(),
                                                      harness.service.account().baseUrl());
        if (!bruno->signIn(kBrunoEmail))
            return false;
        for (const ChannelEntity &channel : chat().state().currentWorkspaceChannels()) {
            if (channel.type == ChannelType::text && channel.id != kBusyChannelId
                && _channels.size() < kChannels)
                _channels.append(channel.id);
        }
        for (const WorkspaceMemberEntity &member : chat().state().members) {
            if (member.email != QLatin1String(DemoSeed::kAnaEmail) && _people.size() < 3)
                _people.append(member);
        }
        return _channels.size() == kChannels && _people.size() == 3;
    }

    // The busy channel, opened once: it holds every message it received, and its newest shows as a bubble.
    void openBusyChannel()
    {
        chat().selectChannel(kBusyChannelId);
        require(harness.waitForHistory(), QStringLiteral("the busy channel: no history"));
        const MessageList shown = chat().state().currentMessages();
        require(shown.size() == busyReceived() && shown.first().id == busyId(1, 0),
                QStringLiteral("the busy channel shows %1 of its %2 messages")
                    .arg(shown.size())
                    .arg(busyReceived()));
        requireNewestBubble(busyId(_round, kMessagesPerRound / kBusyEvery - 1),
                            QStringLiteral("the busy channel"));
    }

    // One round; throws NotShown when a step did not show what it drove.
    void round(int index)
    {
        _round = index;
        switchConversations();
        receiveMessages();
        messageActions();
        dialogs();
        effect();
        call();
        huddle();
        // Every round ends in the same place, a direct message, so each reading of the memory sees the
        // same shape of state (the round's busy channel left, as the user moves on).
        openDirectMessage(_people.first());
        // What the fakes record of this round is theirs, not the client's: drop it.
        harness.service.chat().clearReceived();
        harness.service.chat().http().clearRequests();
        harness.service.account().clearReceived();
    }

    // The heavy pictures' stand-ins the image cache keeps, in MB: a store bounded by its 8 MiB.
    double standInsMb() { return harness.scope().mediaImageCache().standInKiB() / 1024.0; }

    // The messages held compact, all conversations together: their count and heap bytes.
    std::pair<qsizetype, qsizetype> compactHeld() const
    {
        qsizetype count = 0;
        qsizetype bytes = 0;
        for (const CompactMessages &compact : chat().state().compactMessages) {
            count += compact.size();
            bytes += compact.bytes();
        }
        return {count, bytes};
    }

    MainWindowHarness harness;
    std::unique_ptr<testing::DemoClient> bruno;

private:
    ChatCubit &chat() const { return harness.chat(); }
    ZorpMainView *view() const { return qobject_cast<ZorpMainView *>(harness.rootScreen()); }
    ChannelMessageList *list() const
    {
        return view()->findChild<ChannelTabbedBody *>()->list(ChannelTabbedBody::Chat);
    }

    // Ten text channels to switch across beside the demo's, and the busy and archive channels.
    void addChannels()
    {
        const QJsonArray members {QJsonObject {{"user_id", DemoSeed::kAnaEmail},
                                               {"email", DemoSeed::kAnaEmail},
                                               {"user_name", "Ana Ribeiro"},
                                               {"role", "member"},
                                               {"status", "accepted"}},
                                  QJsonObject {{"user_id", kBrunoEmail},
                                               {"email", kBrunoEmail},
                                               {"user_name", "Bruno Costa"},
                                               {"role", "member"},
                                               {"status", "accepted"}}};
        QStringList ids {kBusyChannelId};
        for (int i = 0; i < kChannels; ++i)
            ids.append(QStringLiteral("chan-dia-%1").arg(i));
        for (const QString &id : std::as_const(ids)) {
            harness.service.chat().addChannel({{"id", id},
                                               {"name", id.mid(5)},
                                               {"type", "text"},
                                               {"members", members},
                                               {"scope", DemoSeed::kCompanyId}});
        }
    }

    // The open conversation's list shows its rows, or its welcome card or empty page, and a grab of it
    // shows them drawn.
    void requireListPainted(const QString &what)
    {
        // Anything but the spinner.
        require(QTest::qWaitFor(
                    [&] {
                        return list()->page() != ChannelMessageList::Page::nothing
                            && list()->page() != ChannelMessageList::Page::spinner;
                    },
                    kPatienceMs),
                what + QStringLiteral(": the conversation never showed"));
        QWidget *shown = list()->page() == ChannelMessageList::Page::messages
            ? list()->view()->viewport()
            : static_cast<QWidget *>(list());
        require(coloursIn(grabOf(shown)) >= kDrawnColours,
                what + QStringLiteral(": a grab of the conversation shows nothing drawn"));
    }

    void openDirectMessage(const WorkspaceMemberEntity &person)
    {
        const QString before = chat().state().selectedChannelId;
        chat().openDirectMessage(person);
        require(harness.waitForState(
                    [&](const ChatState &s) {
                        return s.selectedChannelId != before
                            && s.selectedChannelId.startsWith(QLatin1String("dm_"));
                    },
                    kPatienceMs),
                QStringLiteral("direct message with %1 not opened").arg(person.email));
        requireListPainted(QStringLiteral("direct message with ") + person.email);
    }

    void switchConversations()
    {
        for (const QString &id : std::as_const(_channels)) {
            chat().selectChannel(id);
            require(harness.waitForHistory(), QStringLiteral("channel %1: no history").arg(id));
            requireListPainted(QStringLiteral("channel ") + id);
        }
        for (const WorkspaceMemberEntity &person : std::as_const(_people))
            openDirectMessage(person);
        // The round's messages go to one of the channels, another each round.
        chat().selectChannel(_channels.at(_round % kChannels));
        require(harness.waitForHistory(), QStringLiteral("the round's channel: no history"));
    }

    QJsonObject incoming(int i) const
    {
        const QString id = QStringLiteral("r%1-m%2").arg(_round).arg(i);
        QJsonObject payload {{"id", id},
                             {"sender_name", "Bruno Costa"},
                             {"sender_avatar", "🐻"},
                             {"workspace_scope", QLatin1String(DemoSeed::kCompanyId)}};
        // One in twenty a picture, a file or a voice clip; the rest texts of varied lengths.
        const QUrl base = harness.service.chat().baseUrl();
        switch (i % 20) {
        case 5:
            if (i == kLargePictureAt) {
                payload.insert("kind", "image");
                payload.insert("content", "foto-grande.png");
                payload.insert(
                    "attachment_url",
                    base.resolved(QUrl(QStringLiteral("/uploads/foto-grande.png?m=%1").arg(id))).toString());
                payload.insert("attachment_name", "foto-grande.png");
                payload.insert("attachment_size", _largePicture.size());
                break;
            }
            // One of the served pictures under an address of its own, as every picture posted has.
            payload.insert("kind", "image");
            payload.insert("content", "foto.jpg");
            payload.insert(
                "attachment_url",
                base.resolved(
                        QUrl(QStringLiteral("/uploads/foto-%1.jpg?m=%2").arg((i / 20) % kPictures).arg(id)))
                    .toString());
            payload.insert("attachment_name", "foto.jpg");
            payload.insert("attachment_size", 4096);
            break;
        case 10:
            payload.insert("kind", "file");
            payload.insert("content", QStringLiteral("relatorio-%1.pdf").arg(i));
            payload.insert(
                "attachment_url",
                base.resolved(QUrl(QStringLiteral("/uploads/relatorio-%1-%2.pdf").arg(_round).arg(i)))
                    .toString());
            payload.insert("attachment_name", QStringLiteral("relatorio-%1.pdf").arg(i));
            payload.insert("attachment_size", 120000);
            break;
        case 15:
            payload.insert("kind", "audio_ptt");
            payload.insert("content", "audio.m4a");
            payload.insert("audio_duration", 7);
            payload.insert("attachment_url",
                           base.resolved(QUrl(QStringLiteral("/uploads/audio-%1-%2.m4a").arg(_round).arg(i)))
                               .toString());
            payload.insert("attachment_name", "audio.m4a");
            payload.insert("attachment_size", 30000);
            break;
        default:
            payload.insert("kind", "text");
            payload.insert(
                "content",
                QString(QStringLiteral("Mensagem %1 da rodada %2: ").arg(i).arg(_round)
                        + QStringLiteral("conferi os números e está tudo certo. ").repeated(1 + i % 4)));
        }
        return payload;
    }

    static QString busyId(int round, int i) { return QStringLiteral("b%1-m%2").arg(round).arg(i); }
    int busyReceived() const { return _round * kMessagesPerRound / kBusyEvery; }

    QJsonObject busyIncoming(int i) const
    {
        return {{"id", busyId(_round, i)},
                {"sender_name", "Bruno Costa"},
                {"sender_avatar", "🐻"},
                {"workspace_scope", QLatin1String(DemoSeed::kCompanyId)},
                {"kind", "text"},
                {"content",
                 QStringLiteral("Aviso %1 da rodada %2: o pedido mudou de etapa.").arg(i).arg(_round)}};
    }

    void receiveMessages()
    {
        const QString channelId = chat().state().selectedChannelId;
        for (int i = 0; i < kMessagesPerRound; ++i) {
            harness.service.chat().sendTo(
                _anaConnection,
                testing::frame(QStringLiteral("chat_message"), incoming(i), channelId, kBrunoEmail));
            if (i % kBusyEvery == 0) {
                harness.service.chat().sendTo(_anaConnection,
                                              testing::frame(QStringLiteral("chat_message"),
                                                             busyIncoming(i / kBusyEvery), kBusyChannelId,
                                                             kBrunoEmail));
            }
        }
        const QString last = QStringLiteral("r%1-m%2").arg(_round).arg(kMessagesPerRound - 1);
        require(QTest::qWaitFor([&] { return list()->filtered()->rowOf(last) >= 0; }, kPatienceMs),
                QStringLiteral("round %1: the messages never became rows").arg(_round));
        requireNewestBubble(last, QStringLiteral("round %1").arg(_round));
        requirePictureDrawn(QStringLiteral("r%1-m%2").arg(_round).arg(kMessagesPerRound - 15),
                            QStringLiteral("round %1: the newest picture").arg(_round));
        requirePictureDrawn(QStringLiteral("r%1-m%2").arg(_round).arg(kLargePictureAt),
                            QStringLiteral("round %1: the 5 MB picture").arg(_round));
        requireBusyChannelBounded();
    }

    // The busy channel received all of the round's messages, holds every one, and no more in full form than
    // a conversation not open may: its newest kNewestMessagesKept and up to kMessagesBetweenCuts more
    // before the next compaction.
    void requireBusyChannelBounded()
    {
        const QString last = busyId(_round, kMessagesPerRound / kBusyEvery - 1);
        qsizetype held = 0;
        require(harness.waitForState(
                    [&](const ChatState &s) {
                        const MessageList *messages = s.messagesByChannel.find(kBusyChannelId);
                        held = messages ? messages->size() : 0;
                        return messages && messages->indexOf(last) >= 0;
                    },
                    kPatienceMs),
                QStringLiteral("round %1: the busy channel's messages never arrived").arg(_round));
        const qsizetype compact = chat().state().compactMessages.value(kBusyChannelId).size();
        require(held + compact == busyReceived(),
                QStringLiteral("round %1: the busy channel holds %2 of its %3 messages")
                    .arg(_round)
                    .arg(held + compact)
                    .arg(busyReceived()));
        require(held <= kNewestMessagesKept + kMessagesBetweenCuts,
                QStringLiteral("round %1: the busy channel holds %2 messages, over its bound of %3 + %4")
                    .arg(_round)
                    .arg(held)
                    .arg(kNewestMessagesKept)
                    .arg(kMessagesBetweenCuts));
    }

    // The list's row for `id`, brought to the bottom, shows an incoming bubble.
    void requireNewestBubble(const QString &id, const QString &what)
    {
        require(QTest::qWaitFor([&] { return list()->filtered()->rowOf(id) >= 0; }, kPatienceMs),
                what + QStringLiteral(": the newest message is no row"));
        MessageListView *view = list()->view();
        view->jumpToBottom();
        require(bubblePixels(*view, list()->filtered()->rowOf(id)) >= kBubblePixels,
                what + QStringLiteral(": a grab of the list shows no bubble for the newest message"));
    }

    // The picture of message `id`, brought into view, arrives and is drawn where the picture goes.
    void requirePictureDrawn(const QString &id, const QString &what)
    {
        MessageListView *view = list()->view();
        const int row = list()->filtered()->rowOf(id);
        require(row >= 0, what + QStringLiteral(" is no row"));
        view->centreRow(row, 0);
        const auto photoColours = [&] {
            const int at = list()->filtered()->rowOf(id);
            const QRect media(view->toViewport(at, view->layoutFor(at).media.topLeft()),
                              view->layoutFor(at).media.size());
            return coloursIn(grabOf(view->viewport(), media));
        };
        // A heavy picture is fetched and decoded first: a loaded machine can take seconds.
        require(
            QTest::qWaitFor([&] { return photoColours() >= kPhotoColours; }, kPatienceMs),
            what
                + QStringLiteral(": a grab of the list shows no photo where the picture goes (%1 colours)")
                      .arg(photoColours()));
        view->jumpToBottom();
    }

    void messageActions()
    {
        const MessageList held = chat().state().currentMessages();
        const MessageEntity replied = held.at(held.size() - 2);
        chat().setReplyingTo(replied);
        const QString text = QStringLiteral("Resposta da rodada %1").arg(_round);
        chat().sendMessage(text);
        QString ownId;
        require(harness.waitForState(
                    [&](const ChatState &s) {
                        const MessageList messages = s.currentMessages();
                        for (qsizetype i = messages.size() - 1; i >= 0 && i >= messages.size() - 5; --i) {
                            const MessageEntity &message = messages.at(i);
                            if (message.isMine && message.content == text
                                && !message.id.startsWith(QLatin1String("local"))) {
                                ownId = message.id;
                                return harness.service.chat()
                                           .receivedOfType(QStringLiteral("chat_message"))
                                           .size()
                                    > 0;
                            }
                        }
                        return false;
                    },
                    kPatienceMs),
                QStringLiteral("round %1: the reply was not sent").arg(_round));
        chat().addReaction(replied.id, QStringLiteral("👍"));
        chat().editMessage(ownId, text + QStringLiteral(" (editada)"));
        require(harness.waitForState(
                    [&](const ChatState &s) {
                        const MessageList messages = s.currentMessages();
                        const qsizetype at = messages.indexOf(ownId);
                        return at >= 0 && messages.at(at).editedAt.has_value();
                    },
                    kPatienceMs),
                QStringLiteral("round %1: the edit never came back").arg(_round));
        chat().deleteMessageForEveryone(ownId);
        require(harness.waitForState(
                    [&](const ChatState &s) {
                        const MessageList messages = s.currentMessages();
                        const qsizetype at = messages.indexOf(ownId);
                        return at >= 0 && messages.at(at).isDeletedForEveryone;
                    },
                    kPatienceMs),
                QStringLiteral("round %1: the deletion never came back").arg(_round));
        requireListPainted(QStringLiteral("after the message actions"));
    }

    // The top layer holds a `T`, shown and painted; then it is closed and gone.
    template<typename T> void showAndClose(const QString &name)
    {
        tulvane::TulvaneOverlay &overlay = tulvane::TulvaneOverlay::of(&harness.window());
        T *dialog = nullptr;
        require(QTest::qWaitFor(
                    [&] {
                        tulvane::TulvaneModalLayer *top = overlay.topLayer();
                        dialog = top ? qobject_cast<T *>(top->content()) : nullptr;
                        return dialog && dialog->isVisible();
                    },
                    kPatienceMs),
                name + QStringLiteral(" did not open"));
        require(coloursIn(grabOf(dialog)) >= kDrawnColours,
                name + QStringLiteral(": a grab of it shows nothing drawn"));
        const QPointer<tulvane::TulvaneModalLayer> layer = overlay.topLayer();
        layer->dismiss();
        require(QTest::qWaitFor([&] { return !layer; }, kPatienceMs),
                name + QStringLiteral(" did not close"));
    }

    // The profile badge's menu entry `name`, as the user picks it.
    void pickFromProfileMenu(const char *name)
    {
        UserProfileBadge *badge = view()->rail()->profileBadge();
        QTest::mouseClick(badge, Qt::LeftButton);
        QMenu *menu = badge->openMenu();
        require(menu, QStringLiteral("the profile menu did not open"));
        auto *entry = menu->findChild<QAction *>(QLatin1String(name));
        require(entry, QStringLiteral("no profile menu entry ") + QLatin1String(name));
        menu->close();
        entry->trigger();
    }

    void dialogs()
    {
        const std::optional<ChannelEntity> channel = chat().state().currentChannel();
        require(channel.has_value(), QStringLiteral("no open channel"));
        showChannelDetailsModal(view(), chat(), *channel);
        showAndClose<ChannelDetailsDialog>(QStringLiteral("the channel details"));
        showCreateChannelDialog(view(), chat(), ChannelType::text, false);
        showAndClose<CreateChannelDialog>(QStringLiteral("the create-channel dialog"));
        const MessageList held = chat().state().currentMessages();
        ForwardMessageDialog::show(view(), chat(), held.at(held.size() - 3));
        showAndClose<ForwardMessageDialog>(QStringLiteral("the forward dialog"));
        pickFromProfileMenu("my_profile");
        showAndClose<MyProfileDialog>(QStringLiteral("the own profile"));
        pickFromProfileMenu("settings");
        require(QTest::qWaitFor(
                    [&] {
                        auto *settings = harness.window().findChild<AudioSettingsDialog *>();
                        return settings && !settings->isLoading();
                    },
                    kPatienceMs),
                QStringLiteral("the devices dialog did not load"));
        showAndClose<AudioSettingsDialog>(QStringLiteral("the devices dialog"));
    }

    void effect()
    {
        const auto type = ZorpEffectType((_round % 5) + 1);
        chat().triggerSuperZorp(type);
        ZorpFxOverlay *overlay = view()->effects();
        require(QTest::qWaitFor([&] { return overlay->effectView() && overlay->effectView()->isVisible(); },
                                kPatienceMs),
                QStringLiteral("round %1: the effect did not show").arg(_round));
        require(QTest::qWaitFor([&] { return coloursIn(grabOf(overlay->effectView())) >= kDrawnColours; },
                                kPatienceMs),
                QStringLiteral("round %1: a grab of the effect shows nothing drawn").arg(_round));
        chat().clearActiveEffect();
        require(QTest::qWaitFor([&] { return !overlay->effectView(); }, kPatienceMs),
                QStringLiteral("round %1: the effect did not end").arg(_round));
    }

    // The call-control window of the main window, shown and painted, then hidden once it ends.
    void requireCallWindow(const QString &what)
    {
        CallControlWindowDriver *driver = chat().callControlWindowDriver();
        require(driver != nullptr, QStringLiteral("no call-window driver"));
        QWidget *window = nullptr;
        require(QTest::qWaitFor(
                    [&] {
                        const std::optional<qint64> id = driver->callControlWindow().windowId();
                        window = id ? testing::secondaryWindowOf(*id) : nullptr;
                        return window && window->isVisible();
                    },
                    kPatienceMs),
                what + QStringLiteral(": the call window did not show"));
        require(QTest::qWaitForWindowExposed(window),
                what + QStringLiteral(": the call window was not exposed"));
        require(coloursIn(grabOf(window)) >= kDrawnColours,
                what + QStringLiteral(": a grab of the call window shows nothing drawn"));
    }

    void requireCallWindowHidden(const QString &what)
    {
        CallControlWindowDriver *driver = chat().callControlWindowDriver();
        require(QTest::qWaitFor(
                    [&] {
                        const std::optional<qint64> id = driver->callControlWindow().windowId();
                        QWidget *window = id ? testing::secondaryWindowOf(*id) : nullptr;
                        return !window || !window->isVisible();
                    },
                    kPatienceMs),
                what + QStringLiteral(": the call window stayed"));
    }

    void call()
    {
        WorkspaceMemberEntity callee;
        for (const WorkspaceMemberEntity &member : chat().state().members) {
            if (member.email == kBrunoEmail)
                callee = member;
        }
        callee.isOnline = true;
        require(chat().initiateDirectCall(callee),
                QStringLiteral("round %1: the call was not placed").arg(_round));
        require(QTest::qWaitFor([&] { return bruno->state().incomingCallPeerId.has_value(); }, kPatienceMs),
                QStringLiteral("round %1: Bruno's client never rang").arg(_round));
        bruno->cubit.acceptDirectCall();
        require(harness.waitForState([](const ChatState &s) { return s.activeDirectCallPeerId.has_value(); },
                                     kPatienceMs),
                QStringLiteral("round %1: the call never began").arg(_round));
        requireCallWindow(QStringLiteral("the call"));
        chat().endDirectCall();
        require(
            harness.waitForState([](const ChatState &s) { return !s.activeDirectCallPeerId; }, kPatienceMs)
                && QTest::qWaitFor([&] { return !bruno->state().activeDirectCallPeerId; }, kPatienceMs),
            QStringLiteral("round %1: the call did not end").arg(_round));
        requireCallWindowHidden(QStringLiteral("the call"));
    }

    void huddle()
    {
        const QString room = _round % 2 == 0 ? DemoSeed::voiceRoomId() : DemoSeed::dailyRoomId();
        chat().toggleHuddle(room);
        auto *bar = view()->findChild<HuddleActiveBar *>();
        require(bar && QTest::qWaitFor([&] { return bar->isVisible(); }, kPatienceMs),
                QStringLiteral("round %1: the huddle bar did not show").arg(_round));
        requireCallWindow(QStringLiteral("the huddle"));
        chat().leaveHuddle();
        require(QTest::qWaitFor([&] { return !bar->isVisible(); }, kPatienceMs),
                QStringLiteral("round %1: the huddle bar stayed").arg(_round));
        requireCallWindowHidden(QStringLiteral("the huddle"));
    }

    QStringList _channels;
    QList<WorkspaceMemberEntity> _people;
    QByteArray _largePicture;
    int _round = 0;
    int _lastConnection = -1;
    int _anaConnection = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The client's allocator setting, made by its first window's start-up, which the harness skips.
    ProcessSetup::separateLargeBlocks();
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : kDefaultRounds;
    if (rounds < 1)
        return notMeasured("bench_long_session", "the number of rounds must be 1 or more");
    LongSession session;
    if (!session.start())
        return notMeasured("bench_long_session", "the signed-in window did not start");
    std::printf("bench_long_session: %d rounds of 13 conversations, %d messages (a 5 MB picture among them), "
                "%d more in a channel never opened, 5 dialogs, an effect, a call and a huddle\n",
                rounds, kMessagesPerRound, kMessagesPerRound / kBusyEvery);
    std::printf("after sign-in: %.1f MB resident\n", residentMb());
    double atTen = 0;
    double atLast = 0;
    double compactAtTen = 0;
    double compactAtLast = 0;
    double standInsAtTen = 0;
    double standInsAtLast = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 1; i <= rounds; ++i) {
        try {
            session.round(i);
        } catch (const NotShown &fault) {
            const QByteArray why = QByteArray("round ") + QByteArray::number(i) + ": " + fault.what();
            return notMeasured("bench_long_session", why.constData());
        }
        if (i % 10 == 0 || i == rounds) {
            atLast = residentMb();
            const auto [compactCount, compactBytes] = session.compactHeld();
            compactAtLast = double(compactBytes) / (1024.0 * 1024.0);
            standInsAtLast = session.standInsMb();
            if (i == 10) {
                atTen = atLast;
                compactAtTen = compactAtLast;
                standInsAtTen = standInsAtLast;
            }
            const struct mallinfo2 heap = mallinfo2();
            std::printf(
                "round %3d: %.1f MB resident, of which %lld messages held compact in %.2f MB and "
                "picture stand-ins %.2f MB; heap in use %.1f MB, free in it %.1f MB (%.0f ms per round)\n",
                i, atLast, static_cast<long long>(compactCount), compactAtLast, standInsAtLast,
                double(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0),
                double(heap.fordblks) / (1024.0 * 1024.0), double(clock.elapsed()) / i);
            std::fflush(stdout);
        }
    }
    try {
        session.openBusyChannel();
    } catch (const NotShown &fault) {
        return notMeasured("bench_long_session", fault.what());
    }
    if (rounds <= 10)
        return 0;
    const double compactGrowth = compactAtLast - compactAtTen;
    // The stand-ins fill their bound over the first rounds (a noise picture's takes about 0.5 MB): that
    // fill is shown apart, as it stops at 8 MiB however long the session.
    const double standInsGrowth = standInsAtLast - standInsAtTen;
    const double growth = atLast - atTen - compactGrowth - standInsGrowth;
    std::printf("growth from round 10 to round %d: %.2f MB of messages held compact, %.2f MB of picture "
                "stand-ins (bounded by 8 MiB), %.2f MB of everything else (goal under %.0f MB)%s\n",
                rounds, compactGrowth, standInsGrowth, growth, kGoalMb, verdict(growth < kGoalMb));
    return benchStatus();
}
