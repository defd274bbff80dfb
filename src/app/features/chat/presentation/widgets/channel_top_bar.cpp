/*
 * Builds the bar above an open conversation and keeps it in step with the chat cubit. Each cubit
 * change calls refresh, which asks channelTopBarModel for a fresh model and, only when it differs
 * from the stored one, pushes it into the child widgets and sets which buttons show. fitToWidth
 * then decides how much of the bar fits, and runs again on every resize and after setNarrow or
 * setActions. Clicks go to the cubit or to the Actions callbacks with the stored model's channel
 * id, and do nothing while no model is stored.
 */
#include "channel_top_bar.h"

#include "app_scope.h"
#include "channel_title_block.h"
#include "contact_details_menu.h"
#include "enter_clicks.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/cubit/direct_messages.h"
#include "member_avatar_stack.h"
#include "screen_icons.h"
#include "sidebar_rows.h"
#include "top_bar_icons.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_elidable_name.h"
#include "tulvane/tulvane_elided_label.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace vesk {

namespace colors = tulvane::colors;
using tulvane::TulvaneFonts;

namespace {

// Shared by the Huddle button's text, its accessible name and, once the text is hidden, its
// tooltip.
const QString kHuddle = QStringLiteral("Huddle");
// Gaps between the bar's items, and in a bar too narrow for them.
constexpr int kRowSpacing = 8;
constexpr int kTightRowSpacing = 2;
// The bar's ends and its icon buttons' side, and both in a narrow window's bar too narrow for them.
constexpr int kMargin = 12;
constexpr int kTightMargin = 4;
constexpr int kButtonSide = 36;
constexpr int kTightButtonSide = 32;
// "Huddle" as its icon alone: as wide as high, a round button.
constexpr int kHuddleHeight = 34;
// Between the admin badge or the title and the member stack.
constexpr int kStackGap = 4;

// Makes one square tool button of the bar. The back, search and details buttons get an empty glyph
// and receive their icon later. The tooltip is HTML-escaped because Qt may render tooltip text as
// rich text, while the accessible name takes the text as is.
QToolButton *iconButton(const QString &glyph, const QString &tip, const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(glyph);
    button->setToolTip(tip.toHtmlEscaped());
    button->setAccessibleName(tip);
    button->setFixedSize(kButtonSide, kButtonSide);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setFont(TulvaneFonts::font(16));
    button->setIconSize(QSize(20, 20));
    clickOnEnter(button);
    return button;
}

// The 1 px transparent border holds the space the focus border takes, so focusing a button does
// not shift it. `colour` sets the glyph colour, which refresh swaps to accent while search is
// open.
QString iconButtonStyle(const QColor &colour)
{
    return QStringLiteral("QToolButton { background: transparent; color: %1; border: 1px solid transparent;"
                          " border-radius: 10px; }"
                          "QToolButton:hover { background-color: %2; }"
                          "QToolButton:focus { border-color: %3; }")
        .arg(colour.name(), colors::panel.name(), colors::accent.name());
}

} // namespace

