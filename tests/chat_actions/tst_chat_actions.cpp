// Guards edits, reactions, effects and transcripts: an action applied before the server agrees, or misrouted.
#include "core/preferences_store.h"
#include "core/services/audio_transcription_service.h"
#include "core/services/http_client.h"
#include "core/services/in_memory_data_protector.h"
#include "engine/call_bridge.h"
#include "fakes/fake_chat_server.h"
#include "fakes/log_capture.h"
#include "fakes/task_wait.h"
#include "features/auth/data/auth_repository_impl.h"
#include "features/call/data/call_repository_impl.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/cubit/chat_effects.h"
#include "features/chat/presentation/cubit/message_actions.h"
#include "support/chat_part_stack.h"
#include "support/chat_stack.h"
#include "support/chat_test_support.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(vesk::ZorpEffectType)
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace vesk;
using vesk::fakes::FakeChatServer;
using vesk::fakes::FakeChatUser;
using vesk::fakes::waitTask;

using vesk::testing::ana;
using vesk::testing::anaAtAcme;
using vesk::testing::bia;
using vesk::testing::frame;
using vesk::testing::listening;

namespace {

using Stack = vesk::testing::ChatStack;
using vesk::testing::engenharia;
using vesk::testing::geral;
using vesk::testing::quickTiming;

// The actions part alone on "chan-geral", holding a transcribed clip and one not transcribed;
// "chan-engenharia" holds another message. No transcription service: the part must cope without one.
struct ActionsPart : vesk::testing::ChatPartStack
{
    // "fresh" is copied from "clip" and loses only its transcript, so the two audio messages
    // differ just in id and transcript. "other" sits in engenharia, so rows can aim at a message
    // outside the selected channel.
    ActionsPart()
    {
        MessageEntity clip;
        clip.id = QStringLiteral("clip");
        clip.type = MessageType::audioPtt;
        clip.attachmentUrl = QStringLiteral("http://127.0.0.1/uploads/clip.m4a");
        clip.audioTranscript = QStringLiteral("já transcrito");
        MessageEntity fresh = clip;
        fresh.id = QStringLiteral("fresh");
        fresh.audioTranscript.reset();
        MessageEntity other;
        other.id = QStringLiteral("other");
        ChatState initial;
        initial.selectedChannelId = geral;
        initial.messagesByChannel.insert(geral, MessageList({clip, fresh}));
        initial.messagesByChannel.insert(engenharia, MessageList({other}));
        state.set(initial);
    }

    // This member is built after the base stack, so the state and client passed to it already
    // exist.
    MessageActions actions {state, client, nullptr};
};

// The id of a direct conversation in the personal workspace. The confirmation-scope rows expect
// replies in it to carry the "personal" scope rather than the selected company's.
const QString biaDm = QStringLiteral("dm_personal::ana@vesk.test::bia@vesk.test");

// The effects on their own, connected as Ana, with the open channel's composer and the local copies
// replaced by what the test can read.
struct EffectsPart : vesk::testing::ChatPartStack
{
    // Two workspaces with the company one selected. The single member lets a nudge from bia.userId
    // show the name "Bia"; as the unknown-sender row shows, a sender absent from members appears
    // as the text before the "@".
    EffectsPart()
    {
        WorkspaceMemberEntity member;
        member.id = QStringLiteral("u-bia");
        member.email = bia.email;
        member.name = QStringLiteral("Bia");
        ChatState initial;
        initial.workspaces = {WorkspaceEntity {ChatState::kPersonalWorkspaceId, QStringLiteral("Pessoal"),
                                               QStringLiteral("🏠"), false, true, std::nullopt, std::nullopt},
                              WorkspaceEntity {QStringLiteral("corp-acme"), QStringLiteral("Acme"),
                                               QStringLiteral("🏢"), true, false, std::nullopt, std::nullopt}};
        initial.selectedWorkspaceId = QStringLiteral("corp-acme");
        initial.selectedChannelId = geral;
        initial.members = {member};
        state.set(initial);
    }

    // Stands in for the cubit's local-copy builder. The fixed id "local-1" lets the test match the
    // sent payload's id. The reply fields let the test check that a confirmation outside the open
    // channel drops the composer's reply target.
    static MessageEntity localCopy(const QString &text)
    {
        MessageEntity copy;
        copy.id = QStringLiteral("local-1");
        copy.content = text;
        copy.isMine = true;
        copy.replyToId = QStringLiteral("m-open");
        copy.replyToSender = QStringLiteral("Caio");
        copy.replyToContent = QStringLiteral("citação do composer");
        return copy;
    }

