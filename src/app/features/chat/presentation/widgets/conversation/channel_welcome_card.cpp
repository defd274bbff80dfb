/*
 * Builds the greeting card shown at the start of a conversation: a centred, scrollable panel with
 * a gradient picture, a title, a description, fact pills and action buttons. The static helpers
 * isDirectMessage, isGroup, title, description and factTexts derive all the shown text from a
 * ChannelEntity, so the constructor and follow apply the same rules. The card keeps its own copy
 * of the channel. On each ChatCubit change it refreshes the title, description and facts when the
 * current channel is the same one with different content. The picture and the action buttons are
 * built once, in the constructor. Dismissal only runs the caller's callback.
 */
#include "channel_welcome_card.h"

#include "features/call/presentation/widgets/start_channel_huddle_dialog.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/avatar_widget.h"
#include "features/chat/presentation/widgets/dialogs/channel_details_dialog.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "features/chat/presentation/widgets/screen_style.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_flow_layout.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_home_colors.h"
#include "tulvane/tulvane_isolated_name.h"
#include "tulvane/tulvane_modal_layer.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
namespace home = tulvane::homeColors;
using Glyph = ScreenIcons::Glyph;

namespace {

// Draws a 68 px rounded tile filled with a diagonal gradient and a white 34 px glyph. The glyph is
// inset 17 px on each side, which centres it, since 17 + 34 + 17 = 68. The tile is drawn at a
// fixed 2x pixel ratio, so its backing pixmap is 136 px square.
QPixmap gradientTile(const QColor &from, const QColor &to, Glyph glyph)
{
    const qreal ratio = 2.0;
    QPixmap tile(QSize(68, 68) * ratio);
    tile.setDevicePixelRatio(ratio);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 68, 68);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(0, 0, 68, 68), 20, 20);
    painter.drawPixmap(QPointF(17, 17), ScreenIcons::pixmap(glyph, colors::white, 34, ratio));
    return tile;
}

// Draws a filled circle with a gradient from accent to indigo, used behind the direct-message
// avatar. With side 72 and a 64 px avatar moved to (4, 4), a 4 px band of the gradient shows
// around the avatar.
QPixmap gradientRing(int side)
{
    const qreal ratio = 2.0;
    QPixmap ring(QSize(side, side) * ratio);
    ring.setDevicePixelRatio(ratio);
    ring.fill(Qt::transparent);
    QPainter painter(&ring);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, colors::accent);
    gradient.setColorAt(1, home::indigo);
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(0, 0, side, side));
    return ring;
}

// Returns true only for a string that is present and non-empty, so nullopt and "" both count as no
// text.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

bool ChannelWelcomeCard::isDirectMessage(const ChannelEntity &channel)
{
    return channel.type == ChannelType::directMessage;
}

bool ChannelWelcomeCard::isGroup(const ChannelEntity &channel)
{
    // A channel is a group when it says so, or when it lists members and is not a direct message.
    // For example, a direct message with two members is not a group here by the second rule, and a
    // plain channel with no members is not one either.
    return channel.isGroup() || (!channel.members.isEmpty() && !isDirectMessage(channel));
}

// The checks run in the order direct message, group, channel, so a direct message is never titled
// as a group.
QString ChannelWelcomeCard::title(const ChannelEntity &channel)
{
    if (isDirectMessage(channel))
        return QStringLiteral("Conversa com ") + tulvane::isolatedName(channel.name);
    if (isGroup(channel))
        return QStringLiteral("Início do grupo #") + tulvane::isolatedName(channel.name);
    return QStringLiteral("Bem-vindo ao canal #") + tulvane::isolatedName(channel.name);
}

// The checks run in the order direct message, voice room, topic, group, channel. A non-empty topic
// replaces the group and channel defaults but never the direct-message or voice-room text.
QString ChannelWelcomeCard::description(const ChannelEntity &channel)
{
    if (isDirectMessage(channel))
        return QStringLiteral("Esta é uma conversa direta e privada com ")
            + tulvane::isolatedName(channel.name)
            + QStringLiteral(". Mensagens, áudios e anexos enviados aqui são confidenciais entre vocês.");
    if (channel.type == ChannelType::voiceHuddle)
        return QStringLiteral(
            "Esta é uma sala de Huddle por voz. Entre a qualquer momento para conversar com "
            "quem estiver conectado.");
    if (hasText(channel.topic))
        return *channel.topic;
    if (isGroup(channel))
        return QStringLiteral("Este é o início do grupo ") + tulvane::isolatedName(channel.name)
            + QStringLiteral(
                   ". Comece a conversa enviando uma mensagem, compartilhando arquivos ou iniciando "
                   "uma chamada.");
    return QStringLiteral("Este é o início do canal #") + tulvane::isolatedName(channel.name)
        + QStringLiteral(
               ". Use este espaço para alinhar ideias, discutir projetos e colaborar com a equipe.");
}