// Every child is parented to the bar and laid out left to right in the order it is added to the
// row below. setCallButton counts on _search being in that row.
ChannelTopBar::ChannelTopBar(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _back(iconButton(QString(), QStringLiteral("Voltar para lista de conversas"), "backToHub", this))
    , _chip(new tulvane::TulvaneElidedLabel(this))
    , _separator(new QLabel(QStringLiteral("›"), this))
    , _title(new ChannelTitleBlock(&scope.mediaImageCache(), this))
    , _admin(new QLabel(QStringLiteral("👑 ADMIN"), this))
    , _stack(new MemberAvatarStack(&scope.mediaImageCache(), this))
    , _search(iconButton(QString(), QStringLiteral("Buscar na conversa (⌘F / Ctrl+F)"), "searchToggle", this))
    , _huddle(new QPushButton(kHuddle, this))
    , _startHuddle(
          iconButton(QStringLiteral("📢"), QStringLiteral("Iniciar Huddle neste canal"), "startHuddle", this))
    , _details(iconButton(QString(), QStringLiteral("Opções e Membros"), "channelDetails", this))
{
    setObjectName(QStringLiteral("channelTopBar"));
    setFixedHeight(64);
    auto *row = new QHBoxLayout(this);
    // The 1 px bottom margin keeps children off the row where paintEvent draws the border line.
    row->setContentsMargins(kMargin, 0, kMargin, 1);
    row->setSpacing(kRowSpacing);
    _back->setStyleSheet(iconButtonStyle(colors::nearWhite));
    _back->setIcon(topBarIcon(TopBarIcon::Back, colors::nearWhite));
    _details->setIcon(topBarIcon(TopBarIcon::More, colors::nearWhite));
    row->addWidget(_back);
    _chip->setObjectName(QStringLiteral("workspaceChip"));
    // The workspace rail and its picker show the name whole.
    tulvane::markElidableName(_chip);
    _chip->setFont(TulvaneFonts::font(13, QFont::Bold));
    _chip->setStyleSheet(QStringLiteral("color: %1;").arg(colors::accent.name()));
    row->addWidget(_chip);
    _separator->setStyleSheet(QStringLiteral("color: %1;").arg(colors::mutedText.name()));
    _separator->setFont(TulvaneFonts::font(16));
    row->addWidget(_separator);
    row->addWidget(_title, 1);
    _admin->setObjectName(QStringLiteral("adminBadge"));
    _admin->setFont(TulvaneFonts::font(11, QFont::Bold));
    // Accent at 18% opacity for the badge's background. HexArgb keeps the alpha in the style
    // sheet.
    QColor tint = colors::accent;
    tint.setAlphaF(0.18f);
    _admin->setStyleSheet(
        QStringLiteral("color: %1; background-color: %2; border-radius: 8px; padding: 3px 8px;")
            .arg(colors::accent.name(), tint.name(QColor::HexArgb)));
    _admin->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(_admin, 0, Qt::AlignVCenter);
    // A separate spacer, not layout spacing, so showStack can shrink the gap to zero together with
    // the hidden stack.
    _stackGap = new QSpacerItem(kStackGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addItem(_stackGap);
    row->addWidget(_stack);
    row->addWidget(_search);
    _huddle->setObjectName(QStringLiteral("huddleButton"));
    _huddle->setIcon(ScreenIcons::icon(ScreenIcons::Glyph::Headphones, colors::accent));
    _huddle->setIconSize(QSize(16, 16));
    _huddle->setAccessibleName(kHuddle);
    _huddle->setCursor(Qt::PointingHandCursor);
    clickOnEnter(_huddle);
    // A fixed height of 34 with a 17 px radius makes the button a pill, and a circle once
    // showHuddleText pins its width to 34 too.
    _huddle->setFixedHeight(kHuddleHeight);
    _huddle->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 17px; padding: 0 14px; font-weight: 600; }"
                       "QPushButton:hover { background-color: %3; }"
                       "QPushButton:focus { border-color: %2; }")
            .arg(colors::panel.name(), colors::accent.name(), colors::border.name()));
    row->addWidget(_huddle);
    _startHuddle->setStyleSheet(iconButtonStyle(colors::nearWhite));
    row->addWidget(_startHuddle);
    _details->setStyleSheet(iconButtonStyle(colors::nearWhite));
    row->addWidget(_details);

    connect(_back, &QToolButton::clicked, this, &ChannelTopBar::backRequested);
    connect(_title, &ChannelTitleBlock::pressed, this, &ChannelTopBar::onTitlePressed);
    connect(_search, &QToolButton::clicked, this, [this] { _scope.chatCubit().toggleSearch(); });
    // Acts only with a model whose workspace has a voice room, and toggles the huddle of the first
    // one.
    connect(_huddle, &QPushButton::clicked, this, [this] {
        if (_model && !_model->firstVoiceRoomId.isEmpty())
            _scope.chatCubit().toggleHuddle(_model->firstVoiceRoomId);
    });
    // The member stack and the details button lead to the same callback.
    connect(_stack, &QAbstractButton::clicked, this, [this] {
        if (_model && _actions.channelDetails)
            _actions.channelDetails(_model->channelId);
    });
    connect(_details, &QToolButton::clicked, this, [this] {
        if (_model && _actions.channelDetails)
            _actions.channelDetails(_model->channelId);
    });
    connect(_startHuddle, &QToolButton::clicked, this, [this] {
        if (_model && _actions.startChannelHuddle)
            _actions.startChannelHuddle(_model->channelId);
    });
    // Every cubit change refreshes the bar, and refresh skips the work when the resulting model is
    // unchanged. The call below fills the bar before the first change.
    connect(&_scope.chatCubit(), &CubitBase::changed, this, &ChannelTopBar::refresh);
    refresh();
}

