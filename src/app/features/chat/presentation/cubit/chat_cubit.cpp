#include "chat_cubit.h"

#include "call_alerts.h"
#include "chat_call_controller.h"
#include "core/services/audio_transcription_service.h"
#include "features/call/data/huddle_audio_recorder.h"
#include "features/chat/data/zorp_server_client.h"
#include "huddle_recording_controller.h"

#include <QDateTime>

namespace vesk {

void ChatCubit::replaced(const ChatState &previous)
{
    _changedSlices.append(vesk::changedSlices(previous, state()));
}

void ChatCubit::published()
{
    // A follower may cause a change of its own meanwhile; that one is announced and taken off before
    // this returns, so the last entry is this change's again.
    const ChatSlices slices = _changedSlices.last();
    Q_EMIT slicesChanged(slices);
    _changedSlices.removeLast();
}

ChatSlices ChatCubit::changedSlices() const
{
    return _changedSlices.isEmpty() ? ChatSlices() : _changedSlices.last();
}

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
    , _clock(options.clock ? std::move(options.clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    , _http(options.http)
    , _chatServer(options.chatServer)
    , _session(std::move(options.session))
    , _contactLookupDeadline(options.contactLookupDeadline)
    , _transcription(options.transcription)
{
    // Passed through for the gate, which signs out on it.
    own(QObject::connect(&_serverClient, &ZorpServerClient::onAuthError, this, &ChatCubit::onAuthError));
    initServerListeners();
    initCalls(options);
    initCallControlWindow(options);
    fetchWorkspaceMembers();
}

ChatCubit::~ChatCubit() = default;

void ChatCubit::initServerListeners()
{
    initMessageListeners();
    own(QObject::connect(&_serverClient, &ZorpServerClient::onChannelUpdated, this,
                         &ChatCubit::handleIncomingChannelUpdated));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onGroupInvite, this,
                         &ChatCubit::handleIncomingGroupInvite));
    initPresenceListeners();
    initContactListeners();
    initAvatarSyncListener();
}

void ChatCubit::initPresenceListeners()
{
    own(QObject::connect(&_serverClient, &ZorpServerClient::onHuddleUpdate, this,
                         &ChatCubit::handleHuddleUpdate));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onChannelList, this,
                         &ChatCubit::handleChannelList));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onChannelCreated, this,
                         &ChatCubit::handleChannelCreated));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onChannelDeleted, this,
                         &ChatCubit::removeChannelLocally));
    own(QObject::connect(&_serverClient, &ZorpServerClient::onPresence, this, &ChatCubit::handlePresence));
}

qint64 ChatCubit::nextMillis()
{
    // Two ids in the same millisecond would name two channels (or workspaces) alike.
    _lastIdMillis = std::max(_clock(), _lastIdMillis + 1);
    return _lastIdMillis;
}

QString ChatCubit::nextMillisecondId(const QString &prefix)
{
    return prefix + QLatin1Char('-') + QString::number(nextMillis());
}

QString ChatCubit::chatUserId() const
{
    return _serverClient.userId().value_or(QString());
}

QString ChatCubit::preferenceUserId() const
{
    if (_sessionUserId)
        return *_sessionUserId;
    return chatUserId();
}

} // namespace vesk
