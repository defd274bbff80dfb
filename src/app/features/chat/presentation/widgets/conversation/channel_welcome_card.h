#pragma once

#include "features/chat/domain/channel_entity.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace vesk {

class ChatCubit;
class MediaImageCache;

// The greeting at the start of a conversation without messages: what kind of conversation it is, a few
// facts, "Dizer Olá", "Iniciar Huddle" (all but direct messages) and "Membros". It keeps nothing; the Chat
// tab's list removes it once the conversation has a message or its welcome is marked seen.
class ChannelWelcomeCard : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { DirectMessage, Group, HuddleRoom, Channel };

    ChannelWelcomeCard(ChatCubit &chat, MediaImageCache *cache, ChannelEntity channel,
                       std::function<void()> dismissed, QWidget *parent = nullptr);

    // The first kind that applies for the title and the description.
    static bool isDirectMessage(const ChannelEntity &channel);
    static bool isGroup(const ChannelEntity &channel);
    static QString title(const ChannelEntity &channel);
    static QString description(const ChannelEntity &channel);
    // The fact chips' texts, in order.
    static QStringList factTexts(const ChannelEntity &channel);

    QLabel *titleLabel() const { return _title; }
    QLabel *descriptionLabel() const { return _description; }
    // None where the button is not offered.
    QPushButton *helloButton() const { return _hello; }
    QPushButton *huddleButton() const { return _huddle; }
    QPushButton *membersButton() const { return _members; }
    QToolButton *dismissButton() const { return _dismiss; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();
    QWidget *makePicture(QWidget *parent);
    QWidget *makeFacts(QWidget *parent);
    QWidget *makeActions(QWidget *parent);
    bool composerLocked() const;
    void startHuddle();

    ChatCubit &_chat;
    MediaImageCache *_cache;
    ChannelEntity _channel;
    QLabel *_title = nullptr;
    QLabel *_description = nullptr;
    QWidget *_facts = nullptr;
    QPushButton *_hello = nullptr;
    QPushButton *_huddle = nullptr;
    QPushButton *_members = nullptr;
    QToolButton *_dismiss = nullptr;
};

} // namespace vesk