    // Collects every text the effects pass to the sendToOpenChannel hook instead of sending it
    // themselves.
    QStringList sentToOpen;
    ChatEffects effects {
        state, client, ids,
        ChatEffects::Hooks {.sendToOpenChannel = [this](const QString &text) { sentToOpen << text; },
                            .newLocalCopy = &EffectsPart::localCopy}};
};

} // namespace

class TestChatActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editAndDeleteAreRequestsTheServerDecides_data();
    void editAndDeleteAreRequestsTheServerDecides();
    void reactionsCountUpAndOnlyForOpenMessages();
    void sentEffectsRecordNoticeAndWireName_data();
    void sentEffectsRecordNoticeAndWireName();
    void receivedWireNames_data();
    void receivedWireNames();
    void effectTargetsFollowTheOpenChannel();
    void nudgeConfirmationGoesWhereTheNudgeCameFrom();
    void receivedNudgeOnThePart_data();
    void receivedNudgeOnThePart();
    void confirmationScopeOnThePart_data();
    void confirmationScopeOnThePart();
    void transcriptIsStoredWhereItWasAsked();
    void cachedTranscriptIsUsedWithoutAsking();
    void partActionsThatChangeNothing_data();
    void partActionsThatChangeNothing();
};

void TestChatActions::editAndDeleteAreRequestsTheServerDecides_data()
{
    QTest::addColumn<bool>("isEdit");
    QTest::addColumn<QString>("target"); // own, bia or unknown
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // empty: accepted; "-": nothing is sent

    const QString mine = QStringLiteral("own");
    // Surrounding whitespace is trimmed before sending. The payload check compares with
    // text.trimmed(), and the server's echo must become "novo texto".
    QTest::newRow("own edit, trimmed") << true << mine << QStringLiteral("  novo texto \n") << QString();
    // Blank once trimmed: the "-" refusal means no frame of this type may be sent at all.
    QTest::newRow("blank edit") << true << mine << QStringLiteral("   ") << QStringLiteral("-");
    QTest::newRow("own delete") << false << mine << QString() << QString();
    QTest::newRow("edit of another's message")
        << true << QStringLiteral("bia") << QStringLiteral("meu agora")
        << QStringLiteral("Você só pode editar suas próprias mensagens.");
    QTest::newRow("delete of another's message")
        << false << QStringLiteral("bia") << QString()
        << QStringLiteral("Você só pode apagar suas próprias mensagens.");
    // The client sends the request anyway and only the server's refusal reports the unknown id.
    QTest::newRow("delete of an unknown message")
        << false << QStringLiteral("unknown") << QString()
        << QStringLiteral("Não foi possível encontrar essa mensagem no servidor.");
}

