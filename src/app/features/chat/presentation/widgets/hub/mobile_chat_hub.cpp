/*
 * A narrow-screen chat hub. A header holds the workspace button, the profile badge, create and
 * add-contact buttons and an empty slot; below it sit a scrolling row of filter chips, a search
 * field and the list of hub rows. follow() is the one refresh path: it reads the chat cubit's
 * state, updates the header, rebuilds the chips and hands buildHubRows' result to the model. It
 * runs on each cubit change, filter change and query edit. While the hub is hidden it only marks
 * itself behind and catches up when shown. Taps and long presses on the list become cubit calls or
 * the callbacks given at construction.
 */
#include "mobile_chat_hub.h"

#include "app_scope.h"
#include "features/auth/presentation/auth_cubit.h"
#include "features/chat/data/zorp_server_client.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/dialogs/create_channel_dialog.h"
#include "features/chat/presentation/widgets/enter_clicks.h"
#include "features/chat/presentation/widgets/screen_icons.h"
#include "features/chat/presentation/widgets/screen_style.h"
#include "features/chat/presentation/widgets/user_profile_badge.h"
#include "hub_list_model.h"
#include "hub_list_view.h"
#include "hub_row_delegate.h"
#include "hub_sheets.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_elidable_name.h"
#include "tulvane/tulvane_fonts.h"
#include "tulvane/tulvane_isolated_name.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;
using Glyph = ScreenIcons::Glyph;

namespace {

// A 40 px square icon button; the tooltip is HTML-escaped, while the accessible name keeps the
// plain text.
QToolButton *headerButton(Glyph glyph, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(ScreenIcons::icon(glyph, colors::nearWhite));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setToolTip(tip.toHtmlEscaped());
    button->setAccessibleName(tip);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border: 1px solid transparent; border-radius: 12px; }"
                       "QToolButton:hover { background: %2; }"
                       "QToolButton:focus { border-color: %3; }")
            .arg(colors::panel.name(), colors::border.name(), colors::accent.name()));
    clickOnEnter(button);
    return button;
}

// When the selected id is not among the workspaces, a placeholder named "Workspace" with id
// "default" stands in.
WorkspaceEntity hubWorkspace(const ChatState &state)
{
    for (const WorkspaceEntity &workspace : state.workspaces) {
        if (workspace.id == state.selectedWorkspaceId)
            return workspace;
    }
    WorkspaceEntity fallback;
    fallback.id = QStringLiteral("default");
    fallback.name = QStringLiteral("Workspace");
    fallback.emoji = QStringLiteral("🏠");
    return fallback;
}

// A selected chip is filled with the accent and bold; the others are outlined and medium weight. A
// radius of 23 on a minimum height of 46 gives fully rounded ends.
void styleChip(QPushButton *chip, bool selected)
{
    chip->setFont(tulvane::TulvaneFonts::font(13, selected ? QFont::Bold : QFont::Medium));
    chip->setStyleSheet(
        selected ? QStringLiteral("QPushButton { background: %1; color: %2; border: 1.5px solid %1;"
                                  " border-radius: 23px; padding: 0 16px; }"
                                  "QPushButton:focus { border-color: %3; }")
                       .arg(colors::accent.name(), colors::page.name(), colors::nearWhite.name())
                 : QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                  " border-radius: 23px; padding: 0 16px; }"
                                  "QPushButton:hover { border-color: %4; }"
                                  "QPushButton:focus { border-color: %4; }")
                       .arg(colors::panel.name(), colors::white.name(), colors::border.name(),
                            colors::accent.name()));
}

} // namespace

