/*
 * Turns chat state and call-side inputs into the flat map that the call-control window reads.
 * build picks the title and peer line for a huddle or a direct call. It fills every other key from
 * the inputs, with null where an optional is empty, and adds the per-participant list only for a
 * group huddle. blanking gives the reset push sent when the call ends.
 */
#include "call_control_snapshot.h"

#include "features/chat/domain/resolve_display_name.h"
#include "tulvane/tulvane_isolated_name.h"

namespace vesk {

namespace {

// Ports are widened to qint64 so the window receives a plain number; an absent port gives a null
// QVariant.
QVariant portValue(const std::optional<quint16> &port)
{
    return port ? QVariant(qint64(*port)) : QVariant();
}

QVariant textValue(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

// Produces one entry per huddle participant other than the user, in the order of
// activeHuddleParticipantIds. Each entry carries a display name resolved from the members, a
// cached avatar path, a speaking flag, a camera port and a camera state, all looked up by the
// participant id.
QVariantList groupParticipants(const CallControlSnapshotInputs &in)
{
    const QString me = in.serverUserId.value_or(QString());
    QVariantList list;
    for (const QString &id : in.chat->activeHuddleParticipantIds) {
        // Without a server user id, me is empty, so only an empty participant id would be skipped.
        if (id == me)
            continue;
        list.append(QVariantMap {
            {QStringLiteral("userId"), id},
            {QStringLiteral("name"), resolveDisplayName(id, in.chat->members)},
            {QStringLiteral("avatarFilePath"),
             in.groupAvatarPaths.contains(id) ? QVariant(in.groupAvatarPaths.value(id)) : QVariant()},
            {QStringLiteral("isSpeaking"), in.speakingParticipants.contains(id)},
            {QStringLiteral("cameraPort"),
             in.participantCameraPorts.contains(id) ? QVariant(qint64(in.participantCameraPorts.value(id)))
                                                    : QVariant()},
            // A participant that never announced its camera counts as sending.
            {QStringLiteral("cameraActive"), in.sfuCameraStates.value(id, true)}});
    }
    return list;
}

} // namespace

QString CallControlSnapshot::huddleTitle(const ChatState &state, const QString &channelId)
{
    const QString word
        = state.isCurrentWorkspacePersonal() ? QStringLiteral("Bate-papo") : QStringLiteral("Huddle");
    // The selected workspace is searched first, so a channel id found there wins over the same id
    // in another workspace. The others follow in the order keys() returns them.
    QStringList order {state.selectedWorkspaceId};
    for (const QString &workspace : state.channelsByWorkspace.keys()) {
        if (workspace != state.selectedWorkspaceId)
            order.append(workspace);
    }
    for (const QString &workspace : order) {
        const QList<ChannelEntity> channels = state.channelsByWorkspace.value(workspace);
        for (const ChannelEntity &channel : channels) {
            if (channel.id == channelId)
                return word + QStringLiteral(": ") + tulvane::isolatedName(channel.name);
        }
    }
    return word;
}

// Carries just five keys: camera off, the three ports null and no group list. Title, names and mic
// state are not part of it.
QVariantMap CallControlSnapshot::blanking()
{
    return {{QStringLiteral("isCameraOn"), false},
            {QStringLiteral("cameraPushPort"), QVariant()},
            {QStringLiteral("remoteCameraPort"), QVariant()},
            {QStringLiteral("remoteScreenPort"), QVariant()},
            {QStringLiteral("groupParticipants"), QVariant()}};
}

QVariantMap CallControlSnapshot::build(const CallControlSnapshotInputs &in)
{
    const ChatState &state = *in.chat;
    const qsizetype participants = state.activeHuddleParticipantIds.size();
    // A group means more than two ids in the huddle. With three ids, peerName reads "2
    // participantes" and groupParticipants is filled. With two, the single other person's name is
    // shown instead.
    const bool group = in.inHuddle && participants > 2;

    QString title;
    QString peerName;
    if (in.inHuddle) {
        title = huddleTitle(state, state.activeHuddleChannelId.value_or(QString()));
        if (group)
            peerName = QString::number(participants - 1) + QStringLiteral(" participantes");
        else if (!in.callPeerId)
            peerName = QStringLiteral("Aguardando alguém entrar...");
        else
            peerName = resolveDisplayName(*in.callPeerId, state.members);
    } else {
        // A direct call uses the peer's name as both the title and the peer line, falling back to
        // "Chamada" when the name is unknown.
        title = state.activeDirectCallPeerName.value_or(QStringLiteral("Chamada"));
        peerName = title;
    }

    QVariantMap snapshot;
    snapshot.insert(QStringLiteral("title"), title);
    snapshot.insert(QStringLiteral("peerName"), peerName);
    snapshot.insert(QStringLiteral("windowWidth"),
                    in.mainWindowSize ? QVariant(in.mainWindowSize->width()) : QVariant());
    snapshot.insert(QStringLiteral("windowHeight"),
                    in.mainWindowSize ? QVariant(in.mainWindowSize->height()) : QVariant());
    snapshot.insert(QStringLiteral("isMicMuted"), in.session.isMicMuted);
    snapshot.insert(QStringLiteral("isScreenSharing"), in.session.isScreenSharing);
    // startedAt is sent only for a direct call whose start is known, as ISO text with
    // milliseconds; a huddle always sends null here.
    snapshot.insert(QStringLiteral("startedAt"),
                    !in.inHuddle && state.activeDirectCallStartedAt
                        ? QVariant(state.activeDirectCallStartedAt->toString(Qt::ISODateWithMs))
                        : QVariant());
    snapshot.insert(QStringLiteral("remoteScreenPort"), portValue(in.remoteScreenPort));
    snapshot.insert(QStringLiteral("avatarFilePath"), textValue(in.peerAvatarPath));
    snapshot.insert(QStringLiteral("myAvatarFilePath"), textValue(in.myAvatarPath));
    snapshot.insert(QStringLiteral("isCameraOn"), in.session.isCameraOn);
    snapshot.insert(QStringLiteral("cameraFailure"), textValue(in.session.cameraFailure));
    snapshot.insert(QStringLiteral("cameraPushPort"), portValue(in.cameraPushPort));
    snapshot.insert(QStringLiteral("remoteCameraPort"), portValue(in.remoteCameraPort));
    snapshot.insert(QStringLiteral("isHuddleRecording"), state.isHuddleRecording);
    snapshot.insert(QStringLiteral("huddleRecordedBy"), textValue(state.huddleRecordedBy));
    snapshot.insert(QStringLiteral("frameStats"),
                    in.frameStats ? QVariant(in.frameStats->toVariantMap()) : QVariant());
    snapshot.insert(QStringLiteral("myEmail"), textValue(in.sessionEmail));
    // The user's name falls back to "Você". The user's id falls back from the server id to the
    // session e-mail, then to empty text.
    snapshot.insert(QStringLiteral("myUserName"), in.serverUserName.value_or(QStringLiteral("Você")));
    snapshot.insert(QStringLiteral("myUserId"),
                    in.serverUserId.value_or(in.sessionEmail.value_or(QString())));
    snapshot.insert(QStringLiteral("selectedDisplayTitle"),
                    in.selectedDisplay ? QVariant(in.selectedDisplay->name) : QVariant());
    snapshot.insert(QStringLiteral("selectedWindowTitle"),
                    in.selectedWindow ? QVariant(in.selectedWindow->title) : QVariant());
    snapshot.insert(QStringLiteral("selectedWindowOwner"),
                    in.selectedWindow ? QVariant(in.selectedWindow->ownerName) : QVariant());
    // Null outside a group: the window tells "no group" from "a group with nobody else".
    snapshot.insert(QStringLiteral("groupParticipants"),
                    group ? QVariant(groupParticipants(in)) : QVariant());
    return snapshot;
}

} // namespace vesk
