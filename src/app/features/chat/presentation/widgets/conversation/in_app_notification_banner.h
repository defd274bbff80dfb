#pragma once

#include "features/chat/domain/message_entity.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QVariantAnimation;
class QToolButton;

namespace vesk {

class ChatCubit;

// The card that slides in at the top of the window when the chat holder announces a message the user
// is not looking at, or a group invite: who, where and what. It hides after 5 s; a tap opens the
// message's conversation (its workspace first), the cross only hides it. A layer of the main view's
// overlay stack, as wide as the card.
class InAppNotificationBanner : public QWidget
{
    Q_OBJECT

public:
    struct Timing
    {
        int animationMs = 350;
        int visibleMs = 5000;
    };
    // What new banners use; tests shorten it.
    static Timing &defaultTiming();

    static constexpr int kMaxCardWidth = 480;
    static constexpr int kCardHeight = 64;

    explicit InAppNotificationBanner(ChatCubit &chat, QWidget *parent = nullptr);
    ~InAppNotificationBanner() override;

    // The card's second line for a message.
    static QString secondLine(const MessageEntity &message);

    bool isCardShown() const;
    QWidget *card() const { return _card; }
    QLabel *senderLabel() const { return _sender; }
    QLabel *placeLabel() const { return _place; }
    QLabel *lineLabel() const { return _line; }
    QToolButton *closeButton() const { return _close; }
    // Time left before the card hides by itself; -1 when no hide is pending.
    int hideRemainingMs() const { return _hideTimer.isActive() ? _hideTimer.remainingTime() : -1; }
    // The card's tap.
    void open();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void follow();
    void catchUp();
    void draw();
    void show();
    // Runs the exit, then dismisses; `thenOpen` opens the announced conversation.
    void hideCard(bool thenOpen);
    void placeCard(qreal progress);
    QRect cardRect() const;

    ChatCubit &_chat;
    Timing _timing;
    QWidget *_card;
    QLabel *_avatar;
    QLabel *_sender;
    QLabel *_place;
    QLabel *_line;
    QToolButton *_close;
    QGraphicsOpacityEffect *_opacity;
    QVariantAnimation *_animation;
    QTimer _hideTimer;
    int _lastTrigger;
    std::optional<MessageEntity> _drawnMessage;
    int _drawnTrigger = -1;
    // Within a turn that followed a change already; a change came after it.
    bool _turnBusy = false;
    bool _catchUpDue = false;
    // The announcement's ids and the selected workspace of the state the card was drawn from.
    std::optional<QString> _workspaceId;
    std::optional<QString> _channelId;
    QString _selectedWorkspaceId;
};

} // namespace vesk