// _model is cleared so the next refresh cannot end early on an equal model. Which buttons show
// depends on the actions too, and the model does not hold them.
void ChannelTopBar::setActions(Actions actions)
{
    _actions = std::move(actions);
    _model.reset();
    refresh();
}

// The previous call button is scheduled for deletion, so the bar takes ownership of whatever is
// passed, and a null button only removes the old one. The new one goes right after the search
// toggle and is shown only for a direct message. With no model yet it starts hidden, and the next
// refresh updates it.
void ChannelTopBar::setCallButton(QWidget *button)
{
    if (_callButton)
        _callButton->deleteLater();
    _callButton = button;
    if (!button)
        return;
    auto *row = static_cast<QHBoxLayout *>(layout());
    row->insertWidget(row->indexOf(_search) + 1, button);
    button->setVisible(_model && _model->isDirectMessage);
}

void ChannelTopBar::setNarrow(bool narrow)
{
    // The same value again causes no refresh.
    if (narrow == _narrow)
        return;
    _narrow = narrow;
    refresh();
}

// Finds the other person of the selected direct message among the workspace members, using the
// cubit to map each email to its direct-message channel id.
std::optional<WorkspaceMemberEntity> ChannelTopBar::dmPeer() const
{
    ChatCubit *chat = &_scope.chatCubit();
    // Only a direct message's id can be a member's: other channels skip the search.
    if (!DirectMessages::workspaceIdFromChannelId(chat->state().selectedChannelId))
        return std::nullopt;
    return findDirectMessagePeer(
        chat->state().members, chat->state().selectedChannelId,
        [chat](const QString &email) { return chat->getDirectMessageChannelId(email); });
}

void ChannelTopBar::refresh()
{
    const std::optional<ChannelTopBarModel> next
        = channelTopBarModel(_scope.chatCubit().state(), _narrow, dmPeer());
    // An equal, present model means nothing visible changed. When the new model is absent, _model
    // is cleared and the widgets keep what they last showed.
    if (next == _model && _model)
        return;
    _model = next;
    if (!_model)
        return;
    const ChannelTopBarModel &model = *_model;
    _back->setVisible(model.narrow);
    // A personal workspace shows only its emoji; otherwise the chip shows the emoji, a space and
    // the isolated name.
    _chip->setFullText(model.personal ? model.workspaceEmoji
                                      : model.workspaceEmoji + QLatin1Char(' ')
                               + tulvane::isolatedName(model.workspaceName));
    _title->setModel(model);
    _stack->setMembers(model.stack, model.stackMore);
    // The search icon and its style use accent while search is open, and muted text otherwise.
    const QColor searchColour = model.searchOpen ? colors::accent : colors::mutedText;
    _search->setIcon(topBarIcon(TopBarIcon::Search, searchColour));
    _search->setStyleSheet(iconButtonStyle(searchColour));
    if (_callButton)
        _callButton->setVisible(model.isDirectMessage);
    _huddle->setVisible(!model.firstVoiceRoomId.isEmpty());
    // The channel-huddle button needs a channel that is neither a direct message nor a voice room,
    // plus a startChannelHuddle action. Details needs a non-direct channel and a channelDetails
    // action.
    _startHuddle->setVisible(!model.isDirectMessage && !model.isVoiceRoom
                             && bool(_actions.startChannelHuddle));
    _details->setVisible(!model.isDirectMessage && bool(_actions.channelDetails));
    // Visibility just changed, so the fit is checked again.
    fitToWidth();
}

