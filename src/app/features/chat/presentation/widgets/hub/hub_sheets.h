#pragma once

#include "features/chat/domain/channel_entity.h"

class QWidget;

namespace vesk {

class ChatCubit;
struct ChatState;
namespace tulvane {
class TulvaneModalLayer;
}

// "Selecione seu Workspace": the workspaces of `state` (the state at opening; it does not follow later
// changes); a row selects its workspace and closes the sheet.
tulvane::TulvaneModalLayer *showWorkspacePickerBottomSheet(QWidget *from, ChatCubit &chat,
                                                           const ChatState &state);

// A voice room's actions ("Excluir sala"), offered in a personal workspace and to the room's creator;
// none elsewhere (nothing opens).
tulvane::TulvaneModalLayer *showHuddleActionsSheet(QWidget *from, ChatCubit &chat, const ChannelEntity &room,
                                                   const ChatState &state, const QString &userId);

} // namespace vesk