void TestChatActions::editAndDeleteAreRequestsTheServerDecides()
{
    QFETCH(bool, isEdit);
    QFETCH(QString, target);
    QFETCH(QString, text);
    QFETCH(QString, refusal);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    const QString own = stack.postOwn(QStringLiteral("oi"));
    QVERIFY(!own.isEmpty());
    // Bia writes in the same channel from her own connection.
    ZorpServerClient biaClient {[] { return std::optional<QString>(QStringLiteral("tok-bia")); },
                                stack.serverUrl, quickTiming()};
    QVERIFY(waitTask(biaClient.connect(std::nullopt, bia.userId, bia.name)).value_or(false));
    biaClient.sendChatMessage(geral, QStringLiteral("da Bia"), QStringLiteral("m-bia"),
                              QStringLiteral("corp-acme"));
    // Waits up to 5 s for the other author's message to reach the stack's state, so the target
    // exists locally before the action.
    QVERIFY(QTest::qWaitFor([&] { return stack.message(QStringLiteral("m-bia")).has_value(); }, 5000));

    QString id = own;
    if (target == QLatin1String("bia"))
        id = QStringLiteral("m-bia");
    else if (target == QLatin1String("unknown"))
        id = QStringLiteral("m-nowhere");
    const QString type = isEdit ? QStringLiteral("chat_message_edit") : QStringLiteral("chat_message_delete");
    const ChatState before = stack.state();
    if (isEdit)
        stack.cubit.editMessage(id, text);
    else
        stack.cubit.deleteMessageForEveryone(id);
    // Nothing changes before the server says so.
    QCOMPARE(stack.state(), before);
    // Flushing delivers queued frames to the fake server before sent() is read.
    QVERIFY(stack.flush());

    if (refusal == QLatin1String("-")) {
        QVERIFY(stack.sent(type).isEmpty());
        return;
    }
    QCOMPARE(stack.sent(type).size(), 1);
    // channel_id sits on the envelope, while message_id, scope and content sit inside the payload.
    QCOMPARE(stack.sent(type).first().value(QLatin1String("channel_id")).toString(), geral);
    const QJsonObject payload = stack.lastPayload(type);
    QCOMPARE(payload.value(QLatin1String("message_id")).toString(), id);
    QCOMPARE(payload.value(QLatin1String("workspace_scope")).toString(), QStringLiteral("corp-acme"));
    if (isEdit)
        QCOMPARE(payload.value(QLatin1String("content")).toString(), text.trimmed());
    else
        QVERIFY(!payload.contains(QLatin1String("content")));

    if (!refusal.isEmpty()) {
        // A refusal arrives asynchronously. The trigger count reaching 1 marks one error shown,
        // and the channel's messages must still equal the pre-action list.
        QVERIFY(QTest::qWaitFor([&] { return stack.state().messageActionErrorTriggerCount == 1; }, 5000));
        QCOMPARE(stack.state().messageActionErrorMessage, std::optional<QString>(refusal));
        QCOMPARE(stack.messages(), before.messagesByChannel.value(geral).toList());
        return;
    }
    // An accepted edit or delete appears only once the server's echo sets editedAt or
    // isDeletedForEveryone.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const auto changed = stack.message(own);
            return changed && (isEdit ? changed->editedAt.has_value() : changed->isDeletedForEveryone);
        },
        5000));
    if (isEdit)
        QCOMPARE(stack.message(own)->content, QStringLiteral("novo texto"));
    QCOMPARE(stack.state().messageActionErrorTriggerCount, 0);
}

void TestChatActions::reactionsCountUpAndOnlyForOpenMessages()
{
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    const QString id = stack.postOwn(QStringLiteral("oi"));
    QVERIFY(!id.isEmpty());
    const QString thumbs = QStringLiteral("👍");

    // Unlike edits, a reaction is applied locally at once. Each call on the same emoji raises the
    // count by one.
    stack.cubit.addReaction(id, thumbs);
    QCOMPARE(stack.message(id)->reactions, (ReactionCounts {{thumbs, 1}}));
    stack.cubit.addReaction(id, thumbs);
    QCOMPARE(stack.message(id)->reactions, (ReactionCounts {{thumbs, 2}}));

    // A message of another channel (or none at all) gets nothing: a count of 0 would wipe everyone's.
    const ChatState before = stack.state();
    // "m-elsewhere" is in no channel the stack holds. The state stays equal and no third frame is
    // sent, which the size check of 2 confirms.
    stack.cubit.addReaction(QStringLiteral("m-elsewhere"), thumbs);
    QCOMPARE(stack.state(), before);
    QVERIFY(stack.flush());

    const QList<QJsonObject> sent = stack.sent(QStringLiteral("chat_reaction"));
    QCOMPARE(sent.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QJsonObject payload = sent.at(i).value(QLatin1String("payload")).toObject();
        QCOMPARE(sent.at(i).value(QLatin1String("channel_id")).toString(), geral);
        QCOMPARE(payload.value(QLatin1String("message_id")).toString(), id);
        QCOMPARE(payload.value(QLatin1String("emoji")).toString(), thumbs);
        // Frame i carries count i + 1, the running total after that click rather than a delta.
        QCOMPARE(payload.value(QLatin1String("count")).toInt(), i + 1);
    }
}

