#include "zorp_main_view.h"

#include "core/app_scope.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "features/chat/presentation/widgets/channel_area.h"
#include "features/chat/presentation/widgets/channel_top_bar.h"
#include "features/chat/presentation/widgets/channels_sidebar.h"
#include "features/chat/presentation/widgets/sidebar_drag_handle.h"
#include "features/chat/presentation/widgets/workspace_rail.h"
#include "main_view_key_filter.h"
#include "tulvane/tulvane_colors.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

namespace colors = tulvane::colors;

ZorpMainView::ZorpMainView(AppScope &scope, QWidget *parent)
    : QWidget(parent)
    , _scope(scope)
    , _body(new QWidget(this))
    , _rail(new WorkspaceRail(scope, _body))
    , _sidebar(new ChannelsSidebar(scope, _body))
    , _handle(new SidebarDragHandle(_body))
    , _content(new QStackedWidget(_body))
    , _hubSlot(new QWidget)
    , _area(new ChannelArea(scope, _content))
    , _overlays(this)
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
    _sidebar->setFixedWidth(qRound(_sidebarWidth));

    connect(_handle, &SidebarDragHandle::dragged, this, &ZorpMainView::dragSidebar);
    connect(_area, &ChannelArea::backRequested, this, &ZorpMainView::closeConversation);
    wireDialogs();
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

void ZorpMainView::setDialogs(Dialogs dialogs)
{
    _dialogs = std::move(dialogs);
    wireDialogs();
}

void ZorpMainView::wireDialogs()
{
    _sidebar->disconnect(this);
    _sidebar->setAddActionsAvailable(bool(_dialogs.createChannel) && bool(_dialogs.addContact));
    connect(_sidebar, &ChannelsSidebar::addContactRequested, this, [this] {
        if (_dialogs.addContact)
            _dialogs.addContact(this);
    });
    connect(_sidebar, &ChannelsSidebar::createChannelRequested, this,
            [this](ChannelType type, bool personal) {
                if (_dialogs.createChannel)
                    _dialogs.createChannel(this, type == ChannelType::voiceHuddle, personal);
            });
    connect(_sidebar, &ChannelsSidebar::channelDetailsRequested, this, [this](const QString &channelId) {
        if (_dialogs.channelDetails)
            _dialogs.channelDetails(this, channelId);
    });
    ChannelTopBar::Actions actions;
    if (_dialogs.channelDetails)
        actions.channelDetails
            = [this](const QString &channelId) { _dialogs.channelDetails(this, channelId); };
    if (_dialogs.startChannelHuddle)
        actions.startChannelHuddle
            = [this](const QString &channelId) { _dialogs.startChannelHuddle(this, channelId); };
    _area->topBar()->setActions(std::move(actions));
}

void ZorpMainView::setAccountChecks(QList<AccountCheck> checks)
{
    _checks = std::move(checks);
}

void ZorpMainView::openConversation(const QString &channelId)
{
    // "dm": the hub opened the direct message itself; selecting it again would join it twice.
    if (channelId != QLatin1String("dm"))
        _scope.chatCubit().selectChannel(channelId);
    _conversationOpen = true;
    applyLayout();
}

void ZorpMainView::createChannelFromHub()
{
    if (_dialogs.createChannel)
        _dialogs.createChannel(this, false, _scope.chatCubit().state().isCurrentWorkspacePersonal());
}

void ZorpMainView::addContactFromHub()
{
    if (_dialogs.addContact)
        _dialogs.addContact(this);
}

void ZorpMainView::closeConversation()
{
    _conversationOpen = false;
    applyLayout();
}

void ZorpMainView::dragSidebar(qreal deltaX)
{
    const qreal next = qBound(kMinSidebar, _sidebarWidth + deltaX, kMaxSidebar);
    if (next == _sidebarWidth)
        return;
    _sidebarWidth = next;
    _sidebar->setFixedWidth(qRound(_sidebarWidth));
}

void ZorpMainView::setHubView(QWidget *hub)
{
    QLayout *layout = _hubSlot->layout();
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
    _narrow = width() < kNarrowBelow;
    _rail->setVisible(!_narrow);
    _sidebar->setVisible(!_narrow);
    _handle->setVisible(!_narrow);
    _content->setCurrentWidget(_narrow && !_conversationOpen ? _hubSlot : static_cast<QWidget *>(_area));
    _area->setNarrow(_narrow, _conversationOpen);
}

void ZorpMainView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _body->setGeometry(rect());
    applyLayout();
    _overlays.relayout(rect());
}

void ZorpMainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_checksScheduled)
        return;
    _checksScheduled = true;
    // After the first frame: the posted call runs once the show's paint has been handled.
    QTimer::singleShot(0, this, &ZorpMainView::startAccountChecks);
}

void ZorpMainView::startAccountChecks()
{
    if (_checksStarted)
        return;
    _checksStarted = true;
    for (const AccountCheck &check : std::as_const(_checks))
        check(this);
}

} // namespace vesk
