#pragma once

#include "call_card_layer.h"

#include <optional>

namespace vesk {

class ChatCubit;
class MediaImageCache;
struct ChatState;

// The full-window card of a ringing (incoming) or dialling (outgoing) one-to-one call; an incoming call
// wins. It follows only the two peer ids, so a name change alone keeps what is shown.
class CallOverlay : public CallCardLayer
{
    Q_OBJECT

public:
    enum class Card { None, Incoming, Outgoing };

    // People show their photos from `photos` when given.
    explicit CallOverlay(ChatCubit &chat, MediaImageCache *photos = nullptr, QWidget *parent = nullptr);

    // The card `state` asks for: an incoming call wins over an outgoing one.
    static Card cardFor(const ChatState &state);

private:
    void refresh();

    ChatCubit &_chat;
    std::optional<std::pair<std::optional<QString>, std::optional<QString>>> _shownIds;
};

} // namespace vesk