void TestChatActions::sentEffectsRecordNoticeAndWireName_data()
{
    QTest::addColumn<ZorpEffectType>("effect");
    QTest::addColumn<QString>("wire");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("shakes");

    // Shake is the only effect whose row expects the shake counter to rise.
    QTest::newRow("shake") << ZorpEffectType::shake << QStringLiteral("shake")
                           << QStringLiteral("⚡ Você deu um ZORPIDO e chacoalhou a tela!") << 1;
    QTest::newRow("fire") << ZorpEffectType::fire << QStringLiteral("fire")
                          << QStringLiteral("🔥 Você colocou FOGO na tela de todos!") << 0;
    QTest::newRow("melt") << ZorpEffectType::melt << QStringLiteral("melt")
                          << QStringLiteral("🫠 Você fez a tela de todos DERRETER!") << 0;
    QTest::newRow("bug swarm") << ZorpEffectType::bugSwarm << QStringLiteral("bug_swarm")
                               << QStringLiteral("🐛 Você soltou uma INVASÃO DE BUGS na tela de todos!") << 0;
    QTest::newRow("wolf pack") << ZorpEffectType::wolfPack << QStringLiteral("wolf_pack")
                               << QStringLiteral("🐺 Você disparou um UIVADO DE GUERRA (WAR ROOM)!") << 0;
    QTest::newRow("bite") << ZorpEffectType::bite << QStringLiteral("bite")
                          << QStringLiteral("🦷 Você deu uma MORDIDINHA LEVE de lembrete!") << 0;
}

void TestChatActions::sentEffectsRecordNoticeAndWireName()
{
    QFETCH(ZorpEffectType, effect);
    QFETCH(QString, wire);
    QFETCH(QString, notice);
    QFETCH(int, shakes);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    const int shakesBefore = stack.state().shakeTriggerCount;
    const std::optional<ChannelEntity> open = stack.state().currentChannel();
    QVERIFY(open);

    // Triggering appends the notice as an own, read nudge message in the open channel. It sets the
    // active effect with the open channel's id and name and sends one chat_nudge whose kind is the
    // wire name.
    stack.cubit.triggerSuperZorp(effect);
    const MessageEntity recorded = stack.messages().last();
    QCOMPARE(recorded.content, notice);
    QCOMPARE(recorded.type, MessageType::nudge);
    QCOMPARE(recorded.senderName, QStringLiteral("Você"));
    QVERIFY(recorded.isMine && recorded.isRead);
    QCOMPARE(stack.state().activeEffect, std::optional<ZorpEffectType>(effect));
    QCOMPARE(stack.state().activeEffectChannelId, std::optional<QString>(geral));
    QCOMPARE(stack.state().activeEffectChannelName, std::optional<QString>(open->name));
    QCOMPARE(stack.state().shakeTriggerCount, shakesBefore + shakes);

    QVERIFY(stack.flush());
    QCOMPARE(stack.sent(QStringLiteral("chat_nudge")).size(), 1);
    QCOMPARE(stack.sent(QStringLiteral("chat_nudge")).first().value(QLatin1String("channel_id")).toString(),
             geral);
    QCOMPARE(stack.lastPayload(QStringLiteral("chat_nudge")).value(QLatin1String("kind")).toString(), wire);
    // Both static converters must map the wire name and the enum onto each other for every row.
    QCOMPARE(ChatCubit::effectWireName(effect), wire);
    QCOMPARE(ChatCubit::effectTypeFromWire(wire), effect);

    // Clearing resets all three active-effect fields together.
    stack.cubit.clearActiveEffect();
    QVERIFY(!stack.state().activeEffect);
    QVERIFY(!stack.state().activeEffectChannelId);
    QVERIFY(!stack.state().activeEffectChannelName);
}

void TestChatActions::receivedWireNames_data()
{
    QTest::addColumn<std::optional<QString>>("kind");
    QTest::addColumn<ZorpEffectType>("effect");
    QTest::addColumn<int>("shakes");

    QTest::newRow("fire") << std::optional<QString>(QStringLiteral("fire")) << ZorpEffectType::fire << 0;
    QTest::newRow("melt") << std::optional<QString>(QStringLiteral("melt")) << ZorpEffectType::melt << 0;
    QTest::newRow("bug_swarm") << std::optional<QString>(QStringLiteral("bug_swarm"))
                               << ZorpEffectType::bugSwarm << 0;
    QTest::newRow("wolf_pack") << std::optional<QString>(QStringLiteral("wolf_pack"))
                               << ZorpEffectType::wolfPack << 0;
    QTest::newRow("bite") << std::optional<QString>(QStringLiteral("bite")) << ZorpEffectType::bite << 0;
    QTest::newRow("shake") << std::optional<QString>(QStringLiteral("shake")) << ZorpEffectType::shake << 1;
    // Names are matched by exact case: "FIRE" is not fire. Unknown or missing kinds fall back to
    // shake, which also bumps the shake counter once.
    QTest::newRow("capitals") << std::optional<QString>(QStringLiteral("FIRE")) << ZorpEffectType::shake << 1;
    QTest::newRow("unknown") << std::optional<QString>(QStringLiteral("tornado")) << ZorpEffectType::shake
                             << 1;
    QTest::newRow("missing") << std::optional<QString>() << ZorpEffectType::shake << 1;
}