// makeFacts indexes this list by position. A direct message yields one or two entries, a group
// exactly two (member count, then privacy), and anything else exactly one.
QStringList ChannelWelcomeCard::factTexts(const ChannelEntity &channel)
{
    if (isDirectMessage(channel)) {
        QStringList facts {QStringLiteral("Conversa Privada")};
        if (channel.isOnline)
            facts.append(QStringLiteral("Online agora"));
        return facts;
    }
    const bool secret = channel.privacySettings.isPrivate;
    if (isGroup(channel)) {
        // An empty member list still counts as one member, the user. No members gives "1 membro"
        // and three members give "3 membros".
        const int count = channel.members.isEmpty() ? 1 : int(channel.members.size());
        return {QString::number(count)
                    + (count == 1 ? QStringLiteral(" membro") : QStringLiteral(" membros")),
                secret ? QStringLiteral("Grupo Privado") : QStringLiteral("Grupo Aberto")};
    }
    return {secret ? QStringLiteral("Canal Privado") : QStringLiteral("Canal Corporativo")};
}

ChannelWelcomeCard::ChannelWelcomeCard(ChatCubit &chat, MediaImageCache *cache, ChannelEntity channel,
                                       std::function<void()> dismissed, QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _cache(cache)
    , _channel(std::move(channel))
{
    setObjectName(QStringLiteral("channelWelcomeCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // A scroll area wraps the card, and stretches are placed above and below it. The card sits
    // centred vertically while it fits and scrolls once the window is shorter than the card.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #welcomeScroll { background: transparent; }"));
    outer->addWidget(scroll);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("welcomeScroll"));
    scroll->setWidget(page);
    auto *pageColumn = new QVBoxLayout(page);
    pageColumn->setContentsMargins(16, 16, 16, 16);
    pageColumn->addStretch(1);

    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("welcomeCard"));
    card->setMaximumWidth(520);
    card->setStyleSheet(
        QStringLiteral("#welcomeCard { background: %1; border: 1px solid %2; border-radius: 20px; }")
            .arg(colors::panel.name(), colors::border.name()));
    auto *column = new QVBoxLayout(card);
    // The right margin is 12 so the dismiss button sits near the corner. The inner column adds 16
    // px on the right, so the text has 28 px on both sides (12 + 16 = 28).
    column->setContentsMargins(28, 12, 12, 24);
    column->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->addStretch(1);
    _dismiss = new QToolButton(card);
    _dismiss->setObjectName(QStringLiteral("welcomeDismiss"));
    _dismiss->setIcon(ScreenIcons::icon(Glyph::Close, colors::mutedText));
    _dismiss->setIconSize(QSize(16, 16));
    _dismiss->setFixedSize(28, 28);
    _dismiss->setToolTip(QStringLiteral("Dispensar (não mostrar novamente)"));
    _dismiss->setAccessibleName(QStringLiteral("Dispensar (não mostrar novamente)"));
    _dismiss->setCursor(Qt::PointingHandCursor);
    _dismiss->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid transparent;"
                                           " border-radius: 14px; }"
                                           "QToolButton:hover { background: %2; }"
                                           "QToolButton:focus { border-color: %3; }")
                                .arg(colors::page.name(), colors::border.name(), colors::accent.name()));
    clickOnEnter(_dismiss);
    // The callback is copied into the lambda, and an empty callback makes the click do nothing.
    connect(_dismiss, &QToolButton::clicked, this, [dismissed] {
        if (dismissed)
            dismissed();
    });
    top->addWidget(_dismiss);
    column->addLayout(top);

    auto *inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 16, 0);
    inner->setSpacing(12);
    inner->addWidget(makePicture(card), 0, Qt::AlignHCenter);
    _title = screenStyle::label(title(_channel), 20, QFont::Bold, colors::white, card);
    _title->setObjectName(QStringLiteral("welcomeTitle"));
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    inner->addWidget(_title);
    _description = screenStyle::label(description(_channel), 14, QFont::Normal, colors::mutedText, card);
    _description->setObjectName(QStringLiteral("welcomeDescription"));
    _description->setAlignment(Qt::AlignCenter);
    _description->setWordWrap(true);
    inner->addWidget(_description);
    _facts = makeFacts(card);
    inner->addWidget(_facts);
    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colors::border.name()));
    inner->addWidget(divider);
    inner->addWidget(makeActions(card));
    column->addLayout(inner);

    pageColumn->addWidget(card, 0, Qt::AlignHCenter);
    pageColumn->addStretch(1);
    // Both wrapped labels are watched so that their minimum height can follow their width; see
    // eventFilter.
    _title->installEventFilter(this);
    _description->installEventFilter(this);
    connect(&_chat, &ChatCubit::changed, this, &ChannelWelcomeCard::follow);
}

