/*
 * Builds and refreshes the vault's home page: a scrollable column of capped width holding a drawn
 * mascot, a welcome line and subline, a flow of shortcut buttons, and a section of recent notes
 * and to-dos. The constructor only lays out empty widgets. follow reads the chat holder's state
 * and fills them, and it rebuilds shortcuts and tiles only when what they would show has changed.
 * Shortcut clicks either call the chat holder or open dialogs directly. Moves within the vault
 * (notes, to-dos, new note, new to-do) go through the `go` callback that the owner supplies.
 */
#include "vault_home_page.h"

#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/dialogs/add_contact_dialog.h"
#include "features/chat/presentation/widgets/dialogs/create_channel_dialog.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "features/chat/presentation/widgets/screen_style.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_flow_layout.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_home_colors.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using Glyph = ScreenIcons::Glyph;

namespace {

// The action a shortcut card performs; the click handler built in rebuildShortcuts switches on it.
enum class Shortcut { AddContact, CreateGroup, NewNote, NewTodo, OpenGeral, JoinHuddle, CreateChannel };

// One shortcut card: its action, two-line label, icon and accent colour. OpenGeral and JoinHuddle
// also carry the channel id they act on; every other card leaves target empty.
struct Card
{
    Shortcut what;
    QString label;
    Glyph glyph;
    QColor colour;
    QString target;
};

// Returns the first channel whose id is "chan-geral" or whose name is "geral". When there is none,
// it returns nullopt and no #geral card is made.
std::optional<ChannelEntity> firstGeral(const QList<ChannelEntity> &channels)
{
    for (const ChannelEntity &channel : channels) {
        if (channel.id == QLatin1String("chan-geral") || channel.name == QLatin1String("geral"))
            return channel;
    }
    return std::nullopt;
}

// Returns the first voice huddle channel in list order, which becomes the JoinHuddle card's
// target.
std::optional<ChannelEntity> firstRoom(const QList<ChannelEntity> &channels)
{
    for (const ChannelEntity &channel : channels) {
        if (channel.type == ChannelType::voiceHuddle)
            return channel;
    }
    return std::nullopt;
}

// A personal workspace always gets the same four cards. Any other workspace gets, in order, #geral
// and Huddle only when such channels exist, then always Criar Canal and Nova Nota, so two to four
// cards. For example, a workspace with a geral channel and no huddle gets Abrir #geral, Criar
// Canal and Nova Nota.
QList<Card> cardsFor(const ChatState &state)
{
    if (state.isCurrentWorkspacePersonal())
        return {{Shortcut::AddContact,
                 QStringLiteral("Adicionar\nContato"),
                 Glyph::PersonAdd,
                 colors::accent,
                 {}},
                {Shortcut::CreateGroup, QStringLiteral("Criar\nGrupo"), Glyph::GroupAdd, colors::violet, {}},
                {Shortcut::NewNote, QStringLiteral("Nova\nNota"), Glyph::Note, colors::emerald, {}},
                {Shortcut::NewTodo,
                 QStringLiteral("Nova\nTarefa"),
                 Glyph::CheckCircleOutline,
                 colors::amber,
                 {}}};
    const QList<ChannelEntity> channels = state.currentWorkspaceChannels();
    QList<Card> cards;
    if (const std::optional<ChannelEntity> geral = firstGeral(channels))
        cards.append(
            {Shortcut::OpenGeral, QStringLiteral("Abrir\n#geral"), Glyph::Hash, colors::skyBlue, geral->id});
    if (const std::optional<ChannelEntity> room = firstRoom(channels))
        cards.append({Shortcut::JoinHuddle, QStringLiteral("Entrar no\nHuddle"), Glyph::Headphones,
                      colors::emerald, room->id});
    cards.append({Shortcut::CreateChannel, QStringLiteral("Criar\nCanal"), Glyph::Add, colors::violet, {}});
    cards.append({Shortcut::NewNote, QStringLiteral("Nova\nNota"), Glyph::Note, colors::amber, {}});
    return cards;
}

// Draws the 88×88 badge at twice the pixel density, so the pixmap holds 176×176 device pixels and
// stays sharp on high-density screens.
QPixmap mascot()
{
    const qreal ratio = 2.0;
    QPixmap picture(QSize(88, 88) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ring(0, 0, 88, 88);
    ring.setColorAt(0, colors::accent);
    ring.setColorAt(1, tulvane::homeColors::violetDeep);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ring);
    painter.drawEllipse(QRectF(0, 0, 88, 88));
    // The panel-coloured disc inset by 4 px covers the middle of the gradient disc, leaving a 4 px
    // gradient ring.
    painter.setBrush(colors::panel);
    painter.drawEllipse(QRectF(4, 4, 80, 80));
    painter.setFont(tulvane::TulvaneFonts::font(40));
    painter.setPen(colors::white);
    painter.drawText(QRectF(0, 0, 88, 88), Qt::AlignCenter, QStringLiteral("🐶"));
    return picture;
}

} // namespace

