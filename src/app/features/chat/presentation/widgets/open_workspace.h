#pragma once

#include "features/chat/presentation/cubit/chat_cubit.h"

#include <QString>

namespace vesk {

// A workspace chosen by the user opens its first channel, and an opened channel is joined: the join
// brings its history, which selecting the workspace alone never asks for (the channel showed as empty).
inline void openWorkspace(ChatCubit &chat, const QString &workspaceId)
{
    chat.selectWorkspace(workspaceId);
    const QString opened = chat.state().selectedChannelId;
    if (!opened.isEmpty())
        chat.selectChannel(opened);
}

} // namespace vesk