void ChannelWelcomeCard::follow()
{
    // The conversation changes while greeted (a member removed, a contact renamed): the card says
    // what the top bar and the sidebar say.
    const std::optional<ChannelEntity> channel = _chat.state().currentChannel();
    // follow ignores the change when there is no current channel, when another conversation is
    // open (the card stays with the one it greets), or when the channel is unchanged.
    if (!channel || channel->id != _channel.id || *channel == _channel)
        return;
    const auto shown = [](const ChannelEntity &c) {
        return QStringList {title(c), description(c)} + factTexts(c);
    };
    // The shown texts are compared before and after the update. A change that leaves them equal
    // still refreshes the stored copy but touches no widget.
    const QStringList before = shown(_channel);
    _channel = *channel;
    if (shown(_channel) == before)
        return;
    _title->setText(title(_channel));
    _description->setText(description(_channel));
    // The new facts widget is built in the same parent and swapped in place. replaceWidget returns
    // the old layout item, which is deleted, and then the old widget is deleted. The picture and
    // the buttons are not rebuilt, so changes of type, privacy or admin rights do not reach them
    // here.
    QWidget *facts = makeFacts(_facts->parentWidget());
    delete _facts->parentWidget()->layout()->replaceWidget(_facts, facts);
    delete _facts;
    _facts = facts;
}

