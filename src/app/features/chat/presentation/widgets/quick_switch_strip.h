#pragma once

#include <QList>
#include <QScrollArea>

class QHBoxLayout;
class QPushButton;

namespace vesk {

class ChatCubit;

// The narrow layout's row of conversation chips above the open conversation, scrolling sideways; the
// open one is filled with the accent. A chip opens its conversation.
class QuickSwitchStrip : public QScrollArea
{
    Q_OBJECT

public:
    explicit QuickSwitchStrip(ChatCubit &chat, QWidget *parent = nullptr);

    QList<QPushButton *> chips() const { return _chips; }
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Scrolls the open conversation's chip into view once the row is laid out.
    void revealSelectedSoon();

    ChatCubit &_chat;
    QWidget *_row;
    QHBoxLayout *_layout;
    QList<QPushButton *> _chips;
    QStringList _shownIds;
    QString _selectedId;
};

} // namespace vesk