// Uses the same cards and order as rebuildShortcuts, so the labels match the buttons that follow
// would create for that state.
QStringList VaultHomePage::shortcutLabels(const ChatState &state)
{
    QStringList labels;
    for (const Card &card : cardsFor(state))
        labels.append(card.label);
    return labels;
}

VaultHomePage::VaultHomePage(ChatCubit &chat, MediaImageCache *photos, std::function<void(Go)> go,
                             QWidget *parent)
    : QWidget(parent)
    , _chat(chat)
    , _photos(photos)
    , _go(std::move(go))
{
    // Only builds the structure. The welcome, subline, shortcuts and recent tiles stay blank until
    // follow runs.
    setObjectName(QStringLiteral("vaultHomePage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("vaultHomeScroll"));
    page->setStyleSheet(QStringLiteral("#vaultHomeScroll { background: %1; }").arg(colors::page.name()));
    scroll->setWidget(page);
    auto *pageColumn = new QHBoxLayout(page);
    pageColumn->setContentsMargins(24, 24, 24, 24);
    // The content sits in a centre widget capped at 580 px, inside 24 px page margins, so the
    // column does not stretch across wide windows.
    auto *centre = new QWidget(page);
    centre->setMaximumWidth(580);
    pageColumn->addWidget(centre);
    auto *column = new QVBoxLayout(centre);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    auto *picture = new QLabel(centre);
    picture->setObjectName(QStringLiteral("vaultMascot"));
    picture->setPixmap(mascot());
    column->addWidget(picture, 0, Qt::AlignHCenter);
    _welcome = screenStyle::label(QString(), 20, QFont::Bold, colors::white, centre);
    _welcome->setObjectName(QStringLiteral("vaultWelcome"));
    _welcome->setAlignment(Qt::AlignCenter);
    _welcome->setWordWrap(true);
    column->addWidget(_welcome);
    _subline = screenStyle::label(QString(), 14, QFont::Normal, colors::mutedText, centre);
    _subline->setAlignment(Qt::AlignCenter);
    _subline->setWordWrap(true);
    column->addWidget(_subline);

    _cards = new QWidget(centre);
    _cards->setObjectName(QStringLiteral("vaultShortcuts"));
    // rebuildShortcuts adds its buttons through _cards->layout(), which is this flow layout,
    // centred horizontally.
    auto *flow = new tulvane::TulvaneFlowLayout(14, 14, _cards);
    flow->setAlignment(Qt::AlignHCenter);
    column->addSpacing(8);
    column->addWidget(_cards);

    _recent = new QWidget(centre);
    _recent->setObjectName(QStringLiteral("vaultRecent"));
    _recentColumn = new QVBoxLayout(_recent);
    _recentColumn->setContentsMargins(0, 12, 0, 0);
    _recentColumn->setSpacing(8);
    auto *header = new QHBoxLayout;
    header->addWidget(
        screenStyle::label(QStringLiteral("Seus Itens Recentes"), 15, QFont::Bold, colors::white, _recent));
    header->addStretch(1);
    _seeAll = new QToolButton(_recent);
    _seeAll->setObjectName(QStringLiteral("vaultSeeAll"));
    _seeAll->setText(QStringLiteral("Ver todos"));
    _seeAll->setCursor(Qt::PointingHandCursor);
    _seeAll->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
    _seeAll->setStyleSheet(
        QStringLiteral("QToolButton { color: %1; background: transparent; border: 1px solid transparent;"
                       " border-radius: 8px; padding: 4px 8px; }"
                       "QToolButton:hover { background: %2; }"
                       "QToolButton:focus { border-color: %1; }")
            .arg(colors::accent.name(), colors::panel.name()));
    clickOnEnter(_seeAll);
    connect(_seeAll, &QToolButton::clicked, this, [this] { _go(Go::Notes); });
    header->addWidget(_seeAll);
    _recentColumn->addLayout(header);
    column->addWidget(_recent);
    column->addStretch(1);
}

// Can run on every state change. The labels are simply reset, and both rebuild steps compare
// against what they last built before recreating anything.
void VaultHomePage::follow()
{
    const ChatState &state = _chat.state();
    const bool personal = state.isCurrentWorkspacePersonal();
    const std::optional<WorkspaceEntity> workspace = state.currentWorkspace();
    // A missing workspace or a blank name falls back to "Espaço Pessoal" or "Workspace", depending
    // on whether the current workspace is personal.
    QString name = workspace ? workspace->name : QString();
    if (name.isEmpty())
        name = personal ? QStringLiteral("Espaço Pessoal") : QStringLiteral("Workspace");
    // The personal greeting ends with the user's own avatar, or with the dog emoji when ownAvatar
    // gives none.
    if (personal)
        _welcome->setText(QStringLiteral("Bem-vindo ao seu Espaço Pessoal! ")
                          + _chat.ownAvatar().value_or(QStringLiteral("🐶")));
    else
        _welcome->setText(QStringLiteral("Bem-vindo ao ") + tulvane::isolatedName(name)
                          + QStringLiteral("! 🏢"));
    _subline->setText(
        personal ? QStringLiteral("Conecte-se com seus contatos, realize chamadas de voz e vídeo ou "
                                  "crie notas e tarefas privadas.")
                 : QStringLiteral("Colabore em tempo real nos canais de texto, participe dos huddles "
                                  "de voz ou acesse seus arquivos."));
    rebuildShortcuts(state);
    rebuildRecent(state.currentVaultItems());
}

void VaultHomePage::rebuildShortcuts(const ChatState &state)
{
    const QList<Card> cards = cardsFor(state);
    // Each card's key joins its label and target, plus "p" in a personal workspace. A new #geral
    // or huddle id, a different card set, or a switch between personal and other workspaces
    // therefore all change the keys.
    QStringList keys;
    for (const Card &card : cards)
        keys.append(card.label + card.target
                    + (state.isCurrentWorkspacePersonal() ? QStringLiteral("p") : QString()));
    // Unchanged keys keep the existing buttons, and any focus on them, across repeated follow
    // calls.
    if (keys == _shortcutKeys)
        return;
    _shortcutKeys = keys;
    // Later: a shortcut's own click may be what changed the workspace.
    for (QToolButton *old : std::as_const(_shortcuts)) {
        old->hide();
        old->deleteLater();
    }
    _shortcuts.clear();
    // Each click handler captures this value. Because it is part of the key, any change to it
    // rebuilds the buttons, so the captured value always matches the workspace the buttons were
    // built for.
    const bool personal = state.isCurrentWorkspacePersonal();
    for (const Card &card : cards) {
        auto *button = new QToolButton(_cards);
        button->setObjectName(QStringLiteral("vaultShortcut"));
        button->setText(card.label);
        // The accessible name replaces the label's line break with a space, so "Criar\nGrupo"
        // becomes "Criar Grupo".
        button->setAccessibleName(QString(card.label).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        button->setIcon(ScreenIcons::icon(card.glyph, card.colour));
        button->setIconSize(QSize(28, 28));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedSize(120, 110);
        button->setCursor(Qt::PointingHandCursor);
        button->setFont(tulvane::TulvaneFonts::font(13, QFont::DemiBold));
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: 1px solid %3;"
                                             " border-radius: 16px; padding: 10px 4px; }"
                                             "QToolButton:hover { border-color: %4; }"
                                             "QToolButton:focus { border-color: %4; }")
                                  .arg(colors::panel.name(), colors::nearWhite.name(), colors::border.name(),
                                       card.colour.name()));
        clickOnEnter(button);
        const Shortcut what = card.what;
        const QString target = card.target;
        // CreateGroup and CreateChannel open the same text-channel dialog and differ only in the
        // personal flag it receives. NewNote and NewTodo leave the vault tabs to the owner through
        // _go.
        connect(button, &QToolButton::clicked, this, [this, what, target, personal] {
            switch (what) {
            case Shortcut::AddContact:
                showAddContactDialog(window(), _chat);
                break;
            case Shortcut::CreateGroup:
            case Shortcut::CreateChannel:
                showCreateChannelDialog(window(), _chat, ChannelType::text, personal, _photos);
                break;
            case Shortcut::NewNote:
                _go(Go::NewNote);
                break;
            case Shortcut::NewTodo:
                _go(Go::NewTodo);
                break;
            case Shortcut::OpenGeral:
                _chat.selectChannel(target);
                break;
            case Shortcut::JoinHuddle:
                _chat.toggleHuddle(target);
                break;
            }
        });
        _cards->layout()->addWidget(button);
        _shortcuts.append(button);
    }
}

void VaultHomePage::rebuildRecent(const QList<VaultItemEntity> &items)
{
    QList<VaultItemEntity> notes;
    QList<VaultItemEntity> todos;
    for (const VaultItemEntity &item : items) {
        if (item.type == VaultItemType::note && notes.size() < 2)
            notes.append(item);
        else if (item.type == VaultItemType::todo && todos.size() < 2)
            todos.append(item);
    }
    const QList<VaultItemEntity> recent = notes + todos;
    // Visibility is set before the comparison, so an empty selection hides the section even when
    // nothing needs rebuilding.
    _recent->setVisible(!recent.isEmpty());
    // Equal entity lists keep their tiles. Any difference, such as an edited title or a changed
    // completion state, rebuilds every tile.
    if (recent == _shownRecent)
        return;
    _shownRecent = recent;
    // Old tiles are hidden at once and freed later through deleteLater. New tiles are appended
    // below the header row, in the order of `recent`.
    for (QWidget *old : std::as_const(_tiles)) {
        old->hide();
        old->deleteLater();
    }
    _tiles.clear();
    for (const VaultItemEntity &item : recent) {
        QWidget *tile = makeTile(item);
        _recentColumn->addWidget(tile);
        _tiles.append(tile);
    }
}

// Builds one clickable tile. Only notes and to-dos reach it, so anything that is not a note is
// drawn as a to-do: a filled or open circle, emerald when done and amber when pending, with
// "Concluída" or "Pendente" as its second line.
QWidget *VaultHomePage::makeTile(const VaultItemEntity &item)
{
    auto *tile = new QToolButton(_recent);
    tile->setObjectName(QStringLiteral("vaultRecentTile"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setMinimumHeight(56);
    tile->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tile->setStyleSheet(
        QStringLiteral("QToolButton#vaultRecentTile { background: %1; border: 1px solid %2;"
                       " border-radius: 12px; }"
                       "QToolButton#vaultRecentTile:hover, QToolButton#vaultRecentTile:focus {"
                       " border-color: %3; }")
            .arg(colors::panel.name(), colors::border.name(), colors::accent.name()));
    clickOnEnter(tile);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(14, 8, 10, 8);
    row->setSpacing(12);
    const bool note = item.type == VaultItemType::note;
    Glyph glyph = Glyph::Note;
    QColor tone = colors::emerald;
    // A note's second line is the first line of its content. Empty content leaves only the title.
    QString second = note ? item.content : QString();
    if (!note) {
        glyph = item.isCompleted ? Glyph::CheckCircle : Glyph::Circle;
        tone = item.isCompleted ? colors::emerald : colors::amber;
        second = item.isCompleted ? QStringLiteral("Concluída") : QStringLiteral("Pendente");
    }
    auto *icon = new QLabel(tile);
    icon->setPixmap(ScreenIcons::pixmap(glyph, tone, 22));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *title = screenStyle::label(item.title, 14, QFont::DemiBold, colors::white, tile);
    // The Ignored horizontal policy keeps the text's length from setting the tile's width, so the
    // label gets whatever width the row gives it.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addWidget(title);
    if (!second.isEmpty()) {
        QLabel *line = screenStyle::label(second.section(QLatin1Char('\n'), 0, 0), 12, QFont::Normal,
                                          colors::mutedText, tile);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(line);
    }
    row->addLayout(texts, 1);
    auto *arrow = new QLabel(tile);
    arrow->setPixmap(ScreenIcons::pixmap(Glyph::ChevronRight, colors::mutedText, 18));
    row->addWidget(arrow);
    // The labels ignore the mouse, so a press anywhere on the tile reaches the button underneath
    // them.
    for (QLabel *child : tile->findChildren<QLabel *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A note tile opens the notes tab; a to-do tile opens the to-dos tab.
    const Go where = note ? Go::Notes : Go::Todos;
    connect(tile, &QToolButton::clicked, this, [this, where] { _go(where); });
    return tile;
}

} // namespace vesk