void TestChatActions::receivedWireNames()
{
    QFETCH(std::optional<QString>, kind);
    QFETCH(ZorpEffectType, effect);
    QFETCH(int, shakes);

    Stack stack;
    QVERIFY(stack.signInAndOpen());
    QJsonObject payload;
    // The "missing" row omits the kind key entirely rather than sending an empty string.
    if (kind)
        payload.insert(QStringLiteral("kind"), *kind);
    // The fake server sends the nudge as if from the other user in the open channel. Its arrival
    // is detected by activeEffect becoming set.
    stack.server.sendToAll(frame(QStringLiteral("chat_nudge"), payload, geral, bia.userId));
    QVERIFY(QTest::qWaitFor([&] { return stack.state().activeEffect.has_value(); }, 5000));
    QCOMPARE(*stack.state().activeEffect, effect);
    QCOMPARE(stack.state().shakeTriggerCount, shakes);
}

void TestChatActions::effectTargetsFollowTheOpenChannel()
{
    Stack stack;
    QVERIFY(stack.signInAndOpen());

    // A direct conversation names the other person.
    WorkspaceMemberEntity member;
    member.id = QStringLiteral("u-bia");
    member.email = bia.email;
    member.name = QStringLiteral("Bia");
    stack.cubit.openDirectMessage(member);
    // The direct channel's id is read back from state after opening, so the test does not depend
    // on how that id is built.
    const QString dm = stack.state().selectedChannelId;
    stack.cubit.triggerSuperZorp(ZorpEffectType::fire);
    // In a direct conversation the notice names the peer, wrapped in the Unicode
    // directional-isolate marks U+2068 and U+2069. The effect's channel name is the peer's display
    // name.
    QCOMPARE(stack.messages(dm).last().content,
             QStringLiteral("🔥 Você colocou FOGO na tela de \u2068Bia\u2069!"));
    QCOMPARE(stack.state().activeEffectChannelName, std::optional<QString>(QStringLiteral("Bia")));

    // The vault has no channel: the nudge is recorded and sent under its id, without a channel name.
    stack.cubit.openSelfVault();
    stack.cubit.triggerSuperZorp(ZorpEffectType::melt);
    QCOMPARE(stack.messages(ChatState::kSelfVaultChannelId).last().content,
             QStringLiteral("🫠 Você fez a tela de todos DERRETER!"));
    QCOMPARE(stack.state().activeEffectChannelId, std::optional<QString>(ChatState::kSelfVaultChannelId));
    QVERIFY(!stack.state().activeEffectChannelName);
    QVERIFY(stack.flush());
    // One nudge is sent per trigger, in order: the direct channel first, then the vault id.
    const QList<QJsonObject> nudges = stack.sent(QStringLiteral("chat_nudge"));
    QCOMPARE(nudges.size(), 2);
    QCOMPARE(nudges.at(0).value(QLatin1String("channel_id")).toString(), dm);
    QCOMPARE(nudges.at(1).value(QLatin1String("channel_id")).toString(), ChatState::kSelfVaultChannelId);
}

