/*
 * Builds the signed-in main screen from the application scope's cubits and services, and keeps its
 * layout in step with the window width. The constructor creates the widget tree, places the
 * conversation, hub and call screens and the overlay layers, wires the dialogs, then calls
 * applyLayout. Every resize calls applyLayout again, which shows or hides the rail, sidebar and
 * handle and picks either the hub slot or the channel area. The hub's callbacks and the area's
 * back signal flip _conversationOpen. The first show posts the one-time account checks.
 */
#include "zorp_main_view.h"

#include "app_scope.h"
#include "channel_tabbed_body.h"
#include "features/auth/presentation/views/personal_email_onboarding_modal.h"
#include "features/call/presentation/widgets/call_menu_button.h"
#include "features/call/presentation/widgets/call_overlay.h"
#include "features/call/presentation/widgets/huddle_active_bar.h"
#include "features/call/presentation/widgets/huddle_invite_overlay.h"
#include "features/call/presentation/widgets/start_channel_huddle_dialog.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/channel_area.h"
#include "features/chat/presentation/widgets/channel_top_bar.h"
#include "features/chat/presentation/widgets/channels_sidebar.h"
#include "features/chat/presentation/widgets/conversation/in_app_notification_banner.h"
#include "features/chat/presentation/widgets/dialogs/add_contact_dialog.h"
#include "features/chat/presentation/widgets/dialogs/channel_details_dialog.h"
#include "features/chat/presentation/widgets/dialogs/create_channel_dialog.h"
#include "features/chat/presentation/widgets/fx/zorp_fx_overlay.h"
#include "features/chat/presentation/widgets/hub/mobile_chat_hub.h"
#include "features/chat/presentation/widgets/settings/complete_profile_dialog.h"
#include "features/chat/presentation/widgets/sidebar_drag_handle.h"
#include "features/chat/presentation/widgets/timeline/message_action_error_listener.h"
#include "features/chat/presentation/widgets/vault/personal_vault_view.h"
#include "features/chat/presentation/widgets/workspace_rail.h"
#include "features/family/presentation/views/supervision_request_modal.h"
#include "features/family/presentation/widgets/family_hub_button.h"
#include "main_timeline_services.h"
#include "main_view_key_filter.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_modal_layer.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