// _chipRow starts without a parent; setWidget on the scroll area below takes it over.
MobileChatHub::MobileChatHub(AppScope &scope, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _callbacks(std::move(callbacks))
    , _workspace(new QToolButton(this))
    , _badge(new UserProfileBadge(scope, this))
    , _create(headerButton(Glyph::GroupAdd, QStringLiteral("Criar Canal / Grupo"), this))
    , _addContact(headerButton(Glyph::PersonAdd, QStringLiteral("Adicionar Contato"), this))
    , _familySlot(new QWidget(this))
    , _chipScroll(new QScrollArea(this))
    , _chipRow(new QWidget)
    , _search(new QLineEdit(this))
    , _model(new HubListModel(this))
    , _list(new HubListView(_model, &scope.mediaImageCache(), this))
{
    setObjectName(QStringLiteral("mobileChatHub"));
    screenStyle::fillBackground(this, colors::page);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("hubHeader"));
    header->setFixedHeight(56);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 8, 12, 0);
    headerRow->setSpacing(8);
    _workspace->setObjectName(QStringLiteral("hubWorkspaceButton"));
    _workspace->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _workspace->setFixedHeight(44);
    _workspace->setCursor(Qt::PointingHandCursor);
    _workspace->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: 1px solid transparent;"
                       " border-radius: 12px; }"
                       "QToolButton:hover { background: %1; }"
                       "QToolButton:focus { border-color: %2; }")
            .arg(colors::panel.name(), colors::accent.name()));
    clickOnEnter(_workspace);
    auto *workspaceLine = new QHBoxLayout(_workspace);
    workspaceLine->setContentsMargins(8, 0, 6, 0);
    workspaceLine->setSpacing(8);
    // Both labels start empty; follow fills the icon and elideName fills the name.
    _workspaceIcon = screenStyle::label(QString(), 20, QFont::Normal, colors::white, _workspace);
    workspaceLine->addWidget(_workspaceIcon);
    _workspaceName = screenStyle::label(QString(), 16, QFont::Bold, colors::white, _workspace);
    _workspaceName->setObjectName(QStringLiteral("hubWorkspaceName"));
    // The workspace picker it opens lists the name whole.
    tulvane::markElidableName(_workspaceName);
    _workspaceName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    workspaceLine->addWidget(_workspaceName, 1);
    // Resizes of the name label reach eventFilter, which re-elides the name at the label's real
    // width.
    _workspaceName->installEventFilter(this);
    auto *chevron = new QLabel(_workspace);
    chevron->setPixmap(ScreenIcons::pixmap(Glyph::UnfoldMore, colors::mutedText, 18));
    workspaceLine->addWidget(chevron);
    // Labels pass mouse events through, so any press on the button's contents clicks the button.
    for (QLabel *label : _workspace->findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    headerRow->addWidget(_workspace, 1);
    headerRow->addWidget(_badge);
    _create->setObjectName(QStringLiteral("hubCreate"));
    _addContact->setObjectName(QStringLiteral("hubAddContact"));
    headerRow->addWidget(_create);
    headerRow->addWidget(_addContact);
    // The family button is placed here by the family screens.
    _familySlot->setObjectName(QStringLiteral("hubFamilySlot"));
    (new QHBoxLayout(_familySlot))->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(_familySlot);
    column->addWidget(header);

    _chipScroll->setObjectName(QStringLiteral("hubChips"));
    _chipScroll->setFrameShape(QFrame::NoFrame);
    _chipScroll->setWidgetResizable(true);
    _chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipScroll->setFixedHeight(54);
    _chipRow->setObjectName(QStringLiteral("hubChipRow"));
    _chipRow->setStyleSheet(QStringLiteral("#hubChipRow { background: %1; }").arg(colors::page.name()));
    auto *chipLine = new QHBoxLayout(_chipRow);
    chipLine->setContentsMargins(12, 4, 12, 4);
    chipLine->setSpacing(8);
    // The stretch stays the last item; rebuildChips inserts each chip before it, at count() - 1,
    // so the chips stay packed to the left.
    chipLine->addStretch(1);
    _chipScroll->setWidget(_chipRow);
    column->addWidget(_chipScroll);

    _search->setObjectName(QStringLiteral("hubSearch"));
    _search->setPlaceholderText(QStringLiteral("Pesquisar conversas, grupos ou contatos..."));
    _search->setFont(tulvane::TulvaneFonts::font(14));
    _search->addAction(ScreenIcons::icon(Glyph::Search, colors::mutedText), QLineEdit::LeadingPosition);
    _search->setClearButtonEnabled(true);
    _search->setMinimumHeight(44);
    _search->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 14px; padding: 0 8px; }"
                                          "QLineEdit:focus { border-color: %4; }")
                               .arg(colors::panel.name(), colors::nearWhite.name(), colors::border.name(),
                                    colors::accent.name()));
    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(_search);
    column->addLayout(searchRow);
    column->addWidget(_list, 1);

    // The picker gets the state as of this click.
    connect(_workspace, &QToolButton::clicked, this,
            [this] { showWorkspacePickerBottomSheet(this, _scope.chatCubit(), _scope.chatCubit().state()); });
    connect(_create, &QToolButton::clicked, this, [this] {
        if (_callbacks.create)
            _callbacks.create();
    });
    connect(_addContact, &QToolButton::clicked, this, [this] {
        if (_callbacks.addContact)
            _callbacks.addContact();
    });
    // The query is trimmed and lower-cased once here, and the row matchers in buildHubRows rely on
    // that.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        _query = text.trimmed().toLower();
        follow();
    });
    connect(_list, &HubListView::tapped, this, &MobileChatHub::onTapped);
    connect(_list, &HubListView::longPressed, this, &MobileChatHub::onLongPressed);
    // Every change of the chat cubit goes through follow, which returns early while the hub is
    // hidden.
    connect(&scope.chatCubit(), &CubitBase::changed, this, &MobileChatHub::follow);
    // At construction the hub is not yet visible, so this call only marks it behind; the first
    // showEvent builds the rows.
    follow();
}