void ChannelTopBar::fitToWidth()
{
    if (!_model)
        return;
    // The conversation's name and status line keep their room first. Where the bar is too narrow for
    // everything, the member stack goes first, then the admin badge, then "Huddle" keeps only its icon
    // (never a cut-off text), then the workspace chip (the chips below the bar name the workspace too),
    // then the gaps between the buttons narrow, then, in a narrow window only, the bar's ends and its
    // icon buttons (36 to 32 px), and only then the name and status elide.
    auto *row = static_cast<QHBoxLayout *>(layout());
    // Everything is first restored to its fullest form, so a bar that has grown wider gets back
    // what an earlier, narrower fit took away.
    showStack(_model->showStack() && bool(_actions.channelDetails));
    _admin->setVisible(_model->showAdmin);
    showHuddleText(true);
    _chip->setVisible(true);
    _separator->setVisible(true);
    row->setSpacing(kRowSpacing);
    tighten(false);
    _title->setNameFirst(true);
    // Each step gives up one more thing, in the order described above. Example: if the row's
    // minimum width fits once the stack and the badge are hidden, the loop returns before the
    // Huddle text goes.
    const std::function<void()> steps[] {
        [this] { showStack(false); },
        [this] { _admin->setVisible(false); },
        [this] { showHuddleText(false); },
        [this] {
            _chip->setVisible(false);
            _separator->setVisible(false);
        },
        [row] { row->setSpacing(kTightRowSpacing); },
        [this] { tighten(_narrow); },
        [this] { _title->setNameFirst(false); },
    };
    // The layout is invalidated before each check so minimumSize reflects the last step. Because
    // the check comes before each step, the final step, letting the name and status elide, is
    // taken with no check after it.
    for (const auto &step : steps) {
        layout()->invalidate();
        if (layout()->minimumSize().width() <= width())
            return;
        step();
    }
}

// With its text gone, the button keeps the word as its tooltip, and its width is pinned to its
// height so it shows as a round icon. Showing the text lifts both limits.
void ChannelTopBar::showHuddleText(bool shown)
{
    _huddle->setText(shown ? kHuddle : QString());
    _huddle->setToolTip(shown ? QString() : kHuddle);
    _huddle->setMinimumWidth(shown ? 0 : kHuddleHeight);
    _huddle->setMaximumWidth(shown ? QWIDGETSIZE_MAX : kHuddleHeight);
}

void ChannelTopBar::showStack(bool shown)
{
    _stack->setVisible(shown);
    // The gap follows the stack, so no stray 4 px remain beside a hidden stack.
    _stackGap->changeSize(shown ? kStackGap : 0, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
}

void ChannelTopBar::tighten(bool tight)
{
    const int margin = tight ? kTightMargin : kMargin;
    // The bottom margin stays 1 in both forms to keep the border row clear.
    layout()->setContentsMargins(margin, 0, margin, 1);
    const int side = tight ? kTightButtonSide : kButtonSide;
    // Only the four tool buttons change size; the Huddle button keeps its own height.
    for (QToolButton *button : {_back, _search, _startHuddle, _details})
        button->setFixedSize(side, side);
}

void ChannelTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Refits at the new width after the base class has handled the event.
    fitToWidth();
}

// A direct message opens its peer's contact menu at the press point, or nothing when the peer is
// not found among the members. Other channels open the details callback, if one is set.
void ChannelTopBar::onTitlePressed(const QPoint &globalPos)
{
    if (!_model)
        return;
    if (_model->isDirectMessage) {
        if (const std::optional<WorkspaceMemberEntity> peer = dmPeer())
            showContactDetailsMenu(this, _scope, *peer, globalPos);
        return;
    }
    if (_actions.channelDetails)
        _actions.channelDetails(_model->channelId);
}

// Fills the whole bar with the page colour at 95% opacity, then draws a 1 px border line along the
// bottom row.
void ChannelTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor background = colors::page;
    background.setAlphaF(0.95f);
    painter.fillRect(rect(), background);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors::border);
}

} // namespace vesk