// Members are built in their declaration order. Each parent (_stack, _body, _content) is declared
// before the widgets created inside it, so reordering the header's fields would hand those widgets
// an unset parent.
ZorpMainView::ZorpMainView(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _stack(new QWidget)
    , _body(new QWidget(_stack))
    , _rail(new WorkspaceRail(scope, _body))
    , _sidebar(new ChannelsSidebar(scope, _body))
    , _handle(new SidebarDragHandle(_body))
    , _content(new QStackedWidget(_body))
    , _hubSlot(new QWidget)
    , _area(new ChannelArea(scope, _content))
    , _overlays(_stack)
    , _effects(new ZorpFxOverlay(_stack, scope.chatCubit(), {}, this))
    , _keys(new MainViewKeyFilter(this, scope.chatCubit()))
{
    setObjectName(QStringLiteral("zorpMainView"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colors::page);
    setPalette(palette);

    _body->setObjectName(QStringLiteral("mainLayout"));
    auto *row = new QHBoxLayout(_body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_rail);
    row->addWidget(_sidebar);
    row->addWidget(_handle);
    row->addWidget(_content, 1);
    _hubSlot->setObjectName(QStringLiteral("hubSlot"));
    (new QVBoxLayout(_hubSlot))->setContentsMargins(0, 0, 0, 0);
    _content->addWidget(_hubSlot);
    _content->addWidget(_area);
    _stack->setObjectName(QStringLiteral("mainStack"));
    // _stack has no layout of its own. Its resize events are caught here so the body and the
    // overlays are stretched to it by hand.
    _stack->installEventFilter(this);
    placeConversationScreens();
    // Refused edits, deletions and recordings show as notices at the window's foot.
    new MessageActionErrorListener(scope.chatCubit(), this, this);

    connect(_handle, &SidebarDragHandle::dragged, this, &ZorpMainView::dragSidebar);
    connect(_area, &ChannelArea::backRequested, this, &ZorpMainView::closeConversation);
    wireDialogs();
    addFamilyButton();
    // Runs once the view is fully built. In the constructor the view is not yet visible, so the
    // narrow case starts on the hub and does not force the conversation open.
    applyLayout();
}

ZorpMainView::~ZorpMainView() = default;

ChannelTopBar *ZorpMainView::topBar() const
{
    return _area->topBar();
}

QWidget *ZorpMainView::shownContent() const
{
    return _content->currentWidget();
}

void ZorpMainView::wireDialogs()
{
    ChatCubit *chat = &_scope.chatCubit();
    connect(_sidebar, &ChannelsSidebar::addContactRequested, this,
            [this, chat] { showAddContactDialog(this, *chat); });
    connect(_sidebar, &ChannelsSidebar::createChannelRequested, this,
            [this, chat](ChannelType type, bool personal) {
                showCreateChannelDialog(this, *chat, type, personal, &_scope.mediaImageCache());
            });
    // The sidebar's request and the top bar's action both end in showChannelDetails, which looks
    // the channel up by id.
    connect(_sidebar, &ChannelsSidebar::channelDetailsRequested, this, &ZorpMainView::showChannelDetails);
    ChannelTopBar::Actions actions;
    actions.channelDetails = [this](const QString &channelId) { showChannelDetails(channelId); };
    actions.startChannelHuddle = [this](const QString &channelId) { startChannelHuddle(channelId); };
    _area->topBar()->setActions(std::move(actions));
}

void ZorpMainView::placeConversationScreens()
{
    // The tabbed conversation body gets the shared timeline services: the cache, the pickers and
    // the avatar hooks.
    _area->setConversationBody(new ChannelTabbedBody(_scope, mainTimelineServices(_scope)));
    _area->setVaultView(new PersonalVaultView(_scope.chatCubit(), &_scope.mediaImageCache()));
    setOverlay(MainOverlay::Banner, new InAppNotificationBanner(_scope.chatCubit()),
               Qt::AlignTop | Qt::AlignHCenter);
    placeHub();
    placeCallScreens();
}

void ZorpMainView::placeCallScreens()
{
    ChatCubit &chat = _scope.chatCubit();
    CallCubit &call = _scope.callCubit();
    _area->setHuddleBar(new HuddleActiveBar(chat, call));
    _area->topBar()->setCallButton(new CallMenuButton(chat, call));
    setOverlay(MainOverlay::CallCard, new CallOverlay(chat, &_scope.mediaImageCache()), Qt::AlignCenter);
    setOverlay(MainOverlay::HuddleInvite, new HuddleInviteOverlay(chat), Qt::AlignCenter);
}

// Only channels of the current workspace are searched. An unknown id opens no dialog.
void ZorpMainView::startChannelHuddle(const QString &channelId)
{
    ChatCubit &chat = _scope.chatCubit();
    for (const ChannelEntity &channel : chat.state().currentWorkspaceChannels()) {
        if (channel.id == channelId) {
            startChannelHuddleWithDialog(this, chat, channel);
            return;
        }
    }
}

// Called again on every closeConversation, so each hub is new and gets its own family button.
void ZorpMainView::placeHub()
{
    MobileChatHub::Callbacks callbacks;
    callbacks.open = [this](const QString &channelId) { openConversation(channelId); };
    callbacks.create = [this] { createChannelFromHub(); };
    callbacks.addContact = [this] { addContactFromHub(); };
    auto *hub = new MobileChatHub(_scope, std::move(callbacks));
    addHubFamilyButton(hub);
    setHubView(hub);
}

// Same lookup as startChannelHuddle: an id outside the current workspace does nothing.
void ZorpMainView::showChannelDetails(const QString &channelId)
{
    ChatCubit &chat = _scope.chatCubit();
    for (const ChannelEntity &channel : chat.state().currentWorkspaceChannels()) {
        if (channel.id == channelId) {
            showChannelDetailsModal(this, chat, channel);
            return;
        }
    }
}

void ZorpMainView::openConversation(const QString &channelId)
{
    // "dm": the hub opened the direct message itself; selecting it again would join it twice.
    if (channelId != QLatin1String("dm"))
        _scope.chatCubit().selectChannel(channelId);
    // In a narrow window this moves the content page from the hub slot to the channel area. In a
    // wide one the area is already shown.
    _conversationOpen = true;
    applyLayout();
}

void ZorpMainView::createChannelFromHub()
{
    ChatCubit &chat = _scope.chatCubit();
    showCreateChannelDialog(this, chat, ChannelType::text, chat.state().isCurrentWorkspacePersonal(),
                            &_scope.mediaImageCache());
}

void ZorpMainView::addContactFromHub()
{
    showAddContactDialog(this, _scope.chatCubit());
}

void ZorpMainView::closeConversation()
{
    // In a wide window this changes nothing visible, since applyLayout shows the area whenever the
    // window is not narrow.
    _conversationOpen = false;
    // A new hub: the filter on all and an empty search.
    placeHub();
    applyLayout();
}

void ZorpMainView::dragSidebar(qreal deltaX)
{
    // A drag starts from the width shown, so one that comes back moves the sidebar at once also while
    // a small window holds it narrower than chosen.
    const bool heldNarrower = _sidebar->width() < qRound(_sidebarWidth);
    // Example: the chosen width is 400, but the window holds the sidebar at 300. A drag of +10
    // gives 310, which shows at once; starting from 400 it would give 410, still clipped to 300.
    const qreal shown = heldNarrower ? qreal(_sidebar->width()) : _sidebarWidth;
    const qreal next = qBound(kMinSidebar, shown + deltaX, kMaxSidebar);
    // Reached when the clamp pins the value, for example when dragging right while already at 520.
    if (next == _sidebarWidth)
        return;
    _sidebarWidth = next;
    applySidebarWidth();
}

void ZorpMainView::applySidebarWidth()
{
    // The chosen width stays as it is; only what is shown yields while the window is small.
    const int room = width() - _rail->width() - _handle->width() - kMinChannelArea;
    // Example with a rail of, say, 60 and a handle of 4: in a 900 px window the room is 476, so a
    // chosen 520 shows as 476. In a 600 px window the room is 176, and the 240 floor wins over
    // kMinChannelArea.
    _sidebar->setFixedWidth(qMax(qRound(kMinSidebar), qMin(qRound(_sidebarWidth), room)));
}

void ZorpMainView::setHubView(QWidget *hub)
{
    QLayout *layout = _hubSlot->layout();
    // Each old widget is deleted on a later turn of the event loop, not while a call that led here
    // may still be running inside it. A null `hub` leaves the slot empty.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    if (hub)
        layout->addWidget(hub);
}

void ZorpMainView::setOverlay(MainOverlay which, QWidget *layer, Qt::Alignment alignment)
{
    _overlays.set(which, layer, alignment);
}

void ZorpMainView::applyLayout()
{
    const bool narrow = width() < kNarrowBelow;
    // The conversation a wide window shows stays open as the window narrows, instead of giving way to
    // the list of conversations.
    if (narrow && !_narrow && isVisible() && !_area->showsVault())
        _conversationOpen = true;
    _narrow = narrow;
    _rail->setVisible(!_narrow);
    _sidebar->setVisible(!_narrow);
    _handle->setVisible(!_narrow);
    applySidebarWidth();
    // The cast gives both branches of the conditional the same pointer type.
    _content->setCurrentWidget(_narrow && !_conversationOpen ? _hubSlot : static_cast<QWidget *>(_area));
    _area->setNarrow(_narrow, _conversationOpen);
}

bool ZorpMainView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _stack && event->type() == QEvent::Resize) {
        _body->setGeometry(_stack->rect());
        // Returns false through the base class, so the stack still handles its own resize.
        _overlays.relayout(_stack->rect());
    }
    return QWidget::eventFilter(watched, event);
}