void TestChatActions::nudgeConfirmationGoesWhereTheNudgeCameFrom()
{
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    const QString confirmation = QStringLiteral("✅ Ana confirmou o alerta e está ciente.");
    // Falls back to an empty entity when the open channel has no messages, so setReplyingTo always
    // gets a value.
    const MessageEntity replyTarget = stack.messages().isEmpty() ? MessageEntity {} : stack.messages().last();
    stack.cubit.setReplyingTo(replyTarget);

    // Bia alerts the engineering channel while Ana reads "geral".
    stack.server.sendToAll(frame(QStringLiteral("chat_nudge"),
                                 QJsonObject {{QStringLiteral("kind"), QStringLiteral("fire")}}, engenharia,
                                 bia.userId));
    QVERIFY(QTest::qWaitFor([&] { return stack.state().activeEffect.has_value(); }, 5000));
    // Acknowledging clears the effect and sends the confirmation to the channel the nudge came
    // from, not to the open channel.
    stack.cubit.acknowledgeEffect();
    QVERIFY(!stack.state().activeEffect);
    QVERIFY(stack.flush());
    QList<QJsonObject> sent = stack.sent(QStringLiteral("chat_message"));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.last().value(QLatin1String("channel_id")).toString(), engenharia);
    QCOMPARE(stack.lastPayload(QStringLiteral("chat_message")).value(QLatin1String("content")).toString(),
             confirmation);
    // The reply Ana was writing in "geral" stays hers.
    QCOMPARE(stack.state().replyingToMessage, std::optional<MessageEntity>(replyTarget));

    // An effect Ana sent herself is confirmed in the open channel, even after an earlier received one.
    stack.cubit.clearReplyingTo();
    // After a received effect has been acknowledged, an own effect's confirmation goes to the open
    // channel again. It shows up there locally, and the sent count rises to 2.
    stack.cubit.triggerSuperZorp(ZorpEffectType::bite);
    stack.cubit.acknowledgeEffect();
    QVERIFY(!stack.state().activeEffect);
    QVERIFY(stack.flush());
    sent = stack.sent(QStringLiteral("chat_message"));
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.last().value(QLatin1String("channel_id")).toString(), geral);
    QCOMPARE(stack.messages().last().content, confirmation);
}

void TestChatActions::receivedNudgeOnThePart_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("notice");

    // The server echoes the user's own nudge: it must not start a second effect.
    QTest::newRow("own echo") << ana.userId << QString();
    QTest::newRow("known member") << bia.userId << QStringLiteral("🔥 \u2068Bia\u2069 colocou FOGO na tela!");
    QTest::newRow("unknown sender") << QStringLiteral("caio@vesk.test")
                                    << QStringLiteral("🔥 \u2068caio\u2069 colocou FOGO na tela!");
}

void TestChatActions::receivedNudgeOnThePart()
{
    QFETCH(QString, sender);
    QFETCH(QString, notice);

    EffectsPart part;
    QVERIFY(part.connect(ana));
    // An own wolf pack is running in "geral" when the nudge arrives.
    part.effects.trigger(ZorpEffectType::wolfPack);
    const ChatState before = part.state.current();

    // The fields are sender, wire kind and source channel. The notice is appended to the open
    // channel ("geral"), not to the nudge's own channel.
    part.effects.handleIncoming(NudgeEvent {sender, QStringLiteral("fire"), engenharia});
    // The own-echo row has no notice: the whole state must stay equal to the snapshot.
    if (notice.isEmpty()) {
        QCOMPARE(part.state.current(), before);
        return;
    }
    const ChatState &after = part.state.current();
    QCOMPARE(after.messagesByChannel.value(geral).last().content, notice);
    QVERIFY(!after.messagesByChannel.value(geral).last().isMine);
    QCOMPARE(after.activeEffect, std::optional<ZorpEffectType>(ZorpEffectType::fire));
    // The received effect must not inherit the own one's room: the wolf pack's join would go there.
    QCOMPARE(after.activeEffectChannelId, std::nullopt);
    QCOMPARE(after.activeEffectChannelName, std::nullopt);
}

void TestChatActions::confirmationScopeOnThePart_data()
{
    QTest::addColumn<QString>("nudgeChannel");
    QTest::addColumn<QString>("scope");

    QTest::newRow("another company channel") << engenharia << QStringLiteral("corp-acme");
    // A direct conversation of the personal space answers under its own scope, not the open company's.
    QTest::newRow("personal direct message") << biaDm << QStringLiteral("personal");
}

