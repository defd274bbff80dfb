#pragma once

#include "features/chat/domain/channel_entity.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace vesk {

class ChatCubit;
namespace tulvane {
class TulvaneElidedLabel;
}

// Whom to call into a channel huddle: the channel's other members with their online state (following
// presence while open). Online rows are ticked one by one or all at once; the selection keeps the order
// it was made in, and a member ticked while online stays ticked after going offline.
class StartChannelHuddleDialog : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kContentWidth = 400;
    static constexpr int kListMaxHeight = 260;

    StartChannelHuddleDialog(ChatCubit &chat, ChannelEntity channel, QString myUserId,
                             QWidget *parent = nullptr);

    const QStringList &selection() const { return _selection; }

    tulvane::TulvaneElidedLabel *titleLabel() const { return _title; }
    QPushButton *toggleAllButton() const { return _toggleAll; }
    QListWidget *list() const { return _list; }
    QLabel *emptyLabel() const { return _empty; }
    QPushButton *cancelButton() const { return _cancel; }
    QPushButton *callButton() const { return _call; }

Q_SIGNALS:
    void chosen(const QStringList &emails);
    void cancelled();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Row
    {
        QString email;
        QString userName;
        QString avatar;
        bool online = false;
        bool operator==(const Row &) const = default;
    };

    void refresh();
    void rebuildRows();
    void updateButtons();
    void toggle(QListWidgetItem *item);
    void toggleAll();
    void confirm();

    ChatCubit &_chat;
    ChannelEntity _channel;
    QString _myUserId;
    QList<Row> _rows;
    QStringList _selection;
    bool _built = false;
    tulvane::TulvaneElidedLabel *_title;
    QPushButton *_toggleAll;
    QListWidget *_list;
    QLabel *_empty;
    QPushButton *_cancel;
    QPushButton *_call;
};

// Opens the dialog over `context`'s window; yields the chosen e-mails, or nothing when it was
// cancelled, dismissed (Esc, the barrier) or the context went away.
QCoro::Task<std::optional<QStringList>> showStartChannelHuddleDialog(QWidget *context, ChatCubit &chat,
                                                                     ChannelEntity channel, QString myUserId);

// Opens the dialog and, with a non-empty choice, starts the channel huddle with it.
QCoro::Task<void> startChannelHuddleWithDialog(QWidget *context, ChatCubit &chat, ChannelEntity channel);

} // namespace vesk