void MobileChatHub::setFilter(MobileTabFilter filter)
{
    // Choosing the current filter again does no rebuild.
    if (filter == _filter)
        return;
    _filter = filter;
    follow();
}

void MobileChatHub::follow()
{
    // Hidden (a wide window shows the sidebar instead), the hub only notes that it is behind: building
    // its rows on every change of the chat state cost more than the visible screens' work.
    _behind = !isVisible();
    if (_behind)
        return;
    const ChatState &state = _scope.chatCubit().state();
    const WorkspaceEntity workspace = hubWorkspace(state);
    _workspaceIcon->setText(workspace.emoji);
    // The accessible name holds the full name, and elideName reads it back from there to compute
    // the shown text.
    _workspaceName->setAccessibleName(workspace.name);
    _workspace->setAccessibleName(workspace.name);
    _workspace->setToolTip(workspace.name.toHtmlEscaped());
    elideName();
    rebuildChips();
    // The viewer is rebuilt on each refresh from the auth session and the server client's user id,
    // which is empty when the client has none.
    SidebarViewer viewer;
    if (const std::optional<UserSessionEntity> &session = _scope.authCubit().state().session) {
        viewer.sessionEmail = session->email;
        viewer.sessionUserId = session->id;
    }
    viewer.chatIdentity = _scope.serverClient().userId().value_or(QString());
    ChatCubit *chat = &_scope.chatCubit();
    // Direct-message ids are looked up through the cubit pointer when buildHubRows asks for them.
    viewer.directMessageId = [chat](const QString &email) { return chat->getDirectMessageChannelId(email); };
    _model->setRows(buildHubRows(state, _filter, _query, viewer));
}

// Catches up on the changes skipped while hidden; the widget already counts as visible here, so
// follow runs in full.
void MobileChatHub::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_behind)
        follow();
}

bool MobileChatHub::eventFilter(QObject *watched, QEvent *event)
{
    // The name's own width, once its line has laid it out: the hub's is known before it.
    if (watched == _workspaceName && event->type() == QEvent::Resize)
        elideName();
    return QWidget::eventFilter(watched, event);
}

// Elides the isolated full name to the label's current width. The max(0, ...) keeps the width
// passed to elidedText from going negative. Runs from follow and on each resize of the label.
void MobileChatHub::elideName()
{
    _workspaceName->setText(
        _workspaceName->fontMetrics().elidedText(tulvane::isolatedName(_workspaceName->accessibleName()),
                                                 Qt::ElideRight, std::max(0, _workspaceName->width())));
}

