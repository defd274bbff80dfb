/*
 * Builds the chat controller's parts, wires them to each other and to the server client, and
 * passes the vault and identity calls on to them. The constructor builds the parts in a fixed
 * order: deletions, ids and uploader first, then the vault, messaging, presence, contacts,
 * workspaces, channels, direct messages and effects. Only after that does it connect the server
 * signals, build the calls and the call window, and fetch the members. Each part gets the
 * controller as a ChatStatePort and reaches the others only through hook lambdas that capture
 * `this` and look up the member pointers when they run. Every state change goes through apply.
 */
#include "chat_cubit.h"

#include "call_alerts.h"
#include "chat_call_controller.h"
#include "chat_channels.h"
#include "chat_effects.h"
#include "chat_presence.h"
#include "chat_vault.h"
#include "chat_workspaces.h"
#include "contact_book.h"
#include "contact_requests.h"
#include "conversation_bound.h"
#include "core/services/directory_avatar.h"
#include "custom_contacts.h"
#include "direct_messages.h"
#include "features/call/data/huddle_audio_recorder.h"
#include "features/chat/data/chat_uploader.h"
#include "features/chat/data/zorp_server_client.h"
#include "huddle_recording_controller.h"
#include "message_actions.h"
#include "message_inbox.h"
#include "message_sender.h"
#include "millisecond_ids.h"
#include "remembered_deletions.h"

