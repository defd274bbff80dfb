/*
 * Provides a pill-shaped call button for a direct-message view. It follows ChatCubit changes and
 * is enabled only while the current DM peer is online. A click opens a two-row menu (audio,
 * video), and the chosen index is compared with Video. placeCall asks ChatCubit to start the call
 * and, for video, asks CallCubit for the camera once the call connects. paintEvent draws the pill
 * green or grey depending on the enabled state, with a phone and a drop-down mark.
 */
#include "call_menu_button.h"

#include "call_icons.h"
#include "device_picker_menu.h"
#include "features/call/presentation/call_cubit.h"
#include "features/chat/presentation/cubit/chat_cubit.h"
#include "tulvane/tulvane_colors.h"
#include "tulvane/tulvane_overlay.h"

#include <QPainter>
#include <QPointer>

namespace vesk {

namespace colors = tulvane::colors;

namespace {

constexpr int kHeight = 34;
constexpr int kWidth = 64;
constexpr int kIcon = 18;

// The row order must match Choice, because chooseAndCall compares the chosen index with Video;
// here the second row is the video call.
QList<DevicePickerEntry> callEntries()
{
    return {{QStringLiteral("Ligar"), false, CallIcons::icon(CallIcons::Kind::phone, colors::nearWhite)},
            {QStringLiteral("Chamar em vídeo"), false,
             CallIcons::icon(CallIcons::Kind::camera, colors::nearWhite)}};
}

} // namespace

CallMenuButton::CallMenuButton(ChatCubit &chat, CallCubit &call, QWidget *parent)
    : QToolButton(parent)
    , _chat(chat)
    , _call(call)
{
    setObjectName(QStringLiteral("callMenuButton"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The size is fixed at the 64×34 hint, so layouts cannot stretch the pill.
    setFixedSize(sizeHint());
    connect(this, &QToolButton::clicked, this, &CallMenuButton::activate);
    connect(&chat, &CubitBase::changed, this, &CallMenuButton::refresh);
    refresh();
}

QSize CallMenuButton::sizeHint() const
{
    return QSize(kWidth, kHeight);
}

std::optional<WorkspaceMemberEntity> CallMenuButton::onlinePeer() const
{
    std::optional<WorkspaceMemberEntity> peer = _chat.currentDmPeer();
    if (!peer || !peer->isOnline)
        return std::nullopt;
    return peer;
}

void CallMenuButton::refresh()
{
    const bool online = onlinePeer().has_value();
    // If the online state has not changed, the enabled state, tooltip and repaint are left alone.
    if (_shownOnline == online)
        return;
    _shownOnline = online;
    setEnabled(online);
    const QString tip = online ? QStringLiteral("Ligar") : QStringLiteral("Contato offline");
    setToolTip(tip);
    setAccessibleName(tip);
    update();
}

void CallMenuButton::activate()
{
    chooseAndCall();
}

void CallMenuButton::showOfflineNotice()
{
    tulvane::TulvaneOverlay::of(this).showSnackbar(
        tulvane::TulvaneNotice(QStringLiteral("Este contato está offline no momento.")));
}

void CallMenuButton::placeCall(Choice choice)
{
    const std::optional<WorkspaceMemberEntity> peer = onlinePeer();
    if (!peer) {
        showOfflineNotice();
        return;
    }
    // The camera is asked for only with a call actually placed: a refused one (busy) must not leave the
    // request waiting for the next audio call.
    if (_chat.initiateDirectCall(*peer) && choice == Video)
        _call.requestCameraOnConnect();
}

QCoro::Task<void> CallMenuButton::chooseAndCall()
{
    // This check lets an offline peer get the notice instead of a menu; placeCall checks again
    // because the peer may go offline while the menu is open.
    if (!onlinePeer()) {
        showOfflineNotice();
        co_return;
    }
    QPointer<CallMenuButton> self(this);
    const std::optional<int> chosen = co_await showDevicePickerMenu(this, callEntries());
    // The button may be deleted or hidden by the time the menu closes, so self is checked before
    // any member is used.
    if (!self || !chosen || !self->isVisible())
        co_return;
    self->placeCall(*chosen == Video ? Video : Audio);
}

void CallMenuButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isEnabled() ? colors::onlineGreen : colors::greyIcon;
    QColor fill = ink;
    // The fill alpha is 0.3 while pressed, 0.22 while hovered and enabled, and 0.14 otherwise.
    fill.setAlphaF(isDown() ? 0.3f : (underMouse() && isEnabled() ? 0.22f : 0.14f));
    const QRectF pill = QRectF(rect()).adjusted(1, 1, -1, -1);
    // The border matches the fill except under keyboard focus, when it turns to the accent colour.
    painter.setPen(QPen(hasFocus() ? colors::accent : fill, 1));
    painter.setBrush(fill);
    // A radius of half the height makes the ends round; a 32 px tall pill gets a radius of 16.
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    const QColor iconColour = isEnabled() ? colors::successText : colors::greyIcon;
    const int top = (height() - kIcon) / 2;
    CallIcons::icon(CallIcons::Kind::phone, iconColour).paint(&painter, QRect(12, top, kIcon, kIcon));
    // The drop-down mark is 14 px, placed 4 px right of the phone and 2 px lower, so both icons
    // share the same vertical centre.
    CallIcons::icon(CallIcons::Kind::dropDown, iconColour)
        .paint(&painter, QRect(12 + kIcon + 4, top + 2, kIcon - 4, kIcon - 4));
}

} // namespace vesk