void MobileChatHub::rebuildChips()
{
    const QList<std::pair<MobileTabFilter, QString>> specs = hubChips(_scope.chatCubit().state());
    // The buttons are rebuilt only when the chips' filters or labels change, e.g. a count going
    // from " (2)" to " (3)"; otherwise the existing buttons are kept and only restyled.
    if (specs != _chipSpecs) {
        _chipSpecs = specs;
        // Deleting the old buttons also removes them from the chip row's layout.
        qDeleteAll(_chips);
        _chips.clear();
        auto *line = static_cast<QHBoxLayout *>(_chipRow->layout());
        for (const auto &[filter, label] : specs) {
            auto *chip = new QPushButton(label, _chipRow);
            chip->setObjectName(QStringLiteral("hubChip"));
            // The filter is stored as an int property and read back in the styling loop below.
            chip->setProperty("filter", int(filter));
            chip->setMinimumHeight(46);
            chip->setCursor(Qt::PointingHandCursor);
            clickOnEnter(chip);
            // Copied into a plain variable, since structured bindings cannot be captured by a
            // lambda before C++20.
            const MobileTabFilter chosen = filter;
            connect(chip, &QPushButton::clicked, this, [this, chosen] { setFilter(chosen); });
            line->insertWidget(line->count() - 1, chip);
            _chips.append(chip);
        }
    }
    // Each chip is styled by whether its stored filter equals the current one, on every refresh.
    for (QPushButton *chip : _chips)
        styleChip(chip, MobileTabFilter(chip->property("filter").toInt()) == _filter);
}

// rowAt yields null for an index with no row, and the tap is then dropped.
void MobileChatHub::onTapped(int rowIndex, int hitValue)
{
    const HubRow *found = _model->rowAt(rowIndex);
    if (!found)
        return;
    // What the action emits may replace the rows: act on a copy.
    const HubRow row = *found;
    // hitValue is the HubHit the list reported, carried as an int and cast back here.
    const auto hit = HubHit(hitValue);
    ChatCubit &chat = _scope.chatCubit();
    switch (row.kind) {
    case HubRowKind::Title:
        // A room title opens the creation dialog for a voice huddle directly. Channel and contact
        // titles go to the callbacks and do nothing when those are empty. The direct-message title
        // switches to the contacts filter.
        if (row.action == HubAction::CreateRoom)
            showCreateChannelDialog(this, chat, ChannelType::voiceHuddle, false, &_scope.mediaImageCache());
        else if (row.action == HubAction::CreateChannel && _callbacks.create)
            _callbacks.create();
        else if (row.action == HubAction::ShowContacts)
            setFilter(MobileTabFilter::contacts);
        else if (row.action == HubAction::AddContact && _callbacks.addContact)
            _callbacks.addContact();
        return;
    case HubRowKind::Request:
        // Only the Accept, Reject and Cancel parts act; cancelling passes the "email" field of the
        // request data.
        if (hit == HubHit::Accept)
            chat.acceptContactRequest(row.request.request);
        else if (hit == HubHit::Reject)
            chat.rejectContactRequest(row.request.request);
        else if (hit == HubHit::Cancel)
            chat.cancelSentContactRequest(row.request.request.value(QLatin1String("email")).toString());
        return;
    case HubRowKind::Huddle:
        // Only the button joins or leaves; a plain tap on the card does nothing.
        if (hit == HubHit::JoinLeave)
            chat.toggleHuddle(row.channel.id);
        return;
    case HubRowKind::Channel:
    case HubRowKind::DirectMessage:
        // Channels and direct messages open by their channel id when an open callback is set.
        if (_callbacks.open)
            _callbacks.open(row.channel.id);
        return;
    case HubRowKind::Member:
        // The cubit opens or starts the direct message first; the callback is then told "dm"
        // rather than a channel id.
        chat.openDirectMessage(row.member);
        if (_callbacks.open)
            _callbacks.open(QStringLiteral("dm"));
        return;
    case HubRowKind::Hint:
    case HubRowKind::Spacer:
        return;
    }
}

void MobileChatHub::onLongPressed(int rowIndex)
{
    const HubRow *row = _model->rowAt(rowIndex);
    // Only voice rooms respond to a long press.
    if (!row || row->kind != HubRowKind::Huddle)
        return;
    // The room is copied before the sheet is shown. The sheet returns nullptr for a user who may
    // not act on the room, and that result is not used here.
    const ChannelEntity room = row->channel;
    showHuddleActionsSheet(this, _scope.chatCubit(), room, _scope.chatCubit().state(),
                           _scope.serverClient().userId().value_or(QString()));
}

} // namespace vesk
