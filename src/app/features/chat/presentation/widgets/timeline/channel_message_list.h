#pragma once

#include "message_filter_model.h"
#include "timeline_services.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QStackedLayout;

namespace vesk {

class ChatCubit;
class MessageListModel;
class MessageListView;
class MessageRowController;
struct ChannelEntity;

// The scrolling column of one tab of the open conversation: a spinner until the history arrives, the
// welcome card or an empty state when there is nothing to show, else the message rows. It follows the
// newest message, brings a quoted or searched message into view and highlights it for 1400 ms.
class ChannelMessageList : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        // Which messages this list shows; none: all.
        MessageFilterModel::Predicate filter;
        QString emptyIcon;
        QString emptyText;
        // The Chat tab's list: the one that may show the welcome card.
        bool showsWelcomeCard = false;
        // The id the list is created with; it is not scrolled to.
        std::optional<QString> highlightMessageId;
    };
    // Builds the welcome card for a conversation inside `parent`; `dismissed` is called when the user
    // closes it. Built in place: a finished card moved into the window has all its widgets styled again.
    using WelcomeCardFactory
        = std::function<QWidget *(const ChannelEntity &, std::function<void()> dismissed, QWidget *parent)>;

    // `model` is shared by the lists of one conversation; none: the list makes its own.
    ChannelMessageList(ChatCubit &cubit, Options options, TimelineServices services = {},
                       MessageListModel *model = nullptr, QWidget *parent = nullptr);
    ~ChannelMessageList() override;

    enum class Page { nothing, spinner, welcome, empty, messages };
    Page page() const;
    MessageListView *view() const { return _view; }
    MessageFilterModel *filtered() const { return _filter; }
    MessageRowController *rows() const { return _rows; }
    ChatCubit &cubit() const { return _cubit; }

    void setWelcomeCardFactory(WelcomeCardFactory factory);
    // A new value other than none scrolls to that message and highlights it.
    void setHighlightMessageId(const std::optional<QString> &id);
    // Brings the message into view and highlights it for 1400 ms (a tapped quote).
    void scrollToMessage(const QString &id);
    // Another conversation opens in this list: as if made anew with these inputs (no highlight shown,
    // `highlightId` not scrolled to). Called before the holder's change reaches the list.
    void startAfresh(const QString &emptyText, const std::optional<QString> &highlightId);
    std::optional<QString> highlightedMessageId() const;

Q_SIGNALS:
    void pageChanged(Page page);

private:
    void follow();
    void showPage();
    void scheduleMidnight();
    void clearHighlight();

    ChatCubit &_cubit;
    Options _options;
    MessageListModel *_model;
    MessageFilterModel *_filter;
    MessageListView *_view;
    MessageRowController *_rows;
    QStackedLayout *_stack;
    QWidget *_blank;
    QWidget *_spinnerPage;
    QWidget *_welcomeSlot;
    QPointer<QWidget> _welcomeCard;
    QString _welcomeChannelId;
    QWidget *_emptyPage;
    QLabel *_emptyText;
    WelcomeCardFactory _welcomeFactory;

    std::optional<QString> _lastChannelId;
    int _lastMessageCount = 0;
    qsizetype _lastSourceCount = 0;
    bool _initialJumpDone = false;
    std::optional<QString> _highlightInput;
    QTimer _highlightTimer;
    QTimer _midnight;
    std::function<QDateTime()> _clock;
};

} // namespace vesk
