#pragma once

#include "chat_state.h"
#include "features/call/domain/call_session_entity.h"
#include "features/call/domain/display_info.h"
#include "features/call/domain/window_info.h"

#include <QHash>
#include <QJsonObject>
#include <QSet>
#include <QSizeF>
#include <QVariantMap>
#include <optional>

namespace vesk {

// Everything the call-control window's snapshot is made of.
struct CallControlSnapshotInputs
{
    const ChatState *chat = nullptr;
    bool inHuddle = false;
    CallSessionEntity session;
    std::optional<QString> callPeerId;
    std::optional<QSizeF> mainWindowSize;
    std::optional<quint16> remoteScreenPort;
    std::optional<quint16> cameraPushPort;
    std::optional<quint16> remoteCameraPort;
    std::optional<QString> peerAvatarPath;
    std::optional<QString> myAvatarPath;
    std::optional<QJsonObject> frameStats;
    std::optional<QString> sessionEmail;
    std::optional<QString> serverUserId;
    std::optional<QString> serverUserName;
    std::optional<DisplayInfo> selectedDisplay;
    std::optional<WindowInfo> selectedWindow;
    QHash<QString, QString> groupAvatarPaths;
    QSet<QString> speakingParticipants;
    QHash<QString, quint16> participantCameraPorts;
    QHash<QString, bool> sfuCameraStates;
};

// The snapshot the main window pushes into the call-control window: its whole state, every key
// present (null where there is nothing), so a push replaces the window's state completely.
class CallControlSnapshot
{
public:
    static QVariantMap build(const CallControlSnapshotInputs &in);
    // The exact push that blanks the window when the call ends.
    static QVariantMap blanking();
    // "Bate-papo" in a personal workspace, else "Huddle", then ": " and the huddle channel's name,
    // looked up in every workspace (the current one first); the word alone when it is nowhere.
    static QString huddleTitle(const ChatState &state, const QString &channelId);
};

} // namespace vesk
