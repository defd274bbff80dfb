/*
 * Shows a card at the top of its area announcing an incoming message from the chat state. It
 * slides and fades the card in, hides it after a set time, and on a tap dismisses it and opens
 * that message's conversation. State changes arrive in follow, which folds several announcements
 * made in one event-loop turn into one. catchUp then redraws the card when the message or the
 * trigger count changed, and starts the entry when the count rose. One animation drives both ways
 * through placeCard: forward to enter, backward to leave, with the cubit calls hooked to the end
 * of the backward run.
 */
#include "in_app_notification_banner.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "features/chat/presentation/widgets/screen_style.h"
#include "features/chat/presentation/widgets/timeline/timeline_texts.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_written_lines.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <utility>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

// Side and top margins in pixels around the card; sizeHint and cardRect both use them.
constexpr int kBannerSide = 16;
constexpr int kTop = 8;

// Elides the label's full text (kept in its accessible name) to its width.
void elide(QLabel *label)
{
    const QString full = label->accessibleName();
    // The full text comes from the accessible name, so a second elide after a resize starts from
    // the whole text and not from an already cut one.
    label->setText(label->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, label->width())));
}

// One line: a message's line breaks show as spaces.
void setElided(QLabel *label, const QString &text)
{
    label->setAccessibleName(tulvane::oneLine(text));
    label->setToolTip(text.toHtmlEscaped());
    elide(label);
}

} // namespace

InAppNotificationBanner::Timing &InAppNotificationBanner::defaultTiming()
{
    // A function-local static, so every banner reads its timing from the same object at
    // construction.
    static Timing timing;
    return timing;
}

InAppNotificationBanner::InAppNotificationBanner(ChatCubit &chat, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _timing(defaultTiming())
    , _card(new QFrame(this))
    , _avatar(new QLabel(_card))
    , _sender(screenStyle::label(QString(), 14, QFont::Bold, colors::white, _card))
    , _place(screenStyle::label(QString(), 12, QFont::DemiBold, colors::accent, _card))
    , _line(screenStyle::label(QString(), 13, QFont::Normal, colors::nearWhite, _card))
    , _close(new QToolButton(_card))
    , _opacity(new QGraphicsOpacityEffect(_card))
    , _animation(new QVariantAnimation(this))
    // An announcement made before this banner existed is not replayed.
    , _lastTrigger(chat.state().notificationTriggerCount)
{
    setObjectName(QStringLiteral("inAppNotificationBanner"));
    _card->setObjectName(QStringLiteral("bannerCard"));
    _card->setCursor(Qt::PointingHandCursor);
    _card->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    _card->setStyleSheet(
        QStringLiteral("#bannerCard { background: %1; border: 1px solid %2; border-radius: 16px; }")
            .arg(colors::panel.name(), colors::accent.name()));
    // The opacity effect belongs to the card, so the fade covers the card and everything in it.
    _card->setGraphicsEffect(_opacity);
    auto *row = new QHBoxLayout(_card);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(12);
    _avatar->setObjectName(QStringLiteral("bannerAvatar"));
    _avatar->setTextFormat(Qt::PlainText);
    _avatar->setFixedSize(38, 38);
    _avatar->setAlignment(Qt::AlignCenter);
    _avatar->setFont(tulvane::TulvaneFonts::font(19));
    _avatar->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 19px; }").arg(colors::page.name()));
    row->addWidget(_avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(6);
    _sender->setObjectName(QStringLiteral("bannerSender"));
    _place->setObjectName(QStringLiteral("bannerPlace"));
    _line->setObjectName(QStringLiteral("bannerLine"));
    _place->setMinimumWidth(20);
    // The Ignored width policy lets these labels shrink below their text width, so elide works
    // with the width the layout actually gives them.
    _place->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    first->addWidget(_sender);
    first->addWidget(_place, 1);
    texts->addLayout(first);
    texts->addWidget(_line);
    row->addLayout(texts, 1);
    _close->setObjectName(QStringLiteral("bannerClose"));
    _close->setIcon(ScreenIcons::icon(ScreenIcons::Glyph::Close, colors::mutedText));
    _close->setIconSize(QSize(16, 16));
    _close->setFixedSize(28, 28);
    _close->setToolTip(QStringLiteral("Fechar"));
    _close->setAccessibleName(QStringLiteral("Fechar"));
    _close->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 14px; }"
                       "QToolButton:hover { background: %1; }")
            .arg(colors::border.name()));
    row->addWidget(_close, 0, Qt::AlignTop);
    connect(_close, &QToolButton::clicked, this, [this] { hideCard(false); });

    // The animation value is the progress from 0 to 1 that placeCard turns into position and
    // opacity.
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { placeCard(value.toReal()); });
    _hideTimer.setSingleShot(true);
    // A timeout dismisses the card without opening the conversation, as the close button does.
    connect(&_hideTimer, &QTimer::timeout, this, [this] { hideCard(false); });

    _card->hide();
    // Progress 0 places the card above its slot and fully transparent.
    placeCard(0);
    connect(&chat, &CubitBase::changed, this, &InAppNotificationBanner::follow);
}

