/*
 * Shows one conversation's messages through a filter model in a MessageListView, and uses a
 * QStackedLayout to choose between a blank page, a spinner, a welcome card, an empty card and the
 * list. follow runs on every cubit change. It tells apart a conversation switch, the first arrival
 * of history and a new message, then scrolls to match and lets showPage pick the page. Page values
 * are used as stack indices, so the order widgets are added must match the Page enum. Highlights
 * start in scrollToMessage and end when a single-shot timer fires. A timer at midnight lays out
 * every row again.
 */
#include "channel_message_list.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "message_list_model.h"
#include "message_list_view.h"
#include "message_row_controller.h"
#include "timeline_fonts.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_message_colors.h"
#include "tulvane/tulvane_spinner.h"

#include <QLabel>
#include <QStackedLayout>
#include <QTimeZone>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The centred card of an empty tab: a 52 px circle with the icon, the text below it.
QWidget *makeEmptyPage(const QString &icon, const QString &text, QWidget *parent)
{
    // Stretches above and below centre the card vertically. The label's object name lets the
    // constructor find it for later text changes.
    auto *page = new QWidget(parent);
    auto *outer = new QVBoxLayout(page);
    outer->addStretch(1);
    auto *card = new QFrame(page);
    // The id selector keeps the background and radius on this frame only.
    card->setObjectName(QStringLiteral("timelineEmptyCard"));
    card->setStyleSheet(QStringLiteral("#timelineEmptyCard { background: %1; border-radius: 16px; }")
                            .arg(tulvane::colors::panel.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(28, 22, 28, 22);
    column->setSpacing(12);
    auto *circle = new QLabel(icon, card);
    circle->setTextFormat(Qt::PlainText);
    // A 52 px square with a 26 px radius draws as a circle.
    circle->setFixedSize(52, 52);
    circle->setAlignment(Qt::AlignCenter);
    circle->setFont(TimelineFonts::font(26));
    circle->setStyleSheet(QStringLiteral("background: %1; border-radius: 26px; color: %2;")
                              .arg(tulvane::colors::page.name(), tulvane::messageColors::greyText.name()));
    column->addWidget(circle, 0, Qt::AlignHCenter);
    auto *label = new QLabel(text, card);
    label->setObjectName(QStringLiteral("timelineEmptyText"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(TimelineFonts::font(13.5, QFont::Medium));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(tulvane::messageColors::greyText.name()));
    column->addWidget(label);
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return page;
}

} // namespace

// A model passed in, possibly shared, is used as is; otherwise this widget makes and owns one.
// With no clock service, the clock is the current time.
ChannelMessageList::ChannelMessageList(ChatCubit &cubit, Options options, TimelineServices services,
                                       MessageListModel *model, QWidget *parent)
    : QWidget(parent)
    , _cubit(cubit)
    , _options(std::move(options))
    , _model(model ? model : new MessageListModel(cubit, this))
    , _filter(new MessageFilterModel(*_model, _options.filter, this))
    , _view(new MessageListView(this))
    , _rows(nullptr)
    , _stack(new QStackedLayout(this))
    , _blank(new QWidget(this))
    , _spinnerPage(new QWidget(this))
    , _welcomeSlot(new QWidget(this))
    , _emptyPage(makeEmptyPage(_options.emptyIcon, _options.emptyText, this))
    , _emptyText(_emptyPage->findChild<QLabel *>(QStringLiteral("timelineEmptyText")))
    , _highlightInput(_options.highlightMessageId)
    , _clock(services.clock ? services.clock : [] { return QDateTime::currentDateTime(); })
{
    _view->setClock(_clock);
    // The callback goes through scrollToMessage, so a row action that jumps to a message also
    // highlights it.
    _rows = new MessageRowController(
        cubit, *_view, std::move(services), [this](const QString &id) { scrollToMessage(id); }, this);
    auto *spinnerLayout = new QVBoxLayout(_spinnerPage);
    spinnerLayout->addWidget(new tulvane::TulvaneSpinner(tulvane::colors::accent, 26, 2.2, _spinnerPage), 0,
                             Qt::AlignCenter);
    auto *welcomeLayout = new QVBoxLayout(_welcomeSlot);
    welcomeLayout->setContentsMargins(0, 0, 0, 0);
    // This order must match Page, because page() and showPage convert by index.
    _stack->addWidget(_blank);
    _stack->addWidget(_spinnerPage);
    _stack->addWidget(_welcomeSlot);
    _stack->addWidget(_emptyPage);
    _stack->addWidget(_view);
    _view->setMessages(_filter);
    _highlightTimer.setSingleShot(true);
    // Each scroll-to-message highlights for 1.4 s.
    _highlightTimer.setInterval(1400);
    connect(&_highlightTimer, &QTimer::timeout, this, &ChannelMessageList::clearHighlight);
    _midnight.setSingleShot(true);
    // After repainting, the timer is re-armed for the following midnight.
    connect(&_midnight, &QTimer::timeout, this, [this] {
        _view->invalidateAll();
        scheduleMidnight();
    });
    // The model follows the holder first (it may be shared and made earlier), then this list.
    connect(&cubit, &ChatCubit::changed, this, &ChannelMessageList::follow);
    follow();
    scheduleMidnight();
}

ChannelMessageList::~ChannelMessageList()
{
    // The row actions watch the view and its viewport: they go while the view is whole, not when the
    // view, already half destroyed, hides its viewport.
    delete _rows;
}

ChannelMessageList::Page ChannelMessageList::page() const
{
    return Page(_stack->currentIndex());
}

void ChannelMessageList::setWelcomeCardFactory(WelcomeCardFactory factory)
{
    // The page is picked again at once, so a welcome card can appear without waiting for a cubit
    // change.
    _welcomeFactory = std::move(factory);
    showPage();
}

void ChannelMessageList::follow()
{
    const ChatState &state = _cubit.state();
    const int n = _filter->rowCount();
    const qsizetype sourceCount = _model->rowCount();
    // This branch runs on the first call or on a switch. conversationChanged is sent only when a
    // previous conversation existed. The first jump counts as done only if rows are already there;
    // otherwise the next branch jumps when the history lands.
    if (!_lastChannelId || state.selectedChannelId != *_lastChannelId) {
        if (_lastChannelId)
            _rows->conversationChanged();
        _lastChannelId = state.selectedChannelId;
        _lastMessageCount = n;
        _initialJumpDone = n > 0;
        if (n > 0)
            _view->jumpToBottom();
    } else if (!_initialJumpDone && n >= 1) {
        // The history arrived after the conversation was opened.
        _initialJumpDone = true;
        _lastMessageCount = n;
        _view->jumpToBottom();
    } else if (sourceCount != _lastSourceCount) {
        if (n > _lastMessageCount) {
            _lastMessageCount = n;
            // The newest message's isMine flag goes to the view along with the scroll request.
            _view->animateToBottom(_filter->message(n - 1).isMine);
        } else {
            // Fewer messages (a removal) never scroll.
            _lastMessageCount = n;
        }
    }
    // Updated on every call, so each source change is handled once.
    _lastSourceCount = sourceCount;
    showPage();
}

void ChannelMessageList::showPage()
{
    const ChatState &state = _cubit.state();
    const std::optional<ChannelEntity> channel = state.currentChannel();
    // Precedence: no channel gives nothing, any visible row gives messages, a pending history
    // request gives the spinner, an unseen welcome (when enabled) gives welcome, and anything else
    // gives empty.
    Page next = Page::empty;
    if (!channel) {
        next = Page::nothing;
    } else if (_filter->rowCount() > 0) {
        next = Page::messages;
    } else if (state.requestedChannelHistories.contains(state.selectedChannelId)
               && !state.loadedChannelHistories.contains(state.selectedChannelId)
               && !state.messagesByChannel.contains(state.selectedChannelId)) {
        // Only while the history is on its way: a conversation nobody asked a history for (one just
        // created, the first of a workspace switched to) shows its welcome card or empty page at once.
        next = Page::spinner;
    } else if (_options.showsWelcomeCard && !state.seenWelcomeChannelIds.contains(state.selectedChannelId)) {
        next = Page::welcome;
    }
    // The card is rebuilt only when it is missing or belongs to another channel. The callback
    // captures the id by value, so it marks the channel it was made for. If the factory returns
    // null, the slot stays empty.
    if (next == Page::welcome && _welcomeFactory && (!_welcomeCard || _welcomeChannelId != channel->id)) {
        delete _welcomeCard;
        const QString channelId = channel->id;
        _welcomeChannelId = channelId;
        _welcomeCard = _welcomeFactory(
            *channel, [this, channelId] { _cubit.markChannelWelcomeSeen(channelId); }, _welcomeSlot);
        if (_welcomeCard)
            _welcomeSlot->layout()->addWidget(_welcomeCard);
    }
    // pageChanged is emitted only on an actual switch.
    if (page() != next) {
        _stack->setCurrentIndex(int(next));
        Q_EMIT pageChanged(next);
    }
}

void ChannelMessageList::setHighlightMessageId(const std::optional<QString> &id)
{
    // Setting the same id again does not scroll again.
    if (id == _highlightInput)
        return;
    _highlightInput = id;
    if (id)
        scrollToMessage(*id);
}

void ChannelMessageList::scrollToMessage(const QString &id)
{
    // A message hidden by the filter gives -1 and is not scrolled to, but the highlight id and
    // timer are still set.
    const int row = _filter->rowOf(id);
    if (row >= 0)
        _view->centreRow(row);
    _highlightTimer.start();
    _view->setHighlightedId(id);
}

void ChannelMessageList::startAfresh(const QString &emptyText, const std::optional<QString> &highlightId)
{
    _options.emptyText = emptyText;
    _emptyText->setText(emptyText);
    // The new highlight is stored without scrolling; the next follow and jump apply from a fresh
    // start.
    _highlightInput = highlightId;
    _highlightTimer.stop();
    _view->dropHighlight();
    _rows->conversationChanged();
    // The card and its channel id are dropped, so the next welcome page builds a new card.
    delete _welcomeCard;
    _welcomeChannelId.clear();
    // The next follow opens the conversation as a first one: at its end, even when it is the same.
    _lastChannelId.reset();
}

std::optional<QString> ChannelMessageList::highlightedMessageId() const
{
    return _view->highlightedId();
}

void ChannelMessageList::clearHighlight()
{
    _view->setHighlightedId(std::nullopt);
}

void ChannelMessageList::scheduleMidnight()
{
    const QDateTime now = _clock();
    // The target is the next midnight in the clock's own time zone.
    const QDateTime midnight(now.date().addDays(1), QTime(0, 0), now.timeZone());
    // 500 ms is added to land after the date change, and the delay is clamped to 1 s..24 h. At
    // 23:59:59.800 that is 200 + 500 = 700 ms, raised to 1000. At 10:00 it is 14 h plus 0.5 s.
    _midnight.start(int(std::clamp<qint64>(now.msecsTo(midnight) + 500, 1000, 24 * 3600 * 1000)));
}

} // namespace vesk
