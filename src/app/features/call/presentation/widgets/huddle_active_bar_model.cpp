/*
 * Turns the chat state and the call session into the one value the huddle bar paints, or into
 * nothing when there is neither a huddle nor a direct call. A huddle is checked first, so it wins
 * over a direct call. The huddle branch looks its channel's name up through channelName, first in
 * the current workspace and then in the others. Both branches then copy recording, screen-share,
 * mute and camera flags from the same inputs.
 */
#include "huddle_active_bar_model.h"

#include "features/call/domain/call_session_entity.h"
#include "features/chat/presentation/cubit/chat_state.h"

namespace vesk {

namespace {

std::optional<QString> channelName(const ChatState &chat, const QString &channelId)
{
    const auto nameIn = [&channelId](const QList<ChannelEntity> &channels) -> std::optional<QString> {
        for (const ChannelEntity &channel : channels) {
            if (channel.id == channelId)
                return channel.name;
        }
        return std::nullopt;
    };
    // The current workspace is searched first, so its channel wins when the same id also appears
    // in another workspace's list.
    if (const std::optional<QString> name = nameIn(chat.currentWorkspaceChannels()))
        return name;
    for (const QString &workspaceId : chat.channelsByWorkspace.keys()) {
        if (const std::optional<QString> name = nameIn(chat.channelsByWorkspace.value(workspaceId)))
            return name;
    }
    return std::nullopt;
}

} // namespace

std::optional<HuddleActiveBarModel> huddleActiveBarModel(const ChatState &chat, const CallSessionEntity &call)
{
    HuddleActiveBarModel model;
    // Checked before the direct call, so with both set the bar shows the huddle.
    if (chat.activeHuddleChannelId) {
        const QString word
            = chat.isCurrentWorkspacePersonal() ? QStringLiteral("Bate-papo") : QStringLiteral("Huddle");
        model.inHuddle = true;
        const std::optional<QString> name = channelName(chat, *chat.activeHuddleChannelId);
        // For example, the word "Huddle" and channel "geral" give "Huddle: geral"; with no channel
        // found the title is just "Huddle".
        model.title = name ? QString(word + QStringLiteral(": ") + *name) : word;
        model.leaveTip = QStringLiteral("Sair do ") + word;
        // Share shows for at most two participant ids; a direct call keeps the field's default of
        // true.
        model.showShare = chat.activeHuddleParticipantIds.size() <= 2;
    } else if (chat.activeDirectCallPeerId) {
        const QString peer = chat.activeDirectCallPeerName.value_or(QString());
        // A peer name that is missing, empty or only whitespace falls back to "Chamada".
        model.title = peer.trimmed().isEmpty() ? QStringLiteral("Chamada") : peer;
        model.leaveTip = QStringLiteral("Encerrar chamada");
        // Only a direct call sets a start time; a huddle leaves it empty.
        model.startedAt = chat.activeDirectCallStartedAt;
    } else {
        return std::nullopt;
    }
    model.sharing = call.isScreenSharing;
    // A recording belongs to its huddle: a direct call shows none.
    model.recording = chat.isHuddleRecording && model.inHuddle;
    if (model.recording) {
        const QString by = chat.huddleRecordedBy.value_or(QString());
        // A blank recorder name gives the generic text; otherwise the name goes in brackets.
        model.recordingText = by.trimmed().isEmpty()
            ? QStringLiteral("🔴 Gravando Reunião")
            : QString(QStringLiteral("🔴 Gravando (") + by + QLatin1Char(')'));
    }
    model.muted = call.isMicMuted;
    model.cameraOn = call.isCameraOn;
    return model;
}

} // namespace vesk