InAppNotificationBanner::~InAppNotificationBanner() = default;

// The first case that applies wins: deleted, then audio, image or file, then a call log, then the
// plain text; an audio duration count of 7 reads "(7s)", and a file with no name reads "anexo".
QString InAppNotificationBanner::secondLine(const MessageEntity &message)
{
    if (message.isDeletedForEveryone)
        return MessageEntity::deletedText();
    switch (message.type) {
    case MessageType::audioPtt:
        return QStringLiteral("🎤 Mensagem de voz (%1s)")
            .arg(message.audioDuration ? message.audioDuration->count() : 0);
    case MessageType::image:
        return QStringLiteral("📷 Foto enviada");
    case MessageType::file: {
        const QString name = message.attachmentName.value_or(QString());
        return QStringLiteral("📎 Arquivo: ")
            + (name.isEmpty() ? QStringLiteral("anexo") : tulvane::isolatedName(name));
    }
    default:
        break;
    }
    // A call log reads as its pill does in the timeline, not as its wire form.
    if (message.content.startsWith(QLatin1String("call:"))) {
        std::optional<qint64> seconds;
        if (message.audioDuration)
            seconds = message.audioDuration->count();
        return timeline::callPillText(message.content, seconds);
    }
    return message.content;
}

bool InAppNotificationBanner::isCardShown() const
{
    return _card->isVisible();
}

QSize InAppNotificationBanner::sizeHint() const
{
    // The widest card plus both side margins, and the card height plus both top margins.
    return {kMaxCardWidth + 2 * kBannerSide, kCardHeight + 2 * kTop};
}

QSize InAppNotificationBanner::minimumSizeHint() const
{
    // A minimum width of 0 lets the banner narrow; cardRect then shrinks the card.
    return {0, kCardHeight + 2 * kTop};
}

QRect InAppNotificationBanner::cardRect() const
{
    // In a 300-pixel banner the card is 300 - 32 = 268 wide at x 16 when kMaxCardWidth exceeds
    // that; below 32 pixels the width is 0.
    const int width = std::min(kMaxCardWidth, std::max(0, this->width() - 2 * kBannerSide));
    return {(this->width() - width) / 2, kTop, width, kCardHeight};
}

void InAppNotificationBanner::placeCard(qreal progress)
{
    // From 1.2 card heights above its place, easing out on the way in and in on the way out.
    const bool entering = _animation->direction() == QAbstractAnimation::Forward;
    const QEasingCurve slide(entering ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    // Progress 0 gives -1.2 card heights and progress 1 gives 0; halfway on entry OutCubic gives
    // 0.875, so the card sits 0.15 heights above its slot.
    const qreal offset = (1.0 - slide.valueForProgress(progress)) * -1.2 * kCardHeight;
    QRect rect = cardRect();
    rect.translate(0, qRound(offset));
    _card->setGeometry(rect);
    _opacity->setOpacity(QEasingCurve(QEasingCurve::OutQuad).valueForProgress(progress));
    // Clicks pass through the banner whenever the card is hidden, so it does not block what lies
    // under it.
    setAttribute(Qt::WA_TransparentForMouseEvents, !_card->isVisible());
}

void InAppNotificationBanner::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // currentValue is invalid before the first run, in which case progress 0 is used.
    placeCard(_animation->currentValue().isValid() ? _animation->currentValue().toReal() : 0.0);
    // A new width changes what fits, so both long labels are elided again.
    for (QLabel *label : {_place, _line})
        elide(label);
}

void InAppNotificationBanner::follow()
{
    // Announcements that come in the same turn as another one (a burst of invites) are drawn once, the
    // last of them, at the end of the turn; the first one of a turn, and one cleared, at once.
    if (_turnBusy && _chat.state().incomingNotificationMessage) {
        _catchUpDue = true;
        return;
    }
    // The first change of a turn arms a zero-delay timer that ends the turn and runs one deferred
    // catchUp if any announcement was held back.
    if (!std::exchange(_turnBusy, true)) {
        QTimer::singleShot(0, this, [this] {
            _turnBusy = false;
            if (std::exchange(_catchUpDue, false))
                catchUp();
        });
    }
    catchUp();
}

