#pragma once

#include "features/chat/domain/zorp_effect_type.h"

#include <QFrame>
#include <functional>

class QStackedWidget;
class QTabBar;

namespace vesk {

class ChatCubit;
class EmojiPickerTab;
class SuperZorpEffectsTab;

// The small picker with an emoji page, whose choice goes back to the caller, and an effects page,
// whose choice is sent at once to the open channel. Lives as long as its dialog.
class EmojiEffectsPicker : public QFrame
{
    Q_OBJECT

public:
    using EmojiSelected = std::function<void(const QString &emoji)>;

    EmojiEffectsPicker(ChatCubit &cubit, EmojiSelected onEmojiSelected, QWidget *parent = nullptr);

    // Opens the picker over `window`'s layers, near the window's bottom-left corner over a dimmed
    // barrier, and returns at once. Esc, a click on the barrier, the close button and any choice close it.
    static EmojiEffectsPicker *show(QWidget *window, ChatCubit &cubit, EmojiSelected onEmojiSelected);

    QTabBar *mainTabs() const { return _tabs; }
    EmojiPickerTab *emojiTab() const { return _emojiTab; }
    SuperZorpEffectsTab *effectsTab() const { return _effectsTab; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void closePicker();
    void chooseEmoji(const QString &emoji);
    void pickEffect(ZorpEffectType type);

    ChatCubit &_cubit;
    EmojiSelected _onEmojiSelected;
    QTabBar *_tabs;
    QStackedWidget *_pages;
    EmojiPickerTab *_emojiTab;
    SuperZorpEffectsTab *_effectsTab;
};

} // namespace vesk