void TestChatActions::confirmationScopeOnThePart()
{
    QFETCH(QString, nudgeChannel);
    QFETCH(QString, scope);

    EffectsPart part;
    QVERIFY(part.connect(ana));
    // A received bite followed by an acknowledge must send the confirmation itself rather than
    // through the composer hook, so sentToOpen stays empty.
    part.effects.handleIncoming(NudgeEvent {bia.userId, QStringLiteral("bite"), nudgeChannel});
    part.effects.acknowledge();

    QVERIFY(part.sentToOpen.isEmpty());
    QVERIFY(!part.state.current().activeEffect);
    // The local copy lands in the nudge's channel. It starts from the localCopy hook, and the
    // reply fields that hook sets are removed.
    const MessageEntity copy = part.state.current().messagesByChannel.value(nudgeChannel).last();
    QCOMPARE(copy.content, QStringLiteral("✅ Ana confirmou o alerta e está ciente."));
    // The composer's reply target belongs to the open channel.
    QCOMPARE(copy.replyToId, std::nullopt);
    QVERIFY(part.flush());
    const QList<QJsonObject> sent = part.sent();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value(QLatin1String("channel_id")).toString(), nudgeChannel);
    QCOMPARE(sent.first().value(QLatin1String("payload"))[QLatin1String("workspace_scope")].toString(),
             scope);
    // The sent payload reuses the local copy's id, so the server's echo can be matched to it.
    QCOMPARE(sent.first().value(QLatin1String("payload"))[QLatin1String("id")].toString(), copy.id);

    // With nothing received, the confirmation goes through the open channel's composer.
    part.effects.trigger(ZorpEffectType::shake);
    part.effects.acknowledge();
    // With no received nudge pending, the acknowledgement text goes through the hook exactly once.
    QCOMPARE(part.sentToOpen, QStringList {QStringLiteral("✅ Ana confirmou o alerta e está ciente.")});
}

void TestChatActions::transcriptIsStoredWhereItWasAsked()
{
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    const QByteArray clip("RIFF-voz-da-ana");
    // Uploads an audio clip that is sent as a push-to-talk message. The stored name is captured
    // because the fake's expected transcript depends on it and the clip size.
    const auto outcome = waitTask(stack.cubit.uploadAndSendFile(clip, QStringLiteral("voz.m4a"), std::nullopt,
                                                                clip.size(), MessageType::audioPtt));
    QVERIFY(outcome && outcome->ok());
    const QString stored = stack.server.files().lastStoredName();
    // Waits until the last message is marked read before taking its id.
    QVERIFY(
        QTest::qWaitFor([&] { return !stack.messages().isEmpty() && stack.messages().last().isRead; }, 5000));
    const QString id = stack.messages().last().id;
    QVERIFY(!stack.message(id)->audioDuration);

    // Asked twice: the second ask sees the first under way. Then Ana opens another channel.
    QCoro::Task<void> first = stack.cubit.transcribeAudioMessage(id);
    QVERIFY(stack.message(id)->isTranscribing);
    QVERIFY(fakes::waitVoidTask(stack.cubit.transcribeAudioMessage(id)));
    // Switching channel while the first request is pending: the result must still land on the
    // message in "geral".
    stack.cubit.selectChannel(engenharia);
    QVERIFY(fakes::waitVoidTask(std::move(first)));

    const MessageEntity done = *stack.message(id);
    QCOMPARE(done.audioTranscript,
             std::optional<QString>(fakes::FakeChatFiles::transcriptFor(stored, clip.size())));
    QCOMPARE(done.audioSummary, std::optional<QString>(fakes::FakeChatFiles::summaryFor(stored)));
    QVERIFY(!done.isTranscribing);
    const auto asked = stack.server.http().requestsTo(QStringLiteral("/api/ai/transcribe"));
    // Exactly one transcription request for the two calls. Its body carries a duration of 5
    // because the message has no audioDuration.
    QCOMPARE(asked.size(), 1);
    // A clip without a duration counts as five seconds.
    QCOMPARE(QJsonDocument::fromJson(asked.first().body).object().value(QLatin1String("duration")).toInt(),
             5);

    // Back in "geral": a clip that has its transcript is not asked again, and the same transcript with
    // another summary changes nothing.
    stack.cubit.selectChannel(geral);
    QVERIFY(fakes::waitVoidTask(stack.cubit.transcribeAudioMessage(id)));
    QCOMPARE(stack.server.http().requestsTo(QStringLiteral("/api/ai/transcribe")).size(), 1);
    const ChatState before = stack.state();
    // Same transcript with only a different summary leaves the state equal. A different transcript
    // replaces both transcript and summary.
    stack.cubit.setAudioTranscript(id, *done.audioTranscript, QStringLiteral("outro resumo"));
    QCOMPARE(stack.state(), before);
    stack.cubit.setAudioTranscript(id, QStringLiteral("corrigido"), QStringLiteral("novo"));
    QCOMPARE(stack.message(id)->audioTranscript, std::optional<QString>(QStringLiteral("corrigido")));
    QCOMPARE(stack.message(id)->audioSummary, std::optional<QString>(QStringLiteral("novo")));
}