void InAppNotificationBanner::catchUp()
{
    const ChatState &state = _chat.state();
    if (!state.incomingNotificationMessage) {
        // Cleared elsewhere (the conversation was opened): gone at once; the timer then changes nothing.
        _drawnMessage.reset();
        _card->hide();
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
    } else if (state.incomingNotificationMessage != _drawnMessage
               || state.notificationTriggerCount != _drawnTrigger) {
        draw();
    }
    // The entry animation runs only when the count has passed the last one seen, and only while a
    // message is present.
    if (state.notificationTriggerCount > _lastTrigger) {
        _lastTrigger = state.notificationTriggerCount;
        if (state.incomingNotificationMessage)
            show();
    }
}

void InAppNotificationBanner::draw()
{
    const ChatState &state = _chat.state();
    const MessageEntity &message = *state.incomingNotificationMessage;
    _drawnMessage = message;
    _drawnTrigger = state.notificationTriggerCount;
    // The targets and the selected workspace are stored here, and hideCard copies them when the
    // card leaves.
    _workspaceId = state.incomingNotificationWorkspaceId;
    _channelId = state.incomingNotificationChannelId;
    _selectedWorkspaceId = state.selectedWorkspaceId;
    _avatar->setText(message.senderAvatar.isEmpty() ? QStringLiteral("👤") : message.senderAvatar);
    _sender->setText(tulvane::isolatedName(tulvane::oneLine(message.senderName)));
    const QString where = state.incomingNotificationChannelName.value_or(QString());
    // The layout is settled before eliding so the place label has its real width.
    _card->layout()->activate();
    setElided(_place,
              QStringLiteral("em ")
                  + (where.isEmpty() ? QStringLiteral("Chat") : tulvane::isolatedName(where)));
    QFont lineFont = _line->font();
    // A message deleted for everyone shows its text in italics.
    lineFont.setItalic(message.isDeletedForEveryone);
    _line->setFont(lineFont);
    setElided(_line, secondLine(message));
}

void InAppNotificationBanner::show()
{
    // A pending hide is cancelled first, then the hide timer is armed again for visibleMs at the
    // end.
    _hideTimer.stop();
    _card->show();
    _card->raise();
    _card->layout()->activate();
    elide(_place);
    elide(_line);
    _animation->stop();
    // An exit still running belongs to the card this one replaces: its end must not hide this one.
    disconnect(_animation, &QAbstractAnimation::finished, this, nullptr);
    _animation->setDirection(QAbstractAnimation::Forward);
    _animation->setDuration(_timing.animationMs);
    // The run restarts from progress 0 whatever state it was in, and placeCard(0) puts the card
    // there right away.
    _animation->setCurrentTime(0);
    _animation->start();
    placeCard(0);
    _hideTimer.start(_timing.visibleMs);
}

void InAppNotificationBanner::hideCard(bool thenOpen)
{
    _hideTimer.stop();
    // An already hidden card is left alone, so the timer, the close button and a tap cannot
    // dismiss twice.
    if (!_card->isVisible())
        return;
    // The targets are copied now, so an announcement drawn during the exit does not change where
    // this tap leads.
    const std::optional<QString> workspaceId = _workspaceId;
    const std::optional<QString> channelId = _channelId;
    const QString selected = _selectedWorkspaceId;
    _animation->stop();
    _animation->setDirection(QAbstractAnimation::Backward);
    _animation->setDuration(_timing.animationMs);
    // Running backward from the end takes progress from 1 to 0, and placeCard then uses the
    // InCubic curve for the exit.
    _animation->setCurrentTime(_timing.animationMs);
    disconnect(_animation, &QAbstractAnimation::finished, this, nullptr);
    connect(_animation, &QAbstractAnimation::finished, this,
            [this, thenOpen, workspaceId, channelId, selected] {
                // The handler removes itself so it runs once; show also removes it if a new card
                // enters during the exit.
                disconnect(_animation, &QAbstractAnimation::finished, this, nullptr);
                _card->hide();
                setAttribute(Qt::WA_TransparentForMouseEvents, true);
                // The notification is dismissed before any selection, and also when the card only
                // closes.
                _chat.dismissNotification();
                if (!thenOpen)
                    return;
                // The workspace is switched only when it differs from the one selected at draw
                // time, and before the channel is chosen.
                if (workspaceId && *workspaceId != selected)
                    _chat.selectWorkspace(*workspaceId);
                if (channelId)
                    _chat.selectChannel(*channelId);
            });
    _animation->start();
}

void InAppNotificationBanner::open()
{
    hideCard(true);
}

void InAppNotificationBanner::mousePressEvent(QMouseEvent *event)
{
    // The whole card is one tap target: its press is taken here so the release comes here too.
    event->setAccepted(_card->isVisible() && _card->geometry().contains(event->position().toPoint()));
}

void InAppNotificationBanner::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left-button release inside the visible card opens the conversation; any other release
    // goes to the base class.
    if (event->button() == Qt::LeftButton && _card->isVisible()
        && _card->geometry().contains(event->position().toPoint())) {
        open();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace vesk