namespace vesk {

// Uses a default-constructed Options, so every optional dependency is left empty or null.
ChatCubit::ChatCubit(MemberDirectory &memberDirectory, CallCubit &callCubit, ZorpServerClient &serverClient,
                     PreferencesStore &preferences, QObject *parent)
    : ChatCubit(memberDirectory, callCubit, serverClient, preferences, Options {}, parent)
{ }

ChatCubit::ChatCubit(MemberDirectory &memberDirectory, CallCubit &callCubit, ZorpServerClient &serverClient,
                     PreferencesStore &preferences, Options options, QObject *parent)
    : Cubit<ChatState>(ChatState {}, parent)
    , _memberDirectory(memberDirectory)
    , _callCubit(callCubit)
    , _serverClient(serverClient)
    , _preferences(preferences)
{
    // Passed through for the gate, which signs out on it.
    own(QObject::connect(&_serverClient, &ZorpServerClient::onAuthError, this, &ChatCubit::onAuthError));
    // Must exist before anything calls apply, because apply keeps each new state through it.
    _deletions = std::make_unique<RememberedDeletions>(_preferences);
    // Built before the vault, the workspaces, the channels and the effects, each of which is
    // handed a reference to it.
    _ids = std::make_unique<MillisecondIds>(options.clock);
    // One instance is shared by the vault here and by the message sender in initMessaging, so it
    // has to be built before both.
    _uploader = std::make_unique<ChatUploader>(options.http, options.chatServer, options.session);
    // The parts see only this port view: they read current() and hand the next state back through
    // apply.
    ChatStatePort &port = *this;
    _vault = std::make_unique<ChatVault>(port, _preferences, *_ids, *_uploader);
    // Creates _inbox, whose subscriptions initServerListeners takes, so this call has to come
    // first.
    initMessaging(options);
    initPresence();
    initContacts(options);
    _workspaces = std::make_unique<ChatWorkspaces>(
        port, _serverClient, _preferences, *_ids,
        ChatWorkspaces::Hooks {.preferenceUserId = [this] { return preferenceUserId(); },
                               .fetchWorkspaceMembers = [this] { fetchWorkspaceMembers(); }});
    // The huddle hooks dereference _calls and _recording, which initCalls creates further down.
    // They are looked up only when a hook runs, so nothing may fire these hooks before initCalls
    // has finished.
    _channels = std::make_unique<ChatChannels>(
        port, _serverClient, *_ids,
        ChatChannels::Hooks {.applyOnlinePresence = [this] { applyOnlinePresence(); },
                             .reconcileHuddleCall =
                                 [this](const QString &huddleId, const QStringList &userIds, bool useSfu) {
                                     _calls->reconcileHuddleCall(huddleId, userIds, useSfu);
                                 },
                             .endActiveHuddleCall =
                                 [this] {
                                     // The recording controller hears of the leaving first; only
                                     // then does the call side end the call.
                                     _recording->leaving();
                                     _calls->endActiveHuddleCall();
                                 },
                             .ownIds = [this] { return ownIds(); }});
    _directMessages = std::make_unique<DirectMessages>(port, _serverClient,
                                                       DirectMessages::Hooks {[this] { openSelfVault(); }});
    _effects = std::make_unique<ChatEffects>(
        port, _serverClient, *_ids,
        ChatEffects::Hooks {
            .sendToOpenChannel = [this](const QString &text) { sendMessage(text); },
            .newLocalCopy
            = [this](const QString &text) { return newLocalCopy(text, MessageType::text, true); }});
    // Connected only once every part its lambdas reach (the inbox, the effects, the channels, the
    // presence) exists.
    initServerListeners();
    initCalls(options);
    initCallControlWindow(options);
    // Starts the member fetch; the returned task is not awaited.
    fetchWorkspaceMembers();
}

// Defined here, where the parts' headers are included, so each unique_ptr deletes a complete type.
ChatCubit::~ChatCubit() = default;

// When the selection moves from channel A to channel B, A is cut back to its bound inside `next`,
// B is expanded and the reply is dropped. When the selection stays the same, the state is emitted
// unchanged.
void ChatCubit::apply(ChatState next)
{
    if (next.selectedChannelId != state().selectedChannelId) {
        compactToBound(next, state().selectedChannelId);
        expandConversation(next, next.selectedChannelId);
        // A reply belongs to the conversation it was started in, however the user left it.
        next.replyingToMessage.reset();
    }
    emit(std::move(next));
    // Runs after emit, so the deletions are kept from the state that was just published.
    _deletions->keep(state());
}

void ChatCubit::initMessaging(const Options &options)
{
    ChatStatePort &port = *this;
    _sender = std::make_unique<MessageSender>(
        port, _serverClient, *_uploader,
        MessageSender::Hooks {
            .markWelcomeSeen = [this](const QString &channelId) { markChannelWelcomeSeen(channelId); },
            .directMessageChannelId
            = [this](const QString &email) { return getDirectMessageChannelId(email); },
        });
    _inbox = std::make_unique<MessageInbox>(
        port, _serverClient,
        MessageInbox::Hooks {
            .chatUserId = [this] { return chatUserId(); },
            .persistWelcomeSeen = [this](const QString &channelId) { persistChannelWelcomeSeen(channelId); },
            .confirmedOwnCopy = [this](const QString &messageId) { _sender->forgetUploadedClip(messageId); },
            .applyPresence = [this] { applyOnlinePresence(); },
        });
    _actions = std::make_unique<MessageActions>(port, _serverClient, options.transcription);
}

void ChatCubit::initServerListeners()
{
    // Each connection the inbox returns is owned here, like the controller's own connections.
    for (const QMetaObject::Connection &connection : _inbox->subscribe())
        own(connection);
    own(QObject::connect(&_serverClient, &ZorpServerClient::onNudge, this,
                         [this](const NudgeEvent &nudge) { _effects->handleIncoming(nudge); }));
    initChannelListeners();
    initPresenceListeners();
}

void ChatCubit::initPresenceListeners()
{
    own(QObject::connect(&_serverClient, &ZorpServerClient::onPresence, this,
                         [this](const PresenceEvent &presence) { _presence->handle(presence); }));
}

void ChatCubit::initChannelListeners()
{
    // Captured as a raw pointer: the connections use `this` as their context, and `this` owns the
    // channels part.
    ChatChannels *channels = _channels.get();
    own(QObject::connect(
        &_serverClient, &ZorpServerClient::onChannelUpdated, this,
        [channels](const ChannelEntity &channel) { channels->handleChannelUpdated(channel); }));
    own(QObject::connect(
        &_serverClient, &ZorpServerClient::onGroupInvite, this,
        [channels](const GroupInviteEvent &invite) { channels->handleGroupInvite(invite); }));
    own(QObject::connect(
        &_serverClient, &ZorpServerClient::onHuddleUpdate, this,
        [channels](const HuddleUpdateEvent &update) { channels->handleHuddleUpdate(update); }));
    own(QObject::connect(
        &_serverClient, &ZorpServerClient::onChannelList, this,
        [channels](const QList<ChannelEntity> &list) { channels->handleChannelList(list); }));
    own(QObject::connect(
        &_serverClient, &ZorpServerClient::onChannelCreated, this,
        [channels](const ChannelEntity &channel) { channels->handleChannelCreated(channel); }));
    // A deletion announced by the server lets the channel go, and the user is told it was deleted.
    own(QObject::connect(&_serverClient, &ZorpServerClient::onChannelDeleted, this,
                         [channels](const QString &channelId) {
                             channels->letGo(channelId, ChatChannels::Departure::deleted);
                         }));
    // The room first, then a recording that ran through the drop is claimed in it again.
    own(QObject::connect(&_serverClient, &ZorpServerClient::onReconnected, this, [this, channels] {
        channels->rejoinHuddle();
        _recording->reclaim();
    }));
}

qint64 ChatCubit::nextMillis()
{
    return _ids->nextMillis();
}

QString ChatCubit::nextMillisecondId(const QString &prefix)
{
    return _ids->next(prefix);
}

void ChatCubit::loadVaultItems()
{
    _vault->load(preferenceUserId());
}

void ChatCubit::addVaultNote(const QString &title, const QString &content)
{
    _vault->addNote(title, content);
}

void ChatCubit::addVaultTodo(const QString &title)
{
    _vault->addTodo(title);
}

void ChatCubit::toggleVaultTodo(const QString &id)
{
    _vault->toggleTodo(id);
}

void ChatCubit::deleteVaultItem(const QString &id)
{
    _vault->remove(id);
}

QCoro::Task<Outcome<Done>> ChatCubit::uploadVaultAsset(QString fileName, QString filePath, qint64 size,
                                                       VaultItemType type)
{
    return _vault->uploadAsset(std::move(fileName), std::move(filePath), size, type);
}

// Nothing is returned without a session user id; a missing e-mail is passed on as an empty string.
std::optional<QString> ChatCubit::ownAvatar() const
{
    if (!_sessionUserId)
        return std::nullopt;
    return directory_avatar::forAccount(_sessionEmail.value_or(QString()), *_sessionUserId);
}

QString ChatCubit::chatUserId() const
{
    return _serverClient.userId().value_or(QString());
}

QSet<QString> ChatCubit::ownIds() const
{
    QSet<QString> ids;
    for (const std::optional<QString> &id : {_serverClient.userId(), _sessionUserId, _sessionEmail}) {
        if (id && !id->trimmed().isEmpty())
            ids.insert(id->trimmed().toLower());
    }
    return ids;
}

// The session's id wins even when the server reports another one; with neither id, the result is
// empty.
QString ChatCubit::preferenceUserId() const
{
    if (_sessionUserId)
        return *_sessionUserId;
    return chatUserId();
}

} // namespace vesk