void TestChatActions::cachedTranscriptIsUsedWithoutAsking()
{
    Stack stack;
    QVERIFY(stack.signInAndOpen());
    const QByteArray clip("RIFF-guardado");
    const auto outcome = waitTask(stack.cubit.uploadAndSendFile(
        clip, QStringLiteral("guardado.m4a"), std::nullopt, clip.size(), MessageType::audioPtt));
    QVERIFY(outcome && outcome->ok());
    const MessageEntity sent = stack.messages().last();
    QVERIFY(sent.attachmentUrl);
    const AudioTranscriptionResult cached {QStringLiteral("já transcrito"), QStringLiteral("resumo guardado"),
                                           QStringLiteral("pt-BR"), 0.7};
    // The cache is keyed by the attachment URL of the sent message.
    stack.transcription.saveToCache(*sent.attachmentUrl, cached);

    // Transcribing copies the cached transcript and summary onto the message and makes no HTTP
    // request.
    QVERIFY(fakes::waitVoidTask(stack.cubit.transcribeAudioMessage(sent.id)));
    const MessageEntity done = *stack.message(sent.id);
    QCOMPARE(done.audioTranscript, std::optional<QString>(cached.transcript));
    QCOMPARE(done.audioSummary, std::optional<QString>(cached.summary));
    QVERIFY(!done.isTranscribing);
    QVERIFY(stack.server.http().requestsTo(QStringLiteral("/api/ai/transcribe")).isEmpty());
}

using PartAction = std::function<void(MessageActions &)>;
// Registers the action type so QTest can carry these lambdas in a data column.
Q_DECLARE_METATYPE(PartAction)

void TestChatActions::partActionsThatChangeNothing_data()
{
    QTest::addColumn<PartAction>("action");
    QTest::addColumn<QString>("logged");

    // Each row performs one MessageActions call that must change no state and send no action
    // frame. An empty logged column means no log line is checked.
    QTest::newRow("blank edit") << PartAction([](MessageActions &a) { a.edit(QStringLiteral("clip"), "  "); })
                                << QString();
    QTest::newRow("reaction to a message of another channel")
        << PartAction([](MessageActions &a) { a.addReaction(QStringLiteral("other"), QStringLiteral("👍")); })
        << QString();
    QTest::newRow("reaction to an unknown message")
        << PartAction([](MessageActions &a) { a.addReaction(QStringLiteral("nada"), QStringLiteral("👍")); })
        << QString();
    QTest::newRow("the same transcript again") << PartAction([](MessageActions &a) {
        a.setAudioTranscript(QStringLiteral("clip"), QStringLiteral("já transcrito"), QString());
    }) << QString();
    QTest::newRow("transcript of a message of another channel") << PartAction([](MessageActions &a) {
        a.setAudioTranscript(QStringLiteral("other"), QStringLiteral("texto"), QString());
    }) << QString();
    QTest::newRow("transcription of a transcribed clip")
        << PartAction([](MessageActions &a) { a.transcribe(QStringLiteral("clip")); }) << QString();
    // "fresh" has no transcript and the part has no service, so the only visible result is this
    // log line.
    QTest::newRow("transcription without a service")
        << PartAction([](MessageActions &a) { a.transcribe(QStringLiteral("fresh")); })
        << QStringLiteral(">>> [ChatCubit] transcribeAudioMessage: no transcription service");
}

void TestChatActions::partActionsThatChangeNothing()
{
    QFETCH(PartAction, action);
    QFETCH(QString, logged);

    ActionsPart part;
    QVERIFY(part.connect(ana));
    // Clears the frames sent while connecting, so only frames after the action are inspected.
    part.server.clearReceived();
    fakes::LogCapture log;
    action(part.actions);
    QVERIFY(part.flush());
    // applied() must be empty: the action produced no state update at all.
    QCOMPARE(part.state.applied().size(), 0);
    for (const fakes::ReceivedEnvelope &received : part.server.received()) {
        const QString type = received.envelope.value(QStringLiteral("type")).toString();
        // Only frames whose type starts with "probe-" may reach the server. Any other frame fails
        // the test and prints its type.
        QVERIFY2(type.startsWith(QStringLiteral("probe-")), qPrintable(type));
    }
    if (!logged.isEmpty())
        QVERIFY(log.contains(logged));
}

// Runs the slots with a non-GUI application object, as the first suite does.
QTEST_GUILESS_MAIN(TestChatActions)
#include "tst_chat_actions.moc"