void ZorpMainView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The effects layer covers the whole view, not just _stack, and follows every size change.
    _effects->setGeometry(rect());
    // The narrow threshold is checked again on every resize, which also re-clamps the sidebar
    // width.
    applyLayout();
}

void ZorpMainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Guards against later hide and show cycles. Only the first show posts the checks.
    if (_checksScheduled)
        return;
    _checksScheduled = true;
    // After the first frame: the posted call runs once the show's paint has been handled.
    QTimer::singleShot(0, this, &ZorpMainView::startAccountChecks);
}

void ZorpMainView::startAccountChecks()
{
    // A second guard, so the checks start once even if this is reached another way.
    if (_checksStarted)
        return;
    _checksStarted = true;
    // The checks start in this order: email onboarding, profile completion, then the supervision
    // request.
    PersonalEmailOnboardingModal::checkAndShow(_scope, this);
    startProfileCompletionCheck();
    SupervisionRequestModal::checkAndShow(_scope, this);
}

void ZorpMainView::startProfileCompletionCheck()
{
    // Not awaited: the form stays open on its own layer.
    CompleteProfileDialog::checkAndShow(_scope, this);
}

void ZorpMainView::addFamilyButton()
{
    // The rail's family button is added once. The hub's button is added per hub in
    // addHubFamilyButton.
    _rail->setFamilyButton(new FamilyHubButton(_scope, QStringLiteral("Família")));
}

void ZorpMainView::addHubFamilyButton(MobileChatHub *hub)
{
    // Assumes the hub's family slot already has a layout. The last argument sets this button's
    // size, unlike the rail's.
    hub->familySlot()->layout()->addWidget(new FamilyHubButton(_scope, QStringLiteral("Vesk Família"), 40));
}

} // namespace vesk