bool ChannelWelcomeCard::eventFilter(QObject *watched, QEvent *event)
{
    // Wrapped texts in a centred card: their height follows the width they were given.
    if (event->type() == QEvent::Resize) {
        // Only the title and the description have this filter installed, so the cast to QLabel
        // holds.
        auto *label = static_cast<QLabel *>(watched);
        // heightForWidth returns a non-positive value when the label has no such height, and that
        // case is skipped. The minimum is set only when it differs, which avoids a new layout pass
        // on every resize.
        const int wanted = label->heightForWidth(label->width());
        if (wanted > 0 && label->minimumHeight() != wanted)
            label->setMinimumHeight(wanted);
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *ChannelWelcomeCard::makePicture(QWidget *parent)
{
    if (isDirectMessage(_channel)) {
        auto *ring = new QLabel(parent);
        ring->setObjectName(QStringLiteral("welcomeRing"));
        ring->setFixedSize(72, 72);
        ring->setPixmap(gradientRing(72));
        const std::optional<WorkspaceMemberEntity> peer = _chat.currentDmPeer();
        AvatarLook look;
        // The emoji comes from the peer's avatar, then from the channel's avatar, then falls back
        // to the person glyph. The photo URL comes only from the peer, so it is empty when there
        // is no peer.
        look.emoji = peer && !peer->avatar.isEmpty()
            ? peer->avatar
            : (hasText(_channel.avatar) ? *_channel.avatar : QString());
        if (look.emoji.isEmpty())
            look.emoji = QStringLiteral("👤");
        look.photoUrl = peer ? peer->avatarUrl.value_or(QString()) : QString();
        look.background = colors::panel;
        auto *avatar = new AvatarWidget(_cache, look, 64, ring);
        avatar->setObjectName(QStringLiteral("welcomeAvatar"));
        avatar->move(4, 4);
        return ring;
    }
    auto *tile = new QLabel(parent);
    tile->setObjectName(QStringLiteral("welcomeTile"));
    tile->setFixedSize(68, 68);
    // The tile is picked in the order voice room, group, channel, so a voice room that also lists
    // members still shows headphones.
    if (_channel.type == ChannelType::voiceHuddle)
        tile->setPixmap(gradientTile(home::green, home::greenDeep, Glyph::Headphones));
    else if (isGroup(_channel))
        tile->setPixmap(gradientTile(colors::accent, home::violetDeep, Glyph::People));
    else
        tile->setPixmap(gradientTile(home::sky, home::blue, Glyph::Hash));
    return tile;
}

QWidget *ChannelWelcomeCard::makeFacts(QWidget *parent)
{
    auto *facts = new QWidget(parent);
    facts->setObjectName(QStringLiteral("welcomeFacts"));
    auto *flow = new tulvane::TulvaneFlowLayout(8, 8, facts);
    flow->setAlignment(Qt::AlignHCenter);
    // The list is indexed per branch on the sizes set by factTexts. The online pill is added only
    // when the direct message has its second entry.
    const QStringList texts = factTexts(_channel);
    const auto icon = [](Glyph glyph, const QColor &tone) { return ScreenIcons::pixmap(glyph, tone, 14); };
    if (isDirectMessage(_channel)) {
        flow->addWidget(
            screenStyle::pill(texts[0], colors::accent, icon(Glyph::Lock, colors::accent), facts));
        if (texts.size() > 1) {
            // The online dot is drawn at 2x and painted green before it goes into the pill.
            QPixmap dot(QSize(8, 8) * 2);
            dot.setDevicePixelRatio(2);
            dot.fill(Qt::transparent);
            QPainter painter(&dot);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(colors::onlineGreen);
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QRectF(0, 0, 8, 8));
            painter.end();
            flow->addWidget(screenStyle::pill(texts[1], tulvane::homeColors::green, dot, facts));
        }
    } else if (isGroup(_channel)) {
        flow->addWidget(
            screenStyle::pill(texts[0], colors::accent, icon(Glyph::People, colors::accent), facts));
        const Glyph privacy = _channel.privacySettings.isPrivate ? Glyph::Lock : Glyph::Globe;
        flow->addWidget(screenStyle::pill(texts[1], colors::accent, icon(privacy, colors::accent), facts));
    } else {
        const Glyph privacy = _channel.privacySettings.isPrivate ? Glyph::Lock : Glyph::Hash;
        flow->addWidget(screenStyle::pill(texts[0], colors::accent, icon(privacy, colors::accent), facts));
    }
    return facts;
}

void ChannelWelcomeCard::startHuddle()
{
    // The Iniciar Huddle button connects here. A voice room is toggled by its id, and any other
    // channel opens the dialog with this card's window as its parent.
    if (_channel.type == ChannelType::voiceHuddle)
        _chat.toggleHuddle(_channel.id);
    else
        startChannelHuddleWithDialog(window(), _chat, _channel);
}

bool ChannelWelcomeCard::composerLocked() const
{
    // Where only administrators write, a greeting would post where the user may not.
    return _channel.privacySettings.onlyAdminsCanMessage
        && !_channel.isAdmin(_chat.serverClient().userId().value_or(QString()));
}

QWidget *ChannelWelcomeCard::makeActions(QWidget *parent)
{
    auto *actions = new QWidget(parent);
    actions->setObjectName(QStringLiteral("welcomeActions"));
    auto *flow = new tulvane::TulvaneFlowLayout(10, 10, actions);
    flow->setAlignment(Qt::AlignHCenter);
    const bool direct = isDirectMessage(_channel);
    if (!composerLocked()) {
        // The greeting button is built only when the user may write here. It sends a different
        // greeting to a direct message than to a channel or group.
        _hello = new QPushButton(QStringLiteral("👋  Dizer Olá"), actions);
        _hello->setObjectName(QStringLiteral("welcomeHello"));
        screenStyle::fillButton(_hello, colors::accent, colors::page);
        const QString greeting = direct ? QStringLiteral("👋 Olá!") : QStringLiteral("👋 Olá a todos!");
        connect(_hello, &QPushButton::clicked, this, [this, greeting] { _chat.sendMessage(greeting); });
        flow->addWidget(_hello);
    }
    // A voice room is joined directly; elsewhere the user first picks whom to call.
    if (!direct) {
        _huddle = new QPushButton(QStringLiteral("Iniciar Huddle"), actions);
        _huddle->setObjectName(QStringLiteral("welcomeHuddle"));
        _huddle->setIcon(ScreenIcons::icon(Glyph::Headphones, colors::page));
        screenStyle::fillButton(_huddle, tulvane::homeColors::green, colors::page);
        connect(_huddle, &QPushButton::clicked, this, &ChannelWelcomeCard::startHuddle);
        flow->addWidget(_huddle);
    }
    // Since isGroup is false for every direct message, this condition holds exactly for
    // conversations that are not direct messages.
    if (isGroup(_channel) || !direct) {
        _members = new QPushButton(QStringLiteral("Membros"), actions);
        _members->setObjectName(QStringLiteral("welcomeMembers"));
        _members->setIcon(ScreenIcons::icon(Glyph::PersonAdd, colors::mutedText));
        _members->setCursor(Qt::PointingHandCursor);
        _members->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
        _members->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                           " border-radius: 12px; padding: 8px 16px; }"
                           "QPushButton:hover { background: %3; }"
                           "QPushButton:focus { border-color: %4; }")
                .arg(colors::nearWhite.name(), colors::idleBorder.name(), colors::border.name(),
                     colors::accent.name()));
        clickOnEnter(_members);
        // The details modal gets this card's window and its current copy of the channel. follow
        // keeps that copy up to date after a change.
        connect(_members, &QPushButton::clicked, this,
                [this] { showChannelDetailsModal(window(), _chat, _channel); });
        flow->addWidget(_members);
    }
    return actions;
}

} // namespace vesk
