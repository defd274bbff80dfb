#pragma once

#include "features/chat/domain/workspace_member_entity.h"

class QWidget;

namespace vesk {

class ChatCubit;
class MediaImageCache;
namespace tulvane {
class TulvaneModalLayer;
}

// "Renomear contato": the name for this user only; blank gives the person's own name back.
tulvane::TulvaneModalLayer *showRenameContactDialog(QWidget *context, ChatCubit &chat, MediaImageCache *cache,
                                                    const WorkspaceMemberEntity &member);
// "Remover contato?": removal from the contact list after a confirmation; conversations stay.
tulvane::TulvaneModalLayer *showRemoveContactDialog(QWidget *context, ChatCubit &chat,
                                                    const WorkspaceMemberEntity &member);

} // namespace vesk
